// An NE020 adapter, as far as it is documented: its EEPROM, flash and PHY, and the creation of queues.
#pragma once

#include <map>
#include <memory>

#include "sim/hardware/adapter.h"
#include "sim/hardware/flash.h"
#include "sim/hardware/phy.h"
#include "sim/hardware/register_file.h"

namespace sim::ixgol {

// The standard faults: `eeprom-checksum` spoils the signature of the software section, and with
// `unwritable-nvm` an EEPROM write never completes.
class Ne020Adapter : public Adapter {
 public:
  Ne020Adapter(const AdapterConfig& config, HostMemory& memory);

  RegisterFile& registers() { return registers_; }
  std::vector<u16>& eeprom() { return eeprom_; }
  FlashCells& flash() { return flash_; }
  Phy& phy() { return phy_; }
  // The first dword of each request that the control queue has taken, in order.
  const std::vector<u32>& requests() const { return requests_; }

  std::vector<u16> NvmImage() const override { return eeprom_; }

 private:
  u32 ReadBar(int bar, u32 offset, int width) override;
  void WriteBar(int bar, u32 offset, int width, u32 value) override;
  void RunEepromCommand(u32 command);
  void RunFlashCommand(u32 command);
  u32 ReadIndexed(u32 window);
  void WriteIndexed(u32 window, u32 value);
  void RunMdioFrame(u32 frame);
  void TakeRequest();

  RegisterFile registers_;
  std::map<u32, u32> indexed_;
  std::vector<u16> eeprom_;
  FlashCells flash_;
  Phy phy_;
  u64 control_ring_ = 0;
  u64 last_target_ = 0;
  std::vector<u32> requests_;
};

std::unique_ptr<Adapter> MakeNe020Adapter(const AdapterConfig& config, HostMemory& memory);

}  // namespace sim::ixgol

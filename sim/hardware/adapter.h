// The base of every adapter model. As it stands it is an Ethernet function without registers.
#pragma once

#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "sim/adapter_config.h"
#include "sim/hardware/host_memory.h"
#include "sim/hardware/pci_function.h"

namespace sim {

class Adapter : public PciFunction {
 public:
  Adapter(const AdapterConfig& config, HostMemory& memory, u8 default_revision = 0);

  const AdapterConfig& config() const { return config_; }
  bool Has(Fault fault) const { return config_.Has(fault); }

  // Everything that survives a power cycle, for comparing before and after a run.
  virtual std::vector<u16> NvmImage() const { return {}; }
  // What the operating system's driver reports for a link that is up, in Mb/s.
  virtual u32 LinkSpeed() const { return 1000; }

  // A dead adapter reads all ones and ignores writes; its configuration space still answers.
  void DieAfter(u64 accesses) { last_access_ = access_count_ + accesses; }
  u64 access_count() const { return access_count_; }

  u32 BusRead(int bar, u32 offset, int width) final;
  void BusWrite(int bar, u32 offset, int width, u32 value) final;

  // The bytes at a bus address; a machine check outside allocated memory. A model that starts a
  // transfer asks IsBusMaster() first.
  std::span<u8> Dma(u64 address, u64 length) { return memory_.At(address, length); }

  template <typename T>
  T DmaLoad(u64 address) {
    T value;
    std::memcpy(&value, Dma(address, sizeof value).data(), sizeof value);
    return value;
  }
  template <typename T>
  void DmaStore(u64 address, const T& value) {
    std::memcpy(Dma(address, sizeof value).data(), &value, sizeof value);
  }

 protected:
  // An access of 1, 2 or 4 bytes to one of the windows of a living adapter.
  virtual u32 ReadBar(int bar, u32 offset, int width);
  virtual void WriteBar(int bar, u32 offset, int width, u32 value);

  // Writes the MSI message, when MSI and bus mastering are on.
  void SendMsi();

 private:
  AdapterConfig config_;
  HostMemory& memory_;
  u64 access_count_ = 0;
  u64 last_access_ = std::numeric_limits<u64>::max();
};

}  // namespace sim

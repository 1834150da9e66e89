// The registers of an NE020 adapter, and those behind its index windows.
#include "sim/models/ixgol/ne020_adapter.h"

namespace sim::ixgol {
namespace {

// Models an NE020 as a small register window through which software reaches the EEPROM, the flash
// and a larger set of indexed registers. Each index window pairs an address register with a data
// register, and access to the data register runs ReadIndexed or WriteIndexed. Writing the upper
// half of a context address makes the adapter look up its control ring in host memory. From then
// on, each read of the queue status lets TakeRequest examine the request at the head of that ring
// and add its status bit.
constexpr u16 kVendor = 0x1678;
constexpr u16 kDevice = 0x0100;
constexpr u32 kWindowSize = 0x1000;

constexpr u32 kEepromControl = 0x20;
constexpr u32 kEepromRead = 1 << 16;
constexpr u32 kEepromWrite = 1 << 17;
constexpr u32 kEepromData = 0x24;
constexpr u32 kFlashCommand = 0x28;
constexpr u32 kFastRead = 0x0B;
constexpr u32 kFlashData = 0x2C;
constexpr u32 kIndexWindows = 8;
// The pairs are 8 bytes apart: window 3 has its address at 0x68 and its data at 0x6C.
constexpr u32 IndexAddress(u32 window) { return 0x50 + 8 * window; }
constexpr u32 IndexData(u32 window) { return 0x54 + 8 * window; }

// Indexed registers. Only the first window reaches the MDIO bus.
constexpr u32 kContextLow = 0x00;
constexpr u32 kContextHigh = 0x04;
constexpr u32 kQueueStatus = 0x40;
constexpr u32 kMdio = 0x2084;

constexpr u32 kControlQueueReady = 1 << 8;
constexpr u32 kControlContextHead = 0x400;
constexpr u32 kRequestTarget = 24;

// A request's first two dwords, the size of what it points to, and the status that it leads to.
constexpr struct {
  u32 first, second, target_size, status;
} kRequests[] = {
    {0x200000, 0x00, 512, 1 << 9},   // completion queue
    {0x000000, 0x20, 256, 1 << 11},  // CE queue
    {0x050000, 0x10, 24, 1 << 11},   // queue pair
};

constexpr u32 kPhyId = 0x000FC623;
// Function 0 finds its PHY at address 4, function 1 at 5, and so on.
constexpr u32 kFirstPhyAddress = 4;

// 40 words, then one block of 16: the software section begins at word 57.
std::vector<u16> EepromWords(const AdapterConfig& config) {
  constexpr size_t kSection = 57;
  std::vector<u16> words(1024, 0xFFFF);
  words[0] = 0x0085;
  words[42] = 0x0301;
  // The fault changes this one word and leaves the rest of the image as usual.
  words[kSection + 2] = config.Has(Fault::kEepromChecksum) ? 0x5653 : 0x5753;
  for (size_t i = 0; i < 3; ++i) {
    // The first byte of each pair goes into the high half, so 02 11 is stored as 0x0211. The three
    // words are 62 to 64.
    words[kSection + 5 + i] = static_cast<u16>(config.mac[2 * i] << 8 | config.mac[2 * i + 1]);
  }
  return words;
}

}  // namespace

Ne020Adapter::Ne020Adapter(const AdapterConfig& config, HostMemory& memory)
    : Adapter(config, memory),
      registers_(kWindowSize),
      eeprom_(EepromWords(config)),
      flash_(0x100000),
      phy_(kPhyId, true) {
  AddBar(0, BarKind::kMemory64, kWindowSize);
  AddExpress(8);
  phy_.set_wire_alive(!Has(Fault::kNoLink));

  // The command bits 16 and 17 lie outside the mask, so they read back as 0 and a command looks
  // finished at once.
  registers_.Define({kEepromControl, 0xFFFF});
  registers_.Define({kEepromData, 0xFFFF});
  registers_.OnWrite(kEepromControl, [this](u32 written) { RunEepromCommand(written); });
  registers_.OnWrite(kFlashCommand, [this](u32 written) { RunFlashCommand(written); });
  for (u32 window = 0; window < kIndexWindows; ++window) {
    registers_.Define({IndexAddress(window), 0xFFFFFFFF});
    // The window number is captured by value, because the handler outlives the loop.
    registers_.OnRead(IndexData(window), [this, window] { return ReadIndexed(window); });
    registers_.OnWrite(IndexData(window), [this, window](u32 written) { WriteIndexed(window, written); });
  }
}

u32 Ne020Adapter::ReadBar(int /*bar*/, u32 offset, int width) { return registers_.Read(offset, width); }

void Ne020Adapter::WriteBar(int /*bar*/, u32 offset, int width, u32 value) {
  registers_.Write(offset, width, value);
}

void Ne020Adapter::RunEepromCommand(u32 command) {
  // Addresses wrap at the 1024 words: 0x439 reaches word 57.
  u16& word = eeprom_[(command & 0xFFFF) % eeprom_.size()];
  if ((command & kEepromRead) != 0) registers_[kEepromData] = word;
  if ((command & kEepromWrite) == 0) return;
  if (Has(Fault::kUnwritableNvm)) {
    // Leaves the write bit standing, so software that waits for it to clear sees an unfinished
    // write.
    registers_[kEepromControl] |= kEepromWrite;
  } else {
    word = static_cast<u16>(registers_[kEepromData]);
  }
}

void Ne020Adapter::RunFlashCommand(u32 command) {
  if (command >> 24 != kFastRead) MachineCheck("NE020: flash command 0x%08x is not a read", command);
  u32 data = 0;
  // The byte at the lowest address lands in the low bits. Command 0x0B000100 reads bytes 0x100 to
  // 0x103.
  for (u32 i = 0; i < 4; ++i) data |= u32{flash_.Read((command & 0xFFFFFF) + i)} << (8 * i);
  registers_[kFlashData] = data;
}

u32 Ne020Adapter::ReadIndexed(u32 window) {
  const u32 number = registers_[IndexAddress(window)];
  // A window serves only the PCI function with its own number, and MDIO goes through window 0
  // whatever the function. Elsewhere reads give 0 and writes are ignored.
  if (window != (number == kMdio ? 0 : address().function)) return 0;
  // Has to run before the value is fetched, so that this same read already shows the new status
  // bit.
  if (number == kQueueStatus) TakeRequest();
  return indexed_[number];
}

void Ne020Adapter::WriteIndexed(u32 window, u32 value) {
  const u32 number = registers_[IndexAddress(window)];
  if (window != (number == kMdio ? 0 : address().function)) return;
  // Stored first, because an MDIO read replaces this value with its result.
  indexed_[number] = value;
  if (number == kMdio) RunMdioFrame(value);
  // The upper half triggers the lookup, so the lower half must be written before it.
  if (number == kContextHigh && IsBusMaster()) {
    const u64 context = u64{value} << 32 | indexed_[kContextLow];
    const bool valid = DmaLoad<u32>(context) == kControlContextHead;
    // Zero stands for no ring and makes TakeRequest return at once.
    control_ring_ = valid ? DmaLoad<u64>(context + 8) : 0;
    indexed_[kQueueStatus] = valid ? kControlQueueReady : 0;
    // Forgotten so that a new ring may begin with the same target as the old one.
    last_target_ = 0;
  }
}

void Ne020Adapter::RunMdioFrame(u32 frame) {
  enum StartAndOperation { kWrite = 0x5, kRead = 0x6 };
  // The PHY address is in bits 23 to 27, the register in 18 to 22, and bits 16 and 17 must hold 2.
  // Frame 0x620A0000 reads register 2 of PHY 4.
  const bool answers =
      (frame >> 23 & 0x1F) == kFirstPhyAddress + address().function && (frame >> 16 & 3) == 2;
  const u32 reg = frame >> 18 & 0x1F;
  if (frame >> 28 == kWrite && answers) phy_.Write(reg, static_cast<u16>(frame));
  if (frame >> 28 == kRead) indexed_[kMdio] = (frame & 0xFFFF0000) | (answers ? phy_.Read(reg) : 0xFFFF);
}

// The controller watches the head of its ring; here it looks whenever software asks for the status.
void Ne020Adapter::TakeRequest() {
  if (control_ring_ == 0) return;
  const auto head = DmaLoad<std::array<u32, 2>>(control_ring_);
  const auto target = DmaLoad<u64>(control_ring_ + kRequestTarget);
  // The target tells a new request from one already taken, so repeated status reads do not take it
  // twice. A target of 0 on a fresh ring counts as no request.
  if (target == last_target_) return;
  for (const auto& request : kRequests) {
    if (head[0] != request.first || head[1] != request.second) continue;
    Dma(target, request.target_size);
    // Set only on a match, so a request that fits no entry is looked at again on the next status
    // read.
    last_target_ = target;
    requests_.push_back(head[0]);
    // Bits add up: 0x100 becomes 0x300 after a completion queue and 0xB00 after a CE queue.
    indexed_[kQueueStatus] |= request.status;
  }
}

std::unique_ptr<Adapter> MakeNe020Adapter(const AdapterConfig& config, HostMemory& memory) {
  const bool known = config.vendor == kVendor && config.device == kDevice;
  return known ? std::make_unique<Ne020Adapter>(config, memory) : nullptr;
}

}  // namespace sim::ixgol

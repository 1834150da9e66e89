// The registers, the optics and the data path of the first 10-gigabit controller.
#include "sim/models/i8259x/first_10g_adapter.h"

#include <algorithm>
#include <utility>

#include "sim/hardware/descriptor_ring.h"

namespace sim::i8259x {
namespace {

// Models a 10-gigabit controller as a register file with handlers, where writing a register does
// the work before the write returns. A write to the transmit tail or control register makes
// Transmit gather frames from host memory, and those that loop back or return through the plug go
// to Receive, which stores them through the other ring. Management cycles to the optics and the
// EEPROM and flash access also start from register writes. The constructor defines the registers
// before it attaches handlers and loads the station address, which relies on them.
constexpr u16 kIntel = 0x8086;
constexpr u16 kDevices[] = {0x1048, 0x109E, 0x1A48, 0x1B48};

// A 64-bit BAR takes two slots, hence the even numbers.
enum Window { kRegisters = 0, kFlash = 2, kPorts = 4 };
constexpr u32 kWindowSize = 0x20000;
constexpr u16 kFlashId = 0xBFD6;
constexpr u32 kFlashSize = 0x40000;
constexpr u32 kBusOptions = 0xE4;  // in configuration space

constexpr u32 kControl0 = 0x0000;
constexpr u32 kLinkReset = 1 << 3;
constexpr u32 kLoopInMac = 1 << 5;
// All of these bits must be set in one write to reset the controller; a subset does nothing.
constexpr u32 kResetPattern = 0x07F40000;
constexpr u32 kControl1 = 0x0008;
constexpr u32 kReloadEeprom = 0x2000;
constexpr u32 kStatus = 0x0010;
constexpr u32 kLinkUp = 1 << 1;
// Comes to 0xB000; 2 << 14 puts the value 2 into the field that starts at bit 14.
constexpr u32 kWidePciX133 = 1 << 12 | 1 << 13 | 2 << 14;
constexpr u32 kMemoryControl = 0x0018;  // the EEPROM's pins and the flash's write gate
constexpr u32 kFlashGate = 0x30;
// The gate is a two-bit field and opens only at this exact value; 0x30 leaves it closed.
constexpr u32 kFlashGateOpen = 0x20;
constexpr u32 kCause = 0x0080;
constexpr u32 kCauseSet = 0x0088;
constexpr u32 kMask = 0x0090;
constexpr u32 kMaskClear = 0x0098;
constexpr u32 kExistingCauses = 0x02DF;
constexpr u32 kReceiveControl = 0x0100;
constexpr u32 kTransmitControl = 0x0600;
constexpr u32 kEnabled = 1 << 1;
constexpr DescriptorRing::Layout kReceiveRing = DescriptorRing::BlockAt(0x0118);
constexpr DescriptorRing::Layout kTransmitRing = DescriptorRing::BlockAt(0x0608);
constexpr u32 kStationAddresses = 0x0180;
constexpr u32 kStationAddressCount = 3;
constexpr u32 kAddressValid = 0x80000000;
constexpr u32 kPauseTime = 0x0640;
constexpr u32 kLaneStatus = 0x0720;
constexpr u32 kLanesAligned = 1 << 12;
constexpr u32 kMdioCommand = 0x0758;
constexpr u32 kMdioStart = 1 << 30;
constexpr u32 kMdioData = 0x0760;
constexpr u32 kFirstCounter = 0x2000;
constexpr u32 kLastCounter = 0x21D8;
constexpr u32 kFramesReceived = 0x2000;
constexpr u32 kFramesSent = 0x2100;
constexpr u32 kDataPathControl = 0x4050;
constexpr u32 kLoopDataPath = 1 << 10;

// Each packet memory is seen one page at a time.
struct PacketMemory {
  u32 page_register, window, start, size;
};
constexpr u32 kPageSize = 0x1000;
// The start is a byte offset into packet_memory_, which holds both parts one after the other.
constexpr PacketMemory kPacketMemories[] = {{0x4058, 0x5000, 0, 0x40000}, {0x4060, 0x6000, 0x40000, 0x8000}};

// The masks name the bits that software can change. The MDIO start bit is left out, so it reads
// back as 0 and a driver that polls for the end of a cycle finds it at once. The handlers still
// see that bit in the value written.
constexpr RegisterFile::Row kRows[] = {
    {kControl0, ~kLinkReset},
    {kMemoryControl, kFlashGate | 7},
    {0x0020, 0xFFFFFFFF},
    {kReceiveControl, 0xFFFFFFFF},
    {0x0108, 0x8000FFF8},  // low water
    {0x0110, 0x0000FFF8},  // high water
    {kStationAddresses, 0xFFFFFFFF, 0, kStationAddressCount, 8},
    {kStationAddresses + 4, kAddressValid | 0xFFFF, 0, kStationAddressCount, 8},
    {0x0200, 0xFFFFFFFF, 0, 256},  // the multicast and VLAN tables
    {kTransmitControl, 0xFFFFFFFF},
    {kPauseTime, 0xFFFF},
    {kMdioCommand, ~kMdioStart},
    {kMdioData, 0xFFFF},
    {kDataPathControl, 0xFFFFFFFF},
};

// Both rings use this 16-byte layout. The transmitter reads length and command bits from the third
// dword, and the receiver puts the plain frame length there.
struct Descriptor {
  u64 buffer;
  u32 length_and_command;
  u32 status;
};
constexpr u32 kLengthBits = 0x000FFFFF;
// All zero here means a descriptor that carries no frame bytes.
constexpr u32 kTypeBits = 0x00F00000;
constexpr u32 kLastOfFrame = 0x01000000;
constexpr u32 kReportStatus = 0x08000000;
constexpr u32 kDone = 1 << 0;
constexpr u32 kEndOfFrame = 1 << 1;

std::vector<u16> EepromWords(const AdapterConfig& config) {
  std::vector<u16> words(64);
  words[10] = 0x4000;  // the signature
  words[13] = config.device;
  // Has to agree with kFlashSize, 0x40000.
  words[15] = 2 << 9;  // a flash window of 256 KiB
  return words;
}

}  // namespace

First10gAdapter::First10gAdapter(const AdapterConfig& config, HostMemory& memory)
    : Adapter(config, memory),
      registers_(kWindowSize),
      memories_(config, EepromWords(config), kFlashId, kFlashSize),
      frame_faults_(config),
      packet_memory_((kPacketMemories[0].size + kPacketMemories[1].size) / 4) {
  AddBar(kRegisters, BarKind::kMemory64, kWindowSize);
  AddBar(kFlash, BarKind::kMemory64, kFlashSize);
  AddBar(kPorts, BarKind::kIo, 0x20);
  DefineConfig(kBusOptions, 4, 0, 0x00FF0000);

  const bool link = !Has(Fault::kNoLink);
  registers_.Define(kRows);
  registers_.Define({kStatus, 0, kWidePciX133 | (link ? kLinkUp : 0)});
  registers_.Define({kLaneStatus, 0, link ? kLanesAligned : 0});
  for (const DescriptorRing::Layout& ring : {kReceiveRing, kTransmitRing}) {
    // The mask keeps the ring on a 16-byte boundary, the size of one descriptor.
    registers_.Define({ring.base, 0xFFFFFFF0});
    registers_.Define({ring.base + 4, 0xFFFFFFFF});
    // The length is a multiple of 128 bytes, so a ring holds a multiple of eight descriptors.
    registers_.Define({ring.length, 0x000FFF80});
    registers_.Define({ring.head, 0xFFFF, 0, 3, 8});  // head, tail and one more
  }
  for (const PacketMemory& part : kPacketMemories)
    registers_.Define({part.page_register, part.size - kPageSize});
  ConnectRegisters();
  LoadStationAddress();

  if (Has(Fault::kStuckRegister)) registers_.StickBits(kPauseTime, 1, 1);
  if (Has(Fault::kNoInterrupt)) LoseCauses(kExistingCauses);
}

void First10gAdapter::ConnectRegisters() {
  registers_.ClearOnRead(kCause);
  // The frame counters that Transmit and Receive raise lie in this range, so reading one also
  // restarts it.
  for (u32 offset = kFirstCounter; offset <= kLastCounter; offset += 4) registers_.ClearOnRead(offset);

  registers_.OnWrite(kControl0, [this](u32 written) {
    if ((written & kResetPattern) != kResetPattern) return;
    registers_.Reset();
    // Bytes gathered before a reset must not become the start of the next frame.
    unfinished_frame_.clear();
  });
  registers_.OnWrite(kControl1, [this](u32 written) {
    if ((written & kReloadEeprom) != 0) LoadStationAddress();
  });
  // The stored bits are what software drives; the EEPROM's answer has to be added at each read.
  registers_.OnRead(kMemoryControl, [this] { return registers_[kMemoryControl] | memories_.OutputPin(); });
  registers_.OnWrite(kMemoryControl, [this](u32 written) { memories_.DrivePins(written); });
  // Adds to the causes that are pending. lost_causes_ is looked up on each write, so LoseCauses
  // takes effect at any time.
  registers_.OnWrite(kCauseSet,
                     [this](u32 causes) { registers_[kCause] |= causes & kExistingCauses & ~lost_causes_; });
  // Zero bits leave the mask as it is, so unmasking one cause does not disturb the others; bits
  // are taken away through kMaskClear.
  registers_.OnWrite(kMask, [this](u32 causes) { registers_[kMask] |= causes & kExistingCauses; });
  registers_.OnWrite(kMaskClear, [this](u32 causes) { registers_[kMask] &= ~causes; });
  registers_.OnWrite(kMdioCommand, [this](u32 written) { RunMdioCycle(written); });
  // Enabling the transmitter also runs the ring, so descriptors queued beforehand need no further
  // tail write.
  registers_.OnWrite(kTransmitControl, [this](u32) { Transmit(); });
  registers_.OnWrite(kTransmitRing.tail, [this](u32) { Transmit(); });
}

bool First10gAdapter::InLoopback() const {
  // One bit alone does not turn frames round; both registers must ask for it.
  return (registers_[kControl0] & kLoopInMac) != 0 && (registers_[kDataPathControl] & kLoopDataPath) != 0;
}

u32 First10gAdapter::ReadBar(int bar, u32 offset, int width) {
  if (bar == kFlash) return memories_.ReadFlash(offset, width);
  if (bar != kRegisters) return 0;
  for (const PacketMemory& part : kPacketMemories) {
    // The subtraction is unsigned, so an offset below the window wraps to a huge number and one
    // comparison checks both ends.
    if (offset - part.window < kPageSize) {
      // The index counts dwords. Offset 0x5004 with page 0x3000 selects dword 0xC01, and offset
      // 0x6000 with page 0 selects 0x10000, the first of the second part.
      return packet_memory_[(part.start + registers_[part.page_register] + offset - part.window) / 4];
    }
  }
  return registers_.Read(offset, width);
}

void First10gAdapter::WriteBar(int bar, u32 offset, int width, u32 value) {
  if (bar == kRegisters) registers_.Write(offset, width, value);
  if (bar == kFlash && (registers_[kMemoryControl] & kFlashGate) == kFlashGateOpen) {
    memories_.flash().Write(offset, static_cast<u8>(value));
  }
}

void First10gAdapter::LoadStationAddress() {
  const SerialEeprom& eeprom = memories_.eeprom();
  // The first byte of the address ends up lowest. Words 0x1102, 0x3322 and 0x5544 give 0x33221102
  // here and 0x80005544 in the upper register, the form that IsForThisStation compares.
  registers_[kStationAddresses] = eeprom.Read(0) | u32{eeprom.Read(1)} << 16;
  registers_[kStationAddresses + 4] = eeprom.Read(2) | kAddressValid;
}

// Only the address cycle carries the register's number. The optics answer at PHY address 0.
void First10gAdapter::RunMdioCycle(u32 command) {
  enum Cycle { kAddress, kWrite, kRead };
  if ((command & kMdioStart) == 0) return;
  const bool answers = (command >> 21 & 0x1F) == 0;
  const u32 cycle = command >> 26 & 3;
  // The number stays latched for the read and write cycles that follow, and is taken even if the
  // cycle names another PHY address.
  if (cycle == kAddress) optics_address_ = static_cast<u16>(command);
  // A register that nobody has set is created in the map as 0.
  u16& value = optics_register(command >> 16 & 0x1F, optics_address_);
  u32& data = registers_[kMdioData];
  if (cycle == kWrite && answers) value = static_cast<u16>(data);
  // Read data goes into the upper half and the lower half keeps what software wrote. Command
  // 0x48010000 is a read from device 1 at PHY address 0; any other PHY address yields 0xFFFF.
  if (cycle == kRead) data = (data & 0xFFFF) | u32{answers ? value : u16{0xFFFF}} << 16;
}

void First10gAdapter::Transmit() {
  if ((registers_[kTransmitControl] & kEnabled) == 0 || !IsBusMaster()) return;
  for (DescriptorRing ring(registers_, kTransmitRing); ring.Available() > 0; ring.Advance()) {
    auto descriptor = DmaLoad<Descriptor>(ring.Address());
    const u32 command = descriptor.length_and_command;
    // Comes before the type check, so that descriptors without data report completion as well.
    if ((command & kReportStatus) != 0) {
      descriptor.status |= kDone;
      DmaStore(ring.Address(), descriptor);
    }
    if ((command & kTypeBits) == 0) continue;
    const auto bytes = Dma(descriptor.buffer, command & kLengthBits);
    // A frame may span several descriptors, and even several calls, which is why the bytes are
    // kept in a member.
    unfinished_frame_.insert(unfinished_frame_.end(), bytes.begin(), bytes.end());
    if ((command & kLastOfFrame) == 0) continue;

    // Leaves the member empty for the next frame.
    std::vector<u8> frame = std::exchange(unfinished_frame_, {});
    // Counts each completed frame, whether or not it comes back.
    ++registers_[kFramesSent];
    const bool returns = InLoopback() || (config().plug && !Has(Fault::kNoLink));
    if (returns && frame_faults_.Pass(frame)) Receive(frame);
  }
}

bool First10gAdapter::IsForThisStation(const std::vector<u8>& frame) const {
  if (frame.size() < sizeof(MacAddress)) return false;
  u64 destination = 0;
  std::memcpy(&destination, frame.data(), sizeof(MacAddress));
  for (u32 i = 0; i < kStationAddressCount; ++i) {
    const u32 entry = kStationAddresses + 8 * i;
    // The valid flag is bit 63 of the joined value and is set on the wanted side too, so an entry
    // that is not valid cannot match, even if its address does.
    if ((u64{registers_[entry + 4]} << 32 | registers_[entry]) == (destination | u64{kAddressValid} << 32))
      return true;
  }
  return destination == 0xFFFFFFFFFFFF;
}

void First10gAdapter::Receive(const std::vector<u8>& frame) {
  DescriptorRing ring(registers_, kReceiveRing);
  // A frame that is refused here leaves the descriptor, the ring and the counter untouched.
  if ((registers_[kReceiveControl] & kEnabled) == 0 || ring.Available() == 0 || !IsForThisStation(frame))
    return;
  const u64 buffer = DmaLoad<Descriptor>(ring.Address()).buffer;
  std::copy(frame.begin(), frame.end(), Dma(buffer, frame.size()).begin());
  // Written after the data, because the done bit tells the driver that the buffer is filled. The
  // buffer address is put back unchanged.
  DmaStore(ring.Address(), Descriptor{buffer, static_cast<u32>(frame.size()), kDone | kEndOfFrame});
  ring.Advance();
  ++registers_[kFramesReceived];
}

std::unique_ptr<Adapter> MakeFirst10gAdapter(const AdapterConfig& config, HostMemory& memory) {
  // Any other vendor or device gives a null pointer.
  const bool known = std::count(std::begin(kDevices), std::end(kDevices), config.device) != 0;
  return config.vendor == kIntel && known ? std::make_unique<First10gAdapter>(config, memory) : nullptr;
}

}  // namespace sim::i8259x

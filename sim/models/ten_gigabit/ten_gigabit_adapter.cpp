// The adapter's parts put together behind its PCI windows.
#include "sim/models/ten_gigabit/ten_gigabit_adapter.h"

namespace sim::ten_gigabit {
namespace {

// Builds an adapter for a supported PCI ID and routes its BAR accesses. Offsets in the register
// range go to the register file, whose hooks drive the port and the packet buffers; flash offsets
// go to the NVM model. A write to the control register can reset the registers, buffers and data
// path while keeping the semaphores. The virtual function is a separate small adapter that answers
// a single register.
constexpr u16 kIntel = 0x8086;
constexpr u16 kVirtualFunctionId = 0x10ED;
constexpr u8 kUsualRevision = 1;
constexpr int kRegisterBar = 0;
constexpr int kFlashBarOf82598 = 1;
constexpr u32 kMsixBytes = 0x4000;

u32 CausesOf(const Board& board) { return 0x401FFFFF | BitsIf(board.Is82598(), 1U << 31); }

PacketBuffer::Layout ReceiveLayout(const Board& board) {
  if (board.Is82598()) return {0x3600, 0, 512 * 1024, 16, 16};
  return {0x3600, 0x3F70, 512 * 1024, 32, 32};
}

PacketBuffer::Layout TransmitLayout(const Board& board) {
  if (board.Is82598()) return {0xC600, 0, 320 * 1024, 16, 16};
  return {0xC600, 0xCF70, 160 * 1024, 16, board.IsX540() ? 16U : 32U};
}

class VirtualFunction : public Adapter {
 public:
  VirtualFunction(const AdapterConfig& config, HostMemory& memory) : Adapter(config, memory, kUsualRevision) {
    AddBar(kRegisterBar, BarKind::kMemory64, kRegisterBytes);
    AddBar(3, BarKind::kMemory64, kMsixBytes);
    AddMsiX(3, 3);
    AddExpress(8, 2);
  }
  u32 LinkSpeed() const override { return 10000; }

 private:
  u32 ReadBar(int bar, u32 offset, int /*width*/) override {
    constexpr u32 kLinks = 0x10;
    constexpr u32 kUpAt10G = 3 << 29;
    // Every other offset or BAR reads 0, as does this one under the no-link fault.
    return BitsIf(bar == kRegisterBar && offset == kLinks && !Has(Fault::kNoLink), kUpAt10G);
  }
};

}  // namespace

// Members are built in declaration order, so registers_ has to stay ahead of the parts that take
// it by reference, and port_ ahead of data_path_.
TenGigabitAdapter::TenGigabitAdapter(const AdapterConfig& config, HostMemory& memory, const Board& board)
    : Adapter(config, memory, kUsualRevision),
      board_(board),
      registers_(kRegisterBytes),
      interrupts_(registers_, {0x800, 0x808, 0x880, 0x888}, CausesOf(board), [this] { SendMsi(); }),
      nvm_(registers_, board, config),
      port_(registers_, board, config),
      receive_buffer_(registers_, ReceiveLayout(board)),
      transmit_buffer_(registers_, TransmitLayout(board)),
      data_path_(*this, registers_, board, port_) {
  DefineRegisters(registers_, board, config);
  registers_.OnWrite(reg::kControl, [this](u32 written) { WriteControl(written); });
  if (board.generation == Generation::k82599) mailboxes_.emplace(registers_);
  AddWindows();

  if (Has(Fault::kStuckRegister)) registers_.StickBits(kStuckRegister, 1 << 12, 0);
  // Dword 0x1234 is stored with bit 9 set. If that bit was clear and ECC is on, it is a single-bit
  // error that the buffer can correct on reading.
  if (Has(Fault::kStuckFifo)) receive_buffer_.BreakDword(0x1234, [](u32 value) { return value | 1 << 9; });
  if (Has(Fault::kNoInterrupt)) interrupts_.BreakMessages();
}

void TenGigabitAdapter::AddWindows() {
  const int msix_bar = board_.Is82598() ? 3 : 4;
  if (board_.Is82598()) {
    AddBar(kRegisterBar, BarKind::kMemory32, kRegisterBytes);
    AddBar(kFlashBarOf82598, BarKind::kMemory32, Nvm::kFlashSize);
    AddBar(msix_bar, BarKind::kMemory32, kMsixBytes);
  } else {
    AddBar(kRegisterBar, BarKind::kMemory64, Nvm::kFlashSize);
    AddBar(msix_bar, BarKind::kMemory64, kMsixBytes);
  }
  AddBar(2, BarKind::kIo, 32);
  AddMsi();
  AddMsiX(board_.Is82598() ? 18 : 64, msix_bar);
  AddExpress(8, board_.Is82598() ? 1 : 2);
}

std::optional<u32> TenGigabitAdapter::FlashAddress(int bar, u32 offset) const {
  // Flash follows the registers in the same BAR, so 0x20010 means flash address 0x10. An 82598's
  // register BAR ends before this, and its flash has BAR 1.
  if (bar == kRegisterBar && offset >= kRegisterBytes) return offset - kRegisterBytes;
  if (bar == kFlashBarOf82598) return offset;
  return std::nullopt;
}

u32 TenGigabitAdapter::ReadBar(int bar, u32 offset, int width) {
  const std::optional<u32> address = FlashAddress(bar, offset);
  if (!address) return bar == kRegisterBar ? registers_.Read(offset, width) : 0;
  u32 value = 0;
  // The lowest address goes into the lowest byte: 0x34 then 0x12 gives 0x1234.
  for (int i = 0; i < width; ++i) value |= u32{nvm_.ReadFlash(*address + i)} << (8 * i);
  return value;
}

void TenGigabitAdapter::WriteBar(int bar, u32 offset, int width, u32 value) {
  if (const std::optional<u32> address = FlashAddress(bar, offset)) {
    // Flash takes one byte per access, whatever the width.
    nvm_.WriteFlash(*address, static_cast<u8>(value));
  } else if (bar == kRegisterBar) {
    registers_.Write(offset, width, value);
  }
}

void TenGigabitAdapter::WriteControl(u32 written) {
  // A reset without the link bit leaves the link mode alone, since that state lives in Port and
  // not in the register file.
  if (IsSet(written, control::kLinkReset)) port_.ResetLink();
  if (!IsSet(written, control::kReset) && !IsSet(written, control::kLinkReset)) return;
  // What software shares with the firmware outlives a reset.
  const u32 semaphore = registers_[reg::kSemaphore];
  const u32 resources = registers_[reg::kResources];
  registers_.Reset();
  registers_[reg::kSemaphore] = semaphore;
  registers_[reg::kResources] = resources;
  receive_buffer_.Clear();
  transmit_buffer_.Clear();
  data_path_.OnReset();
}

std::unique_ptr<Adapter> MakeTenGigabitAdapter(const AdapterConfig& config, HostMemory& memory) {
  if (config.vendor != kIntel) return nullptr;
  if (config.device == kVirtualFunctionId) return std::make_unique<VirtualFunction>(config, memory);
  const Board* board = FindBoard(config.device);
  return board ? std::make_unique<TenGigabitAdapter>(config, memory, *board) : nullptr;
}

}  // namespace sim::ten_gigabit

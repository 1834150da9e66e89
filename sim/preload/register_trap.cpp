// Emulation of the x86-64 moves that compilers make of volatile accesses.
#include "sim/preload/register_trap.h"

#include <ucontext.h>

#include <csignal>
#include <cstring>

#include "sim/hardware_set.h"

namespace sim {
namespace {

struct sigaction previous_action;

// The general registers in the order of their encoding.
constexpr int kRegisters[] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                              REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};

enum Opcode {
  kOperandSizePrefix = 0x66,
  kTwoByteEscape = 0x0F,
  kStoreByte = 0x88,
  kStore = 0x89,
  kLoadByte = 0x8A,
  kLoad = 0x8B,
  kStoreByteImmediate = 0xC6,
  kStoreImmediate = 0xC7,
  kLoadByteExtended = 0x0FB6,
  kLoadWordExtended = 0x0FB7,
};
constexpr u8 kRexWide = 0x08;
constexpr u8 kRexRegister = 0x04;

struct Move {
  int opcode;
  int width;           // of the memory access
  int register_width;  // of the register operand
  int register_number;
  int register_shift;  // 8 for AH, CH, DH and BH
  u32 immediate;
  const u8* next;
};

// The bytes that follow a ModRM byte and name the memory operand.
int AddressBytes(const u8* modrm) {
  const int mode = modrm[0] >> 6;
  const bool has_index = (modrm[0] & 7) == 4;
  const bool absolute = mode == 0 && (modrm[has_index ? 1 : 0] & 7) == 5;
  return (has_index ? 1 : 0) + (mode == 1 ? 1 : mode == 2 || absolute ? 4 : 0);
}

Move Decode(const u8* code) {
  const u8* const start = code;
  Move move{};
  move.register_width = *code == kOperandSizePrefix ? 2 : 4;
  if (*code == kOperandSizePrefix) ++code;
  const u8 rex = (*code & 0xF0) == 0x40 ? *code++ : 0;
  move.opcode = *code++;
  if (move.opcode == kTwoByteEscape) move.opcode = move.opcode << 8 | *code++;

  if (move.opcode == kStoreByte || move.opcode == kLoadByte || move.opcode == kStoreByteImmediate) {
    move.width = move.register_width = 1;
  } else if (move.opcode == kLoadByteExtended || move.opcode == kLoadWordExtended) {
    move.width = move.opcode == kLoadByteExtended ? 1 : 2;
  } else if ((move.opcode == kStore || move.opcode == kLoad || move.opcode == kStoreImmediate) &&
             (rex & kRexWide) == 0) {
    move.width = move.register_width;
  } else {
    MachineCheck("the instruction at %p is no move of 1, 2 or 4 bytes", static_cast<const void*>(start));
  }

  move.register_number = (*code >> 3 & 7) | ((rex & kRexRegister) != 0 ? 8 : 0);
  if (move.register_width == 1 && rex == 0 && move.register_number >= 4) {
    move.register_number -= 4;
    move.register_shift = 8;
  }
  code += 1 + AddressBytes(code);
  if (move.opcode == kStoreByteImmediate || move.opcode == kStoreImmediate) {
    std::memcpy(&move.immediate, code, move.width);
    code += move.width;
  }
  move.next = code;
  return move;
}

void Perform(PciBus& bus, u64 physical, greg_t* registers) {
  constexpr auto kMemory = PciBus::Space::kMemory;
  const Move move = Decode(reinterpret_cast<const u8*>(registers[REG_RIP]));
  greg_t& operand = registers[kRegisters[move.register_number]];
  if (move.opcode == kStoreByteImmediate || move.opcode == kStoreImmediate) {
    bus.Write(kMemory, physical, move.width, move.immediate);
  } else if (move.opcode == kStoreByte || move.opcode == kStore) {
    bus.Write(kMemory, physical, move.width, static_cast<u32>(operand >> move.register_shift));
  } else {
    // A 32-bit destination clears the register's upper half; a narrower one keeps the rest.
    const greg_t kept =
        move.register_width == 4 ? 0 : ~(greg_t{WidthMask(move.register_width)} << move.register_shift);
    operand = (operand & kept) | greg_t{bus.Read(kMemory, physical, move.width)} << move.register_shift;
  }
  registers[REG_RIP] = reinterpret_cast<greg_t>(move.next);
}

// The fault is synchronous, in the program's own code, so a model may do anything here.
void OnFault(int /*signal*/, siginfo_t* info, void* context) {
  HardwareSet* hardware = HardwareSet::Installed();
  const auto physical = hardware != nullptr ? hardware->driver.RegisterAt(info->si_addr) : std::nullopt;
  if (physical) {
    Perform(hardware->bus, *physical, static_cast<ucontext_t*>(context)->uc_mcontext.gregs);
  } else {
    sigaction(SIGSEGV, &previous_action, nullptr);  // the instruction runs again and faults there
  }
}

}  // namespace

void InstallRegisterTrap() {
  struct sigaction action {};
  sigaction(SIGSEGV, nullptr, &action);
  if (action.sa_sigaction == OnFault) return;
  action = {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigaction(SIGSEGV, &action, &previous_action);
}

}  // namespace sim

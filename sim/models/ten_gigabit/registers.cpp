// Which bits of which registers software can write, and the registers that a read changes.
#include "sim/models/ten_gigabit/registers.h"

#include <cstring>
namespace sim::ten_gigabit {
namespace {

using Row = RegisterFile::Row;

// A row holds an offset, the writable bits, the starting value, a count and a stride, so {0x3C00,
// 0xFFC00, 0, 8} covers eight registers that start at 0 and take only bits 10 to 19.
// DefineRegisters applies this table first and redefines parts of it later.
constexpr Row kCommon[] = {
    {reg::kControl, control::kMasterDisable},
    {reg::kExtendedControl, 0x10014000},
    {0x810, kAllBits},
    {0x898, 0x40000000},
    {reg::kFirstQueueSplitControl, 0x0E003F3F, 0x402, 16},
    {reg::kReceiveControl, 1},
    {0x3200, kAllBits, 0, 4},
    {0x3C00, 0xFFC00, 0, 8},  // packet-buffer sizes
    {0xCC00, 0xFFC00, 0, 8},
    {0x4208, kAllBits},  // 1 Gb/s PCS
    {0x4218, 0x180},
    {reg::kMacControl, 0x8407},
    {reg::kLongestFrame, kAllBits, 1518 << 16},
    {reg::kFilterControl, 0x702},
    {0x5090, 0x7},  // multicast control and table
    {0x5200, kAllBits, 0, 128},
    {0xA000, kAllBits, 0, 128},  // VLAN table
    {reg::kSemaphore, 0x3},
    {reg::kResources, 0x1F},
};

constexpr Row k82598Only[] = {
    {0x200, 0xCFCFCFEF},        {0x3D04, kAllBits},          {0x4298, kAllBits},
    {0x5008, 0x00034FFF},       {0x11000, 0x1F000, 0x10000}, {0x11010, 0xF800000F},
    {0xA200, kAllBits, 0, 512}, {0x7F40, kAllBits},  // transmit arbiter
};

// The second 0xA600 row names the first of the 256 registers again with a starting value of 1, so
// it has to come after the row that starts them at 0.
constexpr Row kLaterOnly[] = {
    {reg::kTransmitControl, 1}, {reg::kSecurityControl, 0x2}, {0xA600, kAllBits, 0, 256},  // address pools
    {0xA600, kAllBits, 1},      {0xF000, 0x1F000000, 0, 64},  {0x11010, 0xF80000FF},
    {0x4900, kAllBits},  // transmit arbiter
};

// Only their offsets, counts and strides matter.
constexpr Row kCounters[] = {
    {0x1030, 0, 0, 16, 0x40}, {0x1034, 0, 0, 16, 0x40}, {0x3F00, 0, 0, 16},       {0x3F60, 0, 0, 3},
    {0x3FA0, 0, 0, 16},       {0x4000, 0, 0, 107},      {0x6030, 0, 0, 16, 0x40}, {0x6034, 0, 0, 16, 0x40},
    {0x8700, 0, 0, 16, 8},    {0xCF00, 0, 0, 16},       {0xCF60, 0, 0, 3},        {0xCF90, 0},
};

// Receive and transmit queues share this layout, relative to their block. The masks leave out the
// low seven bits of the registers at 0 and 0x08, so software can only set multiples of 128 there.
void DefineQueue(RegisterFile& registers, u32 block) {
  const Row rows[] = {{block, 0xFFFFFF80},     {block + 0x04, kAllBits},
                      {block + 0x08, 0xFFF80}, {block + 0x10, 0xFFFF},
                      {block + 0x18, 0xFFFF},  {block + reg::kQueueControl, 1 << 25}};
  registers.Define(rows);
}

void DefineAddresses(RegisterFile& registers, const Board& board, const MacAddress& mac) {
  for (u32 entry = 0; entry < board.filter_entries(); ++entry) {
    u32 words[2] = {};
    // The six bytes fill the first word and the low half of the second, leaving bit 31 free for
    // the valid flag: 02:00:00:00:00:01 becomes 0x00000002 and 0x80000100 on a little-endian host.
    if (entry == 0) std::memcpy(words, mac.data(), mac.size());
    registers.Define({reg::Address(entry), kAllBits, words[0]});
    registers.Define({reg::Address(entry) + 4, kAllBits, words[1] | BitsIf(entry == 0, kAddressValid)});
  }
}

}  // namespace

void DefineRegisters(RegisterFile& registers, const Board& board, const AdapterConfig& config) {
  constexpr u32 kLanIdShift = 2;
  constexpr u32 kSecurityStatus = 0x8D04;
  constexpr u32 kX540RegisterSemaphore = 1U << 31;

  registers.Define(kCommon);
  registers.Define(board.Is82598() ? std::span<const Row>(k82598Only) : kLaterOnly);
  if (board.generation == Generation::k82599) registers.Define({0x4298, kAllBits});
  // No bit is writable; function 1 gives 0x4, which Port tests to pick the resource that guards
  // MDIO.
  registers.Define({reg::kStatus, 0, (config.address.function & 1U) << kLanIdShift});
  DefineAddresses(registers, board, config.mac);
  for (u32 n = 0; n < board.receive_queues(); ++n) DefineQueue(registers, reg::RxQueue(n));
  for (u32 n = 0; n < board.transmit_queues(); ++n) {
    DefineQueue(registers, reg::TxQueue(n));
    registers.Define({reg::TxQueue(n) + reg::kHeadWriteBack, kAllBits, 0, 2});
  }

  for (const Row& row : kCounters) {
    // The first row covers 0x1030, 0x1070 and so on up to 0x13F0.
    for (u32 i = 0, offset = row.offset; i < row.count; ++i, offset += row.stride) {
      registers.ClearOnRead(offset);
    }
  }
  // The security block is idle as soon as it is told to stop.
  registers.OnRead(kSecurityStatus, [&registers] { return registers[reg::kSecurityControl] >> 1; });

  if (board.IsX540()) {
    // Bit 31 must be writable as well, or software could not give back the semaphore that a read
    // takes.
    registers.Define({reg::kResources, 0x1F | kX540RegisterSemaphore});
    registers.SetOnRead(reg::kResources, kX540RegisterSemaphore);
  } else {
    registers.SetOnRead(reg::kSemaphore, 1);
  }
}

}  // namespace sim::ten_gigabit

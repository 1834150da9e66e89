// What the building blocks store: registers with their masks and resets, and flash cells in whichever
// form they are kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "sim/hardware/flash.h"
#include "sim/hardware/register_file.h"

namespace {

using sim::u32;
using sim::u8;

constexpr u32 kLargeWindow = 0x40000;  // of pages of its own

TEST(RegisterFile, EachRegisterKeepsItsWritableBitsAndAResetBringsBackItsValue) {
  constexpr u32 kUndefinedWritable = 0x0000FFFF;
  const struct {
    u32 offset;
    int width;
    u32 written;
    u32 read;
    u32 after_reset;
  } kRows[] = {
      {0x30000, 4, 0xFFFFFFFF, 0x0000FFFF, 0},         // undefined
      {0x30005, 1, 0xAB, 0x0000AB00, 0},               // undefined, a byte of it
      {0x100, 4, 0xFFFFFFFF, 0xFF000012, 0x12},        // defined: its own mask over its reset value
      {0x106, 2, 0xFFFF, 0xFF000012, 0x12},            // the second of the row, through its upper half
      {kLargeWindow, 4, 0xFFFFFFFF, 0, 0},             // beyond the window
      {kLargeWindow - 4, 4, 0x12345678, 0x5678, 0},    // the last one
      {0x200, 4, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},  // all bits writable, all set by a reset
      {0x20C, 4, 0x00000000, 0x00000000, 0xFFFFFFFF},
  };
  sim::RegisterFile registers(kLargeWindow, kUndefinedWritable);
  registers.Define({0x100, 0xFF000000, 0x12, 2});
  registers.Define({0x200, 0xFFFFFFFF, 0xFFFFFFFF, 4});
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.offset);
    registers.Write(row.offset, row.width, row.written);
    EXPECT_EQ(registers.Read(row.offset & ~3U), row.read);
  }

  sim::RegisterFile before_reset = registers;
  registers.Reset();
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.offset);
    EXPECT_EQ(registers.Read(row.offset & ~3U), row.after_reset);
    EXPECT_EQ(before_reset.Read(row.offset & ~3U), row.read) << "a copy keeps its own state";
  }
}

// One form of the cells is taken as a vector before the steps and one only after, and both go the
// way that the cells' rules say.
TEST(FlashCells, EveryOperationLeavesTheSameCellsWhetherOrNotTheyWereTakenAsAVector) {
  enum class Step { kProgram, kStore, kErase, kProtect };
  const struct {
    Step step;
    u32 address;
    u32 value;  // the byte, or the block size of an erase
  } kSteps[] = {
      // Programming only clears bits.
      {Step::kProgram, 0x10, 0x5A},
      {Step::kProgram, 0x10, 0xF0},
      {Step::kStore, 0x11, 0xA5},
      {Step::kProgram, 0x2FFF, 0x00},
      {Step::kStore, 0x3000, 0x7E},
      {Step::kProgram, 0x3FFFF, 0x18},
      // The block of 0x2FFF alone.
      {Step::kErase, 0x2800, 0x1000},
      // Wraps round to 0x12.
      {Step::kProgram, 0x40012, 0x3C},
      {Step::kProtect, 0, 0},
      {Step::kProgram, 0x11, 0x00},
      {Step::kErase, 0, 0x40000},
      {Step::kStore, 0x13, 0x00},
      {Step::kProtect, 0, 1},
      // The whole chip.
      {Step::kErase, 0x12345, 0x80000},
      {Step::kProgram, 0x3FFFF, 0x81},
  };
  sim::FlashCells taken(0x40000);
  sim::FlashCells kept(0x40000);
  taken.bytes();
  std::vector<u8> expected(0x40000, 0xFF);
  bool writable = true;
  for (const auto& step : kSteps) {
    for (sim::FlashCells* cells : {&taken, &kept}) {
      if (step.step == Step::kProgram) cells->Program(step.address, static_cast<u8>(step.value));
      if (step.step == Step::kStore) cells->Store(step.address, static_cast<u8>(step.value));
      if (step.step == Step::kErase) cells->Erase(step.address, step.value);
      if (step.step == Step::kProtect) cells->set_writable(step.value != 0);
    }
    const u32 index = step.address % expected.size();
    if (step.step == Step::kProgram && writable) expected[index] &= static_cast<u8>(step.value);
    if (step.step == Step::kStore) expected[index] = static_cast<u8>(step.value);
    if (step.step == Step::kErase && writable) {
      const u32 size = std::min<u32>(step.value, expected.size());
      std::fill_n(&expected[index / size * size], size, 0xFF);
    }
    if (step.step == Step::kProtect) writable = step.value != 0;

    SCOPED_TRACE(step.address);
    EXPECT_EQ(taken.bytes(), expected);
    for (const u32 address : {0x10U, 0x11U, 0x12U, 0x13U, 0x2FFFU, 0x3000U, 0x3FFFFU}) {
      EXPECT_EQ(kept.Read(address), expected[address]) << address;
    }
  }
  std::vector<u8> copied(0x100);
  kept.CopyTo(copied);
  EXPECT_TRUE(std::equal(copied.begin(), copied.end(), expected.begin()));
  EXPECT_EQ(kept.bytes(), expected);
  EXPECT_THROW(kept.Store(0x40000, 0), std::out_of_range);

  kept.bytes()[0x20] = 0x0F;
  kept.Program(0x40020, 0xF3);
  EXPECT_EQ(kept.Read(0x20), 0x03) << "the vector is where the cells are from then on";
}

}  // namespace

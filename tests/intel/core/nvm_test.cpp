// Identifying flash chips, and measuring an EEPROM without harming it.
#include <numeric>

#include "tests/intel/core/testfamily.h"

namespace inteltest {
namespace {

TEST(Flash, SerialChipIsIdentifiedByWhicheverCommandItAnswers) {
  struct Row {
    sim::SerialFlash::Chip chip;
    const char* status;
    u16 id;
    u32 size;
  };
  const Row rows[] = {
      {{0x9F, {0xC2, 0x20, 0x15}, 4096, true}, kPassed, 0xC220, 2 << 20},
      {{0x9F, {0x1F, 0x66, 0x04}, 4096}, kPassed, 0x1F66, 512 << 10},
      {{0x9F, {0xEF, 0x30, 0x40}, 4096}, kPassed, 0xEF30, 0},  // a capacity too large to be one
      {{0x90, {0xBF, 0x49}, 4096, true}, kPassed, 0xBF49, 128 << 10},
      {{0xAB, {0x9D, 0x7B}, 4096}, kPassed, 0x9D7B, 64 << 10},
      {{0x15, {0x1F, 0x60}, 4096}, kPassed, 0x1F60, 128 << 10},
      {{0xAB, {0x12, 0x34}, 4096}, "Flash does not exist", 0x1234, 0},
      {{0x9F, {0xFF, 0xFF, 0xFF}, 4096}, "Flash does not exist", 0, 0},
  };
  TestMachine machine;
  for (const AccessMode mode : {AccessMode::kDriver, AccessMode::kDirect}) {
    const OpenAdapter open(machine, mode);
    NAL_FLASH_INFO& flash = open.handle()->FlashInfo;
    const NAL_FLASH_INFO unidentified = flash;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.id);
      flash = unidentified;
      machine.board().serial_flash.emplace(row.chip);
      EXPECT_EQ(Text(_NalSerialGetFlashInformation(open.handle())), row.status);
      EXPECT_EQ(flash.FlashId, row.id);
      EXPECT_EQ(flash.FlashPhysicalSize, row.size);
      EXPECT_FALSE(machine.board().serial_flash->is_protected());
    }
  }
}

TEST(Flash, SerialChipTakesAByteAndItsProtection) {
  constexpr u8 kWriteEnable = 0x06;
  TestMachine machine;
  const OpenAdapter open(machine);
  auto& chip =
      machine.board().serial_flash.emplace(sim::SerialFlash::Chip{0x9F, {0xEF, 0x30, 0x11}, 0x20000});
  _NalSerialFlashSetCS(open.handle(), false);
  _NalSerialFlashClockOutCommand(open.handle(), kWriteEnable);
  _NalSerialFlashSetCS(open.handle(), true);
  NalSerialWriteFlash8(open.handle(), 0x10203, 0x42);
  EXPECT_EQ(chip.cells().Read(0x10203), 0x42);
  _NalSerialFlashWriteStatusRegister(open.handle(), false);
  EXPECT_TRUE(chip.is_protected());
}

TEST(Flash, ParallelChipIsIdentifiedAndReadableAfterwards) {
  TestMachine machine;
  machine.board().parallel_flash.cells().bytes()[1] = 0x42;
  for (const AccessMode mode : {AccessMode::kDriver, AccessMode::kDirect}) {
    const OpenAdapter open(machine, mode);
    u32 size = 0;
    u16 id = 0;
    u8 byte = 0;
    _NalGetFlashIdAndSize(open.handle(), &size, &id);
    EXPECT_EQ(id, 0xBFD5);
    EXPECT_EQ(size, 128u << 10);
    NalReadFlash8(open.handle(), 1, &byte);
    EXPECT_EQ(byte, 0x42);
    EXPECT_EQ(NalReadFlash8(open.handle(), Board::kFlashSize, &byte), NAL_INVALID_PARAMETER);
  }
}

TEST(Flash, LookupTellsAMissingChipFromAnUnknownOne) {
  const char* name = nullptr;
  EXPECT_EQ(_NalLookupFlashChipIdAndStatus(0xEF10, &name), NAL_SUCCESS);
  EXPECT_STREQ(name, "Winbond W25P10");
  EXPECT_EQ(_NalLookupFlashChipIdAndStatus(0x8086, &name), NAL_SUCCESS);
  EXPECT_STREQ(name, "Protected ICH Flash");
  EXPECT_EQ(Text(_NalLookupFlashChipIdAndStatus(0x9292, &name)), "Flash does not exist");
  EXPECT_EQ(Text(_NalLookupFlashChipIdAndStatus(0x1234, &name)), "Flash ID is unknown");
}

class EepromProbe : public OpenBoard {
 protected:
  void Fill(u32 words) {
    script.eeprom.resize(words);
    std::iota(script.eeprom.begin(), script.eeprom.end(), 1);
  }
  u32 Detect() {
    const std::vector<u16> before = script.eeprom;
    u32 words = 0;
    EXPECT_EQ(_NalGenericDetectEepromSize(adapter, &words), NAL_SUCCESS);
    EXPECT_TRUE(script.eeprom == before) << "the probe has changed the EEPROM";
    return words;
  }
};

TEST_F(EepromProbe, FindsTheSizeAlsoWhereThePatternIsAlreadyStored) {
  for (const u32 words : {32, 64, 2048, 16384}) {
    Fill(words);
    EXPECT_EQ(Detect(), words);
    std::ranges::fill(script.eeprom, 0xA5A5);
    EXPECT_EQ(Detect(), words);
  }
}

TEST_F(EepromProbe, WritesNoWordThatItCouldNotRead) {
  Fill(512);
  script.eeprom_read_fails = [](u32 index) { return index >= 1024; };
  EXPECT_EQ(Detect(), 512u);
  script.eeprom_read_fails = [](u32) { return true; };
  EXPECT_EQ(Detect(), 256u);
}

TEST_F(EepromProbe, RestoresTheWordWhenTheWriteCannotBeReadBack) {
  Fill(16384);
  script.eeprom_read_fails = [](u32 index) { return script.eeprom[index] == 0xA5A5; };
  EXPECT_EQ(Detect(), 256u);
}

TEST_F(EepromProbe, StopsAtAWordThatItCouldNotRestoreAndSaysSo) {
  adapter->Dispatch.WriteEeprom16 = [](NAL_ADAPTER_HANDLE, u32 index, u16 value) {
    if (value != 0xA5A5) return EepromWriteFailure();
    script.eeprom[index] = value;
    return NAL_SUCCESS;
  };
  for (const bool readsBack : {true, false}) {
    Fill(16384);
    script.eeprom_read_fails = [=](u32 index) { return !readsBack && script.eeprom[index] == 0xA5A5; };
    u32 words = 0;
    EXPECT_EQ(_NalGenericDetectEepromSize(adapter, &words), EepromWriteFailure());
    EXPECT_EQ(std::ranges::count(script.eeprom, 0xA5A5), 1);
  }
}

TEST_F(EepromProbe, AssumesADefaultForAWriteProtectedChip) {
  Fill(64);
  script.eeprom_writable = false;
  EXPECT_EQ(Detect(), 256u);
}

}  // namespace
}  // namespace inteltest

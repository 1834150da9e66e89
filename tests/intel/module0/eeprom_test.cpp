// Detecting a gigabit adapter's EEPROM without harming it, its checksum, and the EEPROM test's verdicts.
#include "intel/adapters/module0/i8254x_eeprom.h"
#include "tests/intel/module0/bench.h"

namespace {

using sim::gigabit::ChipsetFlash;
using sim::gigabit::NvmWords;

constexpr u32 kEecd = 0x10;

u32 Words(const Bench& bench) {
  u32 words = 0;
  NalGetEepromSize(bench.handle, &words);
  return words;
}

// The size then has to be found by writing.
void RemoveProtectedArea(Model& model) { model.SetNvmWord(0x12, model.NvmImage()[0x12] & ~0xF); }

class SerialEeprom : public testing::TestWithParam<const char*> {};

TEST_P(SerialEeprom, IsNeverWrittenForHavingABadChecksum) {
  Bench bench(std::string(GetParam()) + ",fault=eeprom-checksum");
  const NvmWords image = bench.model.NvmImage();
  EXPECT_EQ(bench.open.Run(SelfTest::kEeprom), "EEPROM test failed");
  EXPECT_EQ(bench.model.nvm().write_count(), 0u);

  u16 last = 0;
  ASSERT_EQ(Words(bench), image.size());
  NalReadEeprom16(bench.handle, image.size() - 1, &last);
  EXPECT_EQ(last, image.back());
  EXPECT_EQ(NalReadEeprom16(bench.handle, image.size(), &last), EepromBadIndex());

  EXPECT_EQ(NalUpdateEepromChecksum(bench.handle), NAL_SUCCESS);
  EXPECT_EQ(bench.open.Run(SelfTest::kEeprom), "Success");
}

TEST_P(SerialEeprom, IsMeasuredByAForcedDetectionAndLeftAsItWas) {
  Bench bench(GetParam(), RemoveProtectedArea);
  const NvmWords image = bench.model.NvmImage();
  EXPECT_EQ(NalManuallyDetectEeprom(bench.handle), NAL_SUCCESS);
  EXPECT_EQ(Words(bench), image.size());
  EXPECT_EQ(bench.model.NvmImage(), image);
}

INSTANTIATE_TEST_SUITE_P(, SerialEeprom,
                         testing::Values("1013", "1019", "1076", "1075", "107d", "105e", "150c"));

TEST(GigabitEeprom, TheOtherAddressWidthIsTriedByReadingAlone) {
  Bench bench("1075", [](Model& model) { model.registers().StickBits(kEecd, 1 << 10, 0); });
  EXPECT_EQ(NalGetEepromInfo(bench.handle)->AddressBits, 16);
  EXPECT_TRUE(_NalI8254xVerifyEepromChecksum(bench.handle));
  EXPECT_EQ(bench.model.nvm().write_count(), 0u);
}

TEST(GigabitEeprom, AProbeThatCannotReadItsWordBackStillRestoresIt) {
  Bench bench("105e");
  const NvmWords image = bench.model.NvmImage();
  bench.model.registers().StickBits(kEecd, 1 << 8, 0);
  // The read register answers until the first write reaches the chip.
  bench.model.set_observer([&](u32, u32, Model::Via) {
    if (bench.model.nvm().write_count() > 0) bench.model.registers().StickBits(0x14, 1 << 1, 0);
  });
  _NalI8254xManuallyDetectEeprom(bench.handle);
  bench.model.set_observer({});
  EXPECT_GT(bench.model.nvm().write_count(), 0u);
  EXPECT_EQ(bench.model.NvmImage(), image);
}

TEST(GigabitEeprom, AResetBeforeDetectionLeavesTheAddressWidthAlone) {
  Bench bench("150c");
  const u32 width = bench.Read(kEecd) & 0x18000;
  bench.model.set_observer([&](u32 offset, u32 value, Model::Via) {
    EXPECT_TRUE(offset != kEecd || (value & 0x18000) == width) << std::hex << value;
  });
  NalResetAdapter(bench.handle);
  bench.model.set_observer({});
}

TEST(GigabitEeprom, AResetAfterDetectionPutsTheAddressWidthRight) {
  Bench bench("150c");
  ASSERT_EQ(NalGetEepromInfo(bench.handle)->AddressBits, 16);
  bench.model.registers().StickBits(kEecd, 0x18000, 0x08000);
  u32 written = 0;
  bench.model.set_observer([&](u32 offset, u32 value, Model::Via) {
    if (offset == kEecd) written = value;
  });
  NalResetAdapter(bench.handle);
  bench.model.set_observer({});
  EXPECT_EQ(written & 0x18000, 0x10000u);
}

TEST(GigabitEeprom, EachGenerationKeepsTheSizeInItsOwnField) {
  const struct {
    const char* device;
    u16 expected;  // Of an image of all ones.
  } kRows[] = {{"1076", 0xE5FF}, {"1075", 0xF7FF}, {"105e", 0xDBFF}, {"150c", 0xF6FF}};
  const NvmWords image(64, 0xFFFF);
  for (const auto& row : kRows) {
    Bench bench(row.device);
    u16 word = 0;
    EXPECT_EQ(_NalI8254xCalculateEepromSizeWord(bench.handle, &word, image.data(), image.size()),
              NAL_SUCCESS);
    EXPECT_EQ(word, row.expected) << row.device;
  }
}

TEST(GigabitEeprom, AWrongSizeWordIsCalculatedAfresh) {
  Bench bench("1075");
  const u16 right = bench.model.NvmImage()[0x12];
  bench.model.SetNvmWord(0x12, right ^ 0x0400);
  u16 word = 0;
  EXPECT_EQ(NalCalculateEepromSizeWord(bench.handle, &word), NAL_SUCCESS);
  EXPECT_EQ(word, right);
}

TEST(GigabitEeprom, AMicrowirePartHasNoSizeWordAndIsFoundByTrialWhenDamaged) {
  Bench bench("1013,fault=eeprom-checksum");
  const NvmWords image = bench.model.NvmImage();
  _NalI8254xManuallyDetectEeprom(bench.handle);
  const NAL_EEPROM_INFO* info = NalGetEepromInfo(bench.handle);
  EXPECT_TRUE(info->EepromTypeDetermined);
  EXPECT_EQ(info->EepromType, NAL_EEPROM_MICROWIRE);
  EXPECT_EQ(info->EepromSize, image.size());
  EXPECT_EQ(bench.model.NvmImage(), image);

  u16 word = 0x1234;
  EXPECT_EQ(NalCalculateEepromSizeWord(bench.handle, &word), NAL_SUCCESS);
  EXPECT_EQ(word, 0x1234);
}

TEST(GigabitEeprom, IsOutOfReachUnlessAskedForAtOpening) {
  Bench bench("105e", {}, NAL_INIT_FULL & ~NAL_INIT_EEPROM);
  EXPECT_EQ(Words(bench), 0u);
  EXPECT_EQ(NalWriteEeprom16(bench.handle, 0, 0), EepromBadIndex());
}

void FailReadsOf(Model& model, u32 word) {
  model.chipset_flash().set_cycle_filter([word](ChipsetFlash::Operation operation, u32 address) {
    const bool fails =
        operation == ChipsetFlash::Operation::kRead && address == ChipsetFlash::BankAddress(0) + 2 * word;
    return fails ? ChipsetFlash::Outcome::kError : ChipsetFlash::Outcome::kDone;
  });
}

TEST(GigabitChecksum, AFailedReadIsReturnedAndNothingIsWritten) {
  Bench bench("10bd");
  FailReadsOf(bench.model, 0x19);
  u16 checksum = 0;
  EXPECT_NE(NalCalculateEepromChecksum(bench.handle, &checksum), NAL_SUCCESS);
  EXPECT_NE(NalUpdateEepromChecksum(bench.handle), NAL_SUCCESS);
  EXPECT_EQ(bench.model.nvm().write_count(), 0u);
}

TEST(GigabitChecksum, AFailedCommitIsReturned) {
  Bench bench("10bd,fault=unwritable-nvm");
  EXPECT_EQ(NalUpdateEepromChecksum(bench.handle), EepromWriteFailure());
}

TEST(GigabitChecksum, UpdateMendsWhatAn82574KnowsOfItsFlash) {
  Bench bench("10d3", [](Model& model) {
    model.SetNvmWord(0x12, 0x7E10);
    model.SetNvmWord(0x15, 0x00FF);
  });
  EXPECT_EQ(bench.open.Run(SelfTest::kEeprom), "EEPROM is unconfigured");
  NalWriteEeprom16(bench.handle, 0x11, 0xDB07);
  ASSERT_EQ(NalUpdateEepromChecksum(bench.handle), NAL_SUCCESS);
  const NvmWords image = bench.model.NvmImage();
  EXPECT_THAT((std::array{image[0x11], image[0x12], image[0x15]}),
              testing::ElementsAre(0x2007, 0x7E94, 0x007F));
  EXPECT_EQ(bench.open.Run(SelfTest::kEeprom), "Success");
}

TEST(GigabitChecksum, UpdateKeepsTheOpcodeOfAFlashThatWasNotIdentified) {
  Bench bench("10d3");
  bench.handle->FlashInfo.FlashBarAddress = 0;
  const NvmWords image = bench.model.NvmImage();
  EXPECT_EQ(NalUpdateEepromChecksum(bench.handle), NAL_SUCCESS);
  EXPECT_EQ(bench.model.NvmImage(), image);
}

TEST(GigabitEepromTest, AWrongSignatureSizeOrOpcodeIsUnconfigured) {
  const struct {
    const char* device;
    u32 word;
    u16 flipped;
  } kRows[] = {{"100e", 0x0A, 0xC000}, {"1075", 0x12, 0x0400}, {"105e", 0x12, 0xC000},
               {"150c", 0x12, 0x0200}, {"108b", 0x11, 0x0100}, {"108b", 0x12, 0x0004}};
  for (const auto& row : kRows) {
    Bench bench(row.device,
                [&](Model& model) { model.SetNvmWord(row.word, model.NvmImage()[row.word] ^ row.flipped); });
    EXPECT_EQ(bench.open.Run(SelfTest::kEeprom), "EEPROM is unconfigured") << row.device << ' ' << row.word;
  }
}

TEST(GigabitEepromTest, AnImageThatTheControllerRejectsFailsWithoutBeingWritten) {
  for (const char* device : {"1096", "105e"}) {
    Bench bench(device, [](Model& model) { model.registers().StickBits(kEecd, 1 << 8, 0); });
    EXPECT_EQ(bench.open.Run(SelfTest::kEeprom), "EEPROM test failed") << device;
    EXPECT_EQ(bench.model.nvm().write_count(), 0u) << device;
  }
}

TEST(GigabitEepromTest, DoesNotPassWhenItsSizeProbeCouldNotRestoreItsWord) {
  Bench bench("1075");
  bench.handle->Dispatch.WriteEeprom16 = [](NAL_ADAPTER_HANDLE adapter, u32 index, u16 value) {
    return value == 0xA5A5 ? NalI8254xWriteEeprom16(adapter, index, value) : EepromWriteFailure();
  };
  EXPECT_EQ(bench.open.Run(SelfTest::kEeprom), "EEPROM is unconfigured");
}

// The checksum is read twice in this way: at the detection, and before the size is measured.
TEST(GigabitEepromTest, OneFailedReadLeadsToNoWriteUnderAGuessedAddressing) {
  static int readsBeforeFailure;
  for (const char* device : {"1075", "105e"}) {
    for (const int read : {0, 64}) {
      Bench bench(device, RemoveProtectedArea);
      const NvmWords image = bench.model.NvmImage();
      readsBeforeFailure = read;
      bench.handle->Dispatch.ReadEeprom16 = [](NAL_ADAPTER_HANDLE adapter, u32 index, u16* value) {
        return readsBeforeFailure-- == 0 ? HardwareFailure() : NalI8254xReadEeprom16(adapter, index, value);
      };
      SCOPED_TRACE(std::string(device) + ", read " + std::to_string(read));
      EXPECT_EQ(bench.open.Run(SelfTest::kEeprom), read == 0 ? "Success" : "EEPROM is unconfigured");
      EXPECT_TRUE(read == 0 || bench.model.nvm().write_count() == 0);
      EXPECT_TRUE(bench.model.NvmImage() == image);
    }
  }
}

TEST(GigabitEepromTest, CannotMeasureAnEepromThatTakesNoWriteUnlessThatIsDeclared) {
  for (const char* device : {"1075", "105e"}) {
    Bench bench(std::string(device) + ",fault=unwritable-nvm", RemoveProtectedArea);
    EXPECT_EQ(bench.open.Run(SelfTest::kEeprom), "EEPROM is unconfigured") << device;
  }
  Bench bench("105e,fault=unwritable-nvm",
              [](Model& model) { model.SetNvmWord(0x12, model.NvmImage()[0x12] | 1); });
  EXPECT_EQ(bench.open.Run(SelfTest::kEeprom), "Success");
}

TEST(GigabitEepromTest, LeavesABlankFlashBlank) {
  Bench bench("10d3", [](Model& model) { model.SetNvmImage(NvmWords(model.NvmImage().size(), 0xFFFF)); });
  EXPECT_EQ(bench.open.Run(SelfTest::kEeprom), "EEPROM test failed");
  EXPECT_THAT(bench.model.NvmImage(), testing::Each(0xFFFF));
}

TEST(ChipsetWriteTest, WritesNothingToADamagedImage) {
  Bench bench("10bd,fault=eeprom-checksum");
  EXPECT_EQ(bench.open.Run(SelfTest::kEeprom), "EEPROM test failed");
  EXPECT_EQ(bench.model.nvm().write_count(), 0u);
}

TEST(ChipsetWriteTest, WritesNothingWhenItCannotSaveTheWord) {
  Bench bench("10bd");
  // The checksum's validation reads the word first.
  bench.model.chipset_flash().set_cycle_filter([reads = 0](ChipsetFlash::Operation, u32 address) mutable {
    const bool fails = address == ChipsetFlash::BankAddress(0) + 2 * 0x30 && ++reads > 1;
    return fails ? ChipsetFlash::Outcome::kError : ChipsetFlash::Outcome::kDone;
  });
  EXPECT_EQ(bench.open.Run(SelfTest::kEeprom), "EEPROM test failed");
  EXPECT_EQ(bench.model.nvm().write_count(), 0u);
}

TEST(ChipsetWriteTest, FailsButRestoresWhenOnlyItsFirstCommitFails) {
  Bench bench("10bd");
  const NvmWords image = bench.model.NvmImage();
  bench.model.chipset_flash().set_cycle_filter([erases = 0](ChipsetFlash::Operation operation, u32) mutable {
    const bool fails = operation == ChipsetFlash::Operation::kErase && ++erases <= 10;
    return fails ? ChipsetFlash::Outcome::kError : ChipsetFlash::Outcome::kDone;
  });
  EXPECT_EQ(bench.open.Run(SelfTest::kEeprom), "EEPROM test failed");
  EXPECT_EQ(bench.model.chipset_flash().ValidBank(), 1u) << "the restore was committed";
  EXPECT_EQ(bench.model.NvmImage(), image);
}

}  // namespace

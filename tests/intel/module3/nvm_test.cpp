// The EEPROM and the flash.
#include "sim/hardware/clock.h"
#include "tests/intel/module3/bench.h"

namespace module3test {
namespace {

using model::Nvm;

// The controller does not recognise such an EEPROM, and software has to find its way to it.
void RemoveSignature(Model& hardware) { hardware.nvm().eeprom().words()[0] &= ~0xC0; }

u32 EepromWords(Bench& bench) { return NalGetEepromInfo(bench.adapter)->EepromSize; }

TEST(Module3Eeprom, AWrittenWordAndItsChecksumBecomePermanent) {
  for (const std::string& adapter : {k82599, kX540}) {
    Bench bench(adapter);
    u16 checksum = 0;
    EXPECT_EQ(NalWriteEeprom16(bench.adapter, 0x42, 0xBEEF), NAL_SUCCESS);
    EXPECT_EQ(NalWriteEeprom16(bench.adapter, EepromWords(bench), 0), NAL_INVALID_PARAMETER);
    EXPECT_EQ(NalCalculateEepromChecksum(bench.adapter, &checksum), EepromBadImage());
    EXPECT_EQ(NalUpdateEepromChecksum(bench.adapter), NAL_SUCCESS);

    const std::vector<u16> image = bench.hardware.NvmImage();
    u16 size_word = 0;
    EXPECT_EQ(NalCalculateEepromSizeWord(bench.adapter, &size_word), NAL_SUCCESS);
    EXPECT_EQ(size_word, adapter == kX540 ? 0x0540 : 0x0640);
    EXPECT_EQ(image[0x42], 0xBEEF);
    EXPECT_EQ(image[Nvm::kChecksumWord], checksum);
    bench.hardware.nvm().Seal();
    EXPECT_EQ(bench.hardware.nvm().eeprom().Read(Nvm::kChecksumWord), checksum) << adapter;
  }
}

TEST(Module3Eeprom, AChecksumOverAFailedReadIsNotStored) {
  for (const std::string& adapter : {k82599, kX540}) {
    for (const u32 unreadable : {0x10, 0x42}) {
      Bench bench(adapter,
                  [&](Model& m) { m.nvm().set_read_hangs([=](u32 word) { return word == unreadable; }); });
      EXPECT_EQ(NalUpdateEepromChecksum(bench.adapter), EepromWriteFailure());
      EXPECT_EQ(bench.hardware.nvm().eeprom().write_count(), 0u);
    }
  }
}

TEST(Module3Eeprom, AnUnrecognisedPartIsMeasuredAndLeftAsItWas) {
  const struct {
    u32 words;
    int address_bits;
    bool good_checksum;
  } parts[] = {{4096, 16, true}, {256, 8, true}, {1024, 16, false}, {256, 8, false}};
  for (const auto& part : parts) {
    SCOPED_TRACE(&part - parts);
    Bench bench(k82599, [&](Model& m) {
      RemoveSignature(m);
      m.nvm().Refit(part.words, part.address_bits);
      if (!part.good_checksum) ++m.nvm().eeprom().words()[0x20];
    });
    const std::vector<u16> before = bench.hardware.nvm().eeprom().words();
    EXPECT_EQ(EepromWords(bench), part.words);
    u16 value = 0;
    EXPECT_EQ(NalReadEeprom16(bench.adapter, Nvm::kSfpList + 1, &value), NAL_SUCCESS);
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(bench.hardware.nvm().eeprom().words() == before);
  }
}

TEST(Module3Eeprom, AFailedDetectionLeavesNoEepromAndNoTrace) {
  const u32 kGrant = 1 << 7;
  const u32 kDataOut = 1 << 3;
  // Without the grant nothing can be read; with a dead data pin every word reads 0.
  for (const u32 stuck_low : {kGrant, kDataOut}) {
    Bench bench(k82599, [&](Model& m) {
      RemoveSignature(m);
      m.registers().StickBits(model::reg::kEec, stuck_low, 0);
    });
    const std::vector<u16> before = bench.hardware.nvm().eeprom().words();
    EXPECT_EQ(EepromWords(bench), 0u);
    EXPECT_EQ(bench.adapter->EepromInfo.EepromType, NAL_EEPROM_NONE);
    EXPECT_TRUE(bench.hardware.nvm().eeprom().words() == before);
  }
}

TEST(Module3Eeprom, AProbeThatCannotBeReadBackIsUndoneAllTheSame) {
  Bench bench(k82599 + ",fault=eeprom-checksum");
  sim::SerialEeprom& eeprom = bench.hardware.nvm().eeprom();
  eeprom.words().back() = 0x1234;
  bench.hardware.nvm().set_read_hangs(
      [&](u32 word) { return eeprom.write_count() != 0 && word % 256 == 255; });
  const std::vector<u16> before = eeprom.words();
  EXPECT_EQ(EepromWords(bench), 0u);
  EXPECT_NE(eeprom.write_count(), 0u);
  EXPECT_TRUE(eeprom.words() == before);
}

TEST(Module3Eeprom, DetectionNeverWritesWithTheWrongAddressWidth) {
  static constexpr u32 kWideAddress = 1 << 10;
  const struct {
    const char* part;
    Preparation prepare;
    u32 words;
  } rows[] = {
      {"large, its own probe fails",
       [](Model& m) { m.nvm().set_read_hangs([](u32 word) { return word == 16383; }); }, 0},
      {"small, read through EERD", [](Model& m) { m.nvm().Refit(256, 8); }, 256},
      {"small and blank",
       [](Model& m) {
         m.nvm().Refit(256, 8);
         std::ranges::fill(m.nvm().eeprom().words(), 0xFFFF);
       },
       0},
      {"large, unrecognised and taken for small",
       [](Model& m) {
         RemoveSignature(m);
         m.registers().StickBits(model::reg::kEec, kWideAddress, 0);
       },
       4096},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.part);
    Bench bench(k82599, [&](Model& m) {
      row.prepare(m);
      m.nvm().eeprom().words()[Nvm::kChecksumWord] = 0xFFFF;
    });
    const std::vector<u16> before = bench.hardware.nvm().eeprom().words();
    EXPECT_EQ(EepromWords(bench), row.words);
    EXPECT_TRUE(bench.hardware.nvm().eeprom().words() == before);
  }
}

TEST(Module3Eeprom, AWriteWaitsForABusyPartButNotForEver) {
  static constexpr u32 kDataOut = 1 << 3;
  for (const u64 busy_microseconds : {3'000, 1'000'000}) {
    Bench bench(k82599);
    // A data pin that is high reads as a busy status. Software flushes after every edge.
    sim::RegisterFile& registers = bench.hardware.registers();
    registers.StickBits(model::reg::kEec, kDataOut, kDataOut);
    registers.OnRead(model::reg::kStatus, [&registers, ready_at = sim::Now() + busy_microseconds] {
      if (sim::Now() >= ready_at) registers.StickBits(model::reg::kEec, 0, 0);
      return 0u;
    });
    const bool in_time = busy_microseconds < 5'000;
    EXPECT_EQ(ixgbe_write_eeprom(bench.hw, 0x42, 0xBEEF), in_time ? ixgbe::kSuccess : ixgbe::kErrEeprom);
    EXPECT_EQ(bench.hardware.nvm().eeprom().Read(0x42) == 0xBEEF, in_time);
  }
}

TEST(Module3Eeprom, AnX540ThatDoesNotFinishAWriteOrAFlashUpdateSaysSo) {
  const std::pair<u32, u32> done_bits[] = {{model::reg::kEewr, 1 << 1}, {model::reg::kEec, 1 << 26}};
  for (const auto& [offset, bit] : done_bits) {
    Bench bench(kX540);
    bench.hardware.registers().StickBits(offset, bit, 0);
    EXPECT_EQ(NalUpdateEepromChecksum(bench.adapter), EepromWriteFailure());
  }
}

TEST(Module3Eeprom, TheX540TakesItFromAFirmwareThatKeepsIt) {
  Bench bench(kX540);
  bench.hardware.registers().StickBits(model::reg::kResources, 1 << 5, 1 << 5);
  u16 value = 0;
  EXPECT_EQ(ixgbe_read_eeprom(bench.hw, 0x41, &value), ixgbe::kSuccess);
  EXPECT_EQ(value, 0x1357);
}

TEST(Module3Flash, IsIdentifiedAndCutToWhatTheControllerDecodes) {
  const struct {
    std::string adapter;
    u32 kilobytes;
    u32 erase_opcodes;
  } rows[] = {{k82598, 512, 0xC7D8},
              {k82598 + ",fault=eeprom-checksum", 64, 0xC7D8},
              {k82599, 384, 0xC7D8},
              {kX540, 384, 0xC720}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.adapter);
    Bench bench(row.adapter);
    NAL_FLASH_INFO info;
    EXPECT_EQ(NalGetFlashInfoStructure(bench.adapter, &info), NAL_SUCCESS);
    EXPECT_EQ(info.FlashId, 0x1F44);
    EXPECT_EQ(info.FlashPhysicalSize, Nvm::kFlashSize);
    EXPECT_EQ(info.FlashSize, row.kilobytes * 1024);
    EXPECT_EQ(bench.hardware.registers()[model::reg::kFlashOpcodes], row.erase_opcodes);

    const u32 last = info.FlashSize - 1;
    NalFlashWriteEnable(bench.adapter);
    NalWriteFlash8(bench.adapter, last, 0x5A);
    NalFlashWriteDisable(bench.adapter);
    NalWriteFlash8(bench.adapter, last, 0);
    u8 value = 0;
    EXPECT_EQ(NalReadFlash8(bench.adapter, last, &value), NAL_SUCCESS);
    EXPECT_EQ(value, 0x5A);
    EXPECT_EQ(bench.hardware.nvm().flash().Read(last), 0x5A);
  }
}

TEST(Module3Flash, AnAdapterWithoutOneOpensAndSaysSo) {
  Bench bench(k82599, [](Model& m) { m.registers().StickBits(model::reg::kFlashSize, sim::kAllBits, 0); });
  u32 bytes = 1;
  EXPECT_EQ(NalGetFlashSize(bench.adapter, &bytes), FlashDoesNotExist());
  EXPECT_EQ(bytes, 0u);
}

}  // namespace
}  // namespace module3test

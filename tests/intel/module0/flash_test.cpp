// Identifying a gigabit adapter's flash and reaching its bytes, by each of the ways there are.
#include "intel/adapters/module0/i8254x_d.h"
#include "intel/adapters/module0/i8254x_flash.h"
#include "intel/adapters/module0/i8254x_flash_ich.h"
#include "tests/intel/module0/bench.h"

namespace {

using sim::gigabit::NvmWords;
namespace flash_reg = sim::gigabit::flash_reg;

constexpr u32 kKilobyte = 1024;

NAL_FLASH_INFO Identify(const Bench& bench) {
  NAL_FLASH_INFO info{};
  NalGetFlashInfoStructure(bench.handle, &info);
  return info;
}

u8 ByteAt(const Bench& bench, u32 offset) {
  u8 byte = 0;
  EXPECT_EQ(Text(NalReadFlash8(bench.handle, offset, &byte)), "Success");
  return byte;
}

TEST(GigabitFlash, EachKindOfChipIsIdentifiedAndRead) {
  const struct {
    const char* device;
    u32 flags;
    u16 id;
  } kRows[] = {{"1004", 0, 0xBFD5}, {"100f", NAL_INIT_IO_FLASH, 0xBFD5},
               {"100e", 0, 0xBF49}, {"105e", 0, 0xBF49},
               {"10d3", 0, 0xBF49}, {"10a7", 0, 0xBF49}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.device);
    Bench bench(row.device, {}, NAL_INIT_FULL | row.flags);
    std::vector<u8>& bytes = bench.model.boot_flash().cells().bytes();
    bytes[0xFFFD] = 0x42;
    const std::vector<u8> before = bytes;

    const NAL_FLASH_INFO info = Identify(bench);
    EXPECT_EQ(info.FlashId, row.id);
    EXPECT_EQ(info.FlashPhysicalSize, 128 * kKilobyte);
    EXPECT_EQ(ByteAt(bench, 0xFFFD), 0x42);
    EXPECT_EQ(Identify(bench).FlashMappedAddress, info.FlashMappedAddress);
    EXPECT_EQ(bytes, before);
  }
}

TEST(GigabitFlash, TheEepromLimitsTheWindowAndWritesNeedEnabling) {
  Bench bench("105e", [](Model& model) { model.SetNvmWord(0x0F, model.NvmImage()[0x0F] & ~0x0700); });
  u32 bytes = 0;
  EXPECT_EQ(NalGetFlashSize(bench.handle, &bytes), NAL_SUCCESS);
  EXPECT_EQ(bytes, 64 * kKilobyte);
  EXPECT_EQ(NalWriteFlash8(bench.handle, bytes, 0), NAL_INVALID_PARAMETER);

  NalFlashWriteEnable(bench.handle);
  NalWriteFlash8(bench.handle, 1, 0x11);
  NalFlashWriteDisable(bench.handle);
  NalWriteFlash8(bench.handle, 2, 0x22);
  EXPECT_EQ(ByteAt(bench, 1), 0x11);
  EXPECT_EQ(ByteAt(bench, 2), 0xFF);
}

TEST(GigabitFlash, OnAn82580SharesItsWindowWithTheRegisters) {
  const struct {
    u16 sizeBits;
    u32 kilobytes;
  } kRows[] = {{0x0200, 128}, {0x2000, 64}, {0x0000, 0}};
  for (const auto& row : kRows) {
    Bench bench("150e", [&](Model& model) { model.SetNvmWord(0x0F, row.sizeBits); });
    bench.model.boot_flash().cells().bytes()[5] = 0x42;
    EXPECT_EQ(Identify(bench).FlashSize, row.kilobytes * kKilobyte);
    EXPECT_EQ(bench.Read(0x103C), 0x2060u) << "the controller is told the erase opcodes";
    if (row.kilobytes != 0) {
      EXPECT_EQ(ByteAt(bench, 5), 0x42);
    }
  }
}

TEST(NvmFlash, TellsTheControllerItsOpcodesOnlyWhileTheNvmIsNotValid) {
  for (const bool valid : {true, false}) {
    Bench bench("10d3");
    const u32 before = bench.Read(0x103C);
    if (!valid) bench.model.registers().StickBits(0x10, 1 << 8, 0);
    EXPECT_EQ(Identify(bench).FlashId, 0xBF49);
    // Sector erase 0x20 and device erase 0x60, of 4 KB sectors, by a chip of SST's.
    EXPECT_EQ(bench.Read(0x103C), valid ? before : 0x12060u) << valid;
  }
}

TEST(GigabitFlash, AnAdapterWithoutOneSaysSo) {
  Bench bench("150c");
  u32 bytes = 1;
  EXPECT_EQ(Text(NalGetFlashSize(bench.handle, &bytes)), "Flash does not exist");
  EXPECT_EQ(bytes, 0u);
}

// The chip's data pin stays high, so that it cannot be asked for its id.
void SilenceChip(Model& model) { model.registers().StickBits(0x1C, 1 << 3, 1 << 3); }

TEST(ProtectedNvmFlash, IsKnownByTheOpcodesThatItsNvmGaveTheController) {
  Bench bench("108b", SilenceChip);
  const NAL_FLASH_INFO info = Identify(bench);
  EXPECT_EQ(info.FlashId, 0xBF86);
  EXPECT_EQ(info.FlashSize, 128 * kKilobyte);
  EXPECT_EQ(bench.open.Run(SelfTest::kEeprom), "Success");
}

TEST(ProtectedNvmFlash, SharedWithTheSystemIsKnownByItsSectorOpcode) {
  Bench bench("108b", SilenceChip);
  bench.model.registers().StickBits(0x10, 1 << 25, 0);
  const NAL_FLASH_INFO info = Identify(bench);
  EXPECT_EQ(info.FlashId, 0x8086);
  EXPECT_EQ(info.ChipTableId, 0xBF00);
  EXPECT_EQ(bench.open.Run(SelfTest::kEeprom), "Success");
}

TEST(ProtectedNvmFlash, IsFoundByTrialWhenItsNvmIsBlank) {
  Bench bench("108b", [](Model& model) {
    SilenceChip(model);
    model.SetNvmImage(NvmWords(2048, 0xFFFF));
  });
  EXPECT_EQ(Identify(bench).FlashId, 0xBF86);
  EXPECT_EQ(bench.model.NvmImage()[0x11], 0x2000);
}

TEST(ProtectedNvmFlash, IsLeftAloneWhenItsNvmIsMerelyDamaged) {
  Bench bench("108b", [](Model& model) {
    SilenceChip(model);
    model.SetNvmWord(0x12, 0);
  });
  const std::vector<u8> before = bench.model.boot_flash().cells().bytes();
  const NAL_FLASH_INFO info = Identify(bench);
  EXPECT_EQ(info.FlashId, 0xFFFF);
  EXPECT_EQ(info.FlashSize, 0u);
  EXPECT_EQ(bench.model.boot_flash().cells().bytes(), before);
}

TEST(ChipsetFlash, SizeComesFromTheDescriptorOrElseFromTheRegion) {
  const std::tuple<u32, u8, u32> kRows[] = {{0x30, 0x02, 2048 * kKilobyte}, {0x00, 0x00, 8 * kKilobyte}};
  for (const auto& row : kRows) {
    Bench bench("10bd", [&](Model& model) {
      model.chipset_flash().cells().bytes()[std::get<0>(row)] = std::get<1>(row);
    });
    const NAL_FLASH_INFO info = Identify(bench);
    EXPECT_EQ(info.FlashId, 0xA086);
    EXPECT_EQ(info.ChipTableId, 0xBF8D);
    EXPECT_EQ(info.FlashPhysicalSize, std::get<2>(row));
    EXPECT_EQ(ByteAt(bench, 0), bench.model.NvmImage()[0] & 0xFF) << "offsets count from the NVM's region";
  }
}

TEST(ChipsetFlash, AByteIsWrittenIntoTheRegionUnlessThatIsProtected) {
  constexpr u32 kInSpareBank = 4096 + 7;
  Bench bench("10bd");
  EXPECT_EQ(NalWriteFlash8(bench.handle, kInSpareBank, 0x5A), NAL_SUCCESS);
  EXPECT_EQ(ByteAt(bench, kInSpareBank), 0x5A);
  bench.model.nvm().set_writable(false);
  EXPECT_EQ(NalWriteFlash8(bench.handle, kInSpareBank, 0), FlashAccessFailed());
  EXPECT_EQ(_NalIch8ReadFlash8(bench.handle, 0, nullptr), NAL_INVALID_PARAMETER);
  EXPECT_EQ(_NalIch8WriteFlash8(nullptr, 0, 0), NAL_INVALID_PARAMETER);
}

void WithdrawDescriptor(Model& model) {
  model.chipset_flash().window().StickBits(flash_reg::kHardwareSequence, 1 << 14, 0);
}

TEST(SoftwareSequencing, TakesOverWithoutADescriptorAndSendsEachCommandClean) {
  Bench bench("10bd", WithdrawDescriptor);
  std::vector<u8>& bytes = bench.model.chipset_flash().cells().bytes();
  // Each command follows one with another prefix, opcode or byte count.
  for (const u32 address : {0x40000, 0x40010}) {
    u16 id = 0;
    EXPECT_EQ(_NalIchFlashControlGetFlashId(bench.handle, &id), NAL_SUCCESS);
    EXPECT_EQ(id, 0xBF8D);
    EXPECT_EQ(NalFlashWriteEnable(bench.handle), NAL_SUCCESS);
    EXPECT_EQ(NalWriteFlash8(bench.handle, address, 0x5A), NAL_SUCCESS);
    EXPECT_EQ(NalFlashWriteDisable(bench.handle), NAL_SUCCESS);
    EXPECT_EQ(ByteAt(bench, address), 0x5A);
    EXPECT_THAT(std::span(bytes).subspan(address, 3), testing::ElementsAre(0x5A, 0xFF, 0xFF));
  }
}

TEST(SoftwareSequencing, AChipThatRepeatsItsDeviceByteIsAWinbond) {
  Bench bench("10bd");
  bench.model.chipset_flash().window().StickBits(flash_reg::kData, 0xFFFF, 0x2020);
  u16 id = 0;
  EXPECT_EQ(_NalIchFlashControlGetFlashId(bench.handle, &id), NAL_SUCCESS);
  EXPECT_EQ(id, 0xEF20);
}

TEST(SoftwareSequencing, ReportsAControllerThatFailsOrNeverEnds) {
  Bench bench("10bd", WithdrawDescriptor);
  const struct {
    u32 mask, value;
    const char* expected;
  } kRows[] = {{0x8, 0x8, "Hardware Failure"}, {0xD, 0x1, "Timeout Error"}, {0xD, 0x0, "Timeout Error"}};
  for (const auto& row : kRows) {
    bench.model.chipset_flash().window().StickBits(flash_reg::kSoftwareSequence, row.mask, row.value);
    u8 byte = 0;
    EXPECT_EQ(Text(NalReadFlash8(bench.handle, 0, &byte)), row.expected);
    EXPECT_EQ(Text(NalIchFlashControlInitSwSeq(bench.handle)), "Flash image is bad");
  }
}

// An ICH9's bridge, with the chipset's registers behind its first window.
class ChipsetBridge : public sim::Adapter {
 public:
  ChipsetBridge(const sim::AdapterConfig& config, sim::HostMemory& memory) : Adapter(config, memory) {
    AddBar(0, BarKind::kMemory32, 0x4000);
  }
  static std::unique_ptr<sim::Adapter> Make(const sim::AdapterConfig& config, sim::HostMemory& memory) {
    return config.device == 0x2918 ? std::make_unique<ChipsetBridge>(config, memory) : nullptr;
  }
  u32 vscc = 0;

 private:
  u32 ReadBar(int, u32 offset, int) override { return offset == 0x38C4 ? vscc : 0; }
};

TEST(ChipsetFlash, WhatTheBiosSaysOfTheChipIsChecked) {
  sim::Machine machine(
      sim::MachineOptions{.adapters = {"8086:10bd", "8086:2918"}, .model = ChipsetBridge::Make});
  inteltest::OpenAdapter adapter(machine);
  EXPECT_EQ(_CudlValidateIchNvmConfig(adapter.node()), NAL_SUCCESS) << "the registers cannot be found";

  auto& bridge = machine.adapter<ChipsetBridge>(1);
  bridge.WriteConfig(4, 2, 0x0002);
  bridge.DefineConfig(0xF0, 4, bridge.BarAddress(0) | 1);
  const std::pair<u32, bool> kRows[] = {
      {0x2008, true}, {0xD808, true}, {0x0000, false}, {0x2000, false}, {0xD708, false}};
  for (const auto& [vscc, suits] : kRows) {
    bridge.vscc = vscc;
    EXPECT_EQ(_CudlValidateIchNvmConfig(adapter.node()), suits ? NAL_SUCCESS : IchFlashConfigurationError())
        << vscc;
  }
}

}  // namespace

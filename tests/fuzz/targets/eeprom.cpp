// The targets that give an EEPROM image to a family's open and EEPROM test. The input is:
//
//   byte 0    the board, as an index into the family's list
//   byte 1    bit 0: make the checksum right; bit 1: start from a blank chip, not the factory's image;
//             bit 2: a blank chip holds zeros, not ones; bit 3: a later 10-gigabit board has a small part
//   the rest  changes of four bytes each: a word's index and its value, low bytes first. Unless its
//             top bit is set an index is cut to 7 bits, since most of what matters is at the start.
#include <cstring>
#include <map>

#include "framework/scopeexit.h"
#include "intel/src/cudl.h"
#include "sim/hardware/clock.h"
#include "sim/machine.h"
#include "sim/models/gigabit/gigabit_adapter.h"
#include "sim/models/i8255x/fast_ethernet_adapter.h"
#include "sim/models/i8259x/first_10g_adapter.h"
#include "sim/models/ixgol/ne020_adapter.h"
#include "sim/models/ten_gigabit/ten_gigabit_adapter.h"
#include "tests/fuzz/targets/target.h"

namespace fuzz {
namespace {

using Words = std::vector<u16>;

constexpr size_t kHeadSize = 2;
constexpr u8 kSeal = 1 << 0;
constexpr u8 kBlank = 1 << 1;
constexpr u8 kZeros = 1 << 2;
constexpr u8 kSmallPart = 1 << 3;
constexpr u16 kFarWord = 0x8000;
constexpr u16 kNearWords = 0x007F;

// Words of a gigabit image in flash, each with its bit.
constexpr u16 kImageFlags = 0x10, kNeedsNoFix = 1 << 4;
constexpr u16 kFixFlags = 0x23, kFixed = 1 << 15;
constexpr u16 kChipsetFlags = 0x19, kChecksumIsValid = 1 << 6;
constexpr u16 kSignature = 0xC000;

constexpr u64 kLongestRunMicroseconds = 60'000'000;

// What follows from an image.
struct Expectation {
  bool mustFail = false;
  std::map<size_t, u16> bitsThatMayChange = {};  // by word
};

// Makes the input's changes to the words. `seal` makes their checksum right.
Expectation Change(Words& words, std::string_view input, const std::function<void()>& seal) {
  const u8 flags = input[1];
  if (flags & kBlank) words.assign(words.size(), flags & kZeros ? 0 : 0xFFFF);
  struct {
    u16 index, value;
  } change;
  for (size_t at = kHeadSize; at + sizeof change <= input.size(); at += sizeof change) {
    std::memcpy(&change, &input[at], sizeof change);
    words[(change.index & kFarWord ? change.index : change.index & kNearWords) % words.size()] = change.value;
  }

  const Words unsealed = words;
  seal();
  if ((flags & kSeal) || words == unsealed) return {};
  words = unsealed;
  return {.mustFail = true};
}

// Each family's way to put the image into a model.
using Program = Expectation(sim::Adapter& adapter, std::string_view input);

Expectation ProgramGigabit(sim::Adapter& adapter, std::string_view input) {
  using namespace sim::gigabit;
  auto& model = dynamic_cast<GigabitAdapter&>(adapter);
  Words words = model.NvmImage();
  Expectation expected = Change(words, input, [&] { Seal(words); });
  model.SetNvmImage(words);

  // An image in flash may say that its checksum is still to be made; validation makes it, and marks that.
  const auto isCompletedWith = [&](size_t index, u16 mark) {
    if (!(words[index] & mark)) expected = {false, {{index, mark}, {word::kChecksum, 0xFFFF}}};
  };
  const NvmKind kind = model.controller().nvm.kind;
  if (kind == NvmKind::kShadowedFlash && !(words[kImageFlags] & kNeedsNoFix))
    isCompletedWith(kFixFlags, kFixed);
  if (kind == NvmKind::kChipsetFlash) {
    isCompletedWith(kChipsetFlags, kChecksumIsValid);
    // Any commit signs the bank that it writes.
    if (!model.chipset_flash().ValidBank())
      expected.bitsThatMayChange.insert({{word::kBankSignature, kSignature}, {word::kChecksum, 0xFFFF}});
  }
  return expected;
}

template <typename Model>
Expectation ProgramBoardMemories(sim::Adapter& adapter, std::string_view input) {
  sim::BoardMemories& memories = dynamic_cast<Model&>(adapter).memories();
  Words& words = memories.eeprom().words();
  return Change(words, input, [&] { memories.SetEepromWord(0, words[0]); });
}

Expectation ProgramLater10g(sim::Adapter& adapter, std::string_view input) {
  sim::ten_gigabit::Nvm& nvm = dynamic_cast<sim::ten_gigabit::TenGigabitAdapter&>(adapter).nvm();
  if ((input[1] & kSmallPart) && !sim::ten_gigabit::FindBoard(adapter.config().device)->IsX540())
    nvm.Refit(256, 8);
  try {
    return Change(nvm.eeprom().words(), input, [&] { nvm.Seal(); });
  } catch (const std::out_of_range&) {
    return {};  // A section runs past the end of the chip.
  }
}

Expectation ProgramNe020(sim::Adapter& adapter, std::string_view input) {
  return Change(dynamic_cast<sim::ixgol::Ne020Adapter&>(adapter).eeprom(), input, [] {});  // It has none.
}

// Whether the image passes; in a family without the test, whether it holds an address.
bool OpenAndTest(u32 port) {
  const ScopeExit stop(NalExitOs);
  Require(NalInitializeOs() == NAL_SUCCESS, "the access core starts");
  _ADAPTER_LIST* list = nullptr;
  const ScopeExit release([&] { CudlFreeAdapterList(&list); });
  CudlGenerateAdapterList(CUDL_SCAN_SUPPORTED, false, &list);
  _ADAPTER_LIST* node = CudlGetNthAdapter(list, port);
  Require(node != nullptr, "the adapter is found");
  if (CudlInitializeAdapter(NAL_INIT_FULL, node) != NAL_SUCCESS) return false;

  u8 address[NAL_MAC_ADDRESS_LENGTH];
  const NAL_STATUS read = NalReadAdapterMacAddress(CudlGetAdapterHandle(node), address);
  const NAL_STATUS tested = CudlTestEeprom(node);
  return (tested == NotImplemented() ? read : tested) == NAL_SUCCESS;
}

struct Board {
  std::string adapter;
  u32 port = 0;  // The one that is tested.

  std::vector<std::string> PortsUpToIt() const {
    std::vector<std::string> ports;
    for (u32 i = 0; i <= port; ++i) ports.push_back(adapter + ",pci=01:00." + std::to_string(i));
    return ports;
  }
};

class Eeprom : public Target {
 public:
  Eeprom(Program* program, std::vector<Board> boards) : program_(program), boards_(std::move(boards)) {}

  bool Run(std::string_view input) override {
    if (input.size() < kHeadSize) return false;

    // A new board in the machine's slot, since a used one remembers.
    const Board& board = boards_[static_cast<u8>(input[0]) % boards_.size()];
    sim::HardwareSet hardware(board.PortsUpToIt(), false);
    const ScopeExit unplug([own = sim::HardwareSet::Installed()] { sim::HardwareSet::Install(own); });
    sim::HardwareSet::Install(&hardware);
    hardware.driver.AddOtherUser();  // Keeps the driver loaded, which saves four programs a run.

    sim::Adapter& adapter = *hardware.adapters.back();
    const Expectation expected = program_(adapter, input);
    const auto protectedBits = [&] {
      Words words = adapter.NvmImage();
      for (const auto& [index, bits] : expected.bitsThatMayChange) words[index] &= ~bits;
      return words;
    };
    const Words before = protectedBits();
    const u64 start = sim::Now();
    const bool passed = OpenAndTest(board.port);

    Require(sim::Now() - start < kLongestRunMicroseconds, "the waits are bounded");
    Require(!(passed && expected.mustFail), "a wrong checksum never passes");
    Require(protectedBits() == before, "the image is unchanged");
    Require(hardware.driver.Leftovers().empty(), "nothing is left in the driver");
    return passed;
  }

 private:
  // Without an interface: taking one down and up again would cost more than all the rest.
  sim::Machine machine_{sim::MachineOptions{}};
  Program* program_;
  std::vector<Board> boards_;  // Seeds name them by their places, so new ones go last.
};

std::unique_ptr<Target> MakeEeprom(Program* program, std::vector<Board> boards) {
  return std::make_unique<Eeprom>(program, std::move(boards));
}

}  // namespace

std::unique_ptr<Target> MakeMicrowireEeprom() {
  return MakeEeprom(ProgramGigabit, {{"8086:100e"},
                                     {"8086:1000,rev=3"},
                                     {"8086:1001"},
                                     {"8086:1004"},
                                     {"8086:1008"},
                                     {"8086:100f"},
                                     {"8086:1028"},
                                     {"8086:1079", 1},
                                     {"8086:1013"},
                                     {"8086:1019"}});
}

std::unique_ptr<Target> MakeSpiEeprom() {
  return MakeEeprom(ProgramGigabit, {{"8086:105e"},
                                     {"8086:105f", 1},
                                     {"8086:1075"},
                                     {"8086:1076"},
                                     {"8086:107d"},
                                     {"8086:150c"},
                                     {"8086:1096"},
                                     {"8086:10a7"},
                                     {"8086:10c9"},
                                     {"8086:10e6", 1},
                                     {"8086:150e", 3},
                                     {"8086:1511"}});
}

// The chipsets' two banks, and the flash of the 82573 and 82574.
std::unique_ptr<Target> MakeFlashEeprom() {
  return MakeEeprom(ProgramGigabit, {{"8086:1049"},
                                     {"8086:104c"},
                                     {"8086:10bd"},
                                     {"8086:10cc"},
                                     {"8086:10de"},
                                     {"8086:10ea"},
                                     {"8086:10ef"},
                                     {"8086:108b"},
                                     {"8086:10d3"}});
}

std::unique_ptr<Target> MakeFastEthernetEeprom() {
  return MakeEeprom(ProgramBoardMemories<sim::i8255x::FastEthernetAdapter>,
                    {{"8086:1229"}, {"8086:1229,rev=1"}, {"8086:1229,rev=5"}, {"8086:1229,rev=12"}});
}

std::unique_ptr<Target> MakeFirst10gEeprom() {
  return MakeEeprom(ProgramBoardMemories<sim::i8259x::First10gAdapter>,
                    {{"8086:1048"}, {"8086:1a48"}, {"8086:1b48"}, {"8086:109e"}});
}

std::unique_ptr<Target> MakeLater10gEeprom() {
  return MakeEeprom(ProgramLater10g, {{"8086:10fb"},
                                      {"8086:10fb", 1},
                                      {"8086:10f8"},
                                      {"8086:10fa"},
                                      {"8086:10c6"},
                                      {"8086:10db"},
                                      {"8086:10c8"},
                                      {"8086:f0c2"}});
}

std::unique_ptr<Target> MakeNe020Eeprom() { return MakeEeprom(ProgramNe020, {{"1678:0100"}}); }

}  // namespace fuzz

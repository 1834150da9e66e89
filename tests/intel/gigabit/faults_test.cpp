// Each fault of a gigabit adapter fails the self-test that should find it.
#include "sim/models/gigabit/registers.h"
#include "tests/intel/gigabit/adapters.h"

namespace gigabittest {
namespace {

using inteltest::AccessMode;
using inteltest::kPassed;
using inteltest::SelfTest;
using inteltest::SelfTestCase;
using sim::gigabit::GigabitAdapter;
using sim::gigabit::Jam;
using Rows = std::vector<SelfTestCase>;
using enum SelfTest;

// The rows below expect these texts from the self-tests, and a test that fails with another text
// than its row's fails the row too.
constexpr char kRegistersFailed[] = "Register test failed";
constexpr char kInterruptFailed[] = "Interrupt test failed";
constexpr char kFifoFailed[] = "FIFO test failed";
constexpr char kEepromFailed[] = "EEPROM test failed";
// Told apart from kEepromFailed: the rows that change a single configuration word expect this one,
// while a bad checksum, a refused grant or a chip the MAC does not see expects the other.
constexpr char kUnconfigured[] = "EEPROM is unconfigured";
// Damage to a frame that arrives ends here, be it a changed bit, a missing byte or a reported CRC
// error. A frame that never arrives gives kNotReceived.
constexpr char kCorrupted[] = "Packet failed validation";
constexpr char kNotReceived[] = "Expected packet was not received";
constexpr char kNoLink[] = "Adapter has no link";
constexpr char kNoDescriptor[] = "Resource is unavailable";

// One adapter for each family of controllers, and a PCH.
const Adapters kEachFamily = {"8086:1000", "8086:1004", "8086:100e", "8086:1076", "8086:105e",
                              "8086:10d3", "8086:1096", "8086:10bd", "8086:10ea", "8086:10c9"};
// 8086:105f comes from kFibre and the other three from kEachType, so a table using this list
// reaches a device that kEachType alone would leave out.
const Adapters kEachBusAndMedium = {"8086:100e", "8086:105e", "8086:105f", "8086:10bd"};
const Adapters kChipset = {"8086:1049", "8086:10bd", "8086:10de", "8086:10ea"};

// The list is taken by value, so kEachType itself keeps its entry. An adapter that is not in the
// list removes nothing and raises no error, so a misspelt one would quietly stay under test.
Adapters Without(Adapters adapters, const std::string& adapter) {
  std::erase(adapters, adapter);
  return adapters;
}

// One fault stands for as many test rows as it has adapters. The setting is text that goes behind
// the adapter's own, in the same form as "media=fibre" or "pci=01:00.0".
struct Fault {
  std::string setting;
  SelfTest test;
  std::string expected;
  Adapters adapters;
};

// Objects of one file are initialised from top to bottom, and this table copies the lists while it
// is built. The lists it names must therefore stay above it.
const Fault kFaults[] = {
    // A PCH has no register that is tested with patterns.
    {"fault=stuck-register", kRegisters, kRegistersFailed, Without(kEachType, "8086:10ea")},
    {"fault=stuck-fifo", kFifo, kFifoFailed, kEachType},
    {"fault=no-interrupt", kInterrupt, kInterruptFailed, kEachType},
    {"fault=eeprom-checksum", kEeprom, kEepromFailed, kEachType},
    {"fault=unwritable-nvm", kEeprom, kEepromFailed, kChipset},
    {"fault=corrupt-frames", kPhyLoopback, kCorrupted, kEachType},
    {"fault=corrupt-frames", kExternalLoopback, kCorrupted, kEachBusAndMedium},
    {"fault=drop-frames", kPhyLoopback, kNotReceived, kEachType},
    {"fault=drop-frames", kExternalLoopback, kNotReceived, kEachBusAndMedium},
    {"fault=no-link", kExternalLoopback, kNoLink, Join(kEachType, kFibre)},
    {"plug=0", kExternalLoopback, kNotReceived, kEachFamily},
    {"fault=dead", kRegisters, kRegistersFailed, kEachType},
    {"fault=dead", kInterrupt, kInterruptFailed, kEachFamily},
    {"fault=dead", kFifo, kFifoFailed, Join(kEachFamily, Adapters{"8086:10a7", "8086:150e"})},
    {"fault=dead", kEeprom, kEepromFailed, kEachFamily},
    {"fault=dead", kPhyLoopback, "Error setting up loopback mode", {"8086:100e", "8086:105e", "8086:10bd"}},
    {"fault=dead", kPhyLoopback, kNoDescriptor, {"8086:1000", "8086:10c9"}},
    {"fault=dead", kExternalLoopback, kNoDescriptor, {"8086:100e", "8086:105e", "8086:10c9"}},
};

// Multiplies each fault by its adapters. The stuck FIFO on 8086:100e, for example, becomes the
// adapter "8086:100e,fault=stuck-fifo" with the test kFifo and the text kFifoFailed. The row's
// access mode, label and change keep their defaults.
Rows StandardFaults() {
  Rows rows;
  for (const Fault& fault : kFaults) {
    for (const std::string& adapter : fault.adapters) {
      rows.push_back({adapter + "," + fault.setting, fault.test, fault.expected});
    }
  }
  return rows;
}

SELF_TEST_TABLE(GigabitFaults, StandardFaults());

using Change = std::function<void(GigabitAdapter&)>;

// Builds a row whose fault is put into the finished model by a function, for faults finer than a
// setting can name. The label tells rows apart that share adapter and test, such as "one bit" and
// "one short frame".
SelfTestCase With(const std::string& label, const Change& change, const std::string& adapter, SelfTest test,
                  const std::string& expected) {
  // The values follow the member order of SelfTestCase. The change is captured by copy, because
  // the row is run long after the reference passed in here has ended.
  return {adapter,  test,
          expected, AccessMode::kDriver,
          label,    [change](sim::Machine& machine) { change(ModelOf(machine)); }};
}

// Holds the bits of the mask at 0, whatever is written to them. The mask may cover more than one
// bit: with sim::kAllBits the whole register reads 0. The capture by copy lets the result outlive
// this call.
Change StuckRegister(u32 offset, u32 bit) {
  return [=](GigabitAdapter& model) { model.registers().StickBits(offset, bit, 0); };
}

// Takes the value as well, so that a bit can stick either way: (1 << 8, 0) holds bit 8 clear and
// (1 << 7, 1 << 7) holds bit 7 set. The two rows that use it expect different failures.
Change StuckAdvertisement(u16 bit, u16 value) {
  return [=](GigabitAdapter& model) { model.phy().StickBits({0, 4, bit, value}); };
}

// The index comes from the model's own word count, so one function fits buffers of different
// sizes. Only a test that reaches the very last word, with a pattern that sets bit 31, can notice.
void StickLastBufferWord(GigabitAdapter& model) {
  model.packet_buffer().StickBits(model.packet_buffer().word_count() - 1, 1U << 31, 0);
}

Change NvmWord(u32 index, u16 value) {
  return [=](GigabitAdapter& model) { model.SetNvmWord(index, value); };
}

Change Jammed(Jam jam) {
  return [=](GigabitAdapter& model) { model.semaphores().Set(jam); };
}

// Applies the function to the frame with that number; the function says whether the frame goes on.
Change OnFrame(u64 number, const std::function<bool(GigabitAdapter&, std::vector<u8>&)>& tamper) {
  // The inner function copies the number and the tamper function but refers to the model, which it
  // must act on when the frame passes. For other frames the || stops at its left side, so they go
  // on unchanged.
  return [=](GigabitAdapter& model) {
    model.data_path().faults().set_tamper(
        [=, &model](u64 seen, std::vector<u8>& frame) { return seen != number || tamper(model, frame); });
  };
}

// The length stays right, so only a comparison of the content down to the last byte finds this.
// The frame must not be empty.
bool FlipLastBit(GigabitAdapter&, std::vector<u8>& frame) {
  frame.back() ^= 1;
  return true;
}

bool CutLastByte(GigabitAdapter&, std::vector<u8>& frame) {
  frame.pop_back();
  return true;
}

// The bytes are intact and only the status is bad. It delivers the frame itself and returns false,
// or the good original would arrive as well.
bool ReportCrcError(GigabitAdapter& model, std::vector<u8>& frame) {
  model.data_path().Receive(frame, sim::gigabit::DataPath::kCrcError);
  return false;
}

// Puts a frame of the same length but strange content in front of the real one, which still goes
// on. The test is expected to pass over the stranger and succeed.
bool SendForeignFrameFirst(GigabitAdapter& model, std::vector<u8>& frame) {
  model.data_path().Receive(std::vector<u8>(frame.size(), 0x42));
  return true;
}

// Byte 5 ends the destination address of an Ethernet frame, so a frame needs at least six bytes
// here. All frames still arrive, but none with the address it was sent to, which is why the row
// does not expect kNotReceived.
void MisaddressEveryFrame(GigabitAdapter& model) {
  model.data_path().faults().set_tamper([](u64, std::vector<u8>& frame) {
    frame[5] ^= 0x80;
    return true;
  });
}

// Numbers count from 0, so 9, 19, 29 and so on are lost and the first nine frames get through.
void LoseEveryTenthFrame(GigabitAdapter& model) {
  model.data_path().faults().set_tamper([](u64 number, std::vector<u8>&) { return number % 10 != 9; });
}

namespace reg = sim::gigabit::reg;
// Index 127 is the last of 128 registers of four bytes each, 508 bytes after the first. A test
// that stops short of the array's end would miss it.
constexpr u32 kLastMulticastRegister = reg::kMta + 4 * 127;
// Frame numbers run on from speed to speed: 0 to 9 at 10 Mbps, 10 to 109 at 100 and 110 to 1109 at
// gigabit. The last is therefore 1109.
constexpr u64 kLastFrameAtGigabit = 10 + 100 + 1000 - 1;

// Many rows put the fault at an edge, such as the last register, word or frame or the highest
// interrupt cause, where a loop that ends early would overlook it. One row, with a single foreign
// frame, expects a pass.
const Rows kFinerFaults = {
    With("last array register", StuckRegister(kLastMulticastRegister, 1 << 20), "8086:105e", kRegisters,
         kRegistersFailed),
    With("last array register", StuckRegister(kLastMulticastRegister, 1 << 20), "8086:1000", kRegisters,
         kRegistersFailed),
    With("control reads 0", StuckRegister(reg::kCtrl, sim::kAllBits), "8086:10ea", kRegisters,
         kRegistersFailed),
    With("PHY ability missing", StuckAdvertisement(1 << 8, 0), "8086:10ea", kRegisters,
         "PHY register test failed"),
    With("PHY bit stuck", StuckAdvertisement(1 << 7, 1 << 7), "8086:100e", kRegisters, "PHY write failed"),

    With(
        "highest cause", [](GigabitAdapter& model) { model.interrupts().BreakCauses(1 << 30); }, "8086:10c9",
        kInterrupt, kInterruptFailed),
    With(
        "no message", [](GigabitAdapter& model) { model.interrupts().BreakMessages(); }, "8086:105e",
        kInterrupt, kInterruptFailed),

    With("last word", StickLastBufferWord, "8086:100e", kFifo, kFifoFailed),
    With("last word", StickLastBufferWord, "8086:10a7", kFifo, kFifoFailed),
    With("last word", StickLastBufferWord, "8086:10c9", kFifo, kFifoFailed),
    With("last word", StickLastBufferWord, "8086:150e", kFifo, kFifoFailed),

    With("no signature", NvmWord(0x0A, 0x0408), "8086:100e", kEeprom, kUnconfigured),
    With("wrong size", NvmWord(0x12, 0x0600), "8086:1075", kEeprom, kUnconfigured),
    With("wrong erase opcode", NvmWord(0x11, 0xD700), "8086:10d3", kEeprom, kUnconfigured),
    With("not seen by the MAC", StuckRegister(reg::kEecd, sim::gigabit::eecd::kPresent), "8086:105e", kEeprom,
         kEepromFailed),
    With("no grant", Jammed(Jam::kEepromGrantRefused), "8086:100e", kEeprom, kEepromFailed),

    With("one bit", OnFrame(700, FlipLastBit), "8086:105e", kPhyLoopback, kCorrupted),
    With("one short frame", OnFrame(700, CutLastByte), "8086:105e", kPhyLoopback, kCorrupted),
    With("one CRC error", OnFrame(700, ReportCrcError), "8086:105e", kPhyLoopback, kCorrupted),
    With("every tenth lost", LoseEveryTenthFrame, "8086:105e", kPhyLoopback, kNotReceived),
    With(
        "stalled", [](GigabitAdapter& model) { model.data_path().set_stalled(true); }, "8086:105e",
        kPhyLoopback, "Transmit packet timed out"),
    With("last frame", OnFrame(kLastFrameAtGigabit, FlipLastBit), "8086:105e", kExternalLoopback, kCorrupted),
    With("foreign frames only", MisaddressEveryFrame, "8086:105e", kExternalLoopback,
         "External loopback failed"),
    With("one foreign frame", OnFrame(5, SendForeignFrameFirst), "8086:105e", kExternalLoopback, kPassed),

    With("firmware keeps the PHY", Jammed(Jam::kResourcesHeld), "8086:1096", kRegisters,
         "PHY register test failed"),
    With("firmware keeps the PHY", Jammed(Jam::kResourcesHeld), "8086:10c9", kRegisters,
         "PHY register test failed"),
    With("firmware keeps the semaphore", Jammed(Jam::kFirmwareBitRefused), "8086:107d", kRegisters,
         "PHY register test failed"),
};

SELF_TEST_TABLE(GigabitFinerFaults, kFinerFaults);

// The ports of an 82580 share one buffer, and each tests its own part.
TEST(GigabitPorts, EachIsTestedAtItsOwnPlace) {
  // Functions 0 and 3 of the same PCI device, with the fault on the first alone.
  sim::Machine machine({"8086:150e,pci=01:00.0,fault=stuck-fifo", "8086:150e,pci=01:00.3"});
  // Shows first that the fault is there to be found; without that, the passes of the other port
  // would prove little.
  EXPECT_EQ(inteltest::RunSelfTest(machine, kFifo, AccessMode::kDriver, 0), kFifoFailed);
  // The FIFO test goes first, so the two after it also show that the port still works once its
  // buffer has been tested.
  for (const SelfTest test : {kFifo, kRegisters, kExternalLoopback}) {
    EXPECT_EQ(inteltest::RunSelfTest(machine, test, AccessMode::kDriver, 1), kPassed);
  }
}

TEST(GigabitFaultReports, NameTheRegisterAndTheSpeed) {
  sim::Machine machine({"8086:105e,fault=stuck-register"});
  // Frame 50 falls among numbers 10 to 109, which are sent at 100 Mbps; hence the speed in the
  // sentence expected below.
  OnFrame(50, FlipLastBit)(ModelOf(machine));
  // Both runs use the same open adapter, because the failing register and the sentence are asked
  // of it after the run they belong to.
  inteltest::OpenAdapter adapter(machine);

  EXPECT_EQ(adapter.Run(kRegisters), kRegistersFailed);
  EXPECT_EQ(adapter.failing_register(), reg::kFcttv);
  EXPECT_EQ(adapter.Run(kExternalLoopback), kCorrupted);
  EXPECT_EQ(adapter.sentence(), "External Loopback Test failed loopback at 100Mbps.\n");
}

}  // namespace
}  // namespace gigabittest

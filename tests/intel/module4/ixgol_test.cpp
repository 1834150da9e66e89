// The ixgol family, which can be opened and read but has no self-tests.
#include <gmock/gmock.h>
#include <linux/mii.h>

#include "sim/models/ixgol/ne020_adapter.h"
#include "tests/intel/support/frames.h"

using namespace inteltest;
using Model = sim::ixgol::Ne020Adapter;

namespace {

// The second function of a card, which has an index window and a PHY of its own.
class Ixgol : public testing::Test {
 protected:
  sim::Machine machine{"1678:0100,pci=05:00.0", "1678:0100,pci=05:00.1"};
  // The index 1 must match the one given to `open`; otherwise the tests would inspect one function
  // and operate the other.
  Model& model = machine.adapter<Model>(1);
  OpenAdapter open{machine, AccessMode::kDriver, NAL_INIT_FULL, 1};
  NAL_ADAPTER_HANDLE adapter = open.handle();
};

TEST_F(Ixgol, OpensWithItsMacAddressAndNoTests) {
  EXPECT_EQ(NalGetMacType(adapter), 0x40001u);
  EXPECT_EQ(MacAddressOf(adapter), model.config().mac);
  // Run() returns the text of a failed open, so this also fails if the adapter did not open.
  for (const SelfTest test : kAllSelfTests) EXPECT_EQ(open.Run(test), "Not Implemented");
}

TEST_F(Ixgol, EepromIsReadAndWrittenWithinItsSize) {
  u32 words = 0;
  NalGetEepromSize(adapter, &words);
  EXPECT_EQ(words, 1024u);
  u16 word = 0;
  // 1023 is the last of the 1024 words.
  EXPECT_EQ(Text(NalWriteEeprom16(adapter, 1023, 0x1234)), kPassed);
  EXPECT_EQ(Text(NalReadEeprom16(adapter, 1023, &word)), kPassed);
  EXPECT_EQ(word, 0x1234);
  const std::vector<u16> before = model.eeprom();
  // The first offset is just past the end. The second would become word 0 if it were cut to 16
  // bits, and the comparison at the end would show such a write.
  for (const u32 offset : {1024, 0x10000}) {
    EXPECT_EQ(Text(NalReadEeprom16(adapter, offset, &word)), "EEPROM index is bad or out of range");
    EXPECT_EQ(Text(NalWriteEeprom16(adapter, offset, 0)), "EEPROM write failure");
  }
  EXPECT_EQ(model.eeprom(), before);
}

TEST_F(Ixgol, FlashIsReadWithinItsSizeAndNeverWritten) {
  u32 size = 0;
  NalGetFlashSize(adapter, &size);
  EXPECT_EQ(size, 0x100000u);
  // Offset 0 is within the flash, so the refusal is about writing and not about the range.
  EXPECT_EQ(Text(NalWriteFlash8(adapter, 0, 0)), "Not Implemented");
  // The byte is placed in the model directly, since the adapter offers no way to write it.
  model.flash().Program(0x1003, 0x42);
  u8 byte = 0;
  EXPECT_EQ(Text(NalReadFlash8(adapter, 0x1003, &byte)), kPassed);
  EXPECT_EQ(byte, 0x42);
  EXPECT_EQ(Text(NalReadFlash8(adapter, 0xFFFFF, &byte)), kPassed);
  // 0xFFFFF was the last valid offset, so 0x100000 is the first one that must be refused.
  for (const u32 offset : {0x100000u, 0xCC000000u})
    EXPECT_EQ(NalReadFlash8(adapter, offset, &byte), NAL_INVALID_PARAMETER);
}

TEST_F(Ixgol, PhyIsFoundAtTheFirstAccess) {
  u16 value = 0;
  EXPECT_EQ(Text(NalWritePhyRegister16Ex(adapter, 3, MII_ADVERTISE, 0x0021)), kPassed);
  EXPECT_EQ(model.phy().Read(MII_ADVERTISE), 0x0021);
  // Written through PHY address 3 and read back through 7: both reach the one PHY, so the address
  // passed in does not select it.
  EXPECT_EQ(Text(NalReadPhyRegister16Ex(adapter, 7, MII_ADVERTISE, &value)), kPassed);
  EXPECT_EQ(value, 0x0021);
  // MII registers are numbered 0 to 31, so 32 is the first invalid one.
  EXPECT_EQ(NalWritePhyRegister16(adapter, 32, 0), NAL_INVALID_PARAMETER);
}

TEST_F(Ixgol, PhyOfAnotherKindIsLeftAlone) {
  // The PHY is exchanged after the adapter was opened, so the test relies on the PHY being
  // identified later than that.
  model.phy() = sim::Phy(0x01410CC0, true);
  const u16 before = model.phy().Read(MII_ADVERTISE);
  u16 value = 0x1234;
  EXPECT_EQ(Text(NalReadPhyRegister16(adapter, MII_ADVERTISE, &value)), kPassed);
  // The read reports success without touching `value`, so a caller cannot tell from the status
  // that nothing was read. The write below is dropped in the same way.
  EXPECT_EQ(value, 0x1234);
  EXPECT_EQ(Text(NalWritePhyRegister16(adapter, MII_ADVERTISE, 0x0021)), kPassed);
  EXPECT_EQ(model.phy().Read(MII_ADVERTISE), before);
}

TEST_F(Ixgol, IndexedRegistersGoThroughTheFunctionsWindow) {
  u32 value = 0;
  adapter->Dispatch.WriteIndexedMacRegister32(adapter, 0x1234, 0xCAFE);
  adapter->Dispatch.ReadIndexedMacRegister32(adapter, 0x1234, &value);
  EXPECT_EQ(value, 0xCAFEu);
  // The index itself is left in this function's register 0x58, which shows that the access went
  // through the window of the second function.
  EXPECT_EQ(model.registers()[0x58], 0x1234u);
  // The direct path refuses 0x1000, although the indexed path above accepts the higher number
  // 0x1234.
  EXPECT_EQ(Text(NalReadMacRegister32(adapter, 0x1000, &value)), "Invalid MAC register");
}

TEST_F(Ixgol, StartCreatesEachQueueOnce) {
  // Five allocations succeed and then one fails, so the first start breaks off halfway and the
  // second has the memory it needs.
  machine.driver().FailAllocations(5, 1);
  EXPECT_EQ(Text(NalStartAdapter(adapter)), "Resource allocation failed");
  EXPECT_EQ(Text(NalStartAdapter(adapter)), kPassed);
  EXPECT_EQ(Text(NalStopAdapter(adapter)), kPassed);
  EXPECT_EQ(Text(NalResetAdapter(adapter)), kPassed);
  EXPECT_EQ(Text(NalStartAdapter(adapter)), kPassed);
  // Two starts succeeded and one failed, with a stop and a reset between them, yet there are only
  // three requests. A start that created its queues again would lengthen the list.
  EXPECT_THAT(model.requests(), testing::ElementsAre(0x200000, 0, 0x50000));
}

TEST_F(Ixgol, DeadAdapterFailsEveryOperation) {
  // The adapter dies only after it was opened. When the fixture goes, closing the dead adapter
  // must still leave nothing in the driver.
  model.DieAfter(0);
  sim::MacAddress address{};
  u8 byte = 0;
  EXPECT_EQ(Text(NalStartAdapter(adapter)), "Timeout Error");
  EXPECT_EQ(Text(NalReadAdapterMacAddress(adapter, address.data())), "EEPROM image is bad");
  EXPECT_EQ(Text(NalWriteEeprom16(adapter, 0, 0)), "EEPROM write failure");
  EXPECT_EQ(Text(NalReadFlash8(adapter, 0, &byte)), "Hardware Failure");
}

TEST(IxgolOpen, FlashIsNeitherDescribedNorReadWithoutFlashInitialisation) {
  sim::Machine machine({"1678:0100"});
  OpenAdapter open(machine, AccessMode::kDriver, NAL_INIT_FULL & ~NAL_INIT_FLASH);
  // Starts at 1, so that the 0 below proves the call has written it.
  u32 size = 1;
  EXPECT_EQ(Text(NalGetFlashSize(open.handle(), &size)), kPassed);
  EXPECT_EQ(size, 0u);
  u8 byte = 0;
  // With a size of 0 even offset 0 is out of range.
  EXPECT_EQ(NalReadFlash8(open.handle(), 0, &byte), NAL_INVALID_PARAMETER);
}

TEST(IxgolOpen, OtherDevicesAreNotClaimedAndABadSignatureHidesTheAddress) {
  sim::Machine machine({"1678:0100,fault=eeprom-checksum", "1678:0101"});
  // The bad image does not prevent the opening; it shows only when the address is read.
  OpenAdapter open(machine, AccessMode::kDirect);
  sim::MacAddress address{};
  EXPECT_EQ(Text(NalReadAdapterMacAddress(open.handle(), address.data())), "EEPROM image is bad");
  const NAL_DEVICE_LOCATION other = LocationOf(machine.adapter(1));
  EXPECT_FALSE(NalIsSupportedDeviceLocation(&other));
}

}  // namespace

// The names, classes and texts of the hardware self-tests.
#include "network/vendors/selftests.h"

#include "network/netxml.h"
#include "network/vendors/mapitests.h"

namespace {

// Builds a self-test object from a table row. NewSelfTest looks up the id in kSelfTests and calls
// the row's create pointer, which is an instance of the Create template for the class that the row
// names. The row itself is handed on, so name, id, caption and description reach the constructor
// from one place.
struct SelfTest {
  MAPITestId id;
  const char* name;
  // The row is a parameter because a plain function pointer carries no data of its own.
  Test* (*create)(const SelfTest& row, NetworkDevice* adapter);
  const char* caption;
  const char* description;
};

// C++ gives no pointer to a constructor, so each class gets a function of one signature that the
// table can hold. TestClass must take these five arguments in this order; name, caption and
// description are all C strings, so the compiler would not notice if two of them changed places.
template <class TestClass>
Test* Create(const SelfTest& row, NetworkDevice* adapter) {
  return new TestClass(row.name, adapter, row.id, row.caption, row.description);
}

// The external loopback, LED and speed tests have classes of their own; the other rows share
// MAPIBaseTest and differ only in id and texts.
constexpr SelfTest kSelfTests[] = {
    {kMacRegisterTest, netxml::MACRegTest, Create<MAPIBaseTest>, "MAC register test",
     "This test verifies that the NIC's MAC registers are working properly"},
    {kMiiRegisterTest, netxml::MIIRegTest, Create<MAPIBaseTest>, "MII register test",
     "This test verifies that the NIC's MII registers are working properly"},
    {kEepromTest, netxml::EEPROMTest, Create<MAPIBaseTest>, "EEPROM test",
     "This test verifies that the NIC's EEPROM is working properly"},
    {kInternalMemoryTest, netxml::IntMemTest, Create<MAPIBaseTest>, "Internal memory test",
     "Tests the memory regions of the adaptor's main registers."},
    {kInterruptTest, netxml::InterruptTest, Create<MAPIBaseTest>, "Interrupt test",
     "This test disables interrupts and then tests that no interrupts can be generated (no interrupts = "
     "PASSED). If the adaptor is not sharing an IRQ, then it also enables interrupts and then tests that "
     "interrupts can be generated (no interrupts = FAILED)."},
    {kMacLoopbackTest, netxml::MacLoopbackTest, Create<MAPIBaseTest>, "MAC loopback test",
     "Verifies the NIC is working properly by transmitting and receiving data through the MAC"},
    {kPhyLoopbackTest, netxml::PhyLoopbackTest, Create<MAPIBaseTest>, "PHY loopback test",
     "Verifies the NIC is working properly by transmitting and receiving data through the PHY"},
    {kExternalLoopbackTest, netxml::ExtLoopbackTest, Create<MAPIExtLoopbackTest>, "External loopback test",
     "Verifies the NIC is working properly by transmitting and receiving data through the external loopback"},
    {kCpuTest, netxml::CPUTest, Create<MAPIBaseTest>, "CPU test",
     "This test verifies that the NIC's CPU is working properly"},
    {kLedTest, netxml::LEDTest, Create<MAPILedTest>, "LED test",
     "This test verifies that the NIC's LEDs work properly"},
    {kLinkTest, netxml::NicLinkTest, Create<MAPIBaseTest>, "NIC Link test",
     "This test verifies the NIC link is detected properly"},
    {kFifoTest, netxml::NicFIFOTest, Create<MAPIBaseTest>, "FIFO test",
     "Verifies the NIC FIFO buffers and internal memory are working properly"},
    {kSpeedTest, netxml::NicSpeedTest, Create<MAPISpeedTest>, "OEM Speed test",
     "Verifies the NIC transmit and receive speed is properly detected"},
    {kPciExpressBusTest, netxml::PCIEBusTest, Create<MAPIBaseTest>, "PCI-E bus width test",
     "This test verifies that the NIC's PCI-E Bus work properly"},
    {kNvramChecksumTest, netxml::NvramChecksumTest, Create<MAPIBaseTest>, "NVRAM Checksum Test",
     "This test verifies various checksum of the memory map regions of the NIC"},
};

}  // namespace

Test* NewSelfTest(MAPITestId id, NetworkDevice* adapter) {
  const SelfTest* row = FindTestRow(kSelfTests, id);
  // For kLedTest, say, this calls the Create instance for MAPILedTest. An id without a row yields
  // null, not an exception.
  return row != nullptr ? row->create(*row, adapter) : nullptr;
}

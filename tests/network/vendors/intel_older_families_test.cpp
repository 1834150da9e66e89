// The 10/100 and the first 10-gigabit adapters, tested as a host asks for it.
#include "tests/network/vendors/vendormachine.h"

namespace {

// All five run on one bench, so each test must also leave the adapter fit for the next.
TEST(IntelOlderFamilies, HealthyFastEthernetAdapterPassesOneTestAfterAnother) {
  VendorMachine bench({"8086:1229"});
  for (const char* test :
       {"MACRegTest", "InterruptTest", "PhyLoopbackTest", "ExtLoopbackTest", "EEPROMTest"}) {
    EXPECT_THAT(bench.Run(test), Passed()) << test;
  }
}

TEST(IntelOlderFamilies, First10GigabitAdapterFailsOnlyTheTestOfItsFault) {
  VendorMachine bench({"8086:1048,fault=eeprom-checksum"});
  EXPECT_THAT(bench.Run("EEPROMTest"), FailedWith("Intel NIC EEPROM test failed", "EEPROM test failed"));
  // Same bench, after the failure: a bad checksum must neither spoil these two nor leave the
  // adapter unusable.
  for (const char* test : {"MACRegTest", "InterruptTest"}) EXPECT_THAT(bench.Run(test), Passed()) << test;
}

}  // namespace

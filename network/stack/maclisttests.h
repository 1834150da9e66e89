// The two tests that look the MAC address up in a list in the diagnostics write directory. Entries are
// written as discovery writes an address, 00-1B-21-..., and compared as text, less the white space
// around them. A missing list fails both.
#pragma once

#include "network/stack/networktest.h"

// Passes when an entry of macrange.xml shares the address's first two octets.
class MacRangeCheckTest : public PersistentClass<MacRangeCheckTest, NetworkTest> {
 public:
  static constexpr char kClassName[] = "MacRangeCheckTest";

  MacRangeCheckTest() = default;
  explicit MacRangeCheckTest(NetworkDevice* adapter);

  bool DoRun(const XmlObject& command) override;
};

// Fails when an entry of mallist.xml shares the address's first four octets.
class MacBadAddrCheckTest : public PersistentClass<MacBadAddrCheckTest, NetworkTest> {
 public:
  static constexpr char kClassName[] = "MacBadAddrCheckTest";

  MacBadAddrCheckTest() = default;
  explicit MacBadAddrCheckTest(NetworkDevice* adapter);

  bool DoRun(const XmlObject& command) override;
};

// The MAC address format test: passes when the address has been programmed.
#pragma once

#include "network/stack/networktest.h"

class MACaddrVerifyTest : public PersistentClass<MACaddrVerifyTest, NetworkTest> {
 public:
  static constexpr char kClassName[] = "MACaddrVerifyTest";

  MACaddrVerifyTest() = default;
  explicit MACaddrVerifyTest(NetworkDevice* adapter);

  // Fails an address of all zeros or all ones, and a text that is not as long as six separated octets.
  bool DoRun(const XmlObject& command) override;
};

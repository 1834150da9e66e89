// The link test: passes when the driver reports a link.
#pragma once

#include "network/stack/networktest.h"

class NetLinkTest : public PersistentClass<NetLinkTest, NetworkTest> {
 public:
  static constexpr char kClassName[] = "NetLinkTest";

  NetLinkTest() = default;
  explicit NetLinkTest(NetworkDevice* adapter);

  // Takes a second, and another when the interface has to be brought up.
  bool DoRun(const XmlObject& command) override;
};

// The heartbeat test: passes when the node at the other end of the cable runs it too.
#pragma once

#include "network/stack/networktest.h"

class NetHeartbeatTest : public PersistentClass<NetHeartbeatTest, TimedNetworkTest> {
 public:
  static constexpr char kClassName[] = "NetHeartbeatTest";

  NetHeartbeatTest();
  explicit NetHeartbeatTest(NetworkDevice* adapter);

  // Without a peer it takes two seconds more than the `timeout`.
  bool DoRun(const XmlObject& command) override;

 protected:
  void PublishParameters(XmlObject& testXml) const override { PublishTimeout(testXml); }
};

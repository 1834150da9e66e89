// The file transfer test: passes when a file arrives over HTTP intact and fast enough.
#pragma once

#include "network/stack/networktest.h"

class NetFileTransferTest : public PersistentClass<NetFileTransferTest, TimedNetworkTest> {
 public:
  static constexpr char kClassName[] = "NetFileTransferTest";

  NetFileTransferTest();
  explicit NetFileTransferTest(Device* adapter);

  // The routing table chooses the interface; the adapter only sets the expected speed.
  bool DoRun(const XmlObject& command) override;

 protected:
  void PublishParameters(XmlObject& testXml) const override;
};

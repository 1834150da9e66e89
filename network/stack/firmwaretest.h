// The firmware test: passes when the adapter's firmware revision is the one that the host expects.
#pragma once

#include "network/stack/networktest.h"

class NICFirmwareTest : public PersistentClass<NICFirmwareTest, NetworkTest> {
 public:
  static constexpr char kClassName[] = "NICFirmwareTest";

  NICFirmwareTest() = default;
  explicit NICFirmwareTest(NetworkDevice* adapter);

  // An expected text of four characters or more need only occur within the revision.
  bool DoRun(const XmlObject& command) override;

 protected:
  void PublishParameters(XmlObject& testXml) const override;
};

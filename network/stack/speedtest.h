// The speed test: passes when the driver reports the link speed that the host expects.
#pragma once

#include "network/stack/networktest.h"

class NICSpeedTest : public PersistentClass<NICSpeedTest, NetworkTest> {
 public:
  static constexpr char kClassName[] = "NICSpeedTest";

  NICSpeedTest() = default;
  explicit NICSpeedTest(NetworkDevice* adapter);

  // Compares the low 16 bits of both speeds. Neither brings the interface up nor waits for a link.
  bool DoRun(const XmlObject& command) override;

 protected:
  void PublishParameters(XmlObject& testXml) const override;
};

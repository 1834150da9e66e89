// The ping test: passes when an IPv4 address answers an echo request.
#pragma once

#include <string>

#include "network/stack/networktest.h"

class NetCableTest : public PersistentClass<NetCableTest, TimedNetworkTest> {
 public:
  static constexpr char kClassName[] = "NetCableTest";

  NetCableTest();
  explicit NetCableTest(NetworkDevice* adapter);

  // Pings the DHCP server, else `remoteIP`, else the adapter's own address, each part of it read in
  // decimal. The routing table chooses the interface. Waits a second, whatever the `timeout`.
  bool DoRun(const XmlObject& command) override;

  // The form alone: digits and three dots, 15 characters at most, no part empty or over 255 in decimal,
  // and not 0.0.0.0 when read in decimal ("00.0.0.0" neither).
  static bool ValidIPAddress(const std::string& text);

 protected:
  void PublishParameters(XmlObject& testXml) const override;
};

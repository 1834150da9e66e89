// The wake-on-LAN test. One run asks a server for a wake-up and shuts the machine down; the run after the
// wake-up passes. Between them stands nicstate.ini, in the working directory, which all adapters share.
#pragma once

#include <string>

#include "network/stack/networktest.h"

class NICWolTest : public PersistentClass<NICWolTest, NetworkTest> {
 public:
  static constexpr char kClassName[] = "NICWolTest";

  NICWolTest() = default;
  explicit NICWolTest(NetworkDevice* adapter);
  NICWolTest(const NICWolTest& other) : PersistentClass(other) {}

  // False when the machine is going down. Throws a plain text when it could not be shut down.
  bool DoRun(const XmlObject& command) override;

 private:
  void RequestWakeUp();
  void SetMacAddress(std::string mac);
  void CreateWolRequestPacket();

  [[nodiscard]] static bool WriteState(const char* state);
  // The first word of the file; empty when there is none.
  static std::string ReadPreviousState();

  // None of these is copied or stored.
  std::string macText_;
  std::string request_;
  bool goingDown_ = false;  // An earlier try of this run has started the shutdown.
};

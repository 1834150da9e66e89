// A hardware self-test: one of the vendor's diagnostics, run by the back-end of the adapter's maker.
#pragma once

#include <string>

#include "framework/persistentclass.h"
#include "framework/test.h"
#include "network/vendors/netmapi.h"

class MAPIBaseTest : public PersistentClass<MAPIBaseTest, Test> {
 public:
  static constexpr char kClassName[] = "MAPIBaseTest";

  MAPIBaseTest() = default;
  // The texts are in English; the test translates them.
  MAPIBaseTest(const std::string& testName, NetworkDevice* adapter, unsigned short testId,
               const std::string& englishCaption, const std::string& englishDescription);

  void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
  bool LocksDevice() override { return true; }
  bool DoRun(const XmlObject& command) override;

  // Null when the test has no device, or one of another class.
  NetworkDevice* GetNetworkDevice() const;

 protected:
  // Called around the back-end's test, with the value that it reads or writes. A ZelError fails the test.
  virtual void BeginningOfTest(unsigned short& /*result*/) {}
  virtual void EndOfTest(unsigned short& /*result*/) {}

 private:
  void RunBroadcomTest();
  void RunIntelTest();
  void RunNetXenTest();
  void RunXdiag(unsigned short result);
  void RunB57ldiag(unsigned short result);
  void RunBetweenHooks(NetMAPI& backEnd, unsigned short result = 0);
  template <class BackEnd>
  void RunOnDiagnosticDriver(unsigned short result);

  unsigned short testId_ = 0;
  unsigned short reserved_ = 0;  // Only stored.
};

// The frame of the tests that work through the network stack; speedtest.h is a short example.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>

#include "framework/persistentclass.h"
#include "framework/test.h"
#include "network/networkdevice.h"
#include "platform/zelcommon/xmlobject.h"

// What the catalog shows of a test. The texts are in English; the test translates them.
struct TestIdentity {
  const char* name;
  const char* caption;
  const char* description;
  TestFlags flags;
};

// These tests describe their parameters to the host and read them from the command themselves, so
// the framework checks no range. A failure is thrown as a ZelError with an untranslated message.
class NetworkTest : public Test {
 public:
  NetworkTest() = default;
  NetworkTest(const TestIdentity& identity, Device* owner);

  bool LocksDevice() override { return true; }
  XmlObject CatalogEntry() const override;

  // Null when the test has no device, or one of another class.
  NetworkDevice* GetNetworkDevice() const;

 protected:
  // Appends the test's parameters to its catalog entry, each with PublishParameter.
  virtual void PublishParameters(XmlObject& /*testXml*/) const {}

  // The network device of a run. Throws ZelError when there is none, which only a damaged component
  // file can bring about.
  const NetworkDevice& Adapter() const;
};

// A test with a `timeout` parameter, whose last value is stored with the test.
class TimedNetworkTest : public NetworkTest {
 public:
  // In seconds. The bounds only inform the host.
  struct TimeoutRange {
    int least, most, standard;
  };

  explicit TimedNetworkTest(TimeoutRange range) : range_(range) {}
  TimedNetworkTest(TimeoutRange range, const TestIdentity& identity, Device* owner)
      : NetworkTest(identity, owner), range_(range) {}

  void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;

 protected:
  void PublishTimeout(XmlObject& testXml) const;
  // The command's timeout, in seconds.
  int ReadTimeout(const XmlObject& command);

 private:
  TimeoutRange range_;
  int timeout = range_.standard;
};

// Appends a `parameter` element. The caller translates caption and description; `values` are the
// further attributes (type, bounds, default), in the order in which the catalog shows them.
void PublishParameter(XmlObject& testXml, const char* name, const std::string& caption,
                      const std::string& description,
                      std::initializer_list<std::pair<const char*, std::string>> values);

// A text parameter with a default. Caption and description are in English, and translated here.
void PublishTextParameter(XmlObject& testXml, const char* name, const char* caption, const char* description,
                          const std::string& defaultValue);

// The number that the command's attribute starts with; the default unless it starts with a digit.
int ReadIntegerParameter(const XmlObject& command, const char* name, int defaultValue);

// Catalog entries and parameters of the network tests.
#include "network/stack/networktest.h"

#include "framework/naming.h"
#include "network/netxml.h"
#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/translate.h"
#include "platform/zelcommon/xmldef.h"

NetworkTest::NetworkTest(const TestIdentity& identity, Device* owner) : Test(identity.name, owner) {
  caption = Translate(identity.caption);
  description = Translate(identity.description);
  static_cast<TestFlags&>(*this) = identity.flags;
}

XmlObject NetworkTest::CatalogEntry() const {
  XmlObject testXml = XmlObject::ReadBack(Test::CatalogEntry());
  PublishParameters(testXml);
  return testXml;
}

NetworkDevice* NetworkTest::GetNetworkDevice() const { return dynamic_cast<NetworkDevice*>(GetDevice()); }

const NetworkDevice& NetworkTest::Adapter() const {
  const NetworkDevice* adapter = GetNetworkDevice();
  if (!adapter) throw ZelError("Device not found");
  return *adapter;
}

void TimedNetworkTest::ReadAndWrite(ptstream& stream, direction dir, unsigned int /*version*/) {
  Test::ReadAndWrite(stream, dir, 0);
  Persist(stream, dir, timeout);
}

void TimedNetworkTest::PublishTimeout(XmlObject& testXml) const {
  PublishParameter(testXml, netxml::timeout, Translate("Timeout"), Translate("Timeout period in seconds"),
                   {{xmldef::type, xmldef::int_x},
                    {xmldef::min, std::to_string(range_.least)},
                    {xmldef::max, std::to_string(range_.most)},
                    {xmldef::defaultValue, std::to_string(range_.standard)}});
}

int TimedNetworkTest::ReadTimeout(const XmlObject& command) {
  timeout = ReadIntegerParameter(command, netxml::timeout, range_.standard);
  return timeout;
}

void PublishParameter(XmlObject& testXml, const char* name, const std::string& caption,
                      const std::string& description,
                      std::initializer_list<std::pair<const char*, std::string>> values) {
  XmlObject parameter = DescribedElement(xmldef::parameter, name, caption, description);
  for (const auto& [attribute, value] : values) parameter.AddAttribute(attribute, value);
  testXml.AddObject(std::move(parameter));
}

void PublishTextParameter(XmlObject& testXml, const char* name, const char* caption, const char* description,
                          const std::string& defaultValue) {
  PublishParameter(testXml, name, Translate(caption), Translate(description),
                   {{xmldef::type, xmldef::string_x}, {xmldef::defaultValue, defaultValue}});
}

int ReadIntegerParameter(const XmlObject& command, const char* name, int defaultValue) {
  const std::string text = command.GetAttributeValue(name);
  const bool startsWithDigit = text[0] >= '0' && text[0] <= '9';
  return startsWithDigit ? static_cast<int>(StringParseUtility::ParseLong(text)) : defaultValue;
}

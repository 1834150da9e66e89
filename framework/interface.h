// The record of one interface of a device.
#pragma once

#include <string>

#include "framework/persistentclass.h"
#include "platform/zelcommon/xmlobject.h"

enum class InterfaceRole : int { kParent, kChild, kSibling };

class Interface : public PersistentClass<Interface> {
 public:
  static constexpr char kClassName[] = "Interface";

  Interface() = default;
  Interface(std::string interfaceName, std::string interfaceCaption, std::string interfaceDescription,
            InterfaceRole interfaceRole);

  void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;

  // A role outside the enumeration is left out.
  XmlObject ToXml() const;

 private:
  std::string name;
  std::string caption;
  std::string description;
  InterfaceRole role = InterfaceRole::kParent;
};

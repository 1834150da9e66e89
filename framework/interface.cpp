// The record of one interface of a device.
#include "framework/interface.h"

#include <iterator>
#include <utility>

#include "framework/naming.h"
#include "platform/zelcommon/xmldef.h"

const ClassRegistrar<Interface> InterfaceClassRegistrar;

Interface::Interface(std::string interfaceName, std::string interfaceCaption,
                     std::string interfaceDescription, InterfaceRole interfaceRole)
    : name(std::move(interfaceName)),
      caption(std::move(interfaceCaption)),
      description(std::move(interfaceDescription)),
      role(interfaceRole) {}

void Interface::ReadAndWrite(ptstream& stream, direction dir, unsigned int /*version*/) {
  int roleNumber = static_cast<int>(role);
  Persist(stream, dir, name, caption, description, roleNumber);
  role = static_cast<InterfaceRole>(roleNumber);
}

XmlObject Interface::ToXml() const {
  constexpr const char* kRoleNames[] = {xmldef::parent, xmldef::child, xmldef::sibling};

  XmlObject element = DescribedElement(xmldef::interface_x, name, caption, description);
  const auto index = static_cast<size_t>(role);
  if (index < std::size(kRoleNames)) element.SetAttribute(xmldef::role, kRoleNames[index]);
  return element;
}

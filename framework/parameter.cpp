// The parameter base, the text parameter and a test's list of parameters.
#include "framework/parameter.h"

#include "framework/naming.h"
#include "platform/zelcommon/xmldef.h"

const ClassRegistrar<StringParameter> StringParameterClassRegistrar;
const ClassRegistrar<ParameterList> ParameterListClassRegistrar;

Parameter::Parameter(std::string newName, std::string newCaption, std::string newDescription)
    : name(std::move(newName)), caption(std::move(newCaption)), description(std::move(newDescription)) {}

void Parameter::ReadAndWrite(ptstream& stream, direction dir, unsigned int /*version*/) {
  Persist(stream, dir, name, caption, description);
}

void Parameter::Set(std::string newName, std::string newCaption, std::string newDescription) {
  SetName(std::move(newName));
  SetCaption(std::move(newCaption));
  SetDescription(std::move(newDescription));
}

XmlObject Parameter::ToXml() const {
  XmlObject element = DescribedElement(xmldef::parameter, name, caption, description);
  element.SetAttribute(xmldef::type, GetType());
  element.SetAttribute(xmldef::defaultValue, GetDefaultValue());
  return element;
}

StringParameter::StringParameter(std::string newName, std::string newCaption, std::string newDescription,
                                 std::string newDefault)
    : PersistentClass(std::move(newName), std::move(newCaption), std::move(newDescription)),
      defaultValue(std::move(newDefault)) {}

void StringParameter::ReadAndWrite(ptstream& stream, direction dir, unsigned int /*version*/) {
  Parameter::ReadAndWrite(stream, dir, 0);
  Persist(stream, dir, defaultValue, value);
}

void StringParameter::Set(std::string newName, std::string newCaption, std::string newDescription,
                          std::string newDefault) {
  Parameter::Set(std::move(newName), std::move(newCaption), std::move(newDescription));
  SetDefaultValue(std::move(newDefault));
}

std::string StringParameter::GetType() const { return xmldef::string_x; }

void ParameterList::ReadAndWrite(ptstream& stream, direction dir, unsigned int /*version*/) {
  Persist(stream, dir, list);
}

XmlObject ParameterList::ToXml() const {
  XmlObject element;
  for (const Parameter* parameter : list) element.AddObject(parameter->ToXml());
  return element;
}

void ParameterList::Parse(const XmlObject& command) {
  for (Parameter* parameter : list) parameter->SetValue(command.GetAttributeValue(parameter->GetName(), ""));
}

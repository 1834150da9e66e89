// The inputs that a host may give a test: listed in its catalog entry, set from a command's attributes.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/persistentclass.h"
#include "platform/zelcommon/xmlobject.h"

// The message of every FrontendError about a parameter's value.
inline constexpr char kParameterOutOfRange[] = "Parameter outside acceptable range";

class Parameter : public Persistent {
 public:
  Parameter() = default;
  Parameter(std::string newName, std::string newCaption, std::string newDescription);

  void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;

  virtual XmlObject ToXml() const;

  // An empty text stands for the default. Throws FrontendError to refuse the text.
  virtual void SetValue(const std::string& text) = 0;

  virtual void Set(std::string newName, std::string newCaption, std::string newDescription);
  virtual std::string GetDefaultValue() const = 0;
  virtual std::string GetType() const = 0;

  void SetName(std::string text) { name = std::move(text); }
  void SetCaption(std::string text) { caption = std::move(text); }
  void SetDescription(std::string text) { description = std::move(text); }
  std::string GetName() const { return name; }
  std::string GetCaption() const { return caption; }
  std::string GetDescription() const { return description; }

 private:
  std::string name;  // Also the name of the command's attribute.
  std::string caption;
  std::string description;
};

class StringParameter : public PersistentClass<StringParameter, Parameter> {
 public:
  static constexpr char kClassName[] = "StringParameter";

  StringParameter() = default;
  StringParameter(std::string newName, std::string newCaption, std::string newDescription,
                  std::string newDefault);

  void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;

  // Leaves the value alone.
  using Parameter::Set;
  void Set(std::string newName, std::string newCaption, std::string newDescription, std::string newDefault);

  void SetDefaultValue(std::string text) { defaultValue = std::move(text); }
  void SetValue(const std::string& text) override { value = text.empty() ? defaultValue : text; }
  std::string GetValue() const { return value; }
  std::string GetDefaultValue() const override { return defaultValue; }
  std::string GetType() const override;

 private:
  std::string defaultValue;
  std::string value;
};

// Points to parameters, normally members of a test, and owns none of them.
class ParameterList : public PersistentClass<ParameterList> {
 public:
  static constexpr char kClassName[] = "ParameterList";

  void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;

  void Insert(Parameter* parameter) { list.push_back(parameter); }

  // An element without a tag, with a child for each parameter.
  XmlObject ToXml() const;

  // Sets each parameter from the attribute of its name. Stops at the first that refuses its text.
  void Parse(const XmlObject& command);

 private:
  std::vector<Parameter*> list;
};

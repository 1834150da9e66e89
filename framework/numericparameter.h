// The integer parameter, whose text is a small expression such as "4K" or "(MIN+MAX)/2".
#pragma once

#include <string>

#include "framework/parameter.h"

class StringTokenizer;

// Exists for int. It is not registered: only its owner can store it, by value.
template <class T>
class NumericParameter : public PersistentClass<NumericParameter<T>, Parameter> {
 public:
  static constexpr char kClassName[] = "NumericParameter < T >";

  void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
  XmlObject ToXml() const override;

  // Leaves the value alone. A maximum that is not above the minimum means no upper bound.
  using Parameter::Set;
  void Set(std::string newName, std::string newCaption, std::string newDescription, T newDefault, T newMin,
           T newMax);

  // Refuses a value out of bounds, and any zero that is not written "0": unreadable text counts as
  // zero. The default is not checked. A refused value is kept, but a text whose number or step leaves
  // a T (refused in the same words) keeps the value as it was.
  void SetValue(const std::string& text) override;

  T GetValue() const { return value; }
  std::string GetDefaultValue() const override { return defaultValueString; }
  std::string GetType() const override;

  // Knows + - * / and brackets, MIN and MAX, the suffixes K, M and G, and the prefix 0x. Nothing
  // wraps. Throws FrontendError for a division by zero; as a malformed expression, for an open bracket
  // and text that is absurdly long or deep; and, as out of range with the sentence of SetValue, for a
  // number or a step of the arithmetic that a T cannot hold, unless the text has an open bracket.
  T CalculateFromString(std::string text) const;

 private:
  void MakeDefaultValueString() { defaultValueString = std::to_string(defaultValue); }
  // "You entered ..., please enter a value between ...", with the text as it came.
  [[noreturn]] void RefuseOutOfRange(const std::string& text) const;
  // Of text without blanks; throws Beyond (a private type) for a number or a step that a T cannot hold.
  T Evaluate(const std::string& text) const;
  T ReplaceMaxMin(const std::string& operand, StringTokenizer& tokenizer) const;

  T value = 0;
  T defaultValue = 0;
  T minValue = 0;
  T maxValue = 0;
  std::string defaultValueString = "0";
};

extern template class NumericParameter<int>;

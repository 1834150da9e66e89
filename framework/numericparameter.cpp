// The integer parameter and its expression evaluator.
#include "framework/numericparameter.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#include "platform/zelcommon/errors.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/xmldef.h"

namespace {

constexpr size_t kLongestExpression = 1024;
constexpr int kDeepestBracket = 32;

constexpr struct {
  char letter;
  int shift;
} kSuffixes[] = {{'K', 10}, {'M', 20}, {'G', 30}};

[[noreturn]] void Refuse(const std::string& detail) { throw FrontendError(kParameterOutOfRange, detail); }

[[noreturn]] void RefuseMalformed() { Refuse("Malformed expression, Check your parenthesis."); }

// Thrown by a number or a step that leaves the range of a T, and turned into the refusal of the
// whole text as out of range.
struct Beyond {};

// Brackets are evaluated by recursion, which this keeps shallow.
void CheckSize(const std::string& text) {
  if (text.size() > kLongestExpression) RefuseMalformed();
  int depth = 0;
  for (const char c : text) {
    if (c == '(' && ++depth > kDeepestBracket) RefuseMalformed();
    if (c == ')' && depth > 0) --depth;
  }
}

// Only the brackets at the two ends of a token count.
int DepthChange(const std::string& token) {
  const auto opened =
      std::find_if(token.begin(), token.end(), [](char c) { return c != '('; }) - token.begin();
  const auto closed =
      std::find_if(token.rbegin(), token.rend(), [](char c) { return c != ')'; }) - token.rbegin();
  return static_cast<int>(opened - closed);
}

// What stands between the bracket that opens the token and the one that closes it, tokens later.
std::string ReadGroup(const std::string& firstToken, StringTokenizer& tokenizer) {
  std::string group = firstToken;
  for (int depth = DepthChange(firstToken); depth > 0;) {
    if (!tokenizer.HasMoreTokens()) RefuseMalformed();
    group += tokenizer.GetLastSeparator();
    const std::string token = tokenizer.NextToken();
    group += token;
    depth += DepthChange(token);
  }
  return group.substr(1, group.size() - 2);
}

// Refuses an open bracket anywhere in the text, reading its operands as the evaluator does but
// computing nothing.
void CheckBrackets(const std::string& text) {
  StringTokenizer tokenizer(text, "+-*/");
  while (tokenizer.HasMoreTokens()) {
    const std::string operand = tokenizer.NextToken();
    if (operand.starts_with('(')) CheckBrackets(ReadGroup(operand, tokenizer));
  }
}

// Callers compute each step in 64 bits, where nothing overflows. A step that a T cannot hold is
// refused rather than wrapped: a sum that wraps back into the bounds would pass for the number.
template <class T>
T Checked(std::int64_t wide) {
  if (wide < std::numeric_limits<T>::min() || wide > std::numeric_limits<T>::max()) throw Beyond();
  return static_cast<T>(wide);
}

// strtoll gives its largest value for any number beyond it, which no T holds either.
template <class T>
T ReadInteger(const std::string& text, int base) {
  return Checked<T>(std::strtoll(text.c_str(), nullptr, base));
}

}  // namespace

template <class T>
void NumericParameter<T>::ReadAndWrite(ptstream& stream, direction dir, unsigned int /*version*/) {
  Parameter::ReadAndWrite(stream, dir, 0);
  Persist(stream, dir, value, defaultValue, minValue, maxValue, defaultValueString);
}

template <class T>
XmlObject NumericParameter<T>::ToXml() const {
  XmlObject element = Parameter::ToXml();
  element.SetAttribute(xmldef::min, minValue);
  element.SetAttribute(xmldef::max, maxValue);
  return element;
}

template <class T>
std::string NumericParameter<T>::GetType() const {
  return xmldef::int_x;
}

template <class T>
void NumericParameter<T>::Set(std::string newName, std::string newCaption, std::string newDescription,
                              T newDefault, T newMin, T newMax) {
  Parameter::Set(std::move(newName), std::move(newCaption), std::move(newDescription));
  defaultValue = newDefault;
  MakeDefaultValueString();
  minValue = newMin;
  maxValue = newMax;
}

template <class T>
void NumericParameter<T>::SetValue(const std::string& text) {
  if (text.empty()) {
    value = defaultValue;
    return;
  }
  value = CalculateFromString(text);
  const bool unreadable = value == 0 && text != "0";
  if (unreadable || value < minValue || (maxValue > minValue && value > maxValue)) RefuseOutOfRange(text);
}

template <class T>
void NumericParameter<T>::RefuseOutOfRange(const std::string& text) const {
  Refuse("You entered " + text + ", please enter a value between " + std::to_string(minValue) + " and " +
         std::to_string(maxValue));
}

template <class T>
T NumericParameter<T>::CalculateFromString(std::string text) const {
  const std::string entered = text;
  std::erase(text, ' ');
  try {
    return Evaluate(text);
  } catch (const Beyond&) {
    CheckBrackets(text);  // A bracket error is told as such, wherever it stands.
    RefuseOutOfRange(entered);
  }
}

template <class T>
T NumericParameter<T>::Evaluate(const std::string& text) const {
  CheckSize(text);
  StringTokenizer tokenizer(text, "+-*/");
  const auto nextOperand = [&]() -> std::int64_t { return ReplaceMaxMin(tokenizer.NextToken(), tokenizer); };
  if (!tokenizer.HasMoreTokens()) return 0;

  // The expression is a sum of signed products; `product` is the one being read.
  std::int64_t sum = 0;
  std::int64_t sign = 1;
  std::int64_t product = nextOperand();
  while (tokenizer.HasMoreTokens()) {
    const char operation = tokenizer.GetLastSeparator();
    const std::int64_t operand = nextOperand();
    if (operation == '*') {
      product = Checked<T>(product * operand);
    } else if (operation == '/') {
      if (operand == 0) Refuse("Please don't divide by zero.");
      product = Checked<T>(product / operand);
    } else {
      sum = Checked<T>(sum + sign * product);
      sign = operation == '-' ? -1 : 1;
      product = operand;
    }
  }
  return Checked<T>(sum + sign * product);
}

template <class T>
T NumericParameter<T>::ReplaceMaxMin(const std::string& operand, StringTokenizer& tokenizer) const {
  if (operand.starts_with('(')) return Evaluate(ReadGroup(operand, tokenizer));
  if (operand == "MAX") return maxValue;
  if (operand == "MIN") return minValue;
  for (const auto& suffix : kSuffixes) {
    if (operand.ends_with(suffix.letter))
      return Checked<T>(std::int64_t{ReadInteger<T>(operand, 10)} << suffix.shift);
  }
  return ReadInteger<T>(operand, operand.starts_with("0x") ? 16 : 10);
}

template class NumericParameter<int>;

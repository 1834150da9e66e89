// The numeric parameter's expressions and bounds.
#include <gtest/gtest.h>

#include <climits>

#include "framework/numericparameter.h"
#include "platform/zelcommon/errors.h"

namespace {

// With a minimum of 10 the default of 5 lies outside the bounds, which lets a test show that an
// empty entry takes the default unchecked.
NumericParameter<int> Between(int min, int max) {
  NumericParameter<int> parameter;
  parameter.Set("size", "", "", 5, min, max);
  return parameter;
}

// The value, or the detail of the refusal.
std::string Outcome(NumericParameter<int> parameter, const std::string& text) {
  try {
    parameter.SetValue(text);
    return std::to_string(parameter.GetValue());
  } catch (const FrontendError& error) {
    return error.GetDetail();
  }
}

TEST(NumericParameter, ExpressionsFollowTheUsualRules) {
  // Operators of equal rank go from left to right and division drops the fraction: 8/2/2 is 2 and
  // -7/2 is -3. Reading stops at what does not fit, so (2+3)) is 5 and 0X1F is 0.
  const std::pair<const char*, int> kCases[] = {
      {"10-2+3", 11},   {"10-2-3", 5},         {"2+3*4", 14},
      {"20-2*3-4", 10}, {"8/2/2", 2},          {"-7/2", -3},
      {" 2 + 3 ", 5},   {"(MIN+MAX)/2", 55},   {"10-(2-3)", 11},
      {"(2+3))", 5},    {"((1+2)*(3+4))", 21}, {"2*((3))", 6},
      {"()", 0},        {"4K", 4096},          {"1M+1G", 1074790400},
      {"0x1f", 31},     {"0X1F", 0},           {"0x10K", 0},
      {"010", 10},      {"12abc", 12},         {"0x7fffffff", INT_MAX},
  };
  // CalculateFromString does not apply the bounds: 5 and 0 come back although the minimum is 10.
  for (const auto& [text, value] : kCases)
    EXPECT_EQ(Between(10, 100).CalculateFromString(text), value) << text;
}

TEST(NumericParameter, RefusalsSayWhatIsWrong) {
  const std::string kMalformed = "Malformed expression, Check your parenthesis.";
  std::string endlessSum = "1";
  while (endlessSum.size() < 200'000) endlessSum += "+1";
  // The 400 nested brackets are balanced and worth 20, which is in range, and the endless sum has
  // no brackets at all; both are refused for their size.
  const std::pair<std::string, std::string> kCases[] = {
      {"", "5"},
      {"10", "10"},
      {"MAX", "100"},
      {" 9", "You entered  9, please enter a value between 10 and 100"},
      {"101", "You entered 101, please enter a value between 10 and 100"},
      {"4/(1-1)", "Please don't divide by zero."},
      {"(20+3", kMalformed},
      {"(", kMalformed},
      {std::string(400, '(') + "20" + std::string(400, ')'), kMalformed},
      {endlessSum, kMalformed},
  };
  for (const auto& [text, outcome] : kCases)
    EXPECT_EQ(Outcome(Between(10, 100), text), outcome) << text.substr(0, 20);

  EXPECT_EQ(Outcome(Between(0, 0), "1G"), "1073741824") << "equal bounds mean no upper bound";
  EXPECT_EQ(Outcome(Between(0, 0), "0"), "0");
  // Zero would be in range, so this refusal comes from the text and not from a bound.
  EXPECT_EQ(Outcome(Between(0, 9), "abc"), "You entered abc, please enter a value between 0 and 9");
}

// Nothing wraps: a literal, a suffix or an operation whose value leaves 32 bits is out of range,
// whatever the bounds, and the sentence quotes the text as it came. A bracket error stays one.
TEST(NumericParameter, AStepBeyondThirtyTwoBitsIsOutOfRange) {
  // Wrapped around, several of these would land inside the bounds: 4294967306 would become 10, and
  // 2147483647+2147483647+1002 would become 1000. In 2147483647+1-1 the result fits but the first
  // step does not.
  const char* const kBeyond[] = {
      "2147483647+2147483647+1002",
      "2147483648",
      "4294967306",
      "0x80000000",
      "2G",
      " 2 G",
      "2097152K",
      "65536*65536",
      "1G*4+1",
      "0-2147483647-2",
      "-2147483647-2",
      "2147483647+1-1",
      "(0-2147483647-1)/(0-1)",
      "(1G+1G)/2",
      "2G/0",
  };
  for (const char* text : kBeyond) {
    EXPECT_EQ(Outcome(Between(10, 10000), text),
              std::string("You entered ") + text + ", please enter a value between 10 and 10000");
    // The second range catches values that would wrap to a negative number, as 0x80000000 would to
    // -2147483648.
    EXPECT_EQ(Outcome(Between(INT_MIN, 0), text),
              std::string("You entered ") + text + ", please enter a value between -2147483648 and 0");
  }

  // A bracket error wins wherever it stands. Between the other two the first one reached counts:
  // 4/0+2G divides by zero first, while 2G/0 above leaves the range first.
  const std::pair<const char*, const char*> kOtherFaultsToo[] = {
      {"2G+(1", "Malformed expression, Check your parenthesis."},
      {"(2G", "Malformed expression, Check your parenthesis."},
      {"2147483648*(3+(4)", "Malformed expression, Check your parenthesis."},
      {"4/0+2G", "Please don't divide by zero."},
  };
  for (const auto& [text, detail] : kOtherFaultsToo) EXPECT_EQ(Outcome(Between(10, 10000), text), detail);

  // The extremes themselves are allowed: 1G-1+1G reaches 2147483647 without passing it, which
  // 1G+1G would.
  const std::pair<const char*, int> kWithin[] = {
      {"2147483647", INT_MAX},
      {"1G-1+1G", INT_MAX},
      {"0-1G-1G", INT_MIN},
      {"46341*46340", 2147441940},
  };
  for (const auto& [text, value] : kWithin)
    EXPECT_EQ(Between(INT_MIN, 0).CalculateFromString(text), value) << text;
}

}  // namespace

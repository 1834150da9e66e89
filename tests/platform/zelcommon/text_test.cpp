// Comparing, splitting and formatting of text; times and random numbers.
#include "platform/zelcommon/text.h"

#include <gmock/gmock.h>

#include <set>

#include "platform/zelcommon/random.h"
#include "platform/zelcommon/timing.h"

namespace {

TEST(Text, NumbersInNamesSortByValueAndOnlyIdenticalNamesAreEqual) {
  // "eth01" and "eth1" have the same value but must still differ, in this order. The two long
  // numbers don't fit in 64 bits, so a comparison that converted them to integers could not tell
  // them apart.
  const std::vector<std::string> ascending = {
      "",
      "eth",
      "eth0",
      "eth01",
      "eth1",
      "eth1a",
      "eth2",
      "eth10",
      "eth99999999999999999999998",
      "eth99999999999999999999999",
      "etha",
  };
  for (size_t a = 0; a < ascending.size(); ++a) {
    for (size_t b = 0; b < ascending.size(); ++b) {
      // Comparing with 0 reduces the result to its sign, which must be that of the two positions.
      // Each pair is tried both ways round, and each name against itself.
      EXPECT_EQ(strnumcmp(ascending[a], ascending[b]) <=> 0, a <=> b) << ascending[a] << ", " << ascending[b];
    }
  }
}

TEST(Text, CaseIsIgnoredButLengthIsNot) {
  EXPECT_EQ(compare_nocase("runTest", "RUNTEST"), 0);
  EXPECT_LT(compare_nocase("run", "RUNTEST"), 0);
  // In plain ASCII "Z" comes before "a", so this fails if case still counts.
  EXPECT_GT(compare_nocase("Z", "a"), 0);
}

TEST(Text, TokenizerYieldsEmptyTokensAndRemembersSeparators) {
  // Two separators in a row, or one at the start, enclose an empty token: the text splits into "",
  // "5", "" and "x".
  StringTokenizer tokenizer("-5*+x", "+-*");
  std::string seen;
  while (tokenizer.HasMoreTokens()) {
    seen += '[' + tokenizer.NextToken() + ']';
    // The last token ends with the text and not at a separator, so the zero returned for it is
    // shown as '$'.
    seen += tokenizer.GetLastSeparator() ? tokenizer.GetLastSeparator() : '$';
    seen += tokenizer.LeftOverString() + ' ';
  }
  EXPECT_EQ(seen, "[]-5*+x [5]*+x []+x [x]$ ");
  // Asking again after the last token gives an empty string, not an error.
  EXPECT_EQ(tokenizer.NextToken(), "");
}

TEST(Text, TrimTakesWhiteSpaceOffBothEndsOnly) {
  EXPECT_EQ(StringParseUtility::Trim("\t a b\r\n"), "a b");
  EXPECT_EQ(StringParseUtility::Trim(" \n"), "");
}

TEST(Timing, ElapsedTimeCarriesWhenItRounds) {
  // Rounded to milliseconds this is 60.000 seconds, which must carry into the minutes and not
  // print as 00:00:60.000.
  EXPECT_EQ(GetElapsedTimeString(59.9996), "00:01:00.000");
  // Hours run on past 24 instead of turning into days.
  EXPECT_EQ(GetElapsedTimeString(25 * 3600 + 62.345), "25:01:02.345");
}

TEST(Timing, ClockTimeIsADateAndATime) {
  EXPECT_THAT(GetClockTime(), testing::MatchesRegex("[0-9]{4}(-[0-9]{2}){2} [0-9]{2}(:[0-9]{2}){2}"));
}

TEST(Random, NumbersReachBothBounds) {
  cRandomNumber random(7);
  std::set<unsigned int> drawn;
  // The bound itself can be drawn, so 4 allows five values. With even chances, 200 draws miss one
  // of them practically never. The set sorts what was drawn, and a number above 4 would fail the
  // check as well.
  for (int i = 0; i < 200; ++i) drawn.insert(random.GetRandomNumber(4));
  EXPECT_THAT(drawn, testing::ElementsAre(0, 1, 2, 3, 4));
}

}  // namespace

// The LED, speed and external-loopback self-tests.
#include "network/vendors/mapitests.h"

#include "network/netxml.h"
#include "platform/zelcommon/random.h"
#include "platform/zelcommon/text.h"
#include "platform/zelcommon/translate.h"

const ClassRegistrar<MAPILedTest> MAPILedTestClassRegistrar;
const ClassRegistrar<MAPISpeedTest> MAPISpeedTestClassRegistrar;
const ClassRegistrar<MAPIExtLoopbackTest> MAPIExtLoopbackTestClassRegistrar;

void MAPILedTest::SetParameters() {
  constexpr char kPrompt[] = "Watch LEDs for blinking, click start to begin";
  promptText_.Set(netxml::LEDPrompt, "", kPrompt, kPrompt);
  AddParameter(&promptText_);
}

void MAPILedTest::BeginningOfTest(unsigned short& result) {
  // The position of "Cancel" among the buttons, counted from 0.
  constexpr int kCancel = 1;
  SetNoCaption(true);
  if (PromptUser(promptText_.GetValue(), "START", "Cancel") == kCancel)
    throw ZelError("User canceled the test");
  // RunBetweenHooks hands this count to the back-end and then to EndOfTest. The + 1 keeps it off
  // 0, which is the answer "Fail".
  result = cRandomNumber(RAND_FR_CLOCK).GetRandomNumber(4) + 1;
}

void MAPILedTest::EndOfTest(unsigned short& result) {
  // The order matters: each number stands at its own position, "3" at 3, so the answer compares
  // directly with the count. "Fail" at 0 and "Do not know" at 6 match no count from 1 to 5.
  const int answer = PromptUser("How many time did you see the LED blink?",
                                {"Fail", "1", "2", "3", "4", "5", "Do not know"}, "button", "500", "200");
  if (static_cast<unsigned short>(answer) != result) {
    throw ZelError("Operator response did not match actual number of blinks");
  }
}

void MAPISpeedTest::SetParameters() {
  constexpr int kSlowest = 10;  // Mb/s
  constexpr int kFastest = 10000;
  expectedSpeed_.Set(netxml::Speed, "Speed", Translate("Specify expected speed of the network device"),
                     kSlowest, kSlowest, kFastest);
  AddParameter(&expectedSpeed_);
}

void MAPISpeedTest::EndOfTest(unsigned short& result) {
  // `result` starts at 0, below the slowest speed of 10, so a back-end that reports no speed does
  // not pass.
  if (expectedSpeed_.GetValue() == result) return;
  throw ZelError("Specified speed did not match actual speed",
                 strprintf("Expected=%d , Actual=%d", expectedSpeed_.GetValue(), result));
}

void MAPIExtLoopbackTest::BeginningOfTest(unsigned short& /*result*/) {
  // The first try goes ahead without a question; the reminder comes from the second on.
  if (GetCurrentTry() <= 1) return;
  PromptUser(Translate("Is a RJ-45 LOOPBACK PLUG attached to the Network Controller?"), Translate("OK"));
}

// The self-tests that add a dialogue or a check to the vendor's call. Their parameters are not stored.
#pragma once

#include "framework/numericparameter.h"
#include "framework/parameter.h"
#include "network/vendors/mapibasetest.h"

// Blinks the LEDs 1 to 5 times and passes when the operator has counted right.
class MAPILedTest : public PersistentClass<MAPILedTest, MAPIBaseTest> {
 public:
  static constexpr char kClassName[] = "MAPILedTest";
  using PersistentClass::PersistentClass;

  void SetParameters() override;

 protected:
  void BeginningOfTest(unsigned short& result) override;
  void EndOfTest(unsigned short& result) override;

 private:
  StringParameter promptText_;
};

// Passes when the link has the speed that the host expects.
class MAPISpeedTest : public PersistentClass<MAPISpeedTest, MAPIBaseTest> {
 public:
  static constexpr char kClassName[] = "MAPISpeedTest";
  using PersistentClass::PersistentClass;

  void SetParameters() override;

 protected:
  void EndOfTest(unsigned short& result) override;

 private:
  NumericParameter<int> expectedSpeed_;
};

// Reminds the operator of the plug before it tries again.
class MAPIExtLoopbackTest : public PersistentClass<MAPIExtLoopbackTest, MAPIBaseTest> {
 public:
  static constexpr char kClassName[] = "MAPIExtLoopbackTest";
  using PersistentClass::PersistentClass;

 protected:
  void BeginningOfTest(unsigned short& result) override;
};

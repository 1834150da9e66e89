// Random numbers that an operator cannot foresee; not for secrets.
#pragma once

#include <random>

// The seed that stands for "take one from the clock".
inline constexpr unsigned int RAND_FR_CLOCK = 0;

class cRandomNumber {
 public:
  explicit cRandomNumber(unsigned int seed);

  // From 0 to `bound`, both included.
  unsigned int GetRandomNumber(unsigned int bound);

 private:
  std::mt19937 engine_;
};

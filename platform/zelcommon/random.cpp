// Random numbers.
#include "platform/zelcommon/random.h"

#include <chrono>

// Any seed but RAND_FR_CLOCK repeats its sequence; each draw advances the one engine, so
// concurrent calls need outside locking.
cRandomNumber::cRandomNumber(unsigned int seed)
    : engine_(seed == RAND_FR_CLOCK ? std::chrono::system_clock::now().time_since_epoch().count() : seed) {}

unsigned int cRandomNumber::GetRandomNumber(unsigned int bound) {
  return std::uniform_int_distribution<unsigned int>(0, bound)(engine_);
}

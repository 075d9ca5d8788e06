/*
 * Keeps one state word that draws advance and seeds overwrite; RandomStep alone holds the
 * recurrence.
 */
#include "scene/random.h"

#include <cmath>

namespace {
struct RandomModule {
  uint32_t State = 1;  // generator state; 1 at process start, as the platform's rand()
};
RandomModule Source;
}  // namespace

uint32_t RandomStep(uint32_t state) { return state * 214013u + 2531011u; }

int RandomDraw() {
  Source.State = RandomStep(Source.State);
  // From state 1 the step gives 2745024, so the first draw is 41.
  return static_cast<int>((Source.State >> 16) & 0x7FFFu);
}

double Random01() { return RandomDraw() / 32768.0; }

void SeedRandom(uint32_t state) { Source.State = state; }

uint32_t RandomState() { return Source.State; }

void ReseedFromSeconds(uint32_t seconds) {
  SeedRandom(seconds);
  // One draw picks the seed, so at most 32768 states can result, up to 9999694.
  SeedRandom(uint32_t(std::trunc(Random01() * 10000000.0)));
}

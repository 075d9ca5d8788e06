// What a scene step may change, taken whole so that two runs can be compared byte for
// byte: the scene state, the frame counter and the generator.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "scene/random.h"
#include "scene/simulation.h"

struct Snapshot {
  SceneStateRecord State;
  int32_t Counter;
  uint32_t Random;
};

// The scene as it stands now.
inline Snapshot Take() {
  Snapshot s;
  std::memcpy(&s.State, &SceneState, sizeof SceneState);
  s.Counter = FrameCounter;
  s.Random = RandomState();
  return s;
}

// Byte for byte; the first differing part named, "" when equal.
inline std::string Difference(const Snapshot& a, const Snapshot& b) {
  if (a.Counter != b.Counter) return "frame counter " + std::to_string(a.Counter) + " vs " + std::to_string(b.Counter);
  if (a.Random != b.Random) return "generator " + std::to_string(a.Random) + " vs " + std::to_string(b.Random);
  if (std::memcmp(&a.State, &b.State, sizeof a.State) != 0) return "scene state";
  return "";
}

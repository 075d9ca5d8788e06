// Constant data of the scene: the glow image, the core cap patch and the whole-degree
// sine and cosine tables. Read-only; uploaded or replayed as they are.
#pragma once
#include <cstdint>

constexpr int GlowTextureSize = 64;
// 64 x 64 alpha texels, row after row, first row first. Circular about the point
// between texels 31 and 32 on both axes; 236 at the centre, 0 from 31.3 texels out.
extern const uint8_t GlowTexture[GlowTextureSize * GlowTextureSize];

// One client-array record: texture coordinate in bytes 0..7, vertex in bytes 8..19.
struct CapPatchVertex {
  float S, T;     // glow image coordinates, 0..1 in steps of 0.1
  float X, Y, Z;  // point of the unit sphere, each rounded to three decimals
};
static_assert(sizeof(CapPatchVertex) == 20, "the client arrays use a stride of 20 bytes");

constexpr int CapPatchVertexCount = 400;
// 100 quads, four records each: quad 10a + b has corners (a, b), (a+1, b), (a+1, b+1),
// (a, b+1); corner (A, B) lies at latitude 40 - 8A and longitude -40 + 8B degrees
// about +x, so the cap covers +-40 degrees of both around the +x axis.
extern const CapPatchVertex CapPatchVertices[CapPatchVertexCount];

constexpr int TrigTableSize = 480;
// Entry k is sin k (cos k) for the whole angle k in degrees, in single precision;
// exact 0 and +-1 at the multiples of 90. The shell patch reaches at most index 472.
extern const float SineTable[TrigTableSize];
extern const float CosineTable[TrigTableSize];

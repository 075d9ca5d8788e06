// Draws the discharge scene with OpenGL 1.1 and GLU 1.2 into the current context:
// texture name 1 and display lists 1 (core cap) and 2 (backdrop) are fixed numbers,
// never generated or deleted. Every operation needs the rendering context current on
// the calling thread; none reports GL errors.
#pragma once
#include <cstdint>

// The perspective's vertical angle in degrees: 45 where width >= height; on a portrait
// drawable the angle whose 45 degrees span the width, 2 * atan(tan(22.5) * h / w).
double VerticalAngle(int32_t width, int32_t height);
// Viewport (0, 0, width, height) and a perspective of VerticalAngle with aspect
// width/height, near 0.1, far 100; a height of 0 counts as 1 for both. Leaves
// GL_MODELVIEW selected.
void SetProjection(int32_t width, int32_t height);
// Fixed state: smooth shading, clear colour (0, 0, 0, 0.5), clear depth 1, depth test
// with GL_LEQUAL, nicest perspective correction.
void InitGlState();
// Texture 1 with its mipmaps (left bound), additive blending (on for good), the quadrics,
// InitSceneState, the client arrays pointed at the cap patch, lists 1 and 2. Once per
// context, after SetProjection and InitGlState; the quadrics are made once per process.
void InitScene();
// The current state, nothing advanced: the backdrop, bolts 1 .. SpawnPoints-1 with
// fork, cap and shell patch, and the shell. Reads Settings only through SceneCoverage
// and SceneSpawnPoints, so no stored value can index past the tables or the 50 bolts or
// stall the patch loop. Leaves depth test on, texturing and culling off, blending on.
void DrawScene();

// Draws the discharge scene with OpenGL 1.1 and GLU 1.2 into the current context.
// Every operation needs the rendering context current on the calling thread.
#pragma once
#include <cstdint>

// Viewport and 45-degree perspective for the client size; a height of 0 counts as 1.
void SetProjection(int32_t width, int32_t height);
// Fixed state: smooth shading, clear colour and depth, depth test with GL_LEQUAL.
void InitGlState();
// Texture 1, display lists 1 and 2, the quadrics and the initial scene state
// (InitSceneState). Once per context, after SetProjection and InitGlState.
void InitScene();
// AdvanceScene, then the backdrop, every drawn bolt with its fork, cap and shell
// patch, FrameCounter + 1, and the shell. Settings the scene cannot take are bounded
// here (SceneCoverage, SceneSpawnPoints).
void DrawFrame();

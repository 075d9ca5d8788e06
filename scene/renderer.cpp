#include "scene/renderer.h"

#include <cmath>

#include "scene/gl_api.h"
#include "scene/scene_data.h"
#include "scene/simulation.h"
#include "settings/settings.h"

#ifdef _WIN32
GlFunctionTable GlFunctions = {};
#endif

namespace {

// Fixed object numbers, one set per context; never generated, never deleted.
constexpr GLuint GlowTextureName = 1;
constexpr GLuint CoreGlowList = 1;
constexpr GLuint BackdropList = 2;

struct RendererState {
  // GLU quadrics hold no GL objects, only tessellation settings (all defaults here),
  // so one pair serves every context of the process.
  GLUquadric* CoreQuadric;   // core sphere, compiled into BackdropList
  GLUquadric* ShellQuadric;  // shell sphere, drawn every frame
};
RendererState Renderer = {nullptr, nullptr};

void LoadGlowTexture() {
  glBindTexture(GL_TEXTURE_2D, GlowTextureName);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  gluBuild2DMipmaps(GL_TEXTURE_2D, GL_ALPHA, GlowTextureSize, GlowTextureSize, GL_ALPHA,
                    GL_UNSIGNED_BYTE, GlowTexture);
}

// A square patch of the unit sphere around +x, `coverage` degrees to each side, in
// whole-degree steps looked up in the tables. `coverage` must be 0 or within 4..90
// (SceneCoverage): below 4 the step would be 0, above 90 the polar index negative.
void ShellPatch(float coverage) {
  const double c = coverage;
  const float k = c != 0.0 ? float(0.5 / c) : 0.0f;  // at 0 no corner is emitted
  const int theta0 = int(90.0 - c);
  const int psi0 = int(360.0 - c);
  const int span = int(2.0 * c);
  const int step = int(2.0 * c * 0.125);
  glBegin(GL_QUADS);
  for (int a = 0; a < span; a += step) {
    for (int b = 0; b < span; b += step) {
      const int corners[4][2] = {{a, b}, {a + step, b}, {a + step, b + step}, {a, b + step}};
      for (const auto& corner : corners) {
        const int u = corner[0], v = corner[1];
        glTexCoord2f(float(u * double(k)), float(v * double(k)));
        const double sinTheta = SineTable[theta0 + u];
        glVertex3d(sinTheta * CosineTable[psi0 + v], sinTheta * SineTable[psi0 + v],
                   double(CosineTable[theta0 + u]));
      }
    }
  }
  glEnd();
}

void DrawBolt(int i, float coverage) {
  const Bolt& bolt = SceneState.Bolts[i];
  glPushMatrix();
  glRotatef(bolt.Angles[0], 1.0f, 0.0f, 0.0f);
  glRotatef(bolt.Angles[1], 0.0f, 1.0f, 0.0f);
  glRotatef(bolt.Angles[2], 0.0f, 0.0f, 1.0f);
  glTranslatef(CoreRadius, 0.0f, 0.0f);

  glEnable(GL_DEPTH_TEST);
  glColor4f(0.0f, 0.65f, 0.8f, float(0.8 * double(bolt.Intensity)));
  glBegin(GL_TRIANGLE_STRIP);
  for (const auto& p : bolt.Points) {
    glVertex3f(p[0], p[1], p[2]);
    glVertex3f(float(double(p[0]) + 0.05), p[1], p[2]);
  }
  glEnd();

  // Slot i goes with bolt i, whichever bolt it was spawned from; vertices 13 and 14
  // are never shown.
  if (i < ForkCount && SceneState.Forks[i].AttachedBolt != ForkFree) {
    const Fork& fork = SceneState.Forks[i];
    glBegin(GL_TRIANGLE_STRIP);
    for (int p = 0; p < 13; ++p) {
      const float* v = fork.Vertices[p];
      glVertex3f(v[0], v[1], v[2]);
      glVertex3f(float(double(v[0]) - 0.05), v[1], v[2]);
    }
    glEnd();
  }

  // Caps and patches go on top without depth: they neither hide nor are hidden.
  glTranslatef(-CoreRadius, 0.0f, 0.0f);
  glEnable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glCallList(CoreGlowList);

  const float* colour = SceneState.CycledColour;
  glColor4f(colour[0], colour[1], colour[2], bolt.Intensity);
  glPushMatrix();
  glScalef(ShellRadius, ShellRadius, ShellRadius);
  ShellPatch(coverage);
  glPopMatrix();

  glDisable(GL_TEXTURE_2D);
  glPopMatrix();
}

}  // namespace

double VerticalAngle(int32_t width, int32_t height) {
  if (height <= width || width <= 0) return 45.0;
  // 45 degrees across the width instead of up the height, so a portrait drawable shows
  // the sphere's whole width; tan(22.5 degrees) is sqrt(2) - 1.
  const double halfWidthTangent = 0.41421356237309504880;
  return 2.0 * std::atan(halfWidthTangent * double(height) / double(width)) * (180.0 / 3.14159265358979323846);
}

void SetProjection(int32_t width, int32_t height) {
  if (height == 0) height = 1;
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(VerticalAngle(width, height), double(width) / double(height), double(0.1f), 100.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void InitGlState() {
  glShadeModel(GL_SMOOTH);
  glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void InitScene() {
  LoadGlowTexture();  // left bound; texturing stays off until DrawScene wants it

  // Additive from here on: every primitive adds its colour weighted by its alpha.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_BLEND);
  glCullFace(GL_BACK);

  if (Renderer.CoreQuadric == nullptr) Renderer.CoreQuadric = gluNewQuadric();
  if (Renderer.ShellQuadric == nullptr) Renderer.ShellQuadric = gluNewQuadric();

  InitSceneState();

  // Set once and left pointing at the cap patch.
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, sizeof(CapPatchVertex), &CapPatchVertices[0].S);
  glVertexPointer(3, GL_FLOAT, sizeof(CapPatchVertex), &CapPatchVertices[0].X);

  // The list keeps the array values as they are when it is compiled.
  glNewList(CoreGlowList, GL_COMPILE);
  glColor4f(0.65f, 0.85f, 0.0f, 0.4f);
  glDrawArrays(GL_QUADS, 0, CapPatchVertexCount);
  glEndList();

  glNewList(BackdropList, GL_COMPILE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glLoadIdentity();
  glEnable(GL_BLEND);
  glTranslatef(0.0f, 0.0f, -15.0f);
  glColor4f(0.15f, 0.15f, 0.15f, 1.0f);
  glEnable(GL_CULL_FACE);
  // Without a quadric (out of memory) the core is left out rather than crash.
  if (Renderer.CoreQuadric != nullptr) gluSphere(Renderer.CoreQuadric, CoreRadius, 24, 24);
  glDisable(GL_CULL_FACE);
  glEndList();
}

void DrawScene() {
  // The one place where stored settings meet the scene: bounded here, used as given
  // below, so no stored value can index past the tables or the bolts, or stall a loop.
  const int32_t spawnPoints = SceneSpawnPoints(Settings.SpawnPoints);
  const float coverage = SceneCoverage(Settings.Coverage);

  glCallList(BackdropList);
  for (int i = 1; i < spawnPoints; ++i) DrawBolt(i, coverage);  // bolt 0 is never drawn

  glEnable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glColor4f(0.85f, 0.1f, 0.75f, 0.05f);
  if (Renderer.ShellQuadric != nullptr) gluSphere(Renderer.ShellQuadric, ShellRadius, 48, 48);
  glDisable(GL_CULL_FACE);
}

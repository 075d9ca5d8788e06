// The renderer linked against a recording GL (support/gl_recorder): every primitive of a
// frame with the state it is drawn in, checked against the scene's state table; the
// ribbons, forks, caps and patches placed in their bolt's frame; the patch geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "scene/colour.h"
#include "scene/random.h"
#include "scene/renderer.h"
#include "scene/scene_data.h"
#include "scene/scene_session.h"
#include "scene/simulation.h"
#include "settings/settings.h"
#include "support/gl_recorder.h"

namespace {

using Matrix = std::array<double, 16>;

// A saver window's life up to its first frame: process start, the settings, a fixed
// seed, set-up, then `adjust` may change the state, then one DrawSceneFrame. Answers the
// frame's draws; SceneState then holds what they were drawn from.
std::vector<RecordedDraw> DrawOneFrame(int32_t spawnPoints, float coverage, const std::function<void()>& adjust = {}) {
  gl_recorder::Reset();
  std::memset(&SceneState, 0, sizeof SceneState);
  SeedRandom(1);
  InitPeriodFactors();
  Settings = {85, coverage, 5.0f, spawnPoints};
  SetBaseColour(85);
  FrameCounter = 40;
  SeedRandom(2718);
  SetProjection(320, 240);
  InitGlState();
  InitScene();
  if (adjust) adjust();
  gl_recorder::ClearDraws();
  DrawSceneFrame();
  return gl_recorder::Draws();
}

// What a draw is and the state it is drawn in, as one comparable line.
std::string Look(const std::string& shape, bool depth, bool texture, bool cull, bool additive,
                 const std::array<float, 4>& colour, const std::string& others = "") {
  char text[200];
  std::snprintf(text, sizeof text, "%-16s depth%c texture%c cull%c blend%c rgba %.4f %.4f %.4f %.4f%s", shape.c_str(),
                depth ? '+' : '-', texture ? '+' : '-', cull ? '+' : '-', additive ? '+' : '-', colour[0], colour[1],
                colour[2], colour[3], others.c_str());
  return text;
}

std::string Look(const RecordedDraw& d) {
  char shape[40];
  if (d.Sphere)
    std::snprintf(shape, sizeof shape, "sphere %g %dx%d", d.Radius, d.Slices, d.Stacks);
  else
    std::snprintf(shape, sizeof shape, "%s %zu",
                  d.Mode == GL_QUADS ? "quads" : d.Mode == GL_TRIANGLE_STRIP ? "strip" : "other", d.Vertices.size());
  // Anything else switched on, or blending or depth testing other than additive and
  // less-or-equal, shows as extra text.
  std::string others;
  for (GLenum cap : d.Enabled)
    if (cap != GL_DEPTH_TEST && cap != GL_TEXTURE_2D && cap != GL_CULL_FACE && cap != GL_BLEND)
      others += " +cap" + std::to_string(cap);
  if (d.DepthFunc != GL_LEQUAL) others += " depth function " + std::to_string(d.DepthFunc);
  if (d.Enabled.count(GL_TEXTURE_2D) && d.Texture != 1) others += " texture " + std::to_string(d.Texture);
  const bool additive = d.Enabled.count(GL_BLEND) && d.BlendSrc == GL_SRC_ALPHA && d.BlendDst == GL_ONE;
  return Look(shape, d.Enabled.count(GL_DEPTH_TEST), d.Enabled.count(GL_TEXTURE_2D), d.Enabled.count(GL_CULL_FACE),
              additive, d.Colour, others);
}

struct ExpectedDraw {
  std::string What;
  std::string Look;
};

// The frame that the state table gives for the scene state as drawn: the backdrop's
// core, then per drawn bolt its ribbon, its slot's fork when held, its cap and its
// patch (Coverage 24: 8 x 8 quads), then the shell.
std::vector<ExpectedDraw> ExpectedFrame(int32_t spawnPoints) {
  std::vector<ExpectedDraw> frame;
  frame.push_back({"core sphere", Look("sphere 1 24x24", true, false, true, true, {0.15f, 0.15f, 0.15f, 1.0f})});
  for (int i = 1; i < spawnPoints && i < BoltCount; ++i) {
    const std::string bolt = "bolt " + std::to_string(i);
    const float intensity = SceneState.Bolts[i].Intensity;
    const std::array<float, 4> ribbon = {0.0f, 0.65f, 0.8f, float(0.8 * intensity)};
    frame.push_back({bolt + " ribbon", Look("strip 80", true, false, false, true, ribbon)});
    if (i < ForkCount && SceneState.Forks[i].AttachedBolt != ForkFree)
      frame.push_back({bolt + " fork", Look("strip 26", true, false, false, true, ribbon)});
    frame.push_back({bolt + " cap", Look("quads 400", false, true, false, true, {0.65f, 0.85f, 0.0f, 0.4f})});
    const float* c = SceneState.CycledColour;
    frame.push_back({bolt + " patch", Look("quads 256", false, true, false, true, {c[0], c[1], c[2], intensity})});
  }
  frame.push_back({"shell sphere", Look("sphere 5 48x48", true, false, true, true, {0.85f, 0.1f, 0.75f, 0.05f})});
  return frame;
}

// "" when the frame is as expected; else the whole frame, expected beside actual.
std::string CompareFrame(const std::vector<ExpectedDraw>& expected, const std::vector<RecordedDraw>& actual) {
  bool same = expected.size() == actual.size();
  for (size_t i = 0; same && i < expected.size(); ++i) same = expected[i].Look == Look(actual[i]);
  if (same) return "";
  std::string table = "\n";
  for (size_t i = 0; i < expected.size() || i < actual.size(); ++i) {
    const std::string e = i < expected.size() ? expected[i].Look : "-";
    const std::string a = i < actual.size() ? Look(actual[i]) : "-";
    char line[600];
    std::snprintf(line, sizeof line, "%c %-14s expected %s\n  %-14s actual   %s\n", e == a ? ' ' : '*',
                  i < expected.size() ? expected[i].What.c_str() : "", e.c_str(), "", a.c_str());
    table += line;
  }
  return table;
}

void HoldEverySlot() {
  for (int s = 0; s < ForkCount; ++s) SceneState.Forks[s].AttachedBolt = float(s), SceneState.Forks[s].Anchor = 25;
}

TEST(RendererDraws, EveryPrimitiveInItsStateFromTheTable) {
  struct Case {
    const char* What;
    int32_t SpawnPoints;
    void (*Adjust)();
  } const cases[] = {
      {"15 spawn points, three slots held", 15,
       [] {
         for (int s : {2, 9, 14}) SceneState.Forks[s].AttachedBolt = 20, SceneState.Forks[s].Anchor = 25;
       }},
      {"33 spawn points, every slot held: bolts 30 to 32 have no slot", 33, HoldEverySlot},
      {"1 spawn point: backdrop and shell only", 1, HoldEverySlot},
      {"no spawn points", 0, HoldEverySlot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const std::vector<RecordedDraw> draws = DrawOneFrame(c.SpawnPoints, 24.0f, c.Adjust);
    const std::vector<ExpectedDraw> expected = ExpectedFrame(c.SpawnPoints);
    const std::string mismatch = CompareFrame(expected, draws);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    int forks = 0;
    for (const ExpectedDraw& e : expected) forks += e.What.find("fork") != std::string::npos;
    if (c.SpawnPoints > 1) {
      EXPECT_GE(forks, 3) << "the frame must show forks to test them";
    }
  }
}

// One drawn bolt's four draws; `Fork` is null when its slot is free.
struct BoltDraws {
  const RecordedDraw* Ribbon;
  const RecordedDraw* Fork;
  const RecordedDraw* Cap;
  const RecordedDraw* Patch;
};

// Splits a frame into its bolts' draws, between the core and the shell; empty when the
// frame does not split that way.
std::vector<BoltDraws> ByBolt(const std::vector<RecordedDraw>& draws) {
  std::vector<BoltDraws> bolts;
  size_t i = 1;
  auto next = [&]() -> const RecordedDraw* { return i + 1 < draws.size() ? &draws[i++] : nullptr; };
  while (i + 1 < draws.size()) {
    BoltDraws b = {next(), nullptr, nullptr, nullptr};
    if (i + 1 < draws.size() && draws[i].Mode == GL_TRIANGLE_STRIP) b.Fork = next();
    b.Cap = next();
    b.Patch = next();
    if (b.Cap == nullptr || b.Patch == nullptr) return {};
    bolts.push_back(b);
  }
  return bolts;
}

// The camera, then the bolt's turn about x, y and z in that order.
Matrix BoltTurn(int i) {
  const float* a = SceneState.Bolts[i].Angles;
  Matrix m = gl_matrix::Translation(0, 0, -15);
  for (int axis = 0; axis < 3; ++axis) m = gl_matrix::Multiply(m, gl_matrix::AxisRotation(axis, a[axis]));
  return m;
}

std::string CompareMatrix(const Matrix& expected, const Matrix& actual) {
  for (int k = 0; k < 16; ++k)
    if (std::fabs(expected[k] - actual[k]) > 1e-9) {
      std::string text = "\n  expected:";
      for (double v : expected) text += " " + std::to_string(v);
      text += "\n  actual:  ";
      for (double v : actual) text += " " + std::to_string(v);
      return text;
    }
  return "";
}

// A ribbon: each point, then the same point moved by `dx` along x.
void ExpectRibbon(const RecordedDraw& ribbon, const float (*points)[3], int count, double dx) {
  ASSERT_EQ(ribbon.Vertices.size(), size_t(2 * count));
  for (int p = 0; p < count; ++p)
    for (int edge = 0; edge < 2; ++edge) {
      const auto& v = ribbon.Vertices[2 * p + edge];
      EXPECT_NEAR(v[0], points[p][0] + edge * dx, 1e-6) << "point " << p << " edge " << edge;
      EXPECT_EQ(v[1], points[p][1]) << "point " << p << " edge " << edge;
      EXPECT_EQ(v[2], points[p][2]) << "point " << p << " edge " << edge;
    }
}

TEST(RendererDraws, EachBoltDrawsInItsOwnFrameWithTheForkOfItsSlot) {
  // Slot 3 holds a fork spawned from bolt 7; slot 7 is free.
  auto place = [] {
    for (Fork& fork : SceneState.Forks) fork.AttachedBolt = ForkFree;
    SceneState.Forks[3].AttachedBolt = 7;
    SceneState.Forks[3].Anchor = 26;
  };
  const std::vector<RecordedDraw> draws = DrawOneFrame(9, 24.0f, place);
  ASSERT_EQ(SceneState.Forks[3].AttachedBolt, 7.0f);
  ASSERT_EQ(SceneState.Forks[7].AttachedBolt, ForkFree);
  const std::vector<BoltDraws> bolts = ByBolt(draws);
  ASSERT_EQ(bolts.size(), 8u);
  for (int i = 1; i <= 8; ++i) {
    SCOPED_TRACE("bolt " + std::to_string(i));
    const BoltDraws& b = bolts[i - 1];
    const Matrix turn = BoltTurn(i);
    const Matrix frame = gl_matrix::Multiply(turn, gl_matrix::Translation(CoreRadius, 0, 0));
    EXPECT_EQ(CompareMatrix(frame, b.Ribbon->Modelview), "") << "ribbon from the core's surface";
    ExpectRibbon(*b.Ribbon, SceneState.Bolts[i].Points, BoltPointCount, 0.05);
    EXPECT_EQ(b.Fork != nullptr, SceneState.Forks[i].AttachedBolt != ForkFree);
    if (b.Fork != nullptr) {
      EXPECT_EQ(CompareMatrix(frame, b.Fork->Modelview), "") << "the fork in its bolt's frame";
      ExpectRibbon(*b.Fork, SceneState.Forks[i].Vertices, 13, -0.05);
    }
    EXPECT_EQ(CompareMatrix(turn, b.Cap->Modelview), "") << "cap about the centre";
    EXPECT_EQ(b.Cap->List, 1u);
    ASSERT_EQ(b.Cap->Vertices.size(), size_t(CapPatchVertexCount));
    for (int v : {0, 137, CapPatchVertexCount - 1}) {
      EXPECT_EQ(b.Cap->Vertices[v][0], CapPatchVertices[v].X);
      EXPECT_EQ(b.Cap->TexCoords[v][1], CapPatchVertices[v].T);
    }
    EXPECT_EQ(CompareMatrix(gl_matrix::Multiply(turn, gl_matrix::Scaling(5, 5, 5)), b.Patch->Modelview), "")
        << "patch on the shell";
  }
  // Bolt 3 shows slot 3's fork, which starts at bolt 7's point.
  ASSERT_NE(bolts[2].Fork, nullptr);
  const float* start = SceneState.Bolts[7].Points[int(SceneState.Forks[3].Anchor)];
  for (int k = 0; k < 3; ++k) EXPECT_EQ(bolts[2].Fork->Vertices[0][k], start[k]);
  EXPECT_NE(CompareMatrix(BoltTurn(7), BoltTurn(3)), "") << "the two bolts must point apart";
}

TEST(RendererDraws, PatchGeometryFollowsCoverage) {
  struct Case {
    float Coverage;
    int Step, Quads;  // whole degrees per quad; quads per side
  } const cases[] = {{4, 1, 8}, {13, 3, 9}, {14, 3, 10}, {24, 6, 8}, {44, 11, 8}};  // 14: 3.5 truncated
  const double degree = std::acos(-1.0) / 180;
  for (const Case& c : cases) {
    SCOPED_TRACE("Coverage " + std::to_string(int(c.Coverage)));
    const std::vector<RecordedDraw> draws = DrawOneFrame(2, c.Coverage);
    const std::vector<BoltDraws> bolts = ByBolt(draws);
    ASSERT_EQ(bolts.size(), 1u);
    const RecordedDraw& patch = *bolts[0].Patch;
    ASSERT_EQ(patch.Mode, GLenum(GL_QUADS));
    ASSERT_EQ(patch.Vertices.size(), size_t(4 * c.Quads * c.Quads));
    EXPECT_EQ(patch.WrapS, GL_REPEAT) << "coordinates past 1 repeat the glow";
    EXPECT_EQ(patch.WrapT, GL_REPEAT);
    const float k = float(0.5 / c.Coverage);  // texture units per degree
    double largest = 0;
    std::string firstWrong;
    auto check = [&](bool good, size_t q, int corner, const char* what) {
      if (!good && firstWrong.empty())
        firstWrong = "quad " + std::to_string(q) + " corner " + std::to_string(corner) + ": " + what;
    };
    for (size_t q = 0; q < patch.Vertices.size() / 4; ++q) {
      // Quads run through the polar index outside, the azimuth inside, corners turning
      // from (a, b) through (a + step, b).
      const int a = int(q) / c.Quads * c.Step, b = int(q) % c.Quads * c.Step;
      const int corners[4][2] = {{0, 0}, {c.Step, 0}, {c.Step, c.Step}, {0, c.Step}};
      for (int corner = 0; corner < 4; ++corner) {
        const int u = a + corners[corner][0], v = b + corners[corner][1];
        const auto& t = patch.TexCoords[4 * q + corner];
        check(std::fabs(t[0] - u * k) < 1e-6 && std::fabs(t[1] - v * k) < 1e-6, q, corner, "texture coordinate");
        largest = std::fmax(largest, std::fmax(t[0], t[1]));
        // Polar angle from +z, azimuth from +x: the patch is centred on +x.
        const double polar = (90 - c.Coverage + u) * degree, azimuth = (360 - c.Coverage + v) * degree;
        const auto& p = patch.Vertices[4 * q + corner];
        check(std::fabs(p[0] - std::sin(polar) * std::cos(azimuth)) < 1e-6 &&
                  std::fabs(p[1] - std::sin(polar) * std::sin(azimuth)) < 1e-6 &&
                  std::fabs(p[2] - std::cos(polar)) < 1e-6,
              q, corner, "vertex");
      }
    }
    EXPECT_EQ(firstWrong, "");
    EXPECT_NEAR(largest, c.Quads * c.Step * 0.5 / c.Coverage, 1e-6) << "13 reaches 27 x 0.5 / 13, past 1";
  }
}

}  // namespace

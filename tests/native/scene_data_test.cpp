// The constant scene data against the rules it was made by.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/scene_data.h"

namespace {

int Texel(int row, int column) { return GlowTexture[row * GlowTextureSize + column]; }
// The centre, 31.5, falls between texels 31 and 32, so the four middle texels tie as nearest at
// hypot(0.5, 0.5), about 0.707.
double Distance(int row, int column) { return std::hypot(column - 31.5, row - 31.5); }

const int MiddleRow[64] = {0,   4,   12,  16,  24,  32,  47,  55,  69,  84,  99,  113, 129,
                           143, 155, 169, 180, 189, 198, 206, 212, 216, 221, 224, 227, 230,
                           232, 233, 235, 235, 236, 236, 236, 236, 235, 235, 233, 232, 230,
                           227, 224, 221, 216, 212, 206, 198, 189, 180, 169, 155, 143, 129,
                           113, 99,  84,  69,  55,  47,  32,  24,  16,  12,  4,   0};

TEST(GlowTexture, MiddleRowsAndSampleTexels) {
  for (int c = 0; c < 64; ++c) {
    EXPECT_EQ(Texel(31, c), MiddleRow[c]) << "column " << c;
    EXPECT_EQ(Texel(32, c), MiddleRow[c]) << "column " << c;
  }
  EXPECT_EQ(Texel(35, 35), 233);
  EXPECT_EQ(Texel(45, 38), 185);
  EXPECT_EQ(Texel(55, 40), 52);
}

TEST(GlowTexture, CircularProfileWithinItsBounds) {
  // Middle-row profile as (distance, value) nodes, centre outward.
  double nodeDistance[32];
  int nodeValue[32];
  for (int i = 0; i < 32; ++i) {
    // Node i stands for column 32 + i of row 32: node 0 lies at about 0.707 with value 236, node
    // 31 at about 31.504 with value 0.
    nodeDistance[i] = std::hypot(i + 0.5, 0.5);
    nodeValue[i] = MiddleRow[32 + i];
  }
  // The edge function's value at distance 0; dividing by it scales the model disc to 236 at the
  // centre.
  const double norm = std::erfc(-20 / (6.25 * std::sqrt(2.0)));
  for (int r = 0; r < 64; ++r) {
    for (int c = 0; c < 64; ++c) {
      const int v = Texel(r, c);
      // Mirrors and transpose leave the image unchanged.
      ASSERT_EQ(v, Texel(r, 63 - c)) << r << "," << c;
      ASSERT_EQ(v, Texel(63 - r, c)) << r << "," << c;
      ASSERT_EQ(v, Texel(c, r)) << r << "," << c;
      const double d = Distance(r, c);
      // On the middle rows column 62, at about 30.504, must still be lit (4), while column 63, at
      // about 31.504, must be 0.
      ASSERT_EQ(v != 0, d < 31.3) << r << "," << c << " at distance " << d;
      // Between the values of the neighbouring middle-row distances.
      for (int i = 0; i + 1 < 32; ++i) {
        // The 1e-9 slack puts a distance that equals an inner node in both neighbouring intervals,
        // which together force that node's value. Corner texels beyond the last node match no
        // interval and rest on the zero check above.
        if (d >= nodeDistance[i] - 1e-9 && d <= nodeDistance[i + 1] + 1e-9) {
          ASSERT_LE(v, nodeValue[i]) << r << "," << c;
          ASSERT_GE(v, nodeValue[i + 1]) << r << "," << c;
        }
      }
      // Close to a disc of radius 20 with a soft Gaussian edge.
      const double disc = d >= 31.3 ? 0 : 236 * std::erfc((d - 20) / (6.25 * std::sqrt(2.0))) / norm;
      ASSERT_LE(std::fabs(v - disc), 9.0) << r << "," << c;
    }
  }
}

double RoundTo3(double v) { return std::round(v * 1000) / 1000; }

TEST(CapPatch, EveryRecordFollowsTheQuadRule) {
  const double pi = std::acos(-1.0);
  for (int q = 0; q < 100; ++q) {
    // The T cell b runs fastest. Quad 99 is cell (9, 9), whose fourth corner (9, 10) gives S 0.9,
    // T 1.0, phi -32 and lambda 40 degrees: the last record pinned below.
    const int a = q / 10, b = q % 10;
    const int corners[4][2] = {{a, b}, {a + 1, b}, {a + 1, b + 1}, {a, b + 1}};
    for (int k = 0; k < 4; ++k) {
      const CapPatchVertex& r = CapPatchVertices[4 * q + k];
      const double s = corners[k][0] / 10.0, t = corners[k][1] / 10.0;
      const double phi = (40 - 80 * s) * pi / 180, lambda = (-40 + 80 * t) * pi / 180;
      SCOPED_TRACE(testing::Message() << "record " << 4 * q + k);
      EXPECT_EQ(r.S, float(s));
      EXPECT_EQ(r.T, float(t));
      // The value is rounded to three decimals in double and only then narrowed, which gives the
      // same float as a three-decimal literal, so exact equality can be asked for.
      EXPECT_EQ(r.X, float(RoundTo3(std::cos(phi) * std::cos(lambda))));
      EXPECT_EQ(r.Y, float(RoundTo3(std::cos(phi) * std::sin(lambda))));
      EXPECT_EQ(r.Z, float(RoundTo3(std::sin(phi))));
    }
  }
  const CapPatchVertex& first = CapPatchVertices[0];
  const CapPatchVertex& last = CapPatchVertices[399];
  EXPECT_EQ(first.S, 0.0f); EXPECT_EQ(first.T, 0.0f);
  EXPECT_EQ(first.X, 0.587f); EXPECT_EQ(first.Y, -0.492f); EXPECT_EQ(first.Z, 0.643f);
  EXPECT_EQ(last.S, 0.9f); EXPECT_EQ(last.T, 1.0f);
  EXPECT_EQ(last.X, 0.65f); EXPECT_EQ(last.Y, 0.545f); EXPECT_EQ(last.Z, -0.53f);
}

TEST(TrigTables, WholeDegreesInSinglePrecision) {
  const long double pi = 3.141592653589793238462643383279502884L;
  for (int k = 0; k < TrigTableSize; ++k) {
    const long double angle = k * pi / 180;
    // The exact zeros of sine and cosine, which a radian conversion misses.
    const float sine = k % 180 == 0 ? 0.0f : float(std::sin(angle));
    const float cosine = k % 180 == 90 ? 0.0f : float(std::cos(angle));
    EXPECT_EQ(SineTable[k], sine) << "sin " << k;
    EXPECT_EQ(CosineTable[k], cosine) << "cos " << k;
  }
  EXPECT_EQ(SineTable[90], 1.0f);
  // Both ends of the circle are stored, so the tables need at least 361 entries.
  EXPECT_EQ(CosineTable[360], 1.0f);
  EXPECT_EQ(SineTable[270], -1.0f);
}

}  // namespace

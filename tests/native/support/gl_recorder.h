// A recording stand-in for OpenGL 1.1 and GLU: linked instead of the real libraries, it
// keeps the little state a draw depends on (enabled capabilities, colour, matrices,
// bound texture and its parameters, client arrays, display lists) and records every
// primitive with the state it was drawn in. Display lists are compiled and replayed as
// GL does, client arrays read when the draw is made (or compiled). GLU spheres are
// recorded as one draw each, with their radius and divisions.
#pragma once
#include <GL/gl.h>

#include <array>
#include <set>
#include <string>
#include <vector>

struct RecordedDraw {
  bool Sphere;     // a GLU sphere, with Radius, Slices and Stacks; else a GL primitive
  GLenum Mode;     // the primitive: GL_QUADS, GL_TRIANGLE_STRIP, ...
  GLuint List;     // the display list it was replayed from; 0 when drawn directly
  std::vector<std::array<double, 3>> Vertices;  // object coordinates, as given
  std::vector<std::array<double, 2>> TexCoords; // the current texture coordinate per vertex
  double Radius;                                // sphere only
  int Slices, Stacks;                           // sphere only
  // State when the draw began.
  std::set<GLenum> Enabled;       // every capability switched on
  std::array<float, 4> Colour;    // current colour, r g b a
  std::array<double, 16> Modelview;  // column-major, as GL keeps it
  GLuint Texture;                 // bound 2D texture
  GLint WrapS, WrapT;             // wrap modes of that texture
  GLenum BlendSrc, BlendDst, DepthFunc;
};

namespace gl_recorder {
// Back to the state of a fresh context: no lists, no textures, nothing recorded.
void Reset();
// The draws since the last Reset or ClearDraws, in order.
const std::vector<RecordedDraw>& Draws();
void ClearDraws();
}  // namespace gl_recorder

// A 4 x 4 column-major matrix helper for building expected modelview matrices.
namespace gl_matrix {
std::array<double, 16> Identity();
std::array<double, 16> Multiply(const std::array<double, 16>& a, const std::array<double, 16>& b);
std::array<double, 16> Translation(double x, double y, double z);
std::array<double, 16> Scaling(double x, double y, double z);
// Rotation by `degrees` about one coordinate axis (0 = x, 1 = y, 2 = z).
std::array<double, 16> AxisRotation(int axis, double degrees);
}  // namespace gl_matrix

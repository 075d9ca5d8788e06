/*
 * Implements OpenGL and GLU entry points that change one global state record, Gl, and append
 * primitives to a list instead of drawing them. Calls that a display list can hold wrap their
 * effect in a closure and pass it to Run, which executes it at once or stores it in the list being
 * compiled. A recorded draw holds a copy of the state, so later changes leave it as it was.
 * glCallList replays stored closures against the state of that moment, so a list's draws pick up
 * the caller's matrix and colour. Call gl_recorder::Reset first: until then the matrix stacks are
 * empty and Top has no element to return.
 */
#include "gl_recorder.h"

#include <GL/glu.h>

#include <cmath>
#include <functional>
#include <map>

namespace gl_matrix {

std::array<double, 16> Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Returns a times b with element (row, column) at column * 4 + row, so a vertex meets b first and
// then a. The sums accumulate in place, which is why m has to start zeroed.
std::array<double, 16> Multiply(const std::array<double, 16>& a, const std::array<double, 16>& b) {
  std::array<double, 16> m{};
  for (int column = 0; column < 4; ++column)
    for (int row = 0; row < 4; ++row)
      for (int k = 0; k < 4; ++k) m[column * 4 + row] += a[k * 4 + row] * b[column * 4 + k];
  return m;
}

std::array<double, 16> Translation(double x, double y, double z) {
  std::array<double, 16> m = Identity();
  m[12] = x, m[13] = y, m[14] = z;
  return m;
}

std::array<double, 16> Scaling(double x, double y, double z) {
  std::array<double, 16> m = Identity();
  m[0] = x, m[5] = y, m[10] = z;
  return m;
}

// Axis 2 (z) gives i = 0 and j = 1, so 90 degrees sets m[1] = 1 and m[4] = -1 and turns x onto y.
// Axis 1 gives i = 2 and j = 0: z turns towards x, which keeps the rotation right-handed.
std::array<double, 16> AxisRotation(int axis, double degrees) {
  const double a = degrees * std::acos(-1.0) / 180, c = std::cos(a), s = std::sin(a);
  const int i = (axis + 1) % 3, j = (axis + 2) % 3;  // the plane turned, i towards j
  std::array<double, 16> m = Identity();
  m[i * 4 + i] = c, m[j * 4 + j] = c;
  m[i * 4 + j] = s, m[j * 4 + i] = -s;
  return m;
}

}  // namespace gl_matrix

namespace {

using Matrix = std::array<double, 16>;
using Command = std::function<void()>;

// Holds the caller's pointer, not a copy of the data: the memory must stay valid until
// glDrawArrays has read it.
struct ClientArray {
  bool Enabled;
  GLint Size;
  GLsizei Stride;  // bytes; 0 means tightly packed
  const void* Pointer;
};

struct RecorderState {
  std::set<GLenum> Enabled;          // capabilities switched on
  std::array<float, 4> Colour;       // current colour
  std::array<double, 2> TexCoord;    // current texture coordinate
  GLenum MatrixMode;                 // stack that matrix calls change
  std::vector<Matrix> Modelview, Projection;  // stacks, top last
  GLuint Texture;                    // bound 2D texture
  std::map<GLuint, std::map<GLenum, GLint>> TexParameters;  // per texture name, as set
  GLenum BlendSrc, BlendDst, DepthFunc;
  ClientArray VertexArray, TexCoordArray;
  std::map<GLuint, std::vector<Command>> Lists;  // compiled display lists
  GLuint Compiling;                  // list being compiled, 0 when none
  GLenum CompileMode;
  GLuint Replaying;                  // list being replayed, 0 when drawing directly
  RecordedDraw Open;                 // the primitive between glBegin and glEnd
  std::vector<RecordedDraw> Draws;
};
RecorderState Gl;

// Display lists keep the commands made while compiling, list calls included, as GL
// does; client-array state and the list brackets themselves are never compiled.
void Run(const Command& command) {
  // With GL_COMPILE the command is stored and nothing else happens; with GL_COMPILE_AND_EXECUTE it
  // is stored and then also runs below.
  if (Gl.Compiling != 0) {
    Gl.Lists[Gl.Compiling].push_back(command);
    if (Gl.CompileMode != GL_COMPILE_AND_EXECUTE) return;
  }
  command();
}

// A mode other than GL_PROJECTION falls to the modelview stack, here and in Stack.
Matrix& Top() { return Gl.MatrixMode == GL_PROJECTION ? Gl.Projection.back() : Gl.Modelview.back(); }
std::vector<Matrix>& Stack() { return Gl.MatrixMode == GL_PROJECTION ? Gl.Projection : Gl.Modelview; }
// Multiplies on the right, so the latest call acts first on a vertex: glTranslatef followed by
// glScalef scales the vertex and then moves it.
void Apply(const Matrix& m) { Top() = gl_matrix::Multiply(Top(), m); }

// Looks up with find rather than operator[], so asking about a texture or parameter that was never
// set adds no entry and gives the fallback.
GLint TexParameter(GLenum name, GLint fallback) {
  const auto texture = Gl.TexParameters.find(Gl.Texture);
  if (texture == Gl.TexParameters.end()) return fallback;
  const auto value = texture->second.find(name);
  return value == texture->second.end() ? fallback : value->second;
}

// Must be called from inside a command, not while building one: a draw in a list then takes the
// state at replay, not at compilation.
RecordedDraw Begun(GLenum mode) {
  RecordedDraw d{};
  d.Mode = mode;
  d.List = Gl.Replaying;
  d.Enabled = Gl.Enabled;
  d.Colour = Gl.Colour;
  d.Modelview = Gl.Modelview.back();
  d.Texture = Gl.Texture;
  d.WrapS = TexParameter(GL_TEXTURE_WRAP_S, GL_REPEAT);
  d.WrapT = TexParameter(GL_TEXTURE_WRAP_T, GL_REPEAT);
  d.BlendSrc = Gl.BlendSrc, d.BlendDst = Gl.BlendDst, d.DepthFunc = Gl.DepthFunc;
  return d;
}

// The coordinates are fixed when the call is made, but the texture coordinate is read when the
// command runs, so one glTexCoord2f serves the vertices after it until the next.
void Vertex(double x, double y, double z) {
  Run([=] {
    Gl.Open.Vertices.push_back({x, y, z});
    Gl.Open.TexCoords.push_back(Gl.TexCoord);
  });
}

void SetEnabled(GLenum cap, bool on) {
  Run([=] {
    if (on) Gl.Enabled.insert(cap);
    else Gl.Enabled.erase(cap);
  });
}

// Index 2, component 1 of a packed array of size 3 lies 2 * 12 + 4 = 28 bytes in. The stride
// counts bytes, hence the step through const char*.
float ReadFloat(const ClientArray& a, int index, int component) {
  const GLsizei stride = a.Stride != 0 ? a.Stride : GLsizei(a.Size * sizeof(float));
  return static_cast<const float*>(static_cast<const void*>(static_cast<const char*>(a.Pointer) +
                                                            size_t(index) * size_t(stride)))[component];
}

// A non-null handle for callers that test the result of gluNewQuadric; gluSphere ignores it.
GLUquadric* const QuadricHandle = reinterpret_cast<GLUquadric*>(&Gl);

}  // namespace

namespace gl_recorder {

// Replacing the whole record also drops a half-compiled list and the client arrays. The
// assignments after it set the defaults of a fresh context that are not zero.
void Reset() {
  Gl = RecorderState{};
  Gl.Colour = {1, 1, 1, 1};
  Gl.MatrixMode = GL_MODELVIEW;
  Gl.Modelview = {gl_matrix::Identity()};
  Gl.Projection = {gl_matrix::Identity()};
  Gl.BlendSrc = GL_ONE, Gl.BlendDst = GL_ZERO, Gl.DepthFunc = GL_LESS;
  Gl.CompileMode = GL_COMPILE;
}

const std::vector<RecordedDraw>& Draws() { return Gl.Draws; }
// Drops the recorded draws alone; matrices, lists and other state carry on.
void ClearDraws() { Gl.Draws.clear(); }

}  // namespace gl_recorder

// ---- OpenGL 1.1, as far as the renderer uses it ---------------------------------------

void GLAPIENTRY glEnable(GLenum cap) { SetEnabled(cap, true); }
void GLAPIENTRY glDisable(GLenum cap) { SetEnabled(cap, false); }

void GLAPIENTRY glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) { Run([=] { Gl.Colour = {r, g, b, a}; }); }
void GLAPIENTRY glTexCoord2f(GLfloat s, GLfloat t) { Run([=] { Gl.TexCoord = {s, t}; }); }
void GLAPIENTRY glVertex3f(GLfloat x, GLfloat y, GLfloat z) { Vertex(x, y, z); }
void GLAPIENTRY glVertex3d(GLdouble x, GLdouble y, GLdouble z) { Vertex(x, y, z); }
void GLAPIENTRY glBegin(GLenum mode) { Run([=] { Gl.Open = Begun(mode); }); }
void GLAPIENTRY glEnd() { Run([] { Gl.Draws.push_back(Gl.Open); }); }

void GLAPIENTRY glMatrixMode(GLenum mode) { Run([=] { Gl.MatrixMode = mode; }); }
void GLAPIENTRY glLoadIdentity() { Run([] { Top() = gl_matrix::Identity(); }); }
// Top refers to an element of the vector being grown; push_back has to cope with such an argument,
// so no separate copy is needed.
void GLAPIENTRY glPushMatrix() { Run([] { Stack().push_back(Top()); }); }
void GLAPIENTRY glPopMatrix() { Run([] { Stack().pop_back(); }); }
void GLAPIENTRY glTranslatef(GLfloat x, GLfloat y, GLfloat z) { Run([=] { Apply(gl_matrix::Translation(x, y, z)); }); }
void GLAPIENTRY glScalef(GLfloat x, GLfloat y, GLfloat z) { Run([=] { Apply(gl_matrix::Scaling(x, y, z)); }); }
void GLAPIENTRY glRotatef(GLfloat angle, GLfloat ax, GLfloat ay, GLfloat az) {
  Run([=] {
    // The rotation about any axis, as OpenGL defines it.
    const double length = std::sqrt(double(ax) * ax + double(ay) * ay + double(az) * az);
    // Normalising lets callers pass an axis of any length except zero, as with the real call.
    const double x = ax / length, y = ay / length, z = az / length;
    const double a = angle * std::acos(-1.0) / 180, c = std::cos(a), s = std::sin(a), k = 1 - c;
    // Each line of four is one column. For the axis (0, 0, 1) the first is c, s, 0, 0 and the
    // second -s, c, 0, 0, the same as AxisRotation(2, angle).
    Apply({x * x * k + c, y * x * k + z * s, x * z * k - y * s, 0,  //
           x * y * k - z * s, y * y * k + c, y * z * k + x * s, 0,  //
           x * z * k + y * s, y * z * k - x * s, z * z * k + c, 0,  //
           0, 0, 0, 1});
  });
}

void GLAPIENTRY glBindTexture(GLenum, GLuint texture) { Run([=] { Gl.Texture = texture; }); }
// Files the value under the texture bound when the command runs, so glBindTexture has to come
// first.
void GLAPIENTRY glTexParameteri(GLenum, GLenum name, GLint value) {
  Run([=] { Gl.TexParameters[Gl.Texture][name] = value; });
}
void GLAPIENTRY glBlendFunc(GLenum src, GLenum dst) { Run([=] { Gl.BlendSrc = src, Gl.BlendDst = dst; }); }
void GLAPIENTRY glDepthFunc(GLenum func) { Run([=] { Gl.DepthFunc = func; }); }

// State the recorded draws do not depend on.
void GLAPIENTRY glCullFace(GLenum) {}
void GLAPIENTRY glShadeModel(GLenum) {}
void GLAPIENTRY glHint(GLenum, GLenum) {}
void GLAPIENTRY glClearColor(GLclampf, GLclampf, GLclampf, GLclampf) {}
void GLAPIENTRY glClearDepth(GLclampd) {}
void GLAPIENTRY glClear(GLbitfield) {}
void GLAPIENTRY glViewport(GLint, GLint, GLsizei, GLsizei) {}
void GLAPIENTRY glScissor(GLint, GLint, GLsizei, GLsizei) {}

void GLAPIENTRY glEnableClientState(GLenum array) {
  (array == GL_VERTEX_ARRAY ? Gl.VertexArray : Gl.TexCoordArray).Enabled = true;
}
// Enabled is carried over because the whole record is replaced. The element type is not kept:
// ReadFloat takes the data as floats.
void GLAPIENTRY glVertexPointer(GLint size, GLenum, GLsizei stride, const GLvoid* pointer) {
  Gl.VertexArray = {Gl.VertexArray.Enabled, size, stride, pointer};
}
void GLAPIENTRY glTexCoordPointer(GLint size, GLenum, GLsizei stride, const GLvoid* pointer) {
  Gl.TexCoordArray = {Gl.TexCoordArray.Enabled, size, stride, pointer};
}
void GLAPIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  // The arrays are read now, also when the draw goes into a list.
  std::vector<std::array<double, 3>> vertices;
  std::vector<std::array<double, 2>> texCoords;
  for (GLint i = first; i < first + count; ++i) {
    if (Gl.VertexArray.Enabled)
      vertices.push_back({ReadFloat(Gl.VertexArray, i, 0), ReadFloat(Gl.VertexArray, i, 1), ReadFloat(Gl.VertexArray, i, 2)});
    // With the array disabled the draw's TexCoords stay empty; the current texture coordinate is
    // not filled in.
    if (Gl.TexCoordArray.Enabled) texCoords.push_back({ReadFloat(Gl.TexCoordArray, i, 0), ReadFloat(Gl.TexCoordArray, i, 1)});
  }
  // The closure owns copies of the coordinates, so the caller may reuse its arrays once a list is
  // compiled, while Begun still takes the state at replay.
  Run([=] {
    RecordedDraw d = Begun(mode);
    d.Vertices = vertices;
    d.TexCoords = texCoords;
    Gl.Draws.push_back(d);
  });
}

// Compiling under a used name discards the old commands. The name must not be 0, which Run takes
// to mean that no list is open.
void GLAPIENTRY glNewList(GLuint list, GLenum mode) {
  Gl.Lists[list].clear();
  Gl.Compiling = list;
  Gl.CompileMode = mode;
}
void GLAPIENTRY glEndList() { Gl.Compiling = 0; }
void GLAPIENTRY glCallList(GLuint list) {
  Run([=] {
    // A name never compiled yields an empty list, so calling it does nothing.
    const std::vector<Command> commands = Gl.Lists[list];
    const GLuint outer = Gl.Replaying;
    // Nested calls label draws with the innermost list: when list 1 calls list 2, draws carry 2
    // until it ends and then 1 again.
    Gl.Replaying = list;
    // Commands are invoked directly, not through Run. Under GL_COMPILE_AND_EXECUTE the outer list
    // therefore holds just the call, not a second copy of the inner commands.
    for (const Command& command : commands) command();
    Gl.Replaying = outer;
  });
}

// ---- GLU 1.2 ------------------------------------------------------------------------

GLUquadric* GLAPIENTRY gluNewQuadric() { return QuadricHandle; }
void GLAPIENTRY gluPerspective(GLdouble, GLdouble, GLdouble, GLdouble) {}
// Zero is GLU's success code.
GLint GLAPIENTRY gluBuild2DMipmaps(GLenum, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*) { return 0; }
void GLAPIENTRY gluSphere(GLUquadric*, GLdouble radius, GLint slices, GLint stacks) {
  Run([=] {
    RecordedDraw d = Begun(GL_QUAD_STRIP);  // what GLU draws a sphere with
    d.Sphere = true;
    d.Radius = radius, d.Slices = slices, d.Stacks = stacks;
    Gl.Draws.push_back(d);
  });
}

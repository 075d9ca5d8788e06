#include "common/fps_overlay.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

namespace {
struct FpsModule {
  double WindowStart = -1;  // when the current one-second window began; -1 before the first frame
  int FramesInWindow = 0;   // frames counted since WindowStart
  char Text[24] = "FPS: -"; // what DrawFpsOverlay shows
};
FpsModule Fps;

// Rows top to bottom, the low 5 bits of each, bit 4 the leftmost pixel.
struct Glyph {
  char Letter;
  unsigned char Rows[7];
};
const Glyph Font[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
};

const Glyph* GlyphOf(char letter) {
  for (const Glyph& g : Font)
    if (g.Letter == letter) return &g;
  return nullptr;  // a blank, such as ' '
}
}  // namespace

void CountFpsFrame(double seconds) {
  if (Fps.WindowStart < 0) Fps.WindowStart = seconds;
  ++Fps.FramesInWindow;
  const double elapsed = seconds - Fps.WindowStart;
  if (elapsed < 1.0) return;
  std::snprintf(Fps.Text, sizeof Fps.Text, "FPS: %.1f", Fps.FramesInWindow / elapsed);
  Fps.WindowStart = seconds;
  Fps.FramesInWindow = 0;
}

const unsigned char* FpsGlyphRows(char letter) {
  const Glyph* g = GlyphOf(letter);
  return g != nullptr ? g->Rows : nullptr;
}

// Big enough to read on a large screen, one font pixel per screen pixel in a preview.
int FpsOverlayScale(int height) { return height >= 1000 ? 3 : height >= 480 ? 2 : 1; }

void DrawFpsOverlay(int width, int height) {
  const int scale = FpsOverlayScale(height);
  const int margin = 4 * scale, advance = 6 * scale;
  const int length = int(std::strlen(Fps.Text));

  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();

  glBegin(GL_QUADS);
  // A black box under the text, so it reads on the brightest part of the scene.
  glColor3f(0, 0, 0);
  const int boxRight = margin + length * advance + scale, boxTop = margin + 9 * scale;
  glVertex2i(margin - 2 * scale, margin - 2 * scale);
  glVertex2i(boxRight, margin - 2 * scale);
  glVertex2i(boxRight, boxTop);
  glVertex2i(margin - 2 * scale, boxTop);
  glColor3f(1, 1, 1);
  for (int i = 0; i < length; ++i) {
    const Glyph* g = GlyphOf(Fps.Text[i]);
    if (g == nullptr) continue;
    for (int row = 0; row < 7; ++row)
      for (int column = 0; column < 5; ++column) {
        if (!(g->Rows[row] & (0x10 >> column))) continue;
        const int x = margin + i * advance + column * scale, y = margin + (6 - row) * scale;
        glVertex2i(x, y);
        glVertex2i(x + scale, y);
        glVertex2i(x + scale, y + scale);
        glVertex2i(x, y + scale);
      }
  }
  glEnd();

  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopAttrib();
}

// quillo-read-fps IMAGE: the text of the --fps overlay in the bottom-left corner of a
// screenshot of the whole drawable ("FPS: 59.8", "FPS: -"), read with the overlay's own
// font and layout; exit 1 with a line on stderr when no overlay text is there.
#include <cstdio>
#include <string>

#include "common/fps_overlay.h"
#include "tests/support/pixels/pixels.h"

namespace {
// A font pixel is lit where the picture is near white (the overlay draws white on black).
bool Lit(const Picture& p, int x, int yFromBottom) {
  const int y = p.Height - 1 - yFromBottom;
  if (x < 0 || y < 0 || x >= p.Width || y >= p.Height) return false;
  const uint8_t* rgb = &p.Rgb[(size_t(y) * p.Width + x) * 3];
  return rgb[0] > 200 && rgb[1] > 200 && rgb[2] > 200;
}

// The character in cell `index`: the font's letter whose every pixel matches; ' ' for an
// empty cell; 0 when none matches.
char CellAt(const Picture& p, int index, int scale) {
  const int margin = 4 * scale, left = margin + index * 6 * scale;
  static const char Letters[] = "0123456789.:-FPS";
  bool any = false;
  for (int row = 0; row < 7; ++row)
    for (int column = 0; column < 5; ++column)
      any = any || Lit(p, left + column * scale, margin + (6 - row) * scale);
  if (!any) return ' ';
  for (const char* letter = Letters; *letter != '\0'; ++letter) {
    const unsigned char* rows = FpsGlyphRows(*letter);
    bool same = true;
    for (int row = 0; row < 7 && same; ++row)
      for (int column = 0; column < 5 && same; ++column)
        same = Lit(p, left + column * scale, margin + (6 - row) * scale) == ((rows[row] & (0x10 >> column)) != 0);
    if (same) return *letter;
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quillo-read-fps IMAGE\n");
    return 2;
  }
  Picture picture;
  std::string error;
  if (!ReadPngPicture(argv[1], &picture, &error)) {
    std::fprintf(stderr, "quillo-read-fps: %s\n", error.c_str());
    return 1;
  }
  const int scale = FpsOverlayScale(picture.Height);
  std::string text;
  for (int i = 0; i < 12; ++i) {
    const char c = CellAt(picture, i, scale);
    if (c == 0) {
      std::fprintf(stderr, "quillo-read-fps: cell %d of %s is no letter of the overlay\n", i, argv[1]);
      return 1;
    }
    // "FPS: " has its one blank in cell 4; a blank after the number ends the text.
    if (c == ' ' && i != 4) break;
    text += c;
  }
  if (text.rfind("FPS: ", 0) != 0) {
    std::fprintf(stderr, "quillo-read-fps: no overlay in %s: read '%s'\n", argv[1], text.c_str());
    return 1;
  }
  std::printf("%s\n", text.c_str());
  return 0;
}

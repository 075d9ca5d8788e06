#include "common/flash_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// One second at the scene's 60 steps a second: the span the thresholds count flashes in.
constexpr int FramesPerSecond = 60;
constexpr uint64_t SecondMask = (uint64_t(1) << FramesPerSecond) - 1;
// A general transition: a luminance change of 0.1 of the maximum or more (inclusive;
// the margin absorbs single-precision rounding), its darker end below 0.8.
constexpr float GeneralChange = 0.1f - 1e-6f;
constexpr float GeneralDarkerBelow = 0.8f;
// A red transition: (R - G - B) * 320 changes by more than 20.
constexpr float RedChange = 20.0f;
constexpr float SaturatedRed = 0.8f;
// Transitions of one way this many frames apart or less are concurrent (50 ms): the pixels
// of one flash cross the threshold at different frames where the change is a ramp.
constexpr int64_t ConcurrentFrames = 3;

// One pixel's zig-zag through one measure: the last confirmed peak or valley, and the
// extreme reached since, in the direction of travel.
struct Track {
  float Anchor;      // the value at the last turn (the first frame's value before any)
  float Extreme;     // the furthest value since the turn, in Direction
  int8_t Direction;  // +1 rising, -1 falling, 0 no move of the threshold's size yet
  bool Counted;      // this leg has been counted as a transition
  bool AnchorRed;    // the anchor's state was a saturated red
  bool ExtremeRed;   // the extreme's state was a saturated red
};

// One kind of flash over the whole frame.
struct KindState {
  std::vector<Track> Tracks;         // per pixel
  std::vector<uint64_t> History;     // per pixel: bit i set when it transitioned i frames ago
  std::vector<uint8_t> Counts;       // per pixel: its transitions in the last second
  std::vector<int8_t> LastWay;       // per pixel: +1 or -1, its latest transition's way; 0 before one
  std::vector<int64_t> LastFrame;    // per pixel: the frame of its latest transition
  std::vector<uint8_t> Over[2];      // per window position, rising then falling: its flashing area over a quarter
  std::vector<uint64_t> Events;      // per window position: bit i set when it transitioned i frames ago
  std::vector<int8_t> WindowWay;     // per window position: +1 or -1, its latest transition's way; 0 before one
  int64_t LargestInside;             // the largest flashing area so far, in pixels
  FlashMeasure Measure;              // the worst seen so far
};

struct FlashCheckState {
  int Width, Height;               // the frames' size; 0 before a check begins
  int WindowWidth, WindowHeight;   // the 10-degree window
  int Columns, Rows;               // window positions across and down
  int64_t Frames;                  // frames added
  float Linear[256];               // an sRGB channel byte as a linear value, 0..1
  KindState General, Red;
  std::vector<uint8_t> Moving;     // per pixel: 1 when it moves the way being measured
  std::vector<int32_t> Sums;       // summed-area table of Moving, (Width + 1) x (Height + 1)
};
FlashCheckState Check = {};

// WCAG 2.x's conversion (its threshold 0.03928, where IEC 61966-2-1 has 0.04045: the two
// differ on no byte value).
float LinearChannel(int byte) {
  const double c = byte / 255.0;
  return float(c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

// Moves a pixel's track to `value`: true when a transition is counted at this frame.
// `change` is met when the leg's size reaches it; `counts` says whether a leg between
// two states counts at all.
template <typename Meets, typename Counts>
bool Step(Track* t, float value, bool red, Meets meets, Counts counts) {
  if (t->Direction == 0) {
    if (!meets(std::fabs(value - t->Anchor))) return false;
    t->Direction = value > t->Anchor ? 1 : -1;
    t->Extreme = value;
    t->ExtremeRed = red;
    t->Counted = false;
  } else if ((value - t->Extreme) * float(t->Direction) >= 0) {
    // Further on the same way (or level): the leg grows.
    if (value != t->Extreme) {
      t->Extreme = value;
      t->ExtremeRed = red;
    }
  } else if (meets(std::fabs(t->Extreme - value))) {
    // A turn: the extreme becomes a peak or valley, and a new leg starts from it.
    t->Anchor = t->Extreme;
    t->AnchorRed = t->ExtremeRed;
    t->Extreme = value;
    t->ExtremeRed = red;
    t->Direction = int8_t(-t->Direction);
    t->Counted = false;
  } else {
    return false;  // a wobble smaller than a transition
  }
  if (t->Counted || !counts(*t)) return false;
  t->Counted = true;
  return true;
}

// The summed-area table of Moving.
void SumMoving() {
  const int w = Check.Width, h = Check.Height, stride = w + 1;
  std::vector<int32_t>& s = Check.Sums;
  for (int y = 0; y < h; ++y) {
    int32_t row = 0;
    const uint8_t* line = &Check.Moving[size_t(y) * size_t(w)];
    const int32_t* above = &s[size_t(y) * size_t(stride)];
    int32_t* here = &s[size_t(y + 1) * size_t(stride)];
    for (int x = 0; x < w; ++x) {
      row += line[x];
      here[x + 1] = above[x + 1] + row;
    }
  }
}

// The frame just added, for one kind whose pixels are up to date: each window's flashing
// area each way, the window transitions that start, and the worst second so far.
void Measure(KindState* kind) {
  FlashMeasure& m = kind->Measure;
  const size_t pixels = size_t(Check.Width) * size_t(Check.Height);
  const int most = *std::max_element(kind->Counts.begin(), kind->Counts.end());
  m.MostAtAPixel = std::max(m.MostAtAPixel, most / 2.0);
  for (uint64_t& events : kind->Events) events = (events << 1) & SecondMask;
  const int64_t area = int64_t(Check.WindowWidth) * Check.WindowHeight;
  const int ww = Check.WindowWidth, wh = Check.WindowHeight, stride = Check.Width + 1;
  for (int way = 0; way < 2; ++way) {
    const int8_t wanted = way == 0 ? 1 : -1;
    int64_t moving = 0;
    for (size_t p = 0; p < pixels; ++p) {
      const bool recent = kind->LastWay[p] == wanted && Check.Frames - kind->LastFrame[p] < ConcurrentFrames;
      Check.Moving[p] = recent ? 1 : 0;
      moving += recent ? 1 : 0;
    }
    std::vector<uint8_t>& over = kind->Over[way];
    if (moving * 4 <= area) {
      // No window can hold more than a quarter moving: none transitions, and the largest
      // area is at most `moving`.
      std::fill(over.begin(), over.end(), 0);
      if (moving > 0) SumMoving();
      else continue;
    } else {
      SumMoving();
    }
    const std::vector<int32_t>& s = Check.Sums;
    for (int y = 0; y < Check.Rows; ++y) {
      const int32_t* top = &s[size_t(y) * size_t(stride)];
      const int32_t* bottom = &s[size_t(y + wh) * size_t(stride)];
      const size_t base = size_t(y) * size_t(Check.Columns);
      for (int x = 0; x < Check.Columns; ++x) {
        const int64_t inside = int64_t(bottom[x + ww]) - top[x + ww] - bottom[x] + top[x];
        if (inside > kind->LargestInside) {
          kind->LargestInside = inside;
          m.LargestArea = double(inside) / double(area);
          m.LargestAreaEnd = Check.Frames;
        }
        const uint8_t now = inside * 4 > area ? 1 : 0;
        // A transition opposes the one before: the same way again (the area dipping under a
        // quarter and back as a change spreads over frames) continues it.
        if (now != 0 && over[base + x] == 0 && kind->WindowWay[base + x] != wanted) {
          kind->WindowWay[base + x] = wanted;
          uint64_t& events = kind->Events[base + x];
          events |= 1;
          const double flashes = __builtin_popcountll(events) / 2.0;
          if (flashes > m.MostFlashes) {
            m.MostFlashes = flashes;
            m.MostFlashesEnd = Check.Frames;
          }
        }
        over[base + x] = now;
      }
    }
  }
}

void BeginKind(KindState* kind, size_t pixels, size_t windows) {
  kind->Tracks.assign(pixels, Track{});
  kind->History.assign(pixels, 0);
  kind->Counts.assign(pixels, 0);
  kind->LastWay.assign(pixels, 0);
  kind->LastFrame.assign(pixels, 0);
  for (std::vector<uint8_t>& over : kind->Over) over.assign(windows, 0);
  kind->Events.assign(windows, 0);
  kind->WindowWay.assign(windows, 0);
  kind->LargestInside = 0;
  kind->Measure = FlashMeasure{};
}

int WindowSide(int size, int reference, int side) {
  return std::max(1, int(std::lround(double(size) * side / reference)));
}

}  // namespace

void BeginFlashCheck(int width, int height) {
  EndFlashCheck();
  Check.Width = width;
  Check.Height = height;
  Check.WindowWidth = WindowSide(width, 1024, 341);
  Check.WindowHeight = WindowSide(height, 768, 256);
  for (int i = 0; i < 256; ++i) Check.Linear[i] = LinearChannel(i);
  const size_t pixels = size_t(width) * size_t(height);
  Check.Columns = width - Check.WindowWidth + 1;
  Check.Rows = height - Check.WindowHeight + 1;
  const size_t windows = size_t(Check.Columns) * size_t(Check.Rows);
  BeginKind(&Check.General, pixels, windows);
  BeginKind(&Check.Red, pixels, windows);
  Check.Moving.assign(pixels, 0);
  Check.Sums.assign(size_t(width + 1) * size_t(height + 1), 0);
}

void AddFlashFrame(const uint8_t* rgba) {
  if (Check.Width == 0) return;
  const size_t pixels = size_t(Check.Width) * size_t(Check.Height);
  const bool first = Check.Frames == 0;
  ++Check.Frames;
  auto generalMeets = [](float change) { return change >= GeneralChange; };
  auto generalCounts = [](const Track& t) { return std::min(t.Anchor, t.Extreme) < GeneralDarkerBelow; };
  auto redMeets = [](float change) { return change > RedChange; };
  auto redCounts = [](const Track& t) { return t.AnchorRed || t.ExtremeRed; };
  for (size_t p = 0; p < pixels; ++p) {
    const float r = Check.Linear[rgba[p * 4]], g = Check.Linear[rgba[p * 4 + 1]], b = Check.Linear[rgba[p * 4 + 2]];
    const float luminance = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float sum = r + g + b;
    const bool saturated = sum > 0 && r >= SaturatedRed * sum;
    const float redness = std::max(0.0f, (r - g - b) * 320.0f);
    Track& gt = Check.General.Tracks[p];
    Track& rt = Check.Red.Tracks[p];
    bool generalNow = false, redNow = false;
    if (first) {
      gt = Track{luminance, luminance, 0, false, false, false};
      rt = Track{redness, redness, 0, false, saturated, saturated};
    } else {
      generalNow = Step(&gt, luminance, false, generalMeets, generalCounts);
      redNow = Step(&rt, redness, saturated, redMeets, redCounts);
    }
    uint64_t& gh = Check.General.History[p];
    uint64_t& rh = Check.Red.History[p];
    // The counts follow the histories: this frame in, the frame a second ago out.
    constexpr int Oldest = FramesPerSecond - 1;
    Check.General.Counts[p] = uint8_t(Check.General.Counts[p] + (generalNow ? 1 : 0) - ((gh >> Oldest) & 1));
    Check.Red.Counts[p] = uint8_t(Check.Red.Counts[p] + (redNow ? 1 : 0) - ((rh >> Oldest) & 1));
    gh = ((gh << 1) | (generalNow ? 1 : 0)) & SecondMask;
    rh = ((rh << 1) | (redNow ? 1 : 0)) & SecondMask;
    if (generalNow) {
      Check.General.LastWay[p] = gt.Direction;
      Check.General.LastFrame[p] = Check.Frames;
    }
    if (redNow) {
      Check.Red.LastWay[p] = rt.Direction;
      Check.Red.LastFrame[p] = Check.Frames;
    }
  }
  Measure(&Check.General);
  Measure(&Check.Red);
}

FlashReport FlashCheckReport() {
  return FlashReport{Check.Frames,      Check.Width,         Check.Height, Check.WindowWidth,
                     Check.WindowHeight, Check.General.Measure, Check.Red.Measure};
}

void EndFlashCheck() {
  for (KindState* kind : {&Check.General, &Check.Red}) {
    std::vector<Track>().swap(kind->Tracks);
    std::vector<uint64_t>().swap(kind->History);
    std::vector<uint8_t>().swap(kind->Counts);
    std::vector<int8_t>().swap(kind->LastWay);
    std::vector<int64_t>().swap(kind->LastFrame);
    for (std::vector<uint8_t>& over : kind->Over) std::vector<uint8_t>().swap(over);
    std::vector<uint64_t>().swap(kind->Events);
    std::vector<int8_t>().swap(kind->WindowWay);
  }
  std::vector<uint8_t>().swap(Check.Moving);
  std::vector<int32_t>().swap(Check.Sums);
  Check.Width = Check.Height = 0;
  Check.Frames = 0;
}

bool FlashCheckPasses(const FlashReport& report) {
  return report.General.MostFlashes <= 3 && report.Red.MostFlashes <= 3;
}

std::string FlashReportText(const FlashReport& report) {
  std::string text;
  const char* names[2] = {"general", "red"};
  const FlashMeasure* measures[2] = {&report.General, &report.Red};
  for (int i = 0; i < 2; ++i) {
    const FlashMeasure& m = *measures[i];
    char line[256];
    std::snprintf(line, sizeof line,
                  "%s flashes: at most %.1f in one second in a %dx%d window (second ending at frame %lld), %.1f at "
                  "one pixel; largest flashing area %.1f %% of a window (frame %lld)%s\n",
                  names[i], m.MostFlashes, report.WindowWidth, report.WindowHeight, (long long)m.MostFlashesEnd,
                  m.MostAtAPixel, m.LargestArea * 100.0, (long long)m.LargestAreaEnd,
                  i == 1 ? (FlashCheckPasses(report) ? ": passes" : ": fails") : "");
    text += line;
  }
  return text;
}

#include "tools/frame_heap.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepHeapAcrossFrames() {
#if defined(__GLIBC__)
  // 64 MiB: above the 4 to 9 MB a frame's rasteriser buffers take at 1920 x 1080, so
  // the top of the heap is kept between frames.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // 32 MiB, glibc's own ceiling for the mmap threshold: blocks below it come from the
  // heap and are reused instead of mapped and unmapped on every frame.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

#include "common/frame_heap.h"

// A C library header first: it defines __GLIBC__, without which the tuning below
// would silently compile to nothing.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepHeapAcrossFrames() {
#if defined(__GLIBC__)
  // Both are needed: setting either stops glibc from raising the other from its
  // starting 128 KiB. The trim threshold alone leaves the rasteriser's 1 to 4 MB
  // blocks mapped and unmapped every frame (about 25 faults a frame); the mmap
  // threshold alone leaves the top of the heap trimmed at 128 KiB (up to hundreds).
  // 64 MiB: well above the 4 to 9 MB that a frame frees at 1920 x 1080, and still above
  // it at 3840 x 2160.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // 32 MiB, glibc's ceiling for the mmap threshold on 64-bit: every per-frame block
  // comes from the heap and is reused.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
}

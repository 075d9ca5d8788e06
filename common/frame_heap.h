// Heap tuning for native programs that draw frame after frame (glibc only).
#pragma once

// Keeps freed memory in the process instead of handing it back to the system after
// every frame: Mesa frees and reallocates megabytes of 64 KiB blocks per frame, and
// glibc's default trim and mmap thresholds turn each frame's reallocation into
// hundreds of page faults. Call once at start-up, before the first GL call. Does not
// read the environment; a no-op where the C library is not glibc.
void KeepHeapAcrossFrames();

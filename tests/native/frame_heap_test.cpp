// The start-up heap tuning: blocks of the sizes the rasteriser frees and takes back
// every frame come from the heap, and freeing them does not hand the heap back.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

#include "common/frame_heap.h"

namespace {

TEST(FrameHeap, FrameSizedBlocksStayInTheHeap) {
  KeepHeapAcrossFrames();
  // 64 KiB: the rasteriser's data blocks; 1 and 4 MiB: its larger per-frame buffers;
  // 16 MiB: room above them. glibc's defaults map all but the first and trim the heap
  // as soon as 128 KiB lie free at its top.
  for (size_t size : {size_t(64) << 10, size_t(1) << 20, size_t(4) << 20, size_t(16) << 20}) {
    SCOPED_TRACE(size);
    const struct mallinfo2 before = mallinfo2();
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, size);
    const struct mallinfo2 held = mallinfo2();
    EXPECT_EQ(held.hblks, before.hblks) << "the block was mapped on its own, not taken from the heap";
    EXPECT_GE(held.arena, size) << "the heap does not hold the block";
    std::free(block);
    EXPECT_EQ(mallinfo2().arena, held.arena) << "freeing the block handed the heap back to the system";
  }
}

}  // namespace

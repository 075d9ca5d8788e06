// Preloaded into the hack by hack_bench.sh: counts its buffer swaps, the frames it
// shows, in a file named by QUILLO_SWAP_COUNT (an 8-byte counter, mapped shared, so the
// bench reads it while the hack runs and after a signal has ended it). Works on any
// build of the hack, before and after, as it changes nothing of what the hack does.
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {
std::atomic<uint64_t>* Counter() {
  static std::atomic<uint64_t>* counter = [] {
    const char* path = std::getenv("QUILLO_SWAP_COUNT");
    if (path == nullptr) return static_cast<std::atomic<uint64_t>*>(nullptr);
    const int fd = open(path, O_RDWR | O_CREAT, 0644);
    if (fd < 0 || ftruncate(fd, sizeof(uint64_t)) != 0) return static_cast<std::atomic<uint64_t>*>(nullptr);
    void* mapped = mmap(nullptr, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    return mapped == MAP_FAILED ? nullptr : static_cast<std::atomic<uint64_t>*>(mapped);
  }();
  return counter;
}
}  // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
  using Swap = void (*)(Display*, GLXDrawable);
  static const Swap next = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
  if (std::atomic<uint64_t>* c = Counter()) c->fetch_add(1);
  next(display, drawable);
}

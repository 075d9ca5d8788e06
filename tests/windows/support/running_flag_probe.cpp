// Prints the platform's screen-saver-running flag as a fresh process sees it and exits
// with it (the platform caches system parameters per process once read).
#include <windows.h>

#include <cstdio>

int main() {
  BOOL running = FALSE;
  SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
  std::printf("%d\n", running ? 1 : 0);
  return running ? 1 : 0;
}

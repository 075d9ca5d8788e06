// A small timing harness for benchmarks that must run under Wine, where Google
// Benchmark is not built: best of several rounds, in nanoseconds per call.
#pragma once
#include <windows.h>

#include <cstdio>

template <class F>
double NanosecondsPerCall(F call, int callsPerRound, int rounds = 7) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  double best = 1e300;
  for (int r = 0; r < rounds; ++r) {
    QueryPerformanceCounter(&start);
    for (int i = 0; i < callsPerRound; ++i) call();
    QueryPerformanceCounter(&end);
    const double ns = double(end.QuadPart - start.QuadPart) * 1e9 / double(frequency.QuadPart) / callsPerRound;
    if (ns < best) best = ns;
  }
  return best;
}

inline void Report(const char* name, double ns) { std::printf("%-44s %12.0f ns\n", name, ns); }

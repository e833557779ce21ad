#include <benchmark/benchmark.h>

// Every bench source registers its benchmarks; this is the one entry point.
BENCHMARK_MAIN();

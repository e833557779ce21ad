#pragma once

#include <cstdlib>

namespace kvbench {

/// True when KV_BENCH_SMOKE is set in the environment: every benchmark then runs briefly, once, on a
/// few of its cases, to show that it still works (the test suite's bench label runs them so).
inline bool Smoke() {
    static const bool smoke = std::getenv("KV_BENCH_SMOKE") != nullptr;
    return smoke;
}

/// `full` outside a smoke run, 1 in one.
inline int Times(int full) {
    return Smoke() ? 1 : full;
}

}  // namespace kvbench

#pragma once

#include <limits>

/// Counters of the game's saved state.
class KvIntExtensions {
public:
    /// `count` + 1, staying at the int maximum rather than wrapping to a negative count.
    static constexpr int SaturatingIncrement(int count) {
        return count == std::numeric_limits<int>::max() ? count : count + 1;
    }
};

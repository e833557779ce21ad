#include "game/foundation/KvFloatExtensions.h"

#include <cstdlib>

#include <fmt/format.h>

namespace {
// Two digits at least, the sign in front: -1 gives "-01".
std::string TwoDigits(int n) {
    return n < 0 ? fmt::format("-{:02}", -n) : fmt::format("{:02}", n);
}
}  // namespace

std::string KvFloatExtensions::ToStringTime(float seconds) {
    int s = static_cast<int>(seconds);
    return TwoDigits(s / 60) + ":" + TwoDigits(s % 60);
}

#pragma once

#include <string>

namespace kvtest {

/// A virtual X display for the window tests: Xvfb started once per test process, with Mesa's software
/// OpenGL, and DISPLAY pointing at it. Stopped when the process ends.
class XvfbDisplay {
public:
    /// True when the display runs (started now or before); false with `why` when Xvfb is missing or
    /// does not start.
    static bool Start(std::string* why);
};

}  // namespace kvtest

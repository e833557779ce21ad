#pragma once

#include <string>

namespace kvtest {

/// A virtual X display for the window tests: Xvfb started once per test process, with Mesa's software
/// OpenGL asked for. DISPLAY is left alone (a game started by another test must not find a display);
/// whoever opens a window points it at `Name()`. Stopped when the process ends.
class XvfbDisplay {
public:
    /// True when the display runs (started now or before); false with `why` when Xvfb is missing or
    /// does not start.
    static bool Start(std::string* why);
    /// The display's name (":N"), empty before it runs.
    static std::string Name();
};

}  // namespace kvtest

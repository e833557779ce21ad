#pragma once

#include <string>

/// Time texts.
class KvFloatExtensions {
public:
    /// Whole seconds (the fraction dropped) as minutes and seconds, "mm:ss": 75.9 gives "01:15".
    static std::string ToStringTime(float seconds);
};

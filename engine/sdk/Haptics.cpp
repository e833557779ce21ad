/*
 * Checks a preset number and, if vibration is supported, stores a pulse stamped with the current
 * frame and game time.
 */
#include "engine/sdk/Haptics.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/sdk/SdkLog.h"

namespace engine {

void Haptics::Play(int preset) {
    SdkLog::Get().Record("Haptics", "Play", std::to_string(preset));
    // Tested before the cast, so -1 or 9 never becomes a `HapticPreset`.
    if (preset < 0 || preset > static_cast<int>(HapticPreset::SoftImpact)) {
        Log::Warning("Haptics: no preset {}", preset);
        return;
    }
    // The call stays in the log, but `Count` does not change.
    if (!supported) return;
    _pulses.Add(HapticPulse{static_cast<HapticPreset>(preset), _engine.time().frameCount,
                            static_cast<float>(_engine.time().time)},
                _engine.settings().recorderCapacity);
}

int Haptics::Count(HapticPreset preset) const {
    int n = 0;
    for (const HapticPulse& p : _pulses)
        if (p.preset == preset) ++n;
    return n;
}

}  // namespace engine

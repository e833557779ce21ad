#pragma once

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/RecentEntries.h"

namespace engine {

/// The haptics library's presets, by their number in its list.
enum class HapticPreset {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
};

/// One pulse played.
struct HapticPulse {
    HapticPreset preset;
    int frame;
    /// Scaled game time when it played.
    float time;
};

/// Stand-in for the haptics library: plays presets by number. Headless it records the pulses; the
/// desktop has no vibrator. Calls are recorded in `SdkLog` under "Haptics".
class Haptics : public EngineModule {
public:
    explicit Haptics(Engine& engine) : _engine(engine) {
        _pulses.Reserve(engine.settings().recorderCapacity);
    }

    static Haptics& Get() { return Engine::Current().Module<Haptics>(); }

    /// The device can vibrate; when false nothing plays.
    bool supported = true;

    /// Plays preset `preset` (0 to 8); other numbers are ignored with a warning.
    void Play(int preset);
    /// The latest pulses, at most the engine's recorder capacity of them, oldest first.
    const RecentEntries<HapticPulse>& pulses() const { return _pulses; }
    /// Pulses of that preset.
    int Count(HapticPreset preset) const;

private:
    Engine& _engine;
    RecentEntries<HapticPulse> _pulses;
};

}  // namespace engine

#pragma once

#include <string>
#include <string_view>

#include "engine/sdk/Haptics.h"
#include "services/BaseManager.h"
#include "services/StringMap.h"

/// Haptic presets, throttled per key: a burst of identical requests within `delta` seconds of scaled
/// time gives one pulse. Plays only when the configuration's switch and the user's setting allow it.
class VibrationManager : public BaseManager {
public:
    using HapticTypes = engine::HapticPreset;

    int ExecutionOrder() const override { return -15; }
    void Awake() override;

    void Selection(float delta = 0.03f, std::string_view key = "");
    void Success(float delta = 0.03f, std::string_view key = "");
    void Warning(float delta = 0.03f, std::string_view key = "");
    void Failure(float delta = 0.03f, std::string_view key = "");
    void LightImpact(float delta = 0.03f, std::string_view key = "");
    void MediumImpact(float delta = 0.03f, std::string_view key = "");
    void HeavyImpact(float delta = 0.03f, std::string_view key = "");
    void RigidImpact(float delta = 0.03f, std::string_view key = "");
    void SoftImpact(float delta = 0.03f, std::string_view key = "");
    /// Heavy above 0.66, medium above 0.33, light otherwise.
    void SmartImpact(float impact, float delta = 0.03f, std::string_view key = "");

private:
    void _VibrationCheck(HapticTypes type, std::string_view prefix, float delta, std::string_view key);
    void _Vibration(HapticTypes type, float delta, const std::string& throttleKey);

    StringMap<double> _vibrations;
    std::string _keyBuffer;
};

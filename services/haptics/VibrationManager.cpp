#include "services/haptics/VibrationManager.h"

#include <limits>
#include <string>

#include "engine/core/TypeRegistry.h"
#include "engine/sdk/Haptics.h"
#include "services/KVConfig.h"
#include "services/KVManager.h"
#include "services/ScaledClock.h"
#include "services/data/KVDataManager.h"

namespace {
const engine::TypeRegistration<VibrationManager, BaseManager> kType{"VibrationManager"};
}  // namespace

void VibrationManager::Awake() {
    KVMANAGER->SetSlot(this);
    // Ready before play: the device's haptics and the throttles of the presets' calls without a key (never
    // throttling until their first pulse), so that a first vibration during play takes nothing from the heap.
    (void)engine::Haptics::Get();
    _keyBuffer.reserve(64);
    for (std::string_view prefix : {"Selection-", "Success-", "Warning-", "Failure-", "LightImpact-",
                                    "MediumImpact-", "HeavyImpact-", "RigidImpact-", "SoftImpact-"})
        _vibrations.try_emplace(std::string(prefix), -std::numeric_limits<double>::infinity());
}

void VibrationManager::Selection(float delta, std::string_view key) {
    _VibrationCheck(HapticTypes::Selection, "Selection-", delta, key);
}
void VibrationManager::Success(float delta, std::string_view key) {
    _VibrationCheck(HapticTypes::Success, "Success-", delta, key);
}
void VibrationManager::Warning(float delta, std::string_view key) {
    _VibrationCheck(HapticTypes::Warning, "Warning-", delta, key);
}
void VibrationManager::Failure(float delta, std::string_view key) {
    _VibrationCheck(HapticTypes::Failure, "Failure-", delta, key);
}
void VibrationManager::LightImpact(float delta, std::string_view key) {
    _VibrationCheck(HapticTypes::LightImpact, "LightImpact-", delta, key);
}
void VibrationManager::MediumImpact(float delta, std::string_view key) {
    _VibrationCheck(HapticTypes::MediumImpact, "MediumImpact-", delta, key);
}
void VibrationManager::HeavyImpact(float delta, std::string_view key) {
    _VibrationCheck(HapticTypes::HeavyImpact, "HeavyImpact-", delta, key);
}
void VibrationManager::RigidImpact(float delta, std::string_view key) {
    _VibrationCheck(HapticTypes::RigidImpact, "RigidImpact-", delta, key);
}
void VibrationManager::SoftImpact(float delta, std::string_view key) {
    _VibrationCheck(HapticTypes::SoftImpact, "SoftImpact-", delta, key);
}

// Both limits are strict: 0.66 gives a medium impact and 0.33 a light one. As the chosen preset
// adds its own prefix, calls with the same key but in different bands do not throttle each other.
void VibrationManager::SmartImpact(float impact, float delta, std::string_view key) {
    if (impact > 0.66f) {
        HeavyImpact(delta, key);
    } else if (impact > 0.33f) {
        MediumImpact(delta, key);
    } else {
        LightImpact(delta, key);
    }
}

void VibrationManager::_VibrationCheck(HapticTypes type, std::string_view prefix, float delta,
                                       std::string_view key) {
    if (!KVMANAGER->kvConfig->Vibration || !KVMANAGER->dataManager()->GetVibration()) return;
    _keyBuffer.assign(prefix).append(key);
    auto it = _vibrations.find(_keyBuffer);
    // With a delta of 0.03, a pulse at 10.00 blocks its key until 10.03: a request at 10.02 is
    // dropped without extending the window, and one at 10.05 plays.
    if (it != _vibrations.end() && ScaledClock::Before(ScaledClock::Now(), it->second)) return;
    _Vibration(type, delta, _keyBuffer);
}

void VibrationManager::_Vibration(HapticTypes type, float delta, const std::string& throttleKey) {
    _vibrations[throttleKey] = ScaledClock::Now() + delta;
    engine::Haptics::Get().Play(static_cast<int>(type));
}

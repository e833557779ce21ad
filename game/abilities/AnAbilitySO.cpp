/*
 * Gives the ability kinds their shared base: the serialized settings, a timed repeat routine and
 * short-lived sound objects. Prepare sizes the pool for AudioPrefab through UsesWithin, using the
 * same three-second life that SpawnSoundObject gives each copy, so the two have to change
 * together.
 */
#include "game/abilities/AnAbilitySO.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/assets/Instantiate.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

using namespace engine;

namespace {
const TypeRegistration<AnAbilitySO, DataAsset> kType{"AnAbilitySO"};
constexpr float kSoundObjectLife = 3.0f;
}  // namespace

void AnAbilitySO::Fields(FieldVisitor& f) {
    DataAsset::Fields(f);
    f("icon", icon);
    f("AudioPrefab", AudioPrefab);
    f("cooldownTime", cooldownTime);
    f("activeTime", activeTime);
}

void AnAbilitySO::UseAbility(Character* /*caster*/) {}

Routine AnAbilitySO::InvokeIntervals(float delay, float interval, float duration,
                                     std::function<void()> call) {
    co_await WaitForSeconds(delay);
    float elapsed = 0.0f;
    while (elapsed < duration) {
        call();
        co_await WaitForSeconds(interval);
        // The waking frame counts too: with interval 0.5, duration 2 and frames of 0.02, elapsed
        // passes 0.52, 1.04, 1.56 and 2.08, giving four calls.
        elapsed += interval + Time::deltaTime();
    }
}

void AnAbilitySO::Prepare(Character*) {
    PrepareSoundObject(AudioPrefab.get());
}

size_t AnAbilitySO::UsesWithin(float seconds) const {
    const float period = std::max(activeTime, 0.0f) + std::max(cooldownTime, 0.0f);
    constexpr size_t kMostUses = 8;
    // Also keeps the division below from a zero period. For 3 seconds, a period of 2 gives 2 + 1 =
    // 3 uses, while 0.25 gives 13, capped to 8.
    if (period <= 0.0f) return kMostUses;
    return std::min(kMostUses, static_cast<size_t>(std::ceil(seconds / period)) + 1);
}

void AnAbilitySO::PrepareSoundObject(GameObject* prefab) const {
    if (prefab) PrepareCopies(prefab, UsesWithin(kSoundObjectLife));
}

void AnAbilitySO::PlaySound() const {
    SpawnSoundObject(AudioPrefab.get());
}

void AnAbilitySO::SpawnSoundObject(GameObject* prefab) {
    if (!prefab) return;
    if (GameObject* sound = Instantiate(prefab)) Object::Destroy(sound, kSoundObjectLife);
}

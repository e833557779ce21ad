#include "game/abilities/AnAbilitySO.h"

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
        elapsed += interval + Time::deltaTime();
    }
}

void AnAbilitySO::PlaySound() const {
    SpawnSoundObject(AudioPrefab.get());
}

void AnAbilitySO::SpawnSoundObject(GameObject* prefab) {
    if (!prefab) return;
    if (GameObject* sound = Instantiate(prefab)) Object::Destroy(sound, kSoundObjectLife);
}

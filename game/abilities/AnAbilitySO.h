#pragma once

#include <functional>

#include "engine/assets/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/Sprite.h"

class Character;

/// A shared ability configuration, created from one of the ability kinds. One asset serves one user at a
/// time: the kinds keep what a use spawned in the asset itself, for their cooldown hook.
class AnAbilitySO : public engine::DataAsset {
public:
    engine::Ref<engine::Sprite> icon;
    /// Template of an object that plays the ability's sound by itself; may be empty.
    engine::Ref<engine::GameObject> AudioPrefab;
    /// Seconds.
    float cooldownTime = 0.0f;
    /// Seconds; 0 or less: no active phase.
    float activeTime = 0.0f;

    void Fields(engine::FieldVisitor& f) override;

    virtual void UseAbility(Character* caster);
    virtual void OnEnterCooldown() {}
    virtual void OnAbilityReady() {}

    /// A routine for the caller to start on a component of its choice: waits `delay` (a later frame even
    /// for 0), then runs `call` every `interval` for `duration`, all in scaled seconds. Each pass counts
    /// the interval plus the frame on which its wait ended, so it makes at most duration / interval calls.
    static engine::Routine InvokeIntervals(float delay, float interval, float duration,
                                           std::function<void()> call);

protected:
    AnAbilitySO() = default;
};

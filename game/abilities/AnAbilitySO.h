#pragma once

#include <functional>

#include "engine/assets/DataAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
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
    /// Makes ready, in the copy pool, what a use by `caster` copies, so that a first use during play
    /// takes nothing from the heap. Called when the caster's abilities or weapon change.
    /// This base readies the sound object of `AudioPrefab`; overrides call it first.
    virtual void Prepare(Character* caster);
    virtual void OnEnterCooldown() {}
    virtual void OnAbilityReady() {}

    /// A routine for the caller to start on a component of its choice: waits `delay` (a later frame even
    /// for 0), then runs `call` every `interval` for `duration`, all in scaled seconds. Each pass counts
    /// the interval plus the frame on which its wait ended, so it makes at most duration / interval calls.
    static engine::Routine InvokeIntervals(float delay, float interval, float duration,
                                           std::function<void()> call);

protected:
    AnAbilitySO() = default;

    /// A copy of `AudioPrefab`, when set, at the template's own pose at the scene's root, destroyed 3 s
    /// later.
    void PlaySound() const;
    /// A copy of the sound-object template `prefab`, when set, destroyed 3 s later.
    static void SpawnSoundObject(engine::GameObject* prefab);
    /// How many uses can fall within `seconds`: a use, its active phase and its cooldown follow one
    /// another, so that a copy living `seconds` from each use has at most this many live at once.
    size_t UsesWithin(float seconds) const;
    /// Readies the copies of the sound-object template `prefab`, when set, for the uses within its life.
    void PrepareSoundObject(engine::GameObject* prefab) const;
};

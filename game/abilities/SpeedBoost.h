#pragma once

#include "engine/core/Object.h"
#include "engine/fx/ParticleSystem.h"
#include "game/abilities/AnAbilitySO.h"

/// A faster run for the ability's active time, with an effect carried by the character.
class SpeedBoost : public AnAbilitySO {
public:
    engine::Ref<engine::ParticleSystem> fxBoostActive;
    /// Run speed during the boost, times the character's base speed.
    float speedMultiplier = 1.0f;
    float animSpeedMultiplier = 1.0f;

    void Fields(engine::FieldVisitor& f) override;
    void UseAbility(Character* caster) override;
    void Prepare(Character* caster) override;
    void OnEnterCooldown() override;

private:
    // The effect copy of the last use.
    engine::Ref<engine::ParticleSystem> _fxBoostActive;
};

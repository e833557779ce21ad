#pragma once

#include <glm/glm.hpp>

#include "engine/core/Object.h"
#include "engine/fx/ParticleSystem.h"
#include "game/abilities/AnAbilitySO.h"

/// Makes the character invincible for the ability's active time, with a shield effect on it until the
/// cooldown.
class ShieldAbility : public AnAbilitySO {
public:
    engine::Ref<engine::ParticleSystem> fxShield;
    /// Where the effect sits relative to the character's position, world axes.
    glm::vec3 shieldOffset{0.0f};

    void Fields(engine::FieldVisitor& f) override;
    void UseAbility(Character* caster) override;
    void Prepare(Character* caster) override;
    void OnEnterCooldown() override;

private:
    // The effect copy of the last use.
    engine::Ref<engine::ParticleSystem> _fxShieldInstance;
};

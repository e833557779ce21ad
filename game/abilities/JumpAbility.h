#pragma once

#include <string>

#include "game/abilities/AnAbilitySO.h"

/// The leap: a short wind-up, a throw high and forward, then a slam down.
class JumpAbility : public AnAbilitySO {
public:
    /// Trigger of the wind-up.
    std::string animationTrigger;
    /// Run speed during the wind-up, times the character's base speed.
    float speedMultiplier = 1.0f;

    void Fields(engine::FieldVisitor& f) override;
    void UseAbility(Character* caster) override;

private:
    static void Leap(Character* caster);
};

#pragma once

#include <string>

#include "engine/core/Object.h"
#include "game/abilities/AnAbilitySO.h"

/// The glider: a take-off jump, then a slowed fall and a faster run until the cooldown.
class DeltaPlane : public AnAbilitySO {
public:
    std::string animatorOpenTrigger;
    std::string animatorCloseTrigger;
    float jumpForce = 0.0f;
    /// Linear drag of the character's body while gliding.
    float gravityResistance = 0.0f;
    /// Run speed while gliding, times the character's base speed.
    float speedMultiplier = 1.0f;

    void Fields(engine::FieldVisitor& f) override;
    void UseAbility(Character* caster) override;
    void OnEnterCooldown() override;

private:
    void Open(Character* caster);

    // Of the last use.
    engine::Ref<Character> _caster;
    float _initialDrag = 0.0f;
};

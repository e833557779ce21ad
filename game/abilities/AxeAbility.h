#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/abilities/AnAbilitySO.h"

/// A swing that sends a wave ahead of the character after its wind-up.
class AxeAbility : public AnAbilitySO {
public:
    engine::Ref<engine::GameObject> _fxWave;
    std::string animationTrigger;
    /// Carried in the data; the game does not read it.
    float speedMultiplier = 1.0f;

    void Fields(engine::FieldVisitor& f) override;
    void UseAbility(Character* caster) override;
    void Prepare(Character* caster) override;
};

#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/abilities/AnAbilitySO.h"

/// A strike that creates a damaging object ahead of the character after its wind-up.
class MeleeAbility : public AnAbilitySO {
public:
    engine::Ref<engine::GameObject> _damage;
    std::string animationTrigger;

    void Fields(engine::FieldVisitor& f) override;
    void UseAbility(Character* caster) override;
    void Prepare(Character* caster) override;
};

#pragma once

#include <glm/glm.hpp>

#include "game/abilities/AnAbilitySO.h"

/// Flaps that push the character up several times.
class FlyAbility : public AnAbilitySO {
public:
    int nbFlaps = 0;
    /// Seconds between flaps.
    float flapDelay = 0.0f;
    /// Velocity change of one flap, world axes.
    glm::vec3 flapForce{0.0f};

    void Fields(engine::FieldVisitor& f) override;
    void UseAbility(Character* caster) override;

private:
    void Flap(Character* caster) const;
};

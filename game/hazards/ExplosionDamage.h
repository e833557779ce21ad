#pragma once

#include <vector>

#include "game/core/KVBehaviour.h"

namespace engine {
class Collider;
}

/// The blast of an explosion template: at its first frame it kills every damageable thing in its sphere,
/// breaks the crates there and throws the rigid bodies away. It acts once.
class ExplosionDamage : public KVBehaviour {
public:
    float _force = 10.0f;
    float _upForce = 5.0f;
    float _radius = 5.0f;

    void Fields(engine::FieldVisitor& f) override;
    bool ResetForReuse() override { return KVBehaviour::ResetForReuse(); }

protected:
    void Start() override;

private:
    void Blast(engine::Collider* collider);
};

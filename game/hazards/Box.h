#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/core/KVBehaviour.h"

/// A breakable crate: a damaging object's contact or particles, a blast or the fireball burst it into
/// its pieces, which fly for 1 s, shrink for 2 s and are gone.
class Box : public KVBehaviour {
public:
    static constexpr float PIECE_FORCE = 25.0f;
    static constexpr float PIECE_RADIUS = 10.0f;
    static constexpr float PIECE_FLIGHT = 1.0f;
    static constexpr float PIECE_SHRINK = 2.0f;

    /// The broken pieces, each with a rigid body; inactive until the crate breaks.
    engine::Ref<engine::GameObject> fractures;

    void Fields(engine::FieldVisitor& f) override;

    void Breaking();

protected:
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnParticleCollision(engine::GameObject* other) override;
};

#pragma once

#include "engine/core/Object.h"
#include "game/core/KVBehaviour.h"

namespace engine {
class SphereCollider;
}

/// A short-lived expanding sphere that kills the samurai it reaches: it grows from radius 0.5 to
/// `_endScale` in 0.2 s and is gone after 1 s.
class WaveDamageEffect : public KVBehaviour {
public:
    static constexpr float LIFETIME = 1.0f;
    static constexpr float START_RADIUS = 0.5f;
    static constexpr float GROW_TIME = 0.2f;

    float _endScale = 2.0f;

    void Fields(engine::FieldVisitor& f) override;
    bool ResetForReuse() override {
        _collider.Reset();
        return KVBehaviour::ResetForReuse();
    }

protected:
    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    engine::Ref<engine::SphereCollider> _collider;
};

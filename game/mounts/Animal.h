#pragma once

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/core/KVBehaviour.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

/// A companion that runs three units to the character's right, sprints when it falls behind, runs at
/// the nearest samurai within reach and bites it, and hops where the ground ahead ends.
class Animal : public KVBehaviour {
public:
    static constexpr float ESCORT_OFFSET = 3.0f;
    /// How far a samurai may be to be found, and to be bitten.
    static constexpr float TARGET_RANGE = 10.0f;
    /// Beyond this distance from the character the companion sprints even with a target.
    static constexpr float LEASH_WITH_TARGET = 15.0f;
    /// Beyond this distance from the character the companion sprints when it has no target.
    static constexpr float LEASH = 10.0f;
    static constexpr float JUMP_INTERVAL = 1.0f;
    static constexpr float JUMP_IMPULSE = 20.0f;

    engine::Transform* target() const { return _target.get(); }
    float speed() const { return _speed; }
    float jumpTime() const { return _jumpTime; }

    void Awake() override;
    /// The target search, called by name every second.
    void DetectTarget();

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

private:
    void Attack();
    void Jump();

    engine::Ref<engine::Rigidbody> _rb;
    engine::Ref<engine::Transform> _target;
    float _speed = 0.0f;
    engine::Ref<engine::Animator> _anim;
    float _jumpTime = 0.0f;
};

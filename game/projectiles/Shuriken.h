#pragma once

#include "engine/anim/LookAtConstraint.h"
#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/KVBehaviour.h"

class Samurai;

/// A thrown star: it leaves veering by a random angle, after a short while turns toward the nearest
/// samurai ahead and keeps facing it, flies where it faces, sticks into walls and stays lodged in a
/// samurai, going down with it.
class Shuriken : public KVBehaviour {
public:
    /// Skips samurai that another shuriken already chose.
    bool ignoreTargeted = false;
    /// Set once lodged in a samurai.
    bool moving = false;

    void Fields(engine::FieldVisitor& f) override;

protected:
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    static constexpr float CHOOSE_DELAY = 0.15f;
    /// Units per second a lodged shuriken goes down.
    static constexpr float SINK_SPEED = 2.0f;

    void ChooseTarget();
    /// The nearest samurai of the current map that may be chosen; the earlier one among equals.
    Samurai* NearestTarget() const;

    engine::Ref<engine::LookAtConstraint> _lookAtConstraint;
    float _targetDist = 150.0f;
    engine::Ref<engine::Rigidbody> _rb;
    float _speed = 75.0f;
};

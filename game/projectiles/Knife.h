#pragma once

#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/KVBehaviour.h"

/// A thrown knife: it leaves from beside and above the hand, flies straight along its forward axis, spinning, and sticks into whatever it hits.
class Knife : public KVBehaviour {
protected:
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Ref<engine::Rigidbody> _rb;
    float _speed = 75.0f;
};

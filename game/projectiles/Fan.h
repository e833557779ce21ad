#pragma once

#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/KVBehaviour.h"

/// A thrown fan: it flies straight along its forward axis, spinning, and sticks into whatever it hits.
class Fan : public KVBehaviour {
public:
    bool ResetForReuse() override {
        _rb.Reset();
        return KVBehaviour::ResetForReuse();
    }

protected:
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Ref<engine::Rigidbody> _rb;
    float _speed = 75.0f;
};

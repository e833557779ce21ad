#pragma once

#include "engine/core/Object.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/KVBehaviour.h"

/// A thrown kunai: it flies straight along its forward axis and sticks into whatever it hits.
class Kunai : public KVBehaviour {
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

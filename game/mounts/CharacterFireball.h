#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/core/KVBehaviour.h"

/// The fire around the character shot from a cannon: it follows the character, kills samurai and
/// mounted samurai, breaks crates and TNT, and dies on any other obstacle.
class CharacterFireball : public KVBehaviour {
public:
    /// Fired once, when the fireball hits an obstacle that ends the flight.
    engine::Event<> OnDie;

    void Init(engine::Transform* target) { _target = target; }
    bool isDead() const { return _isDead; }
    bool ResetForReuse() override {
        OnDie.RemoveAll();
        _isDead = false;
        _target.Reset();
        return KVBehaviour::ResetForReuse();
    }

protected:
    void Update() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    bool _isDead = false;
    engine::Ref<engine::Transform> _target;
};

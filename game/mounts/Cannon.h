#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "game/core/KVBehaviour.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine
class Character;
class CharacterFireball;

/// A cannon that swallows the character running into it and shoots it out as a fireball that flies
/// straight along the character's facing for a fixed time. It fires once per map instance.
class Cannon : public KVBehaviour {
public:
    /// From the contact to the shot, and the length of every grow and shrink.
    static constexpr float SWALLOW_TIME = 0.2f;
    /// How long before the end of the flight the fire-stop effect appears.
    static constexpr float FIRE_STOP_LEAD = 1.5f;

    void Fields(engine::FieldVisitor& f) override;
    void PlanCopies(engine::CopyPlan& plan) const override;

    bool shooting() const { return _shooting; }
    bool flying() const { return static_cast<bool>(_rbCharacter); }
    engine::GameObject* fireball() const { return _fireBallInstance.get(); }

    void Awake() override;

protected:
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    void Shoot(Character* character);
    void EndFlight(Character* character);
    void OnFireballDie(Character* character);
    void ShrinkFireball();
    void PlaySound(const char* name);

    engine::Ref<engine::GameObject> _fireBall;
    engine::Ref<engine::GameObject> _fireStop;
    engine::Ref<engine::Transform> _shootSpawn;
    engine::Ref<engine::ParticleSystem> _fxShoot;
    float _bulletSpeed = 50.0f;
    float _bulletDuration = 3.0f;
    engine::Ref<engine::Animator> _anim;
    bool _shooting = false;
    engine::Ref<engine::Rigidbody> _rbCharacter;
    engine::Ref<engine::GameObject> _fireBallInstance;
};

#pragma once

#include "engine/core/Object.h"
#include "game/damage/ADamageable.h"

namespace engine {
class Animator;
class NavMeshAgent;
}  // namespace engine

/// A samurai on a horse: it stands until the character comes within its radius during play, then
/// gallops after the character on its navigation agent until it dies.
class HorseAI : public ADamageable {
public:
    /// The period of the chase check, in seconds.
    static constexpr float UPDATE_RATE = 0.2f;

    void Fields(engine::FieldVisitor& f) override;

    bool isRunning() const { return _isRunning; }
    float trackTargetRadius() const { return _trackTargetRadius; }

    void Awake() override;
    /// Kills the rider and its horse.
    void Kill() override;
    /// The chase check, called by name every `UPDATE_RATE` seconds.
    void UpdateBehaviour();

protected:
    void Start() override;
    void Update() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    float _trackTargetRadius = 50.0f;
    engine::Ref<engine::Animator> _anim;
    engine::Ref<engine::Animator> _characterAnim;
    engine::Ref<engine::NavMeshAgent> _agent;
    bool _isRunning = false;
};

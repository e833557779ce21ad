#pragma once

#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/damage/ADamageable.h"

namespace engine {
class Animator;
}
class ATargetDetector;

/// The body of a samurai enemy: its hit points and death, its reaction to lethal objects that touch
/// it, its hit sounds and the process-wide death event. Its behaviour is `AISamurai`.
class Samurai : public ADamageable {
public:
    using SamuraiEvent = engine::Event<Samurai*>;
    /// Fired once per samurai death, with that samurai; lives for the whole run.
    static SamuraiEvent onSamuraiKilled;

    // Level data.
    /// The detector whose target the samurai's AI goes after.
    engine::Ref<ATargetDetector> targetDetector;
    /// Where homing projectiles aim.
    engine::Ref<engine::Transform> aimPos;
    /// Switched off at death.
    std::vector<engine::Ref<engine::Collider>> weapons;
    /// Selects the hit sound.
    bool sumo = false;
    /// Playback speed of the animator, applied at wake-up.
    float animSpeed = 1.0f;

    /// Set by a projectile that locked on to this samurai.
    bool targeted = false;

    engine::Animator* animator() const { return _animator.get(); }
    bool isDead() const { return _isDead; }

    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    /// Runs once: the kill of the damage model, "Die", `onSamuraiKilled`, the weapons off and the move
    /// to the layer that only meets the level.
    void Kill() override;

private:
    void PlayHitSound();

    bool _isDead = false;
    engine::Ref<engine::Animator> _animator;
};

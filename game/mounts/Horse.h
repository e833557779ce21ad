#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/damage/ADamageable.h"

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine
class Character;
class GroundDetector;

/// A horse that the character mounts by running into it: it gallops forward at its own speed, turns
/// with the pan, jumps on the character's jump and ends the ride on an obstacle, a kill or the
/// dismount button. A horse is ridden once.
class Horse : public ADamageable {
public:
    /// Degrees of yaw per reference pixel of pan delta per second.
    static constexpr float ANGLE_SENSITIVITY = 15.0f;
    /// How fast the yaw returns to straight ahead once the finger is lifted.
    static constexpr float ANGLE_RESET_SPEED = 5.0f;
    static constexpr float MAX_ANGLE = 50.0f;
    /// Game time that must pass after a jump before the next one.
    static constexpr float JUMP_INTERVAL = 0.5f;

    void Fields(engine::FieldVisitor& f) override;

    bool isRiding() const { return _isRiding; }
    bool isDead() const { return _isDead; }
    float angle() const { return _angle; }
    float jumpTime() const { return _jumpTime; }
    Character* rider() const { return _character.get(); }

    void Awake() override;
    void Kill() override;

protected:
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnDestroy() override;

private:
    void Ride(Character* character);
    void Die(bool anim);
    void ExitHorse();
    void Jump();
    void OnGrounded();
    void SoundRide();
    void ShowActionButtons();
    void PlaySound(const char* name, float volume, float pitch);

    engine::Ref<engine::Transform> _characterPos;
    engine::Ref<engine::Transform> _camPos;
    float _runSpeed = 25.0f;
    float _jumpForce = 20.0f;
    engine::Ref<engine::Rigidbody> _rb;
    engine::Ref<engine::Animator> _anim;
    engine::Ref<GroundDetector> _groundDetector;
    engine::Ref<Character> _character;
    bool _isDead = false;
    bool _isRiding = false;
    float _jumpTime = 0.0f;
    float _angle = 0.0f;
};

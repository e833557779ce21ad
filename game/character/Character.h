#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/abilities/IAbilityCaster.h"
#include "game/character/PlayerState.h"
#include "game/damage/ADamageable.h"

namespace engine {
class Animator;
class Rigidbody;
struct RaycastHit;
}  // namespace engine
class Roof;

/// The playable runner: runs forward on its own once the game is Playing, checks its ground each
/// physics step, jumps on request, reacts to obstacles and trigger zones and dies as a ragdoll.
class Character : public ADamageable, public IAbilityCaster {
public:
    // Editor values. The ability holders are set on the template.
    engine::Ref<AbilityHolder> _primaryAbility;
    engine::Ref<AbilityHolder> _secondaryAbility;
    engine::Ref<engine::GameObject> ragdollRoot;
    std::string nickname;
    int id = 0;
    float runSpeed = 25.0f;
    float pitch = 1.0f;
    bool isMan = true;
    engine::Ref<engine::Transform> backPivot;
    engine::Ref<engine::Transform> handPivot;
    float _maxJumpDelayNotGrounded = 0.3f;

    // Run-time state.
    PlayerState playerState = PlayerState::None;
    engine::Ref<AbilityHolder> WeaponAbility;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::Rigidbody> rb;
    float speedBase = 0.0f;
    bool _isGrounded = false;
    float _allowJumpTime = 0.0f;
    bool _isJumping = false;
    bool _isSliding = false;
    bool _isDead = false;
    /// While set, an Idle character does not start running.
    bool Freeze = false;
    /// While set, every jump is refused (after OnTryJump has fired).
    bool FreezeJump = false;
    bool IsFireball = false;
    /// Fired at the start of every Jump call on a shown character, before any refusal.
    engine::Event<> OnTryJump;

    void Fields(engine::FieldVisitor& f) override;

    AbilityHolder* PrimaryAbility() const override { return _primaryAbility.get(); }
    AbilityHolder* SecondaryAbility() const override { return _secondaryAbility.get(); }

    void Awake() override;
    bool ResetForReuse() override;
    void Kill() override;

    /// Upward velocity change of `jumpForce`; `sound` also fires the "Jump" animation, `forceJump` allows it
    /// in the air past the grace delay but never lifts `FreezeJump`.
    void Jump(float jumpForce, bool sound, bool forceJump);
    void NormalSpeed();
    void ChangePlayerState(PlayerState newState);
    void Slide();
    void WallRun(bool isRight);
    void EndWallRun();

    Roof* roof() const { return _roof.get(); }
    bool allowJump() const { return _allowJump; }

protected:
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnTriggerEnter(engine::Collider* other) override;

private:
    void RunMovement();
    /// The ground sweep and the slope ray of a physics step, made together.
    void ProbeGround();
    void CheckGroundBelow(bool found, const engine::RaycastHit& hit);
    void CheckSlope(bool found, const engine::RaycastHit& hit);
    void ShowJumpHint();
    void PlaySound(const std::string& name, float volume, float soundPitch);

    engine::Ref<Roof> _roof;
    bool _allowJump = false;
};

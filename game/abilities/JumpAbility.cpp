/*
 * Runs the leap as a chain of callbacks on the caster: wind-up, Leap after WIND_UP_TIME, then the
 * slam SLAM_DELAY later. The callbacks capture just the caster and keep no state in the asset.
 */
#include "game/abilities/JumpAbility.h"

#include "engine/anim/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/Character.h"

using namespace engine;

namespace {
const TypeRegistration<JumpAbility, AnAbilitySO> kType{"JumpAbility"};

constexpr float kWindUpAnimSpeed = 1.75f;
constexpr float kLeapForward = 20.0f;
}  // namespace

void JumpAbility::Fields(FieldVisitor& f) {
    AnAbilitySO::Fields(f);
    f("animationTrigger", animationTrigger);
    f("speedMultiplier", speedMultiplier);
}

void JumpAbility::UseAbility(Character* caster) {
    caster->animator->speed = kWindUpAnimSpeed;
    caster->animator->SetTrigger(animationTrigger);
    caster->runSpeed = caster->speedBase * speedMultiplier;
    caster->InvokeCallback(WIND_UP_TIME, [caster] { Leap(caster); });
}

void JumpAbility::Leap(Character* caster) {
    // Restored before the grace check, so a cancelled leap does not leave the wind-up speed on the
    // caster.
    caster->runSpeed = caster->speedBase;
    // The same grace as the character's own jump: too long in the air and there is nothing to leap from.
    if (!caster->_isGrounded && Time::time() - caster->_allowJumpTime > caster->_maxJumpDelayNotGrounded) {
        caster->animator->speed = 1.0f;
        return;
    }
    caster->animator->speed = 1.0f;
    Rigidbody* rb = caster->rb.get();
    // Clearing y and z first makes the throw the same whatever the motion before it: the two
    // pushes bring the velocity to (x, 40, 20), along world axes rather than the caster's heading.
    rb->SetVelocity({rb->velocity().x, 0.0f, 0.0f});
    rb->AddForce(Vector3::up * LEAP_UP, ForceMode::VelocityChange);
    rb->AddForce(Vector3::forward * kLeapForward, ForceMode::VelocityChange);
    caster->InvokeCallback(SLAM_DELAY, [caster] {
        Rigidbody* body = caster->rb.get();
        const glm::vec3 v = body->velocity();
        // Replaces the vertical part alone, so the sideways and forward motion carries on through
        // the slam.
        body->SetVelocity({v.x, SLAM_SPEED, v.z});
        caster->animator->speed = 1.0f;
    });
}

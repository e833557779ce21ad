/*
 * Works as a one-time switch: a fitting collision turns the lever and then, depending on the type,
 * slides a row of walls away or slows and stops a list of movers. Every path goes through
 * GetActived, whose flag lets the effect happen once. The movers are changed by writing to their
 * own settings, which they read as they run.
 */
#include "game/obstacles/ObstacleInteractif.h"

#include "engine/core/Fields.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/math/Math.h"
#include "engine/physics/Collision.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "game/obstacles/MovingObject.h"
#include "game/obstacles/ObstacleMove.h"
#include "game/sound/Sounds.h"

using namespace engine;

namespace {
const TypeRegistration<ObstacleInteractif, KVBehaviour> kType{"ObstacleInteractif"};
constexpr float kTurnDuration = 0.3f;
constexpr float kWallDuration = 0.6f;
constexpr float kSoundDistance = 75.0f;
// What a stopped course's movers do from then on.
constexpr float kStoppedMovingDuration = 10.0f;
constexpr float kStoppedStopTime = 5.0f;
constexpr float kStoppedMoveDuration = 30.0f;
}  // namespace

void ObstacleInteractif::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("turnParent", turnParent);
    f("turn", turn);
    f("dist", dist);
    f("type", type);
    f("obst", obst);
    f("mul", mul);
}

void ObstacleInteractif::Awake() {
    KVBehaviour::Awake();
    _soundKey = std::to_string(GetInstanceID());
}

void ObstacleInteractif::OnCollisionEnter(const Collision& collision) {
    GameObject* other = collision.gameObject;
    if (other->CompareTag("Killer") && !hasActivated) GetActived();
    // Objects carrying a particle system activate the switch without the tag. If the line above
    // has just activated it, the flag blocks a second call.
    if (other->GetComponentInChildren<ParticleSystem>(false) && !hasActivated) GetActived();
    // Sounds on every collision, also after the switch has been used.
    if (SoundManager* sounds = Sounds()) sounds->PlayEffect("woodtap", 1.0f, 1.0f);
}

void ObstacleInteractif::GetActived() {
    if (hasActivated) return;
    hasActivated = true;
    if (turnParent) {
        Transform* lever = turnParent->transform();
        // The turn is added to the present angles: a lever at 90 degrees with a turn of 45 ends at
        // 135.
        Tweens::Rotate(lever, lever->eulerAngles() + turn, kTurnDuration);
    }
    if (type == LowerWalls) {
        LowerTheWalls();
    } else if (type == StopMovers) {
        StopTheMovers();
    }
}

void ObstacleInteractif::LowerTheWalls() {
    PlayObstacleSound("Wallslide");
    // Multiplies the distance wall by wall. With a dist of (0, 3, 0) and a mul of 2, k runs 1, 3,
    // 5 and the walls sink by 3, 9 and 15; a mul of 0 moves them all equally.
    int k = 1;
    for (const Ref<GameObject>& wall : obst) {
        if (wall) {
            Transform* t = wall->transform();
            Tweens::Move(t, t->position() - dist * static_cast<float>(k), kWallDuration)
                .SetEase(Ease::InExpo);
        }
        // Advances for empty entries too, so a gap in the list does not change the distance of the
        // walls after it.
        k += mul;
    }
}

void ObstacleInteractif::StopTheMovers() {
    PlayObstacleSound("enddash");
    for (const Ref<GameObject>& mover : obst) {
        if (!mover) continue;
        if (MovingObject* moving = mover->GetComponent<MovingObject>()) {
            // A move under way finishes at its old speed. The pause after it already lasts 5 s,
            // and the moves that follow take 10 s each.
            moving->movingDuration = kStoppedMovingDuration;
            moving->stopTime = kStoppedStopTime;
        }
        if (HingeJoint* hinge = mover->GetComponent<HingeJoint>()) {
            // The motor goes off first, so it cannot drive the body again once the velocity is
            // zeroed.
            hinge->SetUseMotor(false);
            if (Rigidbody* body = mover->GetComponent<Rigidbody>()) body->SetVelocity(Vector3::zero);
        }
        if (ObstacleMove* move = mover->GetComponent<ObstacleMove>()) move->_duration = kStoppedMoveDuration;
    }
}

void ObstacleInteractif::PlayObstacleSound(const char* soundName) {
    if (SoundManager* sounds = Sounds())
        sounds->PlayEffect(soundName, 1.0f, Random::Range(0.8f, 1.2f), transform(), kSoundDistance, false,
                           _soundKey);
}

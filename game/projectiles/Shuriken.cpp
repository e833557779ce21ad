/*
 * Steers a thrown star by turning it. Start gives it a random veer and schedules ChooseTarget,
 * which aims a look-at constraint at a samurai, and FixedUpdate drives the body along whatever
 * direction the star faces. A collision ends the flight: hitting a samurai sets `moving` and makes
 * the star sink, while anything else makes the body kinematic.
 */
#include "game/projectiles/Shuriken.h"

#include <glm/glm.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/physics/Collision.h"
#include "game/enemies/Samurai.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "game/projectiles/ProjectileHelpers.h"

using namespace engine;

namespace {
const TypeRegistration<Shuriken, KVBehaviour> kType{"Shuriken"};
}

void Shuriken::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("ignoreTargeted", ignoreTargeted);
}

void Shuriken::Start() {
    _rb = GetComponent<Rigidbody>();
    InvokeCallback(CHOOSE_DELAY, [this] { ChooseTarget(); });
    transform()->Rotate(glm::vec3(0.0f, static_cast<float>(Random::Range(-20, 20)), 0.0f));
    projectiles::PlaySound("woosh", 1.0f, 0.8f, 1.2f);
}

void Shuriken::ChooseTarget() {
    _lookAtConstraint = GetComponent<LookAtConstraint>();
    if (_lookAtConstraint) _lookAtConstraint->SetEnabled(true);
    Samurai* target = NearestTarget();
    if (!target) return;
    if (_lookAtConstraint && _lookAtConstraint->sourceCount() > 0) {
        // The first source is changed in a local copy and written back, which keeps its other
        // settings.
        ConstraintSource source = _lookAtConstraint->GetSource(0);
        source.sourceTransform = target->aimPos;
        _lookAtConstraint->SetSource(0, source);
    }
    // Lets shurikens with `ignoreTargeted` pick someone else; nothing in this class clears the
    // mark.
    target->targeted = true;
}

Samurai* Shuriken::NearestTarget() const {
    const Game* currentGame = game();
    if (!currentGame || !currentGame->map) return nullptr;
    const glm::vec3 position = transform()->position();
    Samurai* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (const Ref<Samurai>& samurai : currentGame->map->samurais) {
        if (!samurai) continue;
        if (ignoreTargeted && samurai->targeted) continue;
        const glm::vec3 other = samurai->transform()->position();
        // Ahead means a greater world z, whichever way the star faces; an equal z is rejected too.
        if (other.z <= position.z) continue;
        const float distance = glm::distance(position, other);
        if (distance >= _targetDist) continue;
        if (!nearest || distance < nearestDistance) {
            nearest = samurai.get();
            nearestDistance = distance;
        }
    }
    return nearest;
}

void Shuriken::FixedUpdate() {
    if (!_rb) return;
    _rb->SetVelocity(transform()->forward() * _speed);
    if (!moving) return;
    // Once lodged, the flight velocity is replaced by zero and the star is moved down by hand:
    // with a 0.02 s step, 2 units per second gives 0.04 units per step.
    _rb->SetVelocity(glm::vec3(0.0f));
    _rb->SetAngularVelocity(glm::vec3(0.0f));
    _rb->SetUseGravity(true);
    transform()->SetPosition(transform()->position() + Vector3::down * (SINK_SPEED * Time::fixedDeltaTime()));
}

void Shuriken::OnCollisionEnter(const Collision& collision) {
    // Lodged in a samurai it goes down with it; stuck in anything else it stays.
    if (moving || projectiles::HasStuck(_rb.get())) return;
    if (Animator* animator = GetComponent<Animator>()) animator->speed = 0.0f;
    if (projectiles::HitSamurai(collision)) {
        if (_rb) {
            _rb->AddTorque(Vector3::down * 10000.0f, ForceMode::Impulse);
            _rb->SetAngularVelocity(glm::vec3(0.0f));
            _rb->SetUseGravity(true);
        }
        projectiles::PlayImpactSound(true);
        if (collision.transform) transform()->SetParent(collision.transform);
        // StickInto is not called on this path, so the body is not made kinematic and HasStuck
        // cannot report the hit; `moving` is what blocks later collisions and switches FixedUpdate
        // to sinking.
        moving = true;
    } else {
        projectiles::StickInto(_rb.get(), transform(), collision);
        projectiles::PlayImpactSound(false);
    }
}

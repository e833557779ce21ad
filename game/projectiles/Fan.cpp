/*
 * Flies a thrown fan along its forward axis by rewriting the body's velocity at each physics step,
 * until a collision attaches it to what it hit and stops its spin.
 */
#include "game/projectiles/Fan.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collision.h"
#include "game/obstacles/AutoRotate.h"
#include "game/projectiles/ProjectileHelpers.h"

using namespace engine;

namespace {
const TypeRegistration<Fan, KVBehaviour> kType{"Fan"};
}

void Fan::Start() {
    _rb = GetComponent<Rigidbody>();
    projectiles::PlaySound("kunaithrow", 0.6f, 0.8f, 1.2f);
}

void Fan::FixedUpdate() {
    if (_rb) _rb->SetVelocity(transform()->forward() * _speed);
}

void Fan::OnCollisionEnter(const Collision& collision) {
    // StickInto makes the body kinematic, so later contacts leave here without reparenting or
    // sound.
    if (projectiles::HasStuck(_rb.get())) return;
    projectiles::StickInto(_rb.get(), transform(), collision);
    if (AutoRotate* spin = GetComponentInChildren<AutoRotate>(true)) spin->SetEnabled(false);
    projectiles::PlayImpactSound(projectiles::HitSamurai(collision));
}

/*
 * Launches a knife from a shifted start point, holds its speed along the forward axis at each
 * physics step, and on collision fixes it to the object hit and stops its spin.
 */
#include "game/projectiles/Knife.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/physics/Collision.h"
#include "game/obstacles/AutoRotate.h"
#include "game/projectiles/ProjectileHelpers.h"

using namespace engine;

namespace {
const TypeRegistration<Knife, KVBehaviour> kType{"Knife"};
}

// The offset mixes the knife's own right with the world's up: from the origin with right = +x it
// starts at (0.5, 1.5, 0).
void Knife::Start() {
    _rb = GetComponent<Rigidbody>();
    projectiles::PlaySound("kunaithrow", 0.6f, 0.8f, 1.2f);
    // From the hand rather than from the middle of the body.
    transform()->SetPosition(transform()->position() + transform()->right() * 0.5f + Vector3::up * 1.5f);
}

void Knife::FixedUpdate() {
    if (_rb) _rb->SetVelocity(transform()->forward() * _speed);
}

void Knife::OnCollisionEnter(const Collision& collision) {
    if (projectiles::HasStuck(_rb.get())) return;
    projectiles::StickInto(_rb.get(), transform(), collision);
    if (AutoRotate* spin = GetComponentInChildren<AutoRotate>(true)) spin->SetEnabled(false);
    projectiles::PlayImpactSound(projectiles::HitSamurai(collision));
}

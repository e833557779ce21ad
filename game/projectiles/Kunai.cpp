/*
 * Keeps a kunai at constant speed along its forward axis, then attaches it to the object it
 * collides with and plays the matching impact sound.
 */
#include "game/projectiles/Kunai.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collision.h"
#include "game/projectiles/ProjectileHelpers.h"

using namespace engine;

namespace {
const TypeRegistration<Kunai, KVBehaviour> kType{"Kunai"};
}

void Kunai::Start() {
    _rb = GetComponent<Rigidbody>();
    projectiles::PlaySound("kunaithrow", 0.6f, 0.8f, 1.2f);
}

void Kunai::FixedUpdate() {
    if (_rb) _rb->SetVelocity(transform()->forward() * _speed);
}

void Kunai::OnCollisionEnter(const Collision& collision) {
    // A kinematic body marks a kunai already stuck, so further contacts are ignored.
    if (projectiles::HasStuck(_rb.get())) return;
    projectiles::StickInto(_rb.get(), transform(), collision);
    projectiles::PlayImpactSound(projectiles::HitSamurai(collision));
}

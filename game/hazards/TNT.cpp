/*
 * Blows up a barrel on the first contact, particle hit, kill or direct call. All of these end in
 * Explode, where `_hasExploded` turns later calls away before any sound or shake. The barrel is
 * then deactivated, and its explosion, if a template is set, is created under the level parent
 * rather than under the barrel.
 */
#include "game/hazards/TNT.h"

#include "engine/assets/CopyPlan.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collision.h"
#include "game/camera/Cam.h"
#include "game/flow/Game.h"
#include "game/sound/Sounds.h"

using namespace engine;

namespace {
const TypeRegistration<TNT, ADamageable> kType{"TNT", {{"Explode", &TNT::Explode}}};
}

void TNT::Fields(FieldVisitor& f) {
    ADamageable::Fields(f);
    f("_explosionFx", _explosionFx);
    f("_explosionSpawn", _explosionSpawn);
}

void TNT::OnCollisionEnter(const Collision& collision) {
    if (collision.transform && collision.transform->gameObject()->CompareTag(_killerTag)) Explode();
}

void TNT::OnParticleCollision(GameObject* other) {
    if (other && other->CompareTag(_killerTag)) Explode();
}

void TNT::Kill() {
    ADamageable::Kill();
    Explode();
}

void TNT::Explode() {
    if (_hasExploded) return;
    if (SoundManager* sounds = Sounds()) sounds->PlayEffect("Explosion", 1.0f, 1.0f);
    _hasExploded = true;
    if (CAM) CAM->CamShakeLight();
    gameObject()->SetActive(false);
    if (!_explosionFx) return;
    // Without a spawn point the explosion appears at the barrel's own position. Its rotation is
    // the template's, so a tipped barrel does not tilt it.
    const Transform* spawn = _explosionSpawn ? _explosionSpawn.get() : transform();
    Instantiate(_explosionFx.get(), spawn->position(), _explosionFx->transform()->rotation(),
                Game::LevelParent());
}

void TNT::PlanCopies(CopyPlan& plan) const {
    plan.Add(_explosionFx.get(), 1);  // it explodes once
}

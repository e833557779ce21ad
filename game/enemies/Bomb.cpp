/*
 * Sets off a one-time explosion: the first call raises a flag, shakes the camera, switches the
 * bomb's object off and places a copy of the effect.
 */
#include "game/enemies/Bomb.h"

#include "engine/assets/CopyPlan.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "game/camera/Cam.h"
#include "game/flow/Game.h"

using namespace engine;

namespace {
const TypeRegistration<Bomb, KVBehaviour> kType{"Bomb"};
}

void Bomb::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("_explosionFx", _explosionFx);
}

void Bomb::Explode() {
    if (_hasExploded) return;
    _hasExploded = true;
    if (CAM) CAM->CamShake(0.2f, 0.2f);
    gameObject()->SetActive(false);
    if (!_explosionFx) return;
    // Parented to the level map, not to the bomb, whose object is already inactive by now.
    Instantiate(_explosionFx.get(), transform()->position(), _explosionFx->transform()->rotation(),
                Game::LevelParent());
}

void Bomb::PlanCopies(CopyPlan& plan) const {
    plan.Add(_explosionFx.get(), 1);  // it explodes once
}

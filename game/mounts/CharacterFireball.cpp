/*
 * Follows its target and sorts what it touches. Samurai are killed whatever their tag, but the
 * other reactions need the "Obstacle" tag. An obstacle that matches no breakable or rider ends the
 * flight through OnDie, which the cannon listens to.
 */
#include "game/mounts/CharacterFireball.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "game/enemies/Samurai.h"
#include "game/hazards/Box.h"
#include "game/hazards/TNT.h"
#include "game/mounts/HorseAI.h"

using namespace engine;

namespace {
const TypeRegistration<CharacterFireball, KVBehaviour> kType{"CharacterFireball"};
}  // namespace

void CharacterFireball::Update() {
    if (_target) transform()->SetPosition(_target->position() + Vector3::up);
}

void CharacterFireball::OnTriggerEnter(Collider* other) {
    if (Samurai* samurai = other->GetComponent<Samurai>()) samurai->Kill();
    if (!other->CompareTag("Obstacle")) return;
    if (Box* box = other->GetComponent<Box>()) {
        box->Breaking();
    } else if (TNT* tnt = other->GetComponent<TNT>()) {
        tnt->Explode();
    } else if (HorseAI* rider = other->GetComponent<HorseAI>()) {
        rider->Kill();
    } else if (!other->GetComponentInParent<Samurai>() && !_isDead) {
        // Set before the event, so a further contact cannot fire it again.
        _isDead = true;
        OnDie.Invoke();
    }
}

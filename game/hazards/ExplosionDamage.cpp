#include "game/hazards/ExplosionDamage.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scratch.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/damage/IDamageable.h"
#include "game/hazards/Box.h"

using namespace engine;

namespace {
const TypeRegistration<ExplosionDamage, KVBehaviour> kType{"ExplosionDamage"};
}

void ExplosionDamage::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("_force", _force);
    f("_upForce", _upForce);
    f("_radius", _radius);
}

void ExplosionDamage::Start() {
    // A kill in the list may destroy or disable other colliders (a chain of barrels): each is looked at
    // through its handle.
    // Lists kept between explosions; a blast that sets off another explosion takes its own.
    static ScratchLists<Collider*> found;
    static ScratchLists<Ref<Collider>> handles;
    auto inSphere = found.Take();
    auto hits = handles.Take();
    Physics::OverlapSphere(transform()->position(), _radius, *inSphere);
    for (Collider* c : *inSphere) hits->emplace_back(c);
    for (const Ref<Collider>& c : *hits)
        if (c) Blast(c.get());
}

void ExplosionDamage::Blast(Collider* collider) {
    const Ref<GameObject> target(collider->gameObject());
    if (IDamageable* damageable = target->GetComponent<IDamageable>()) damageable->Kill();
    if (!target) return;
    if (Box* box = target->GetComponent<Box>()) box->Breaking();
    if (!target) return;
    if (Rigidbody* body = target->GetComponent<Rigidbody>())
        body->AddExplosionForce(_force, transform()->position(), _radius, _upForce, ForceMode::Impulse);
}

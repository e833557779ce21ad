/*
 * Deals a fixed amount of damage once per trigger entry, after filtering by layer; staying inside
 * the zone causes no further call here.
 */
#include "game/hazards/AreaDamage.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "game/damage/IDamageable.h"
#include "game/foundation/LayerMaskHelper.h"

using namespace engine;

namespace {
const TypeRegistration<AreaDamage, KVBehaviour> kType{"AreaDamage"};
}

void AreaDamage::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("damageAmount", damageAmount);
    f("targetLayers", targetLayers);
}

void AreaDamage::OnTriggerEnter(Collider* other) {
    GameObject* go = other->gameObject();
    // The layer tested is that of the entering collider's own object, even when the damageable
    // sits on a parent. A mask of 256 has only bit 8 set, so it lets layer 8 through.
    if (!LayerMaskHelper::IsInLayerMask(go->layer(), targetLayers)) return;
    if (IDamageable* damageable = go->GetComponentInParent<IDamageable>())
        damageable->TakeDamage(damageAmount);
}

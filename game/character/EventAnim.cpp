/*
 * Exposes a trigger zone's settings as named fields, which Character::OnTriggerEnter reads when
 * the character enters the zone.
 */
#include "game/character/EventAnim.h"

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"

namespace {
const engine::TypeRegistration<EventAnim, KVBehaviour> kType{"EventAnim"};
}

void EventAnim::Fields(engine::FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("animName", animName);
    f("speedMultiplier", speedMultiplier);
    f("delay", delay);
}

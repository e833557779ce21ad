#include "game/character/EventAnim.h"

#include "engine/assets/Fields.h"
#include "engine/assets/TypeRegistry.h"

namespace {
const engine::TypeRegistration<EventAnim, KVBehaviour> kType{"EventAnim"};
}

void EventAnim::Fields(engine::FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("animName", animName);
    f("speedMultiplier", speedMultiplier);
    f("delay", delay);
}

/*
 * Scales a rate by the frame time, so 90 degrees per second turns 1.5 degrees in a frame of 1/60
 * s.
 */
#include "game/obstacles/AutoRotate.h"

#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

using namespace engine;

namespace {
const TypeRegistration<AutoRotate, KVBehaviour> kType{"AutoRotate"};
}

void AutoRotate::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("_angularVelocity", _angularVelocity);
}

void AutoRotate::Update() {
    transform()->Rotate(_angularVelocity * Time::deltaTime());
}

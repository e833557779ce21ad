#include "game/obstacles/AutoRotate.h"

#include "engine/assets/Fields.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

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

#include "game/detectors/ATargetDetector.h"

#include "engine/assets/Fields.h"
#include "engine/assets/TypeRegistry.h"

using namespace engine;

namespace {
const TypeRegistration<ATargetDetector, KVBehaviour> kType{"ATargetDetector"};
}

void ATargetDetector::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("targetedLayers", targetedLayers);
}

void ATargetDetector::FixedUpdate() {
    currentTarget = SearchForTarget();
}

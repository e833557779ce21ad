/*
 * Runs the subclass's search on each physics step and overwrites the stored target, so a search
 * that finds nothing clears it.
 */
#include "game/detectors/ATargetDetector.h"

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"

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

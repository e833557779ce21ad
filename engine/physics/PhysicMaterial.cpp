/*
 * Registers the surface asset type, lists its fields for the field visitor and merges two
 * surfaces' values into one for a contact.
 */
#include "engine/physics/PhysicMaterial.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {
const TypeRegistration<PhysicMaterial, DataAsset> kPhysicMaterialType{"PhysicMaterial"};
}  // namespace

void PhysicMaterial::Fields(FieldVisitor& f) {
    f("dynamicFriction", dynamicFriction);
    f("staticFriction", staticFriction);
    f("bounciness", bounciness);
    f("frictionCombine", frictionCombine);
    f("bounceCombine", bounceCombine);
}

float PhysicMaterial::Combine(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb) {
    // The larger enumerator wins, so swapping the two sides changes nothing: Average with Maximum
    // on 0.2 and 0.6 gives 0.6, Minimum with Multiply gives 0.12.
    switch (std::max(ma, mb)) {
        case PhysicMaterialCombine::Average:
            return (a + b) * 0.5f;
        case PhysicMaterialCombine::Minimum:
            return std::min(a, b);
        case PhysicMaterialCombine::Multiply:
            return a * b;
        case PhysicMaterialCombine::Maximum:
            return std::max(a, b);
    }
    return (a + b) * 0.5f;
}

}  // namespace engine

/*
 * Registers Vector3Helper by name as a type based on KVBehaviour.
 */
#include "game/foundation/Vector3Helper.h"

#include "engine/assets/TypeRegistry.h"

namespace {
const engine::TypeRegistration<Vector3Helper, KVBehaviour> kType{"Vector3Helper"};
}

/*
 * Registers the type; its range test is inline in the header.
 */
#include "game/core/Vector3Helper.h"

#include "engine/core/TypeRegistry.h"

namespace {
const engine::TypeRegistration<Vector3Helper, KVBehaviour> kType{"Vector3Helper"};
}

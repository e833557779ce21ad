/*
 * Registers the empty marker type under the name level data uses.
 */
#include "game/maps/Shortcut.h"

#include "engine/core/TypeRegistry.h"

namespace {
const engine::TypeRegistration<Shortcut, KVBehaviour> kType{"Shortcut"};
}

#include "game/maps/Shortcut.h"

#include "engine/assets/TypeRegistry.h"

namespace {
const engine::TypeRegistration<Shortcut, KVBehaviour> kType{"Shortcut"};
}

#include "game/player/Player.h"

#include "engine/assets/TypeRegistry.h"

namespace {
const engine::TypeRegistration<Player, Movable> kType{"Player"};
}

/*
 * Registers the companion type, whose behaviour comes entirely from Animal.
 */
#include "game/mounts/Dog.h"

#include "engine/core/TypeRegistry.h"

namespace {
const engine::TypeRegistration<Dog, Animal> kType{"Dog"};
}  // namespace

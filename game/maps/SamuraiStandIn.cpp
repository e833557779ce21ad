/*
 * Registers the substitute samurai component only while the real header is absent.
 */
#include "game/maps/SamuraiStandIn.h"

#if !__has_include("game/enemies/Samurai.h")
#include "engine/assets/TypeRegistry.h"

namespace {
const engine::TypeRegistration<Samurai, KVBehaviour> kType{"Samurai"};
}
#endif

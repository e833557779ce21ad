/*
 * Ties an object's static colliders to the current NavMeshWorld. The collected geometry is hashed
 * together with the world's settings, and that checksum decides whether baked data is loaded or
 * the mesh is built. Baking hashes the same collection in the same way, which is what lets a later
 * start find its match.
 */
#include "engine/nav/NavMeshSurface.h"

#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSource.h"

namespace engine {

namespace {
const TypeRegistration<NavMeshSurface> kType{"NavMeshSurface"};
}

void NavMeshSurface::Fields(FieldVisitor& f) {
    Behaviour::Fields(f);
    f("navMeshData", navMeshData);
}

bool NavMeshSurface::BuildNavMesh() {
    if (NavMesh::BuildFromColliders(gameObject())) return true;
    Log::Warning("NavMeshSurface '{}': no walkable surface in its colliders", gameObject()->name());
    return false;
}

bool NavMeshSurface::LoadOrBuildNavMesh() {
    NavMeshWorld& world = NavMeshWorld::Current();
    NavMeshSource source;
    source.AddStaticColliders(gameObject());
    const uint64_t checksum = NavMeshData::Checksum(source, world.settings);
    if (NavMeshData* baked = navMeshData.get()) {
        std::string reason;
        if (const NavMeshData* form = baked->Find(checksum, &reason)) {
            if (world.Load(*form, gameObject())) return true;
            // Find succeeded, so the warning below needs its reason from here.
            reason = "its tiles can't be read";
        }
        Log::Warning("NavMeshSurface '{}': the baked navigation mesh '{}' does not match ({}); building it",
                     gameObject()->name(), Resources::PathOf(baked), reason);
    } else {
        Log::Info("NavMeshSurface '{}': no baked navigation mesh; building it", gameObject()->name());
    }
    // Builds from the geometry that was hashed, so the colliders are not collected twice.
    if (world.Build(source, gameObject())) return true;
    Log::Warning("NavMeshSurface '{}': no walkable surface in its colliders", gameObject()->name());
    return false;
}

bool NavMeshSurface::Bake(NavMeshData& out) {
    NavMeshWorld& world = NavMeshWorld::Current();
    NavMeshSource source;
    source.AddStaticColliders(gameObject());
    // Save is asked of the world, not of the source, so the build has to come first. `out` stays
    // untouched when it fails.
    if (!world.Build(source)) return false;
    return world.Save(NavMeshData::Checksum(source, world.settings), out);
}

}  // namespace engine

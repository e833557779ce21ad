#include "engine/nav/NavMeshSurface.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavMesh.h"

namespace engine {

namespace {
const TypeRegistration<NavMeshSurface> kType{"NavMeshSurface"};
}

bool NavMeshSurface::BuildNavMesh() {
    if (NavMesh::BuildFromColliders(gameObject())) return true;
    Log::Warning("NavMeshSurface '{}': no walkable surface in its colliders", gameObject()->name());
    return false;
}

}  // namespace engine

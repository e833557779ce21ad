#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/nav/NavMeshData.h"

namespace engine {

/// Gives the engine the navigation mesh of its own hierarchy's static colliders when it starts (a level
/// map carries one at its root, so each new map gets its mesh). The mesh baked with the map is loaded
/// when it still matches the hierarchy; without one, or when it no longer matches, the mesh is built
/// (which takes long: a hitch at level start). Agents are placed again on the new mesh.
class NavMeshSurface : public Behaviour {
public:
    /// The mesh baked for this hierarchy, or none.
    Ref<NavMeshData> navMeshData;

    void Fields(FieldVisitor& f) override;

    /// Rebuilds the mesh from this hierarchy now; false when nothing walkable was found.
    bool BuildNavMesh();
    /// Loads `navMeshData` when it matches this hierarchy, else builds the mesh (saying why).
    bool LoadOrBuildNavMesh();
    /// Builds the mesh from this hierarchy and returns it as baked data; false when nothing is walkable.
    bool Bake(NavMeshData& out);

    void Start() override { LoadOrBuildNavMesh(); }
};

}  // namespace engine

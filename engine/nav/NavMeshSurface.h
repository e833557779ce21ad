#pragma once

#include "engine/core/Component.h"

namespace engine {

/// Builds the engine's navigation mesh from the static colliders of its own hierarchy when it starts
/// (a level map carries one at its root, so each new map gets its mesh). Agents are placed again on the
/// new mesh.
class NavMeshSurface : public Behaviour {
public:
    /// Rebuilds the mesh from this hierarchy now; false when nothing walkable was found.
    bool BuildNavMesh();

    void Start() override { BuildNavMesh(); }
};

}  // namespace engine

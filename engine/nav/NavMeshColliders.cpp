// The bridge from the physics world to the navigation mesh: static colliders become the walkable
// (and blocking) geometry.

#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void NavMeshSource::AddStaticColliders(const GameObject* root) {
    PhysicsWorld::Get().ForEachStaticCollider([&](const StaticColliderInfo& info) {
        if (root && !info.collider->transform()->IsChildOf(root->transform())) return;
        info.AppendTriangles(vertices, triangles);
    });
}

bool NavMesh::BuildFromColliders(const GameObject* root) {
    NavMeshSource source;
    source.AddStaticColliders(root);
    return Build(source);
}

}  // namespace engine

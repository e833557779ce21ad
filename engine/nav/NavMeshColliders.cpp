// The bridge from the physics world to the navigation mesh: static colliders become the walkable
// (and blocking) geometry.

#include "engine/core/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {

// The collider's surface as world-space triangles (three indices each, clockwise seen from outside).
// Spheres and capsules are given as the box around them.
void AppendTriangles(const StaticColliderInfo& info, std::vector<glm::vec3>& outVertices,
                     std::vector<int>& outTriangles) {
    const ColliderGeometry& geometry = info.geometry;
    if (info.collider && info.collider->shape() == ColliderShape::Mesh) {
        int base = static_cast<int>(outVertices.size());
        int n = info.vertices ? static_cast<int>(info.vertices->size()) : 0;
        for (int i = 0; i < n; ++i)
            outVertices.push_back(
                glm::vec3(info.localToWorld * glm::vec4((*info.vertices)[static_cast<size_t>(i)], 1.0f)));
        if (!info.triangles) return;
        const std::vector<int>& triangles = *info.triangles;
        for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
            int a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
            if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
            outTriangles.insert(outTriangles.end(), {base + a, base + b, base + c});
        }
        return;
    }
    glm::vec3 h = geometry.halfExtents;
    glm::quat r = geometry.rotation;
    if (geometry.shape != ColliderShape::Box) {
        // The box around the sphere or capsule, in world axes.
        Bounds b = geometry::PrimitiveBounds(geometry);
        h = b.extents;
        r = Quaternion::identity;
    }
    int base = static_cast<int>(outVertices.size());
    for (int i = 0; i < 8; ++i) {
        glm::vec3 corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        outVertices.push_back(geometry.center + r * corner);
    }
    // Two triangles per face, clockwise seen from outside (front faces of a left-handed world).
    static const int kFaces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                      {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (const auto& f : kFaces)
        outTriangles.insert(outTriangles.end(), {base + f[0], base + f[1], base + f[2]});
}

}  // namespace

void NavMeshSource::AddStaticColliders(const GameObject* root) {
    PhysicsWorld::Get().ForEachStaticCollider([&](const StaticColliderInfo& info) {
        if (root && !info.collider->transform()->IsChildOf(root->transform())) return;
        AppendTriangles(info, vertices, triangles);
    });
}

bool NavMesh::BuildFromColliders(const GameObject* root) {
    NavMeshSource source;
    source.AddStaticColliders(root);
    return Build(source);
}

}  // namespace engine

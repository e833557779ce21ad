#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class GameObject;

/// The geometry a navigation mesh is built from: world-space triangles. A triangle faces the side from
/// which its vertices appear clockwise (the engine's convention); only upward-facing triangles that
/// are not steeper than the agent's slope can be walked on, everything else blocks.
struct NavMeshSource {
    std::vector<glm::vec3> vertices;
    /// Three vertex indices per triangle.
    std::vector<int> triangles;

    /// Adds a box of `halfExtents` around `center`, rotated by `rotation`, with outward faces.
    void AddBox(const glm::vec3& center, const glm::vec3& halfExtents,
                const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    /// Adds triangles given in a local space, placed by `localToWorld`.
    void AddTriangles(const std::vector<glm::vec3>& localVertices, const std::vector<int>& indices,
                      const glm::mat4& localToWorld = glm::mat4(1.0f));
    /// Adds every static collider of the physics world (enabled, not a trigger, on no body) that lies in
    /// `root`'s hierarchy, or in every scene when `root` is nullptr. Spheres and capsules count as the
    /// box around them.
    void AddStaticColliders(const GameObject* root = nullptr);
    bool empty() const { return triangles.empty(); }
    void Clear() {
        vertices.clear();
        triangles.clear();
    }
};

}  // namespace engine

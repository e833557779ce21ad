#include "engine/nav/NavMeshSource.h"

#include <utility>

namespace engine {

void NavMeshSource::AddBox(const glm::vec3& center, const glm::vec3& h, const glm::quat& rotation) {
    int base = static_cast<int>(vertices.size());
    // Corner i has x = +h.x when bit 0 is set, y when bit 1, z when bit 2.
    for (int i = 0; i < 8; ++i) {
        glm::vec3 local((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        vertices.push_back(center + rotation * local);
    }
    // Each face clockwise seen from outside: the top face from above runs -x-z, -x+z, +x+z, +x-z.
    static constexpr int kFaces[6][4] = {
        {2, 6, 7, 3},  // top (+y)
        {0, 1, 5, 4},  // bottom (-y)
        {1, 3, 7, 5},  // +x
        {0, 4, 6, 2},  // -x
        {4, 5, 7, 6},  // +z
        {0, 2, 3, 1},  // -z
    };
    for (const auto& f : kFaces) {
        for (int t : {f[0], f[1], f[2], f[0], f[2], f[3]}) triangles.push_back(base + t);
    }
}

void NavMeshSource::AddTriangles(const std::vector<glm::vec3>& localVertices, const std::vector<int>& indices,
                                 const glm::mat4& localToWorld) {
    int base = static_cast<int>(vertices.size());
    // A mirroring transform turns the faces inside out; swapping two corners keeps them facing out.
    bool mirrored = glm::determinant(glm::mat3(localToWorld)) < 0.0f;
    for (const glm::vec3& v : localVertices) vertices.push_back(glm::vec3(localToWorld * glm::vec4(v, 1.0f)));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        int n = static_cast<int>(localVertices.size());
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        if (mirrored) std::swap(b, c);
        triangles.insert(triangles.end(), {base + a, base + b, base + c});
    }
}

}  // namespace engine

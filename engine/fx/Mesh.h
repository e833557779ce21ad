#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace engine {

class FieldVisitor;

enum class PrimitiveType { None = 0, Cube, Sphere, Capsule, Plane };

/// Triangle mesh data for drawing: positions, normals, texture coordinates and indices, three per
/// triangle, clockwise seen from outside. Headless nothing draws it.
class Mesh : public Object {
public:
    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uv;
    std::vector<uint32_t> triangles;

    void Fields(FieldVisitor& f) override;

    /// Axis-aligned box around the vertices (zero size when empty).
    glm::vec3 boundsMin() const;
    glm::vec3 boundsMax() const;

    /// The engine's shared unit primitive (cube of side 1, sphere of diameter 1, capsule 2 high and 1
    /// wide, plane 10 x 10 facing up), made once per engine; nullptr for None.
    static Mesh* Primitive(PrimitiveType type);
    static std::unique_ptr<Mesh> CreateBox(const glm::vec3& size);
    static std::unique_ptr<Mesh> CreateSphere(float radius, int segments = 16, int rings = 8);
    /// A capsule along Y: total `height` (at least 2 x radius).
    static std::unique_ptr<Mesh> CreateCapsule(float radius, float height, int segments = 16, int rings = 8);
    static std::unique_ptr<Mesh> CreatePlane(float size);
};

}  // namespace engine

/*
 * Builds box, sphere, capsule and plane meshes in memory and hands out shared unit primitives,
 * cached per engine. The builders add positions, normals and texture coordinates in step, so one
 * index addresses all three, then list triangles in whatever order is handy and let FixWinding
 * turn them round. That pass reads the normals, so it runs after they are filled. Sphere and
 * capsule come from the same routine, Lathe.
 */
#include "engine/fx/Mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "engine/fx/Material.h"
#include "engine/math/Math.h"

namespace engine {

namespace {
const TypeRegistration<Mesh> kMeshType{"Mesh"};

// Makes every triangle clockwise seen from outside, judging "outside" by its vertex normals.
void FixWinding(Mesh& m) {
    // The i + 2 bound skips a trailing group of fewer than three indices and copes with an empty
    // list. Every vertex used needs a normal.
    for (size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
        const glm::vec3& a = m.vertices[m.triangles[i]];
        const glm::vec3& b = m.vertices[m.triangles[i + 1]];
        const glm::vec3& c = m.vertices[m.triangles[i + 2]];
        glm::vec3 n =
            m.normals[m.triangles[i]] + m.normals[m.triangles[i + 1]] + m.normals[m.triangles[i + 2]];
        // Swapping two corners reverses the turn. On a 10 x 10 plane, triangle 0, 1, 2 has cross
        // product (0, -100, 0) against summed normals (0, 3, 0); the dot product is -300, so it
        // becomes 0, 2, 1.
        if (glm::dot(glm::cross(b - a, c - a), n) < 0.0f) std::swap(m.triangles[i + 1], m.triangles[i + 2]);
    }
}

// A sphere of `radius` whose top and bottom halves are pulled apart by `halfCylinder` along Y.
std::unique_ptr<Mesh> Lathe(float radius, float halfCylinder, int segments, int rings) {
    segments = std::max(3, segments);
    // An even ring count puts one latitude exactly on the equator, where the halves separate; 7
    // becomes 8.
    rings = std::max(2, rings + (rings % 2));
    auto mesh = std::make_unique<Mesh>();
    std::vector<std::pair<int, float>> lines;  // latitude index, Y offset
    for (int i = 0; i <= rings / 2; ++i) lines.emplace_back(i, halfCylinder);
    // A capsule lists the equator twice, at both offsets, and the quads between those rows form
    // its straight side. With 8 rings that makes 10 rows, against 9 for a sphere.
    if (halfCylinder > 0.0f) lines.emplace_back(rings / 2, -halfCylinder);
    for (int i = rings / 2 + 1; i <= rings; ++i) lines.emplace_back(i, -halfCylinder);
    float total = 2.0f * (radius + halfCylinder);
    for (auto [lat, offset] : lines) {
        float theta = Mathf::PI * static_cast<float>(lat) / static_cast<float>(rings);
        // The last column repeats the first one's position with u = 1 instead of 0, so the texture
        // does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            float phi = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
            glm::vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            glm::vec3 p = n * radius + glm::vec3(0.0f, offset, 0.0f);
            mesh->vertices.push_back(p);
            mesh->normals.push_back(n);
            mesh->uv.emplace_back(static_cast<float>(s) / static_cast<float>(segments), 0.5f + p.y / total);
        }
    }
    uint32_t row = static_cast<uint32_t>(segments + 1);
    for (uint32_t l = 0; l + 1 < lines.size(); ++l) {
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // a and b are neighbours on one row, c and d the vertices below them on the next.
            uint32_t a = l * row + s, b = a + 1, c = a + row, d = c + 1;
            mesh->triangles.insert(mesh->triangles.end(), {a, c, b, b, c, d});
        }
    }
    FixWinding(*mesh);
    return mesh;
}
}  // namespace

void Mesh::Fields(FieldVisitor& f) {
    Object::Fields(f);
    f("vertices", vertices);
    f("normals", normals);
    f("uv", uv);
    // The visitor sees the indices as int. They are copied back afterwards so that changes made by
    // a visitor reach the mesh.
    std::vector<int> indices(triangles.begin(), triangles.end());
    f("triangles", indices);
    triangles.assign(indices.begin(), indices.end());
}

glm::vec3 Mesh::boundsMin() const {
    if (vertices.empty()) return glm::vec3(0.0f);
    // Starting from a real vertex keeps the origin out of the box: x values 3 and 5 give 3, not 0.
    glm::vec3 lo = vertices.front();
    for (const glm::vec3& v : vertices) lo = glm::min(lo, v);
    return lo;
}

glm::vec3 Mesh::boundsMax() const {
    if (vertices.empty()) return glm::vec3(0.0f);
    glm::vec3 hi = vertices.front();
    for (const glm::vec3& v : vertices) hi = glm::max(hi, v);
    return hi;
}

std::unique_ptr<Mesh> Mesh::CreateBox(const glm::vec3& size) {
    auto mesh = std::make_unique<Mesh>();
    mesh->SetName("Box");
    glm::vec3 h = size * 0.5f;
    const glm::vec3 axes[3] = {Vector3::right, Vector3::up, Vector3::forward};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {1.0f, -1.0f}) {
            glm::vec3 n = axes[axis] * sign;
            // Both signs share u and v, so opposite faces start with opposite winding and rely on
            // FixWinding. Faces do not share vertices, since a corner needs a different normal on
            // each.
            glm::vec3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
            uint32_t base = static_cast<uint32_t>(mesh->vertices.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners) {
                // The product is per component: for size (2, 4, 6), corner (1, -1, -1) lands at
                // (1, -2, -3).
                mesh->vertices.push_back((n + u * c[0] + v * c[1]) * h);
                mesh->normals.push_back(n);
                mesh->uv.emplace_back((c[0] + 1.0f) * 0.5f, (c[1] + 1.0f) * 0.5f);
            }
            mesh->triangles.insert(mesh->triangles.end(),
                                   {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    FixWinding(*mesh);
    return mesh;
}

std::unique_ptr<Mesh> Mesh::CreateSphere(float radius, int segments, int rings) {
    auto mesh = Lathe(radius, 0.0f, segments, rings);
    mesh->SetName("Sphere");
    return mesh;
}

std::unique_ptr<Mesh> Mesh::CreateCapsule(float radius, float height, int segments, int rings) {
    // Height 2 and radius 0.5 leave a half side of 0.5. A height below twice the radius clamps to
    // 0 and gives a sphere.
    auto mesh = Lathe(radius, std::max(0.0f, height * 0.5f - radius), segments, rings);
    mesh->SetName("Capsule");
    return mesh;
}

std::unique_ptr<Mesh> Mesh::CreatePlane(float size) {
    auto mesh = std::make_unique<Mesh>();
    mesh->SetName("Plane");
    float h = size * 0.5f;
    mesh->vertices = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
    mesh->normals.assign(4, Vector3::up);
    mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh->triangles = {0, 1, 2, 0, 2, 3};
    FixWinding(*mesh);
    return mesh;
}

Mesh* Mesh::Primitive(PrimitiveType type) {
    struct Cache : EngineModule {
        explicit Cache(Engine&) {}
        Mesh* meshes[5] = {};
    };
    int index = static_cast<int>(type);
    // Rejects None and out-of-range values before they index the cache.
    if (index <= 0 || index > 4) return nullptr;
    Engine& engine = Engine::Current();
    Cache& cache = engine.Module<Cache>();
    Mesh*& slot = cache.meshes[index];
    if (slot) return slot;
    std::unique_ptr<Mesh> made;
    switch (type) {
        case PrimitiveType::Cube:
            made = CreateBox(Vector3::one);
            break;
        case PrimitiveType::Sphere:
            made = CreateSphere(0.5f);
            break;
        case PrimitiveType::Capsule:
            made = CreateCapsule(0.5f, 2.0f);
            break;
        case PrimitiveType::Plane:
            made = CreatePlane(10.0f);
            break;
        case PrimitiveType::None:
            break;
    }
    // FxAssets takes ownership; the cache keeps a plain pointer for later calls.
    slot = engine.Module<FxAssets>().Keep(std::move(made));
    return slot;
}

}  // namespace engine

/*
 * Turns the colliders' local settings and transforms into world-space shapes, and keeps the
 * physics world informed of changes to them. Enabling a collider hands it to PhysicsImpl; while
 * `_proxy` is set, setters store the new value and then report it through ColliderChanged,
 * otherwise they only store it. Primitive queries go through geometry(), which works the shape out
 * afresh from the transform at each call, while mesh queries transform the vertices themselves. A
 * shared mesh is copied into the collider, so later edits to it arrive only with the next copy.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/fx/Mesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {

namespace {
const TypeRegistration<Collider, Component> kColliderType{"Collider"};
const TypeRegistration<BoxCollider, Collider> kBoxType{"BoxCollider"};
const TypeRegistration<SphereCollider, Collider> kSphereType{"SphereCollider"};
const TypeRegistration<CapsuleCollider, Collider> kCapsuleType{"CapsuleCollider"};
const TypeRegistration<MeshCollider, Collider> kMeshType{"MeshCollider"};

// Gives null when there is no engine or no physics module, so a destructor can ask for the world
// even during shutdown.
PhysicsImpl* FindWorld() {
    Engine* engine = Engine::CurrentOrNull();
    PhysicsWorld* world = engine ? engine->FindModule<PhysicsWorld>() : nullptr;
    return world ? &world->impl() : nullptr;
}
}  // namespace

Collider::~Collider() {
    // The world is looked up through the engine and not through `_proxy->world`, since a collider
    // may be destroyed after the world.
    if (_proxy)
        if (PhysicsImpl* world = FindWorld()) world->RemoveCollider(this, false);
}

void Collider::SetIsTrigger(bool value) {
    if (_isTrigger == value) return;
    _isTrigger = value;
    // The second argument sets a trigger switch apart from a change of shape, for which
    // ShapeChanged passes false.
    if (_proxy) _proxy->world->ColliderChanged(this, true);
}

Rigidbody* Collider::attachedRigidbody() const {
    // Once the collider is placed, the owner recorded in the proxy decides, and no owner means no
    // body.
    if (_proxy && _proxy->placed) return _proxy->owner ? _proxy->owner->rb : nullptr;
    for (Transform* t = transform(); t; t = t->parent()) {
        Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>();
        // A disabled body does not end the search; the climb goes on to the next parent.
        if (rb && rb->isActiveAndEnabled()) return rb;
    }
    return nullptr;
}

ColliderGeometry Collider::geometry() const {
    ColliderGeometry g;
    g.shape = shape();
    Transform* t = transform();
    // With every scale factor positive, mirrored or flattened objects cannot give negative sizes
    // below.
    glm::vec3 s = geometry::SafeScale(t->lossyScale());
    g.rotation = t->rotation();
    switch (g.shape) {
        case ColliderShape::Box: {
            auto* box = static_cast<const BoxCollider*>(this);
            g.center = t->TransformPoint(box->center());
            // Size (2, 1, 4) under scale (3, 1, 0.5) gives half extents (3, 0.5, 1).
            g.halfExtents = glm::abs(box->size()) * s * 0.5f;
            break;
        }
        case ColliderShape::Sphere: {
            auto* sphere = static_cast<const SphereCollider*>(this);
            g.center = t->TransformPoint(sphere->center());
            // The largest axis wins, so the shape stays a sphere under uneven scale: radius 0.5
            // under (1, 3, 2) becomes 1.5.
            g.radius = std::fabs(sphere->radius()) * std::max(s.x, std::max(s.y, s.z));
            break;
        }
        case ColliderShape::Capsule: {
            auto* capsule = static_cast<const CapsuleCollider*>(this);
            int axis = std::clamp(capsule->direction(), 0, 2);
            // The two axes across the capsule; for direction 1 they are 2 and 0.
            int o1 = (axis + 1) % 3, o2 = (axis + 2) % 3;
            g.center = t->TransformPoint(capsule->center());
            g.radius = std::fabs(capsule->radius()) * std::max(s[o1], s[o2]);
            // Height includes the round ends, so the radius comes off the half height: height 2
            // and radius 0.5 at unit scale leave 0.5 each way. A height below the diameter leaves
            // 0, and the capsule becomes a sphere.
            float half = std::max(0.0f, std::fabs(capsule->height()) * s[axis] * 0.5f - g.radius);
            glm::vec3 local(0.0f);
            local[axis] = 1.0f;
            glm::vec3 dir = g.rotation * local;
            g.segmentA = g.center - dir * half;
            g.segmentB = g.center + dir * half;
            break;
        }
        case ColliderShape::Mesh:
            g.center = t->position();
            break;
    }
    return g;
}

Bounds Collider::bounds() const {
    if (!_proxy) return Bounds();
    if (shape() != ColliderShape::Mesh) return geometry::PrimitiveBounds(geometry());
    const auto& verts = static_cast<const MeshCollider*>(this)->vertices();
    if (verts.empty()) return Bounds(transform()->position(), Vector3::zero);
    const glm::mat4& m = transform()->localToWorldMatrix();
    glm::vec3 first = glm::vec3(m * glm::vec4(verts[0], 1.0f));
    // Starting at a real vertex keeps points that the mesh does not reach out of the box.
    Bounds b(first, Vector3::zero);
    for (const auto& v : verts) b.Encapsulate(glm::vec3(m * glm::vec4(v, 1.0f)));
    return b;
}

glm::vec3 Collider::ClosestPoint(const glm::vec3& position) const {
    if (shape() != ColliderShape::Mesh) return geometry::ClosestPointOnPrimitive(geometry(), position);
    auto* mesh = static_cast<const MeshCollider*>(this);
    const auto& v = mesh->vertices();
    const auto& tris = mesh->triangles();
    const glm::mat4& m = transform()->localToWorldMatrix();
    // Without a usable triangle the query point itself is returned. Unlike with the primitives, a
    // point enclosed by the mesh still moves to the surface.
    glm::vec3 best = position;
    float bestDistance = Mathf::Infinity;
    int n = static_cast<int>(v.size());
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        int a = tris[i], b = tris[i + 1], c = tris[i + 2];
        // SetMesh stores its indices unchecked, so a triangle pointing outside the vertex array is
        // skipped here.
        if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
        glm::vec3 q = geometry::ClosestPointOnTriangle(
            glm::vec3(m * glm::vec4(v[static_cast<size_t>(a)], 1.0f)),
            glm::vec3(m * glm::vec4(v[static_cast<size_t>(b)], 1.0f)),
            glm::vec3(m * glm::vec4(v[static_cast<size_t>(c)], 1.0f)), position);
        float d = glm::length(q - position);
        if (d < bestDistance) {
            bestDistance = d;
            best = q;
        }
    }
    return best;
}

// The visitor works on the members and not through the setters, so this function reports no change
// to the world.
void Collider::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("isTrigger", _isTrigger);
    f("material", material);
}

void Collider::OnEnable() {
    PhysicsWorld::Get().impl().AddCollider(this);
}

void Collider::OnDisable() {
    if (_proxy) _proxy->world->RemoveCollider(this);
}

void Collider::ShapeChanged() {
    if (_proxy) _proxy->world->ColliderChanged(this, false);
}

void BoxCollider::SetCenter(const glm::vec3& c) {
    // The same value again (a setter called every frame) must not rebuild the body.
    if (_center == c) return;
    _center = c;
    ShapeChanged();
}
void BoxCollider::SetSize(const glm::vec3& s) {
    if (_size == s) return;
    _size = s;
    ShapeChanged();
}
void BoxCollider::Fields(FieldVisitor& f) {
    Collider::Fields(f);
    f("center", _center);
    f("size", _size);
}

void SphereCollider::SetCenter(const glm::vec3& c) {
    if (_center == c) return;
    _center = c;
    ShapeChanged();
}
void SphereCollider::SetRadius(float r) {
    if (_radius == r) return;
    _radius = r;
    ShapeChanged();
}
void SphereCollider::Fields(FieldVisitor& f) {
    Collider::Fields(f);
    f("center", _center);
    f("radius", _radius);
}

void CapsuleCollider::SetCenter(const glm::vec3& c) {
    if (_center == c) return;
    _center = c;
    ShapeChanged();
}
void CapsuleCollider::SetRadius(float r) {
    if (_radius == r) return;
    _radius = r;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float h) {
    if (_height == h) return;
    _height = h;
    ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
    // Clamping before comparing means that asking for 5 while the direction is 2 does not cause a
    // rebuild.
    if (_direction == std::clamp(axis, 0, 2)) return;
    _direction = std::clamp(axis, 0, 2);
    ShapeChanged();
}
void CapsuleCollider::Fields(FieldVisitor& f) {
    Collider::Fields(f);
    f("center", _center);
    f("radius", _radius);
    f("height", _height);
    f("direction", _direction);
}

// There is no equality test as in the other setters, so each call reports a change.
void MeshCollider::SetMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles) {
    _vertices = std::move(vertices);
    _triangles = std::move(triangles);
    ShapeChanged();
}
void MeshCollider::SetSharedMesh(Mesh* mesh) {
    _sharedMesh = mesh;
    CopySharedMesh();
    ShapeChanged();
}

void MeshCollider::CopySharedMesh() {
    Mesh* mesh = _sharedMesh.get();
    // Without a shared mesh the present arrays stay, so geometry given through SetMesh survives
    // enabling.
    if (!mesh) return;
    _vertices = mesh->vertices;
    _triangles.assign(mesh->triangles.begin(), mesh->triangles.end());
}

void MeshCollider::OnEnable() {
    // The copy comes before registration, so the world receives the collider with the mesh's
    // current data.
    CopySharedMesh();
    Collider::OnEnable();
}

void MeshCollider::SetConvex(bool value) {
    if (_convex == value) return;
    _convex = value;
    ShapeChanged();
}
void MeshCollider::Fields(FieldVisitor& f) {
    Collider::Fields(f);
    f("sharedMesh", _sharedMesh);
    f("vertices", _vertices);
    f("triangles", _triangles);
    f("convex", _convex);
}

}  // namespace engine

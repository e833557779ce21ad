#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/Bounds.h"

namespace engine {

class Mesh;
class Rigidbody;
struct ColliderProxy;
class PhysicMaterial;

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

/// The world-space geometry of a collider (centre offset, the object's pose and its scale applied).
struct ColliderGeometry {
    ColliderShape shape = ColliderShape::Box;
    glm::vec3 center{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// Box: half size along the rotated axes.
    glm::vec3 halfExtents{0.0f};
    /// Sphere and capsule radius.
    float radius = 0.0f;
    /// Capsule: the end points of its inner segment.
    glm::vec3 segmentA{0.0f};
    glm::vec3 segmentB{0.0f};
};

/// Base of the colliders. A collider joins the physics world while it is enabled on an active object.
/// It belongs to the nearest `Rigidbody` on its object or an ancestor; without one it is static.
/// Triggers report overlaps (`OnTriggerEnter/Stay/Exit`) and never push anything.
class Collider : public Component {
public:
    ~Collider() override;
    bool ReceivesFrameHooks() const override { return false; }
    /// False while the collider is still in the world.
    bool ResetForReuse() override { return _proxy == nullptr && Component::ResetForReuse(); }

    virtual ColliderShape shape() const = 0;

    /// The surface (friction, bounciness); none: the default surface. Read by contacts that start after
    /// it is set.
    Ref<PhysicMaterial> material;

    bool isTrigger() const { return _isTrigger; }
    /// Takes effect at the next physics step (or query).
    void SetIsTrigger(bool value);

    /// The body this collider moves with, or nullptr for a static collider.
    Rigidbody* attachedRigidbody() const;

    /// The world-space box around the collider (zero while the collider is not in the world).
    Bounds bounds() const;
    /// The point of the collider nearest to `position`: `position` itself when it is inside. For a mesh,
    /// the nearest point of its surface.
    glm::vec3 ClosestPoint(const glm::vec3& position) const;
    /// The collider's geometry from its transform as it is now (not as of the last physics step).
    ColliderGeometry geometry() const;

    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

protected:
    /// Subclasses call this when a size field changes; the world rebuilds the shape before its next use.
    void ShapeChanged();

private:
    friend struct PhysicsImpl;
    ColliderProxy* _proxy = nullptr;
    bool _isTrigger = false;
};

/// A box of `size` around `center`, both in the object's local space.
class BoxCollider final : public Collider {
public:
    ColliderShape shape() const override { return ColliderShape::Box; }
    bool ResetForReuse() override { return Collider::ResetForReuse(); }
    glm::vec3 center() const { return _center; }
    void SetCenter(const glm::vec3& c);
    glm::vec3 size() const { return _size; }
    void SetSize(const glm::vec3& s);
    void Fields(FieldVisitor& f) override;

private:
    glm::vec3 _center{0.0f};
    glm::vec3 _size{1.0f};
};

/// A sphere; its radius scales with the largest axis of the object's scale. The radius may change at run
/// time: overlaps that appear raise their enter events at the next step.
class SphereCollider final : public Collider {
public:
    ColliderShape shape() const override { return ColliderShape::Sphere; }
    bool ResetForReuse() override { return Collider::ResetForReuse(); }
    glm::vec3 center() const { return _center; }
    void SetCenter(const glm::vec3& c);
    float radius() const { return _radius; }
    void SetRadius(float r);
    void Fields(FieldVisitor& f) override;

private:
    glm::vec3 _center{0.0f};
    float _radius = 0.5f;
};

/// A capsule along the local X (direction 0), Y (1, default) or Z (2) axis. `height` is the full height,
/// caps included; below 2 × radius it is a sphere.
class CapsuleCollider final : public Collider {
public:
    ColliderShape shape() const override { return ColliderShape::Capsule; }
    bool ResetForReuse() override { return Collider::ResetForReuse(); }
    glm::vec3 center() const { return _center; }
    void SetCenter(const glm::vec3& c);
    float radius() const { return _radius; }
    void SetRadius(float r);
    float height() const { return _height; }
    void SetHeight(float h);
    int direction() const { return _direction; }
    void SetDirection(int axis);
    void Fields(FieldVisitor& f) override;

private:
    glm::vec3 _center{0.0f};
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

/// A triangle mesh in the object's local space, for static geometry (also on kinematic bodies): the
/// `sharedMesh` asset when one is set (its data is read when the collider joins the world or the mesh is
/// assigned), else the vertices and triangles given to it. On a body, or when `convex` is set, its convex
/// hull is used instead. Triangles whose vertices appear clockwise seen from outside face outwards; rays
/// do not hit back faces.
class MeshCollider final : public Collider {
public:
    ColliderShape shape() const override { return ColliderShape::Mesh; }
    const std::vector<glm::vec3>& vertices() const { return _vertices; }
    /// Three vertex indices per triangle.
    const std::vector<int>& triangles() const { return _triangles; }
    void SetMesh(std::vector<glm::vec3> vertices, std::vector<int> triangles);
    Mesh* sharedMesh() const { return _sharedMesh.get(); }
    /// Takes the mesh's vertices and triangles (nullptr keeps the current ones).
    void SetSharedMesh(Mesh* mesh);
    bool convex() const { return _convex; }
    void SetConvex(bool value);
    void Fields(FieldVisitor& f) override;
    void OnEnable() override;

private:
    void CopySharedMesh();

    Ref<Mesh> _sharedMesh;
    std::vector<glm::vec3> _vertices;
    std::vector<int> _triangles;
    bool _convex = false;
};

}  // namespace engine

#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"

namespace engine {

struct PhysicsImpl;

/// Data for the physics world: gravity, the trigger rule of queries and the layer collision matrix
/// (one mask per layer: bit j of entry i set when layers i and j collide; an empty list lets every
/// layer collide).
class PhysicsSettings : public Object {
public:
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    std::vector<int> layerCollisionMatrix;
    void Fields(FieldVisitor& f) override;
};

/// A static collider (no body, not a trigger, enabled on an active object) with its world geometry, as
/// `PhysicsWorld::ForEachStaticCollider` gives it.
struct StaticColliderInfo {
    const Collider* collider = nullptr;
    /// Box, sphere and capsule: centre, rotation, half extents, radius and segment in world space.
    ColliderGeometry geometry;
    /// Meshes: local vertices and triangle indices, and the object's local-to-world matrix.
    const std::vector<glm::vec3>* vertices = nullptr;
    const std::vector<int>* triangles = nullptr;
    glm::mat4 localToWorld{1.0f};
};

/// Counters of the world, for benchmarks and diagnostics.
struct PhysicsStats {
    uint64_t steps = 0;
    /// Seconds spent inside the physics library's own step, and in the whole step (synchronisation,
    /// contacts and event dispatch included), summed over all steps.
    double solverSeconds = 0.0;
    double stepSeconds = 0.0;
    int bodies = 0;
    int colliders = 0;
    /// Touching collider pairs after the last step.
    int contactPairs = 0;
};

/// The physics world of one engine (an engine module, created on first use). It steps once per fixed
/// step of the engine, after FixedUpdate, then dispatches the contact and trigger events of that step:
/// ordered by the instance ids of the two colliders, the lower-id collider's side first. Each side goes
/// to every component of the collider's object, and of its body's object when that is another object.
/// Disabled components receive them too. A collision needs a non-kinematic body on one side; a trigger
/// needs a body on one side. A collider that leaves the world (disabled, deactivated, destroyed) ends
/// its contacts at once with exit events.
class PhysicsWorld final : public EngineModule {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    /// The current engine's world.
    static PhysicsWorld& Get();

    /// One step of `dt` seconds. The engine calls it; tests may too.
    void Step(float dt);
    /// Moves bodies and colliders to their transforms now.
    void SyncTransforms();

    glm::vec3 gravity() const;
    void SetGravity(const glm::vec3& g);
    bool queriesHitTriggers() const;
    void SetQueriesHitTriggers(bool value);
    /// Bit j of the result is set when layer `layer` collides with layer j.
    uint32_t GetLayerCollisionMask(int layer) const;
    void SetLayerCollisionMask(int layer, uint32_t mask);
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    void ApplySettings(const PhysicsSettings& settings);

    /// Calls `visit` for every static collider, in the order they joined the world. Reads the colliders'
    /// transforms as they are now, so it serves right after a level is created.
    void ForEachStaticCollider(const std::function<void(const StaticColliderInfo&)>& visit) const;

    PhysicsStats stats() const;

    PhysicsImpl& impl() { return *_impl; }

private:
    std::unique_ptr<PhysicsImpl> _impl;
};

}  // namespace engine

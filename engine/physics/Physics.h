#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/math/Math.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

/// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction {
    /// Follow `Physics::queriesHitTriggers()` (default true).
    UseGlobal = 0,
    Ignore = 1,
    Collide = 2,
};

/// A ray: an origin and a unit direction.
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};
    Ray() = default;
    /// The direction is normalised.
    Ray(const glm::vec3& o, const glm::vec3& d) : origin(o), direction(Vector3::Normalized(d)) {}
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// A query hit. The pointers are valid during the current call only.
struct RaycastHit {
    /// World point where the ray (or the swept sphere) touches the collider.
    glm::vec3 point{0.0f};
    /// Unit surface normal at `point`.
    glm::vec3 normal{0.0f};
    /// Distance travelled along the query direction from its origin.
    float distance = 0.0f;
    Collider* collider = nullptr;
    /// The collider's body, or nullptr.
    Rigidbody* rigidbody = nullptr;
    /// The body's transform, else the collider's.
    Transform* transform = nullptr;
};

/// One of the casts that `Physics::CastBatch` makes together: a ray when `radius` is 0, else a swept
/// sphere.
struct PhysicsCast {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, -1.0f, 0.0f};
    float radius = 0.0f;
    float maxDistance = Mathf::Infinity;
    int layerMask = ~(1 << 2);  // every layer but Ignore Raycast
    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
};

/// Queries and settings of the current engine's physics world. Every query takes a layer mask (bits of
/// the colliders' object layers) and a trigger rule. A ray or sweep that starts inside a collider does
/// not report it. Results come nearest first, equal distances by collider instance id. Queries see the
/// world as of the last physics step, plus colliders added or changed since.
class Physics {
public:
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr int AllLayers = ~0;

    /// units/s², default (0, -9.81, 0).
    static glm::vec3 gravity();
    static void SetGravity(const glm::vec3& g);
    /// Whether queries with `UseGlobal` report triggers (default true).
    static bool queriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);

    /// Collisions between two layers on or off (the layer collision matrix, symmetric). Existing
    /// contacts between those layers end at the next step.
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);

    /// The nearest hit of a ray of `maxDistance` from `origin` along `direction` (any length but zero).
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hitInfo,
                        float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction,
                        float maxDistance = Mathf::Infinity, int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance = Mathf::Infinity,
                        int layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Every collider the ray hits, once each, nearest first.
    static std::vector<RaycastHit> RaycastAll(
        const glm::vec3& origin, const glm::vec3& direction, float maxDistance = Mathf::Infinity,
        int layerMask = DefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// The same into a fixed buffer: fills at most `results.size()` hits, nearest first, and returns how
    /// many it stored. Allocates nothing once the world's own hit list has grown to the scene.
    static int RaycastNonAlloc(const glm::vec3& origin, const glm::vec3& direction,
                               std::span<RaycastHit> results, float maxDistance = Mathf::Infinity,
                               int layerMask = DefaultRaycastLayers,
                               QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// The nearest collider hit by a sphere of `radius` swept from `origin` along `direction`.
    /// `hitInfo.distance` is how far the sphere's centre travelled. Colliders that the sphere overlaps at
    /// its start are not reported.
    static bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                           RaycastHit& hitInfo, float maxDistance = Mathf::Infinity,
                           int layerMask = DefaultRaycastLayers,
                           QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// Several casts that lie close together (a character's probes around it) with one search of the
    /// broadphase around them all; each answers exactly as `Raycast` or `SphereCast` would on its own.
    /// Cast i stores its hit in `hits[i]` and sets bit i of the result when it hits. Makes at most 32
    /// casts, and no more than there are hits. Allocates nothing once warmed up.
    static uint32_t CastBatch(std::span<const PhysicsCast> casts, std::span<RaycastHit> hits);
    /// Every collider touching or inside the sphere, nearest surface first.
    static std::vector<Collider*> OverlapSphere(
        const glm::vec3& position, float radius, int layerMask = AllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// The same into `results` (cleared first, its storage reused); returns the count.
    static int OverlapSphere(const glm::vec3& position, float radius, std::vector<Collider*>& results,
                             int layerMask = AllLayers,
                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// The same into a fixed buffer: fills at most `results.size()` entries, nearest first, and returns
    /// how many it stored. Allocates nothing.
    static int OverlapSphereNonAlloc(const glm::vec3& position, float radius, std::span<Collider*> results,
                                     int layerMask = AllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    /// Moves every body and collider to its transform now instead of at the next step.
    static void SyncTransforms();
};

}  // namespace engine

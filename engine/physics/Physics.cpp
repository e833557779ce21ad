/*
 * Forwards the static physics calls to the current world. Settings go through PhysicsWorld, while
 * the queries run on its implementation object, which leaves overlap results and the hits of the
 * fixed-buffer ray query in lists that belong to the world. Those lists are reused by later
 * queries, so the methods here copy what the caller needs before they return.
 */
#include "engine/physics/Physics.h"

#include <algorithm>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {

namespace {
// The world is looked up on each call and no reference to it is kept between calls.
PhysicsImpl& World() {
    return PhysicsWorld::Get().impl();
}
}  // namespace

glm::vec3 Physics::gravity() {
    return PhysicsWorld::Get().gravity();
}
void Physics::SetGravity(const glm::vec3& g) {
    PhysicsWorld::Get().SetGravity(g);
}
bool Physics::queriesHitTriggers() {
    return PhysicsWorld::Get().queriesHitTriggers();
}
void Physics::SetQueriesHitTriggers(bool value) {
    PhysicsWorld::Get().SetQueriesHitTriggers(value);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    PhysicsWorld::Get().IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    // A layer outside 0 to 31 has no place in the matrix and is reported as not ignored. For valid
    // layers the answer is inverted, because the world stores which layers collide.
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) return false;
    return !World().LayersCollide(layer1, layer2);
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hitInfo,
                      float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    return World().Raycast(origin, direction, maxDistance, layerMask, triggers, &hitInfo, nullptr);
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return World().Raycast(origin, direction, maxDistance, layerMask, triggers, nullptr, nullptr);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hitInfo, float maxDistance, int layerMask,
                      QueryTriggerInteraction triggers) {
    return World().Raycast(ray.origin, ray.direction, maxDistance, layerMask, triggers, &hitInfo, nullptr);
}

std::vector<RaycastHit> Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance, int layerMask,
                                            QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> hits;
    // Passing a list instead of a single hit makes the world collect and sort every hit; the list
    // stays empty when the ray has no length or direction.
    World().Raycast(origin, direction, maxDistance, layerMask, triggers, nullptr, &hits);
    return hits;
}

int Physics::RaycastNonAlloc(const glm::vec3& origin, const glm::vec3& direction,
                             std::span<RaycastHit> results, float maxDistance, int layerMask,
                             QueryTriggerInteraction triggers) {
    PhysicsImpl& world = World();
    // The hits land in the world's own list first, whose storage is kept between calls. With five
    // hits and room for three, the nearest three are copied and 3 is returned, so a full buffer
    // does not tell whether more were hit.
    world.Raycast(origin, direction, maxDistance, layerMask, triggers, nullptr, &world.rayHits);
    const size_t n = std::min(results.size(), world.rayHits.size());
    std::copy_n(world.rayHits.begin(), n, results.begin());
    return static_cast<int>(n);
}

bool Physics::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                         RaycastHit& hitInfo, float maxDistance, int layerMask,
                         QueryTriggerInteraction triggers) {
    return World().SphereCast(origin, radius, direction, maxDistance, layerMask, triggers, hitInfo);
}

uint32_t Physics::CastBatch(std::span<const PhysicsCast> casts, std::span<RaycastHit> hits) {
    return World().CastBatch(casts, hits);
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& position, float radius, int layerMask,
                                              QueryTriggerInteraction triggers) {
    PhysicsImpl& world = World();
    // Overlap returns nothing itself: it leaves its sorted results in `overlaps`, which the next
    // overlap or list ray query overwrites.
    world.Overlap(position, radius, layerMask, triggers);
    std::vector<Collider*> out;
    out.reserve(world.overlaps.size());
    for (const auto& o : world.overlaps) out.push_back(o.collider);
    return out;
}

int Physics::OverlapSphere(const glm::vec3& position, float radius, std::vector<Collider*>& results,
                           int layerMask, QueryTriggerInteraction triggers) {
    PhysicsImpl& world = World();
    world.Overlap(position, radius, layerMask, triggers);
    // Clearing keeps the vector's capacity, so a caller that passes the same vector again
    // reallocates only when the count outgrows it.
    results.clear();
    for (const auto& o : world.overlaps) results.push_back(o.collider);
    return static_cast<int>(results.size());
}

int Physics::OverlapSphereNonAlloc(const glm::vec3& position, float radius, std::span<Collider*> results,
                                   int layerMask, QueryTriggerInteraction triggers) {
    PhysicsImpl& world = World();
    world.Overlap(position, radius, layerMask, triggers);
    // The list is sorted by distance, so cutting it at the buffer's size drops the farthest
    // colliders.
    size_t n = std::min(results.size(), world.overlaps.size());
    for (size_t i = 0; i < n; ++i) results[i] = world.overlaps[i].collider;
    return static_cast<int>(n);
}

void Physics::SyncTransforms() {
    PhysicsWorld::Get().SyncTransforms();
}

}  // namespace engine

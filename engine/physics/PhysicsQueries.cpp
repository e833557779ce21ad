/*
 * Answers ray, sphere sweep and overlap queries in two stages: the broadphase gathers objects
 * whose bounds may be reached, then each of their colliders is tested exactly. Primitives go
 * through the geometry functions and meshes through Bullet, with an extra test for starting inside
 * a closed mesh. Each query first calls Flush and RefreshBounds, since the broadphase would
 * otherwise answer from old bounds. The candidate, overlap and sorting lists are scratch storage
 * on PhysicsImpl shared by the queries, so a result left there lasts only until the next one.
 */
#include <algorithm>
#include <array>
#include <cmath>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {

namespace {

// Nearest point of the triangles of a static mesh within a box (mesh-local, scaled space).
class NearestTriangleCallback final : public btTriangleCallback {
public:
    explicit NearestTriangleCallback(const glm::vec3& p) : _p(p) {}
    // Bullet calls this for triangles near the search box; only the smallest distance is kept, and
    // it stays infinite when no triangle is offered.
    void processTriangle(btVector3* t, int, int) override {
        glm::vec3 q = geometry::ClosestPointOnTriangle(ToGlm(t[0]), ToGlm(t[1]), ToGlm(t[2]), _p);
        float d = glm::length(q - _p);
        if (d < best) best = d;
    }
    float best = Mathf::Infinity;

private:
    glm::vec3 _p;
};

// How many of the mesh's triangles (either face) the ray from `p` along `d` crosses.
int MeshCrossings(const MeshCollider& mesh, const glm::vec3& p, const glm::vec3& d) {
    const auto& v = mesh.vertices();
    const auto& tris = mesh.triangles();
    // Vertices are taken to world space, since the point and the direction are given there.
    const glm::mat4& m = mesh.transform()->localToWorldMatrix();
    const int n = static_cast<int>(v.size());
    int crossings = 0;
    // Stopping at i + 2 leaves out one or two spare indices at the end of the list.
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        int i0 = tris[i], i1 = tris[i + 1], i2 = tris[i + 2];
        // A triangle that names a missing vertex is skipped, as it would read outside the vertex
        // array.
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) continue;
        const glm::vec3 a = glm::vec3(m * glm::vec4(v[static_cast<size_t>(i0)], 1.0f));
        const glm::vec3 e1 = glm::vec3(m * glm::vec4(v[static_cast<size_t>(i1)], 1.0f)) - a;
        const glm::vec3 e2 = glm::vec3(m * glm::vec4(v[static_cast<size_t>(i2)], 1.0f)) - a;
        const glm::vec3 h = glm::cross(d, e2);
        const float det = glm::dot(e1, h);
        // A determinant near zero means that the ray runs parallel to the triangle or the triangle
        // has no area. Its sign is not looked at, which is why both faces count.
        if (std::abs(det) < 1e-12f) continue;
        const glm::vec3 s = p - a;
        const float u = glm::dot(s, h) / det;
        // `u` and `w` are the barycentric coordinates of the crossing; outside 0 to 1, or with a
        // sum above 1, the ray passes beside the triangle.
        if (u < 0.0f || u > 1.0f) continue;
        const glm::vec3 q = glm::cross(s, e1);
        const float w = glm::dot(d, q) / det;
        if (w < 0.0f || u + w > 1.0f) continue;
        // Counts crossings ahead of the point only; those behind it are found by the call with the
        // opposite direction.
        if (glm::dot(e2, q) / det > 0.0f) ++crossings;
    }
    return crossings;
}

// Inside a closed mesh: an odd number of crossings both ways along a direction that no face of the
// simple level geometry lies along. An open surface (a floor) has nobody inside it.
bool InsideClosedMesh(const MeshCollider& mesh, const glm::vec3& p) {
    const glm::vec3 d = glm::normalize(glm::vec3(0.1234f, 0.9851f, 0.0713f));
    // A point in a closed box crosses one face each way. A point below the box crosses two one way
    // and none the other, and a point above a floor crosses one downwards and none upwards, so
    // neither is inside.
    return MeshCrossings(mesh, p, d) % 2 == 1 && MeshCrossings(mesh, p, -d) % 2 == 1;
}

// Measures against every triangle in world space, for meshes that DistanceTo cannot search through
// a Bullet triangle shape. A mesh without usable triangles is infinitely far away.
float MeshDistanceBruteForce(const MeshCollider& mesh, const glm::vec3& p) {
    const auto& v = mesh.vertices();
    const auto& t = mesh.triangles();
    const glm::mat4& m = mesh.transform()->localToWorldMatrix();
    float best = Mathf::Infinity;
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        int i0 = t[i], i1 = t[i + 1], i2 = t[i + 2];
        int n = static_cast<int>(v.size());
        if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) continue;
        glm::vec3 a = glm::vec3(m * glm::vec4(v[static_cast<size_t>(i0)], 1.0f));
        glm::vec3 b = glm::vec3(m * glm::vec4(v[static_cast<size_t>(i1)], 1.0f));
        glm::vec3 c = glm::vec3(m * glm::vec4(v[static_cast<size_t>(i2)], 1.0f));
        best = std::min(best, glm::length(geometry::ClosestPointOnTriangle(a, b, c, p) - p));
    }
    return best;
}

}  // namespace

bool PhysicsImpl::QueryAccepts(const ColliderProxy* c, int mask, bool triggers) const {
    if (c->trigger && !triggers) return false;
    // Each bit of the mask stands for a layer: mask 4 accepts layer 2 and refuses layer 3. The
    // mask is made unsigned so that the shift brings in zeros even for a negative mask such as ~0.
    return (static_cast<uint32_t>(mask) >> c->layer) & 1u;
}

// `limit` bounds the search in the mesh branch only. Beyond it the result may be infinite or
// larger than the true distance, so callers may only compare it with the limit and not use it as a
// measurement.
float PhysicsImpl::DistanceTo(const ColliderProxy* c, const glm::vec3& p, float limit) const {
    const Collider* col = c->collider;
    if (col->shape() != ColliderShape::Mesh) {
        ColliderGeometry g = col->geometry();
        return glm::length(geometry::ClosestPointOnPrimitive(g, p) - p);
    }
    if (c->shape && c->shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE && c->object) {
        // The object's transform only rotates and moves, so a distance measured in its local space
        // is also the distance in the world.
        btTransform inv = c->object->getWorldTransform().inverse();
        btVector3 local = inv * ToBt(p);
        NearestTriangleCallback cb(ToGlm(local));
        btVector3 ext(limit, limit, limit);
        // The box reaches `limit` to each side of the point, so every triangle within that
        // distance is offered while far parts of the mesh are skipped.
        static_cast<btBvhTriangleMeshShape*>(c->shape.get())
            ->processAllTriangles(&cb, local - ext, local + ext);
        return cb.best;
    }
    return MeshDistanceBruteForce(*static_cast<const MeshCollider*>(col), p);
}

namespace {

struct QueryFilter {
    const PhysicsImpl* impl;
    int mask;
    bool triggers;
    // A coarse test for whole objects. A body passes when any of its layer bits is in the mask,
    // whatever its trigger setting, so its colliders must still be checked one by one with
    // QueryAccepts.
    bool Candidate(const btBroadphaseProxy* proxy) const {
        auto* obj = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        SimObject* s = SimOf(obj);
        if (!s) return false;
        if (s->kind == SimObject::Kind::Body)
            return (static_cast<const BodyProxy*>(s)->layerBits & mask) != 0;
        return impl->QueryAccepts(static_cast<const ColliderProxy*>(s), mask, triggers);
    }
};

// Objects whose bounds a ray, or a box swept along it, crosses.
struct SweepCandidates final : btBroadphaseRayCallback {
    QueryFilter filter;
    std::vector<const btCollisionObject*>* out = nullptr;
    bool process(const btBroadphaseProxy* proxy) override {
        if (filter.Candidate(proxy))
            out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        // Returning true keeps the search going, as every object on the way is wanted and not just
        // the first.
        return true;
    }
};

struct AabbCallback final : btBroadphaseAabbCallback {
    QueryFilter filter;
    std::vector<const btCollisionObject*>* out;
    bool process(const btBroadphaseProxy* proxy) override {
        if (filter.Candidate(proxy))
            out->push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

void GatherAlong(PhysicsImpl& impl, const QueryFilter& filter, const glm::vec3& from, const glm::vec3& dir,
                 float length, float inflate) {
    impl.candidates.clear();
    SweepCandidates cb;
    cb.filter = filter;
    cb.out = &impl.candidates;
    for (int i = 0; i < 3; ++i) {
        // A zero component would divide by zero, so a huge number stands in for its inverse, as
        // Bullet's own ray tests do. The signs tell the box test which face the ray meets first on
        // each axis.
        cb.m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.0f;
    }
    // The direction has unit length, so the ray parameter is a distance and the length can serve
    // as its upper limit.
    cb.m_lambda_max = length;
    btVector3 e(inflate, inflate, inflate);
    // A swept sphere is covered by growing the tested bounds by its radius; a plain ray passes 0.
    impl.broadphase->rayTest(ToBt(from), ToBt(from + dir * length), cb, -e, e);
}

// The collision object and world pose under which a collider's Bullet shape sits.
const btCollisionObject* ShapeHolder(const ColliderProxy* c) {
    // A part of a compound has no object of its own in the world and is held by its owner's body.
    // Null means that nothing holds the shape at present, which callers treat as a miss.
    if (c->inCompound) return c->owner ? c->owner->body.get() : nullptr;
    return c->objectInWorld ? c->object.get() : nullptr;
}

// The ray's length: the maximum distance, cut to what reaches past everything in the world.
float ClampLength(btBroadphaseInterface& bp, const glm::vec3& origin, float maxDistance) {
    btVector3 lo, hi;
    bp.getBroadphaseAabb(lo, hi);
    // Takes the farthest extent on each axis, so the diagonal is at least as long as the way to
    // any point of the world's bounds. With bounds from -10 to 10 and the origin in the middle,
    // the reach is about 17.3 + 1, so an infinite maximum becomes about 18.3 and a maximum of 5
    // stays 5.
    glm::vec3 far = glm::max(glm::abs(ToGlm(lo) - origin), glm::abs(ToGlm(hi) - origin));
    float reach = glm::length(far) + 1.0f;
    // The end point is computed as origin plus direction times length, so the length must be
    // finite even when the bounds are not.
    if (!std::isfinite(reach)) reach = 1e5f;
    return std::min(maxDistance, std::min(reach, 1e6f));
}

void FillHit(RaycastHit& hit, Collider* c, const glm::vec3& point, const glm::vec3& normal, float distance) {
    hit.point = point;
    hit.normal = Vector3::Normalized(normal);
    hit.distance = distance;
    hit.collider = c;
    hit.rigidbody = c->attachedRigidbody();
    // A collider with a body reports the body's transform, so that hits on different parts of one
    // body lead to the same place.
    hit.transform = hit.rigidbody ? hit.rigidbody->transform() : c->transform();
}

// Expands the gathered objects into single colliders and applies the mask and trigger rule to
// each, since a body may mix layers. SimOf is not checked for null here because the gathering
// filter has already refused objects without one.
template <class Visit>
void ForEachCandidateCollider(const PhysicsImpl& impl, int mask, bool triggers, Visit visit) {
    for (const btCollisionObject* obj : impl.candidates) {
        SimObject* s = SimOf(obj);
        if (s->kind == SimObject::Kind::Collider) {
            auto* c = static_cast<ColliderProxy*>(s);
            if (impl.QueryAccepts(c, mask, triggers)) visit(c);
        } else {
            for (ColliderProxy* c : static_cast<BodyProxy*>(s)->solids)
                if (impl.QueryAccepts(c, mask, triggers)) visit(c);
        }
    }
}

// The nearest of the candidates that a query hits; ties go to the lower collider instance id.
struct NearestHit {
    ColliderProxy* best = nullptr;
    float t = Mathf::Infinity;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    // A first candidate at a finite distance beats the infinite start value, so `best` is set
    // before the tie rule reads it. The id rule keeps the answer independent of the order in which
    // the broadphase lists objects.
    void Consider(ColliderProxy* c, float candidateT, const glm::vec3& p, const glm::vec3& n) {
        if (candidateT < t ||
            (candidateT == t && c->collider->GetInstanceID() < best->collider->GetInstanceID())) {
            best = c;
            t = candidateT;
            point = p;
            normal = n;
        }
    }
};

NearestHit NearestRayHit(const PhysicsImpl& impl, const glm::vec3& origin, const glm::vec3& dir, float length,
                         int mask, bool triggers) {
    NearestHit nearest;
    ForEachCandidateCollider(impl, mask, triggers, [&](ColliderProxy* c) {
        float t;
        glm::vec3 n;
        // The point is left at zero because it follows from the distance and is computed once for
        // the winner below.
        if (impl.RayCollider(c, origin, dir, length, t, n)) nearest.Consider(c, t, glm::vec3(0.0f), n);
    });
    // Means something only when `best` is set, since the distance is otherwise still infinite;
    // callers check `best` first.
    nearest.point = origin + dir * nearest.t;
    return nearest;
}

NearestHit NearestSweepHit(const PhysicsImpl& impl, float radius, const glm::vec3& origin,
                           const glm::vec3& dir, float length, int mask, bool triggers) {
    NearestHit nearest;
    ForEachCandidateCollider(impl, mask, triggers, [&](ColliderProxy* c) {
        float t;
        glm::vec3 p, n;
        // Unlike a ray hit, the contact point is not on the path of the sphere's centre, so it has
        // to be kept with each candidate.
        if (impl.SweepCollider(c, radius, origin, dir, length, t, p, n)) nearest.Consider(c, t, p, n);
    });
    return nearest;
}

// Whether the broadphase's ray test from `from` along `dir` (inflated by `inflate`) reaches the object:
// the very test its tree makes on each of its leaves, so that a subset chosen this way is the set that
// test would gather.
bool RayReachesLeaf(const btCollisionObject* obj, const btVector3& from, const btVector3& directionInverse,
                    const unsigned int signs[3], float length, float inflate) {
    // The cast holds only while the world uses Bullet's dynamic tree broadphase, whose proxies
    // carry the leaf.
    const auto* proxy = static_cast<const btDbvtProxy*>(obj->getBroadphaseHandle());
    if (!proxy || !proxy->leaf) return false;
    const btVector3 aabbMin(-inflate, -inflate, -inflate), aabbMax(inflate, inflate, inflate);
    // Grows the leaf's box by `inflate` on both ends: an extent from 2 to 4 with 0.5 becomes 1.5
    // to 4.5.
    const btVector3 bounds[2] = {proxy->leaf->volume.Mins() - aabbMax, proxy->leaf->volume.Maxs() - aabbMin};
    btScalar tmin = 1.0f, lambdaMin = 0.0f;
    return btRayAabb2(from, directionInverse, signs, bounds, tmin, lambdaMin, length);
}

}  // namespace

// Tests one collider and gives the distance and normal of the entry; `t` and `normal` are meant to
// be read only after a true result.
bool PhysicsImpl::RayCollider(const ColliderProxy* c, const glm::vec3& origin, const glm::vec3& dir,
                              float length, float& t, glm::vec3& normal) const {
    if (c->collider->shape() != ColliderShape::Mesh) {
        // Exact entry into the primitive; a ray that starts inside it does not report it.
        return geometry::RayIntersect(c->collider->geometry(), origin, dir, t, normal) && t <= length;
    }
    // Backface filtering alone would let a ray that starts in a closed mesh leave it and then hit
    // another front face of the same mesh, so such a start is refused as a whole.
    if (InsideClosedMesh(*static_cast<const MeshCollider*>(c->collider), origin)) return false;
    const btCollisionObject* holder = ShapeHolder(c);
    if (!holder || !c->shape) return false;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    // A compound part's pose is its own and not that of the body, so it is worked out for the
    // collider.
    btTransform pose = c->inCompound ? ColliderPose(c) : holder->getWorldTransform();
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to),
                                    const_cast<btCollisionObject*>(holder), c->shape.get(), pose, cb);
    if (!cb.hasHit()) return false;
    // Bullet reports the hit as a fraction of the segment: 0.25 of a length of 20 is a distance of
    // 5.
    t = cb.m_closestHitFraction * length;
    normal = ToGlm(cb.m_hitNormalWorld);
    return true;
}

bool PhysicsImpl::SweepCollider(const ColliderProxy* c, float radius, const glm::vec3& origin,
                                const glm::vec3& dir, float length, float& t, glm::vec3& point,
                                glm::vec3& normal) const {
    // A collider that the sphere overlaps at its start is not reported.
    if (DistanceTo(c, origin, radius) < radius - 1e-5f) return false;
    // The small slack in the overlap test above lets a sphere that merely touches a surface at its
    // start still be swept against it.
    if (c->collider->shape() != ColliderShape::Mesh)
        return geometry::SphereSweep(c->collider->geometry(), radius, origin, dir, t, point, normal) &&
               t <= length;
    // The overlap test sees only nearby triangles, so a small sphere deep inside a large closed
    // mesh passes it and has to be caught here.
    if (InsideClosedMesh(*static_cast<const MeshCollider*>(c->collider), origin)) return false;
    const btCollisionObject* holder = ShapeHolder(c);
    if (!holder || !c->shape) return false;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    btCollisionWorld::ClosestConvexResultCallback cb(from, to);
    btSphereShape sphere(radius);
    btTransform pose = c->inCompound ? ColliderPose(c) : holder->getWorldTransform();
    // Sweeps against this one shape under the given pose. The last argument is the allowed
    // penetration, and with 0 the hit is taken at first touch.
    btCollisionWorld::objectQuerySingle(
        &sphere, btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
        const_cast<btCollisionObject*>(holder), c->shape.get(), pose, cb, 0.0f);
    if (!cb.hasHit()) return false;
    t = cb.m_closestHitFraction * length;
    point = ToGlm(cb.m_hitPointWorld);
    normal = ToGlm(cb.m_hitNormalWorld);
    return true;
}

// Works in two ways: without `all` it finds the nearest hit and fills `hit` if given; with `all`
// it stores every hit in order and does not touch `hit`.
bool PhysicsImpl::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int mask,
                          QueryTriggerInteraction q, RaycastHit* hit, std::vector<RaycastHit>* all) {
    Flush();
    RefreshBounds();
    // Cleared before the early return, so that a refused query does not leave old hits in the
    // caller's list.
    if (all) all->clear();
    glm::vec3 dir = Vector3::Normalized(direction);
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones.
    if (dir == Vector3::zero || !(maxDistance > 0.0f)) return false;
    float length = ClampLength(*broadphase, origin, maxDistance);
    bool triggers = HitsTriggers(q);
    GatherAlong(*this, QueryFilter{this, mask, triggers}, origin, dir, length, 0.0f);
    if (!all) {
        const NearestHit nearest = NearestRayHit(*this, origin, dir, length, mask, triggers);
        if (!nearest.best) return false;
        if (hit) FillHit(*hit, nearest.best->collider, nearest.point, nearest.normal, nearest.t);
        return true;
    }
    // Borrows the overlap list to hold distance, id and collider; `hitNormals` runs parallel to
    // it, entry for entry.
    overlaps.clear();
    hitNormals.clear();
    ForEachCandidateCollider(*this, mask, triggers, [&](ColliderProxy* c) {
        float t;
        glm::vec3 n;
        if (!RayCollider(c, origin, dir, length, t, n)) return;
        overlaps.push_back({t, c->collider->GetInstanceID(), c->collider});
        hitNormals.push_back(n);
    });
    {
        hitOrder.resize(overlaps.size());
        for (size_t i = 0; i < hitOrder.size(); ++i) hitOrder[i] = i;
        // Sorts indices instead of entries so that the two parallel lists stay matched. Hits found
        // at distances 4 and 2 give the order 1, 0.
        std::sort(hitOrder.begin(), hitOrder.end(), [&](size_t x, size_t y) {
            return overlaps[x].distance != overlaps[y].distance ? overlaps[x].distance < overlaps[y].distance
                                                                : overlaps[x].id < overlaps[y].id;
        });
        for (size_t i : hitOrder) {
            RaycastHit h;
            FillHit(h, overlaps[i].collider, origin + dir * overlaps[i].distance, hitNormals[i],
                    overlaps[i].distance);
            all->push_back(h);
        }
        overlaps.clear();
        return !all->empty();
    }
}

bool PhysicsImpl::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                             float maxDistance, int mask, QueryTriggerInteraction q, RaycastHit& hit) {
    Flush();
    RefreshBounds();
    glm::vec3 dir = Vector3::Normalized(direction);
    // A radius of 0 is refused here, whereas CastBatch makes a ray of it.
    if (dir == Vector3::zero || !(maxDistance > 0.0f) || !(radius > 0.0f)) return false;
    float length = ClampLength(*broadphase, origin, maxDistance);
    bool triggers = HitsTriggers(q);
    GatherAlong(*this, QueryFilter{this, mask, triggers}, origin, dir, length, radius);
    const NearestHit nearest = NearestSweepHit(*this, radius, origin, dir, length, mask, triggers);
    if (!nearest.best) return false;
    FillHit(hit, nearest.best->collider, nearest.point, nearest.normal, nearest.t);
    return true;
}

uint32_t PhysicsImpl::CastBatch(std::span<const PhysicsCast> casts, std::span<RaycastHit> hits) {
    Flush();
    RefreshBounds();
    // The result has one bit per cast, hence the limit of 32; casts beyond the limit or beyond the
    // hit buffer are not made.
    const size_t count = std::min({casts.size(), hits.size(), size_t{32}});
    struct Prepared {
        glm::vec3 dir;
        float length;
        bool valid;
    };
    std::array<Prepared, 32> prepared;
    // The box starts inside out, so it still has lo above hi when no cast is valid, and the search
    // below is then skipped.
    glm::vec3 lo(Mathf::Infinity), hi(-Mathf::Infinity);
    for (size_t i = 0; i < count; ++i) {
        const PhysicsCast& cast = casts[i];
        Prepared& p = prepared[i];
        p.dir = Vector3::Normalized(cast.direction);
        // Invalid casts keep an unset length, so `valid` must be checked before anything else in
        // the entry is used.
        p.valid = p.dir != Vector3::zero && cast.maxDistance > 0.0f && cast.radius >= 0.0f;
        if (!p.valid) continue;
        p.length = ClampLength(*broadphase, cast.origin, cast.maxDistance);
        const glm::vec3 end = cast.origin + p.dir * p.length;
        lo = glm::min(lo, glm::min(cast.origin, end) - cast.radius);
        hi = glm::max(hi, glm::max(cast.origin, end) + cast.radius);
    }
    // The box around every cast, with room for rounding: each cast picks its own candidates out of it.
    const glm::vec3 room = glm::vec3(0.01f) + 1e-5f * glm::max(glm::abs(lo), glm::abs(hi));
    batchCandidates.clear();
    if (lo.x <= hi.x) {
        AabbCallback cb;
        // The casts may differ in mask and trigger rule, so the shared search accepts all layers
        // and triggers, and each cast filters the result for itself.
        cb.filter = QueryFilter{this, ~0, true};
        cb.out = &batchCandidates;
        broadphase->aabbTest(ToBt(lo - room), ToBt(hi + room), cb);
    }
    uint32_t found = 0;
    for (size_t i = 0; i < count; ++i) {
        const PhysicsCast& cast = casts[i];
        const Prepared& p = prepared[i];
        if (!p.valid) continue;
        const bool triggers = HitsTriggers(cast.triggers);
        const QueryFilter filter{this, cast.layerMask, triggers};
        const btVector3 from = ToBt(cast.origin);
        btVector3 directionInverse;
        unsigned int signs[3];
        for (int k = 0; k < 3; ++k) {
            directionInverse[k] = p.dir[k] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / p.dir[k];
            signs[k] = directionInverse[k] < 0.0f;
        }
        // The candidate list is rebuilt for each cast, as the nearest-hit functions read their
        // colliders from it.
        candidates.clear();
        for (const btCollisionObject* obj : batchCandidates)
            if (filter.Candidate(obj->getBroadphaseHandle()) &&
                RayReachesLeaf(obj, from, directionInverse, signs, p.length, cast.radius))
                candidates.push_back(obj);
        const NearestHit nearest =
            cast.radius > 0.0f
                ? NearestSweepHit(*this, cast.radius, cast.origin, p.dir, p.length, cast.layerMask, triggers)
                : NearestRayHit(*this, cast.origin, p.dir, p.length, cast.layerMask, triggers);
        // A miss leaves hits[i] as it was, so callers must go by the bit and not by the contents.
        if (!nearest.best) continue;
        FillHit(hits[i], nearest.best->collider, nearest.point, nearest.normal, nearest.t);
        // If casts 0 and 2 hit, the result is 1 + 4 = 5.
        found |= 1u << i;
    }
    return found;
}

// Leaves its result in `overlaps`, sorted by distance and then by instance id. The list is emptied
// before the radius is checked, so a negative or NaN radius gives no results, while 0 is allowed
// and asks what lies at the point.
void PhysicsImpl::Overlap(const glm::vec3& center, float radius, int mask, QueryTriggerInteraction q) {
    Flush();
    RefreshBounds();
    overlaps.clear();
    if (!(radius >= 0.0f)) return;
    candidates.clear();
    AabbCallback cb;
    cb.filter = QueryFilter{this, mask, HitsTriggers(q)};
    cb.out = &candidates;
    glm::vec3 e(radius);
    // The box around the sphere also catches objects near its corners. With radius 2, one whose
    // nearest point is offset by (1.9, 1.9, 0) passes here but is about 2.69 away, so the exact
    // distance below drops it.
    broadphase->aabbTest(ToBt(center - e), ToBt(center + e), cb);
    auto consider = [&](ColliderProxy* c) {
        if (!QueryAccepts(c, mask, cb.filter.triggers)) return;
        float d = DistanceTo(c, center, radius);
        if (d <= radius) overlaps.push_back({d, c->collider->GetInstanceID(), c->collider});
    };
    for (const btCollisionObject* obj : candidates) {
        SimObject* s = SimOf(obj);
        if (s->kind == SimObject::Kind::Collider) {
            consider(static_cast<ColliderProxy*>(s));
        } else {
            for (ColliderProxy* c : static_cast<BodyProxy*>(s)->solids) consider(c);
        }
    }
    std::sort(overlaps.begin(), overlaps.end(), [](const OverlapHit& x, const OverlapHit& y) {
        return x.distance != y.distance ? x.distance < y.distance : x.id < y.id;
    });
}

}  // namespace engine

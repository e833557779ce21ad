#pragma once

// Internal to the physics module: the Bullet world behind PhysicsWorld and the physics components.
// Only the physics sources include this header; no public header names a Bullet type.

#include <array>
#include <compare>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Object.h"
#include "engine/core/RecycledMemory.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Engine;
class HingeJoint;
class Rigidbody;
class Transform;
struct BodyProxy;
struct PhysicsImpl;

inline btVector3 ToBt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}

/// A list that comes and goes with a collider or a body: its storage is the physics pool's.
template <class T>
using PooledVector = std::vector<T, RecycledMemory::Allocator<T>>;

/// What the user pointer of a Bullet collision object points at. Proxies come from the physics pool, as
/// Bullet's objects do.
struct SimObject : RecycledMemory::Pooled {
    enum class Kind : uint8_t { Collider, Body };
    explicit SimObject(Kind k) : kind(k) {}
    Kind kind;
    /// Moved since Bullet last computed its bounds; see `PhysicsImpl::staleBounds`.
    bool boundsStale = false;
    /// What the pair filter reads, set whenever the object joins the world: its body (objects of one
    /// body never pair), layer bits and the layers they collide with, trigger, dynamic body.
    bool pairTrigger = false;
    bool pairDynamic = false;
    const void* pairBody = nullptr;
    uint32_t pairBits = 0;
    uint32_t pairMask = 0;
};

/// Whether Bullet should look at a pair: the layer matrix; a trigger needs a body on one side, a
/// collision a dynamic body.
inline bool PairAllowed(const SimObject& a, const SimObject& b) {
    if (a.pairBody && a.pairBody == b.pairBody) return false;
    if ((a.pairBits & b.pairMask) == 0) return false;
    if (a.pairTrigger || b.pairTrigger) return a.pairBody != nullptr || b.pairBody != nullptr;
    return a.pairDynamic || b.pairDynamic;
}

/// Bullet's contact-added hook: friction and bounciness of a new contact from the two colliders'
/// materials.
bool CombineSurfaces(btManifoldPoint& point, const btCollisionObjectWrapper* side0, int part0, int index0,
                     const btCollisionObjectWrapper* side1, int part1, int index1);

inline SimObject* SimOf(const btCollisionObject* obj) {
    return static_cast<SimObject*>(obj->getUserPointer());
}

/// A collider in the world. A solid collider with a body is a part of that body's shape; any other
/// collider (static, or a trigger) has a collision object of its own, which follows its transform.
struct ColliderProxy final : SimObject {
    ColliderProxy() : SimObject(Kind::Collider) {}

    PhysicsImpl* world = nullptr;
    Collider* collider = nullptr;
    Transform* transform = nullptr;  // the collider's, looked at every step
    uint32_t generation = 0;
    int listIndex = -1;

    BodyProxy* owner = nullptr;  // the body it moves with
    Ref<Rigidbody> eventBody;    // the body whose object receives its events (kept through a removal)
    bool placed = false;
    bool inCompound = false;
    bool trigger = false;
    bool shapeDirty = true;
    int layer = 0;
    uint64_t stamp = 0;
    glm::vec3 scale{1.0f};
    glm::vec3 builtHalfExtents{0.0f};  // a box shape's, as built: its local scaling is relative to them

    std::unique_ptr<btCollisionShape> shape;
    PooledVector<float> meshVertices;
    PooledVector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btCollisionObject> object;
    bool objectInWorld = false;
    /// Its transform is on the world's change list (and it is in `watchedColliders` under this id).
    Transform* watched = nullptr;
    int watchedId = 0;
};

/// A body in the world: one Bullet rigid body whose shape is its single collider's, or a compound of its
/// solid colliders (or empty).
struct BodyProxy final : SimObject {
    BodyProxy() : SimObject(Kind::Body) {}

    Rigidbody* rb = nullptr;
    Transform* transform = nullptr;  // the body's, looked at every step
    int listIndex = -1;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    PooledVector<ColliderProxy*> solids;                 // by collider id; the compound's child order
    PooledVector<ColliderProxy*> triggers;               // own objects that follow this body
    btTransform comOffset = btTransform::getIdentity();  // body frame in the transform's frame
    bool hasComOffset = false;                           // false while comOffset is the identity
    bool inWorld = false;
    bool rebuild = true;
    bool kinematic = false;
    uint32_t rebuildCount = 0;
    uint64_t stamp = 0;
    uint32_t layerBits = 0;
    uint32_t collideMask = 0;
    int depth = 0;
    glm::vec3 stepVelocity{0.0f};
    glm::vec3 pendingAngularAcceleration{0.0f};
    glm::vec3 lastWrittenPosition{0.0f};
    glm::quat lastWrittenRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct JointProxy : RecycledMemory::Pooled {
    HingeJoint* joint = nullptr;
    int listIndex = -1;
    std::unique_ptr<btHingeConstraint> constraint;
    BodyProxy* a = nullptr;
    BodyProxy* b = nullptr;
    uint32_t aCount = 0;
    uint32_t bCount = 0;
    bool dirty = true;
    bool warned = false;
};

struct PhysicsImpl {
    explicit PhysicsImpl(Engine& engine);
    ~PhysicsImpl();

    // Membership (called by the components).
    void AddCollider(Collider* c);
    /// Ends the collider's contacts with exit events unless `dispatch` is false.
    void RemoveCollider(Collider* c, bool dispatch = true);
    void ColliderChanged(Collider* c, bool placement);
    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void BodyChanged(Rigidbody* rb, bool rebuild);
    void AddJoint(HingeJoint* j);
    void RemoveJoint(HingeJoint* j);
    void JointChanged(HingeJoint* j, bool rebuild);

    // The step.
    void Step(float dt);
    void Flush();
    void Sync();

    // Queries.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int mask,
                 QueryTriggerInteraction q, RaycastHit* hit, std::vector<RaycastHit>* all);
    bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance,
                    int mask, QueryTriggerInteraction q, RaycastHit& hit);
    bool RayCollider(const ColliderProxy* c, const glm::vec3& origin, const glm::vec3& dir, float length,
                     float& t, glm::vec3& normal) const;
    bool SweepCollider(const ColliderProxy* c, float radius, const glm::vec3& origin, const glm::vec3& dir,
                       float length, float& t, glm::vec3& point, glm::vec3& normal) const;
    /// See `Physics::CastBatch`.
    uint32_t CastBatch(std::span<const PhysicsCast> casts, std::span<RaycastHit> hits);
    /// Fills `overlaps`, nearest first.
    void Overlap(const glm::vec3& center, float radius, int mask, QueryTriggerInteraction q);

    // Helpers.
    bool LayersCollide(int a, int b) const { return (layerMasks[static_cast<size_t>(a)] >> b) & 1u; }
    bool HitsTriggers(QueryTriggerInteraction q) const {
        return q == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers
                                                       : q == QueryTriggerInteraction::Collide;
    }
    bool QueryAccepts(const ColliderProxy* c, int mask, bool triggers) const;
    ColliderProxy* Resolve(const btCollisionObject* obj, int childIndex) const;
    /// Distance from `p` to the collider as last synchronised (0 inside a primitive); `limit` bounds the
    /// search of meshes.
    float DistanceTo(const ColliderProxy* c, const glm::vec3& p, float limit) const;
    /// Brings the bounds of the objects moved since the last step up to date (queries call it).
    void RefreshBounds();
    void ApplyFactors(BodyProxy* b);
    void WakeUp(BodyProxy* b);

    Engine& engine;
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};
    bool queriesHitTriggers = true;
    std::array<uint32_t, 32> layerMasks{};
    float fixedDeltaTime = 0.02f;

    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::vector<std::unique_ptr<ColliderProxy>> colliders;  // in joining order
    std::vector<std::unique_ptr<BodyProxy>> bodies;
    std::vector<std::unique_ptr<JointProxy>> joints;
    std::vector<BodyProxy*> writeOrder;  // dynamic bodies are written back parents first
    bool writeOrderDirty = true;
    // The transforms of the colliders with objects of their own (static ones, triggers) that changed
    // since the last synchronisation: the step looks at these only.
    std::vector<Transform*> changedTransforms;
    // Those colliders by transform (then by collider id), to find a changed transform's colliders.
    struct WatchedCollider {
        Transform* transform;
        int id;
        ColliderProxy* collider;
        auto operator<=>(const WatchedCollider& o) const {
            return transform != o.transform ? std::compare_three_way()(transform, o.transform) : id <=> o.id;
        }
        bool operator==(const WatchedCollider& o) const = default;
    };
    std::vector<WatchedCollider> watchedColliders;
    std::vector<ColliderProxy*> syncScratch;
    // Awake objects moved outside Bullet's step. Bullet computes their bounds again at the start of its
    // next step, so they are only brought up to date when a query needs them first.
    std::vector<SimObject*> staleBounds;
    uint32_t nextGeneration = 1;
    bool dirty = false;
    bool membershipDirty = false;
    bool filterDirty = false;

    // Contacts of the last step, by the pair key (lower collider id, higher collider id).
    struct Pair {
        uint64_t key;
        Collider* a;
        Collider* b;
        uint32_t genA;
        uint32_t genB;
        bool trigger;
        bool delivered;
    };
    std::vector<Pair> pairs;
    // The contacts a leaving collider ends, kept between removals; a removal inside an exit hook appends
    // after the ones being delivered.
    struct EndingContact {
        Ref<Collider> other;
        bool trigger;
    };
    std::vector<EndingContact> endingContacts;

    // Scratch, kept between steps so that a step allocates nothing once warmed up.
    struct ContactRecord {
        uint64_t key;
        int order;
        ColliderProxy* a;
        ColliderProxy* b;
        glm::vec3 point;
        glm::vec3 normal;  // towards a
        float distance;
        float impulse;
    };
    struct CurrentPair {
        Pair pair;
        int first;
        int count;
    };
    enum class EventKind : uint8_t { Enter, Stay, Exit };
    struct PendingEvent {
        EventKind kind;
        bool trigger;
        uint64_t key;
        Ref<Collider> a;
        Ref<Collider> b;
        uint32_t genA;
        uint32_t genB;
        int collisionA;
        int collisionB;
        // The event's contact records, and whether each side's collision was filled from them: a side
        // whose objects have no component with the event's hook is filled only if one joins.
        int first = -1;
        int count = 0;
        bool filledA = false;
        bool filledB = false;
    };
    std::vector<ContactRecord> records;
    std::vector<CurrentPair> current;
    std::vector<Pair> nextPairs;
    std::vector<PendingEvent> events;
    std::vector<Collision> collisionPool;
    // One per nesting depth; a deque, so a nested dispatch that adds a depth keeps the outer lists in place.
    std::deque<std::vector<Ref<Component>>> receiverScratch;
    int dispatchDepth = 0;
    struct OverlapHit {
        float distance;
        int id;
        Collider* collider;
    };
    std::vector<OverlapHit> overlaps;
    std::vector<const btCollisionObject*> candidates;
    std::vector<const btCollisionObject*> batchCandidates;  // around all the casts of a batch
    std::vector<glm::vec3> hitNormals;
    std::vector<size_t> hitOrder;
    std::vector<RaycastHit> rayHits;  // the fixed-buffer ray query's, reused
    /// Gives the scratch lists above their room for a busy level up front.
    void ReserveScratch();
    /// At least `count` collisions in `collisionPool`, each with room for a manifold's points.
    void GrowCollisionPool(size_t count);

    PhysicsStats stats;

private:
    void Place(ColliderProxy* c);
    void Unplace(ColliderProxy* c);
    BodyProxy* FindOwner(const Collider* c) const;
    void BuildShape(ColliderProxy* c, bool forBody);
    bool RescaleBox(ColliderProxy* c);
    void RefreshRescaledBody(BodyProxy* b);
    void BuildObject(ColliderProxy* c);
    void RemoveObject(ColliderProxy* c);
    void MarkBoundsStale(SimObject* s);
    void ForgetBounds(SimObject* s);
    void SyncCollider(ColliderProxy* c);
    static int Depth(const BodyProxy* b);
    /// A body's Bullet body made again from its solids and settings, in these steps.
    void RebuildBody(BodyProxy* b);
    void LeaveWorldForRebuild(BodyProxy* b);
    /// The body's shape (its one convex collider's, a compound of them, or empty) and its offset from
    /// the transform; `inv` is the inverse of the transform's pose.
    btCollisionShape* ComposeBodyShape(BodyProxy* b, const btTransform& inv);
    void SetPairFilter(BodyProxy* b);
    void SetMassAndFlags(BodyProxy* b, btCollisionShape* used);
    void SetMotion(BodyProxy* b, const btTransform& pose, const btVector3& linear, const btVector3& angular);
    void JoinWorld(BodyProxy* b);
    void FlushJoints();
    void RemoveConstraint(JointProxy* j);
    void ReAddEverything();

public:
    btTransform ColliderPose(const ColliderProxy* c) const;

private:
    void UpdateChildTransforms(BodyProxy* b);
    void SetBodyPose(BodyProxy* b, bool teleport);
    void WriteBack();
    void FollowBody(BodyProxy* b);
    void CollectContacts();
    void DiffAndDispatch();
    void FillCollision(Collision& out, Collider* self, Collider* other, Rigidbody* selfBody,
                       Rigidbody* otherBody, const ContactRecord* first, int count, bool selfIsA);
    void Deliver(EventKind kind, bool trigger, Collider* self, Rigidbody* selfBody, Collider* other,
                 const Collision* collision);
    void MarkDelivered(uint64_t key);
    /// The component hook an event calls (a `ContactHook` bit).
    static uint8_t HookOf(EventKind kind, bool trigger);
    /// Whether a component of the collider's object or of its body's has the hook.
    static bool Hears(const Collider* self, const Rigidbody* selfBody, uint8_t hook);
    /// Fills one side's collision of a pending event (`a` is the pair's lower side).
    void FillSide(PendingEvent& e, bool sideA);
};

/// Pair key of two colliders: lower instance id in the high half.
inline uint64_t PairKey(const Collider* a, const Collider* b) {
    uint32_t ia = static_cast<uint32_t>(a->GetInstanceID()), ib = static_cast<uint32_t>(b->GetInstanceID());
    if (ia > ib) std::swap(ia, ib);
    return (static_cast<uint64_t>(ia) << 32) | ib;
}

}  // namespace engine

#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/ParticleCollisions.h"
#include "engine/physics/PhysicsMemory.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {

namespace {

const TypeRegistration<PhysicsSettings> kPhysicsSettingsType{"PhysicsSettings"};

constexpr float kBoxMargin = 0.04f;

class FilterCallback final : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const SimObject* s0 = SimOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        const SimObject* s1 = SimOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        return s0 && s1 && PairAllowed(*s0, *s1);
    }
};

// Children of a body's compound shape check the layer matrix one by one.
bool ChildShapesCollide(const btCollisionShape* a, const btCollisionShape* b) {
    auto* ca = static_cast<const ColliderProxy*>(a->getUserPointer());
    auto* cb = static_cast<const ColliderProxy*>(b->getUserPointer());
    if (!ca || !cb) return true;
    return ca->world->LayersCollide(ca->layer, cb->layer);
}

float MaxComponent(const glm::vec3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

// A body without solids (an empty shape) still needs an inertia, as a small sphere of its mass.
btVector3 LocalInertia(BodyProxy* b, btCollisionShape* used, float mass) {
    if (used == &b->empty) return btVector3(1, 1, 1) * (0.4f * mass);
    btVector3 inertia(0, 0, 0);
    used->calculateLocalInertia(mass, inertia);
    return inertia;
}

float InnerRadius(const btCollisionShape* shape) {
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            return static_cast<const btSphereShape*>(shape)->getRadius();
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
            return std::min(h.x(), std::min(h.y(), h.z()));
        }
        case CAPSULE_SHAPE_PROXYTYPE:
            return static_cast<const btCapsuleShape*>(shape)->getRadius();
        default: {
            btVector3 lo, hi;
            shape->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 h = (hi - lo) * 0.5f;
            return std::min(h.x(), std::min(h.y(), h.z()));
        }
    }
}

}  // namespace

// ---- PhysicsSettings -------------------------------------------------------------------------------

void PhysicsSettings::Fields(FieldVisitor& f) {
    Object::Fields(f);
    f("gravity", gravity);
    f("queriesHitTriggers", queriesHitTriggers);
    f("layerCollisionMatrix", layerCollisionMatrix);
}

// ---- Construction ----------------------------------------------------------------------------------

PhysicsImpl::PhysicsImpl(Engine& e) : engine(e) {
    PhysicsMemory::Install();  // done before main already; here so that the pool is always linked in
    const ProjectSettings& project = e.projectSettings();
    for (size_t i = 0; i < 32; ++i) layerMasks[i] = project.layerCollisionMatrix[i];
    gravity = project.gravity;
    queriesHitTriggers = project.queriesHitTriggers;
    fixedDeltaTime = e.settings().fixedDeltaTime;
    configuration = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(configuration.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      configuration.get());
    world->setGravity(ToBt(gravity));
    // Static colliders only get new bounds when they move; see Sync.
    world->setForceUpdateAllAabbs(false);
    filter = std::make_unique<FilterCallback>();
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    gCompoundChildShapePairCallback = &ChildShapesCollide;
    gCompoundCompoundChildShapePairCallback = &ChildShapesCollide;
    gContactAddedCallback = &CombineSurfaces;
    ReserveScratch();
}

void PhysicsImpl::ReserveScratch() {
    // Room for a busy level (its contacts, events, moved objects and queries), so that a first play
    // reaches no new peak of these lists.
    constexpr size_t kContacts = 1024, kPairs = 512, kObjects = 4096, kHits = 256, kDepths = 4;
    colliders.reserve(kObjects);
    bodies.reserve(kObjects);
    writeOrder.reserve(kObjects);
    records.reserve(kContacts);
    current.reserve(kPairs);
    pairs.reserve(kPairs);
    nextPairs.reserve(kPairs);
    events.reserve(kPairs);
    endingContacts.reserve(kHits);
    changedTransforms.reserve(kObjects);
    watchedColliders.reserve(kObjects);
    syncScratch.reserve(kObjects);
    staleBounds.reserve(kObjects);
    overlaps.reserve(kHits);
    candidates.reserve(kHits);
    batchCandidates.reserve(kHits);
    hitNormals.reserve(kHits);
    hitOrder.reserve(kHits);
    rayHits.reserve(kHits);
    while (receiverScratch.size() < kDepths) receiverScratch.emplace_back().reserve(kHits);
    GrowCollisionPool(kHits);
}

PhysicsImpl::~PhysicsImpl() {
    // Components leave the world before the engine destroys its modules; whatever is left goes quietly.
    staleBounds.clear();
    for (auto& j : joints) RemoveConstraint(j.get());
    for (auto& c : colliders) RemoveObject(c.get());
    for (auto& b : bodies)
        if (b->inWorld) world->removeRigidBody(b->body.get());
    joints.clear();
    colliders.clear();
    bodies.clear();
    world.reset();
    gCompoundChildShapePairCallback = nullptr;
    gCompoundCompoundChildShapePairCallback = nullptr;
    gContactAddedCallback = nullptr;
}

// ---- Membership --------------------------------------------------------------------------------------

void PhysicsImpl::AddCollider(Collider* c) {
    if (c->_proxy) return;
    auto proxy = std::make_unique<ColliderProxy>();
    proxy->world = this;
    proxy->collider = c;
    proxy->transform = c->transform();
    proxy->generation = nextGeneration++;
    proxy->listIndex = static_cast<int>(colliders.size());
    c->_proxy = proxy.get();
    colliders.push_back(std::move(proxy));
    membershipDirty = dirty = true;
}

void PhysicsImpl::RemoveCollider(Collider* c, bool dispatch) {
    ColliderProxy* p = c->_proxy;
    if (!p) return;

    // The contacts end now: take them out of the pair list before any hook can run.
    const size_t firstEnding = endingContacts.size();
    for (size_t i = 0; i < pairs.size();) {
        Pair& pr = pairs[i];
        if (pr.a == c || pr.b == c) {
            if (pr.delivered) endingContacts.push_back({Ref<Collider>(pr.a == c ? pr.b : pr.a), pr.trigger});
            pairs.erase(pairs.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    Ref<Rigidbody> body = p->owner ? Ref<Rigidbody>(p->owner->rb) : p->eventBody;

    Unplace(p);
    c->_proxy = nullptr;
    int index = p->listIndex;
    colliders.erase(colliders.begin() + index);
    for (size_t i = static_cast<size_t>(index); i < colliders.size(); ++i)
        colliders[i]->listIndex = static_cast<int>(i);

    if (dispatch && !engine.quitRequested()) {
        Ref<Collider> self(c);
        const size_t endOfEnding = endingContacts.size();
        for (size_t i = firstEnding; i < endOfEnding; ++i) {
            // A copy: a removal inside a hook appends to the list, which may move.
            const EndingContact e = endingContacts[i];
            Collider* other = e.other.get();
            if (!other || !self) continue;
            Rigidbody* otherBody = other->attachedRigidbody();
            Collision forSelf, forOther;
            if (!e.trigger) {
                FillCollision(forSelf, c, other, body.get(), otherBody, nullptr, 0, true);
                FillCollision(forOther, other, c, otherBody, body.get(), nullptr, 0, true);
            }
            bool selfFirst = c->GetInstanceID() < other->GetInstanceID();
            if (selfFirst) Deliver(EventKind::Exit, e.trigger, c, body.get(), other, &forSelf);
            if (e.other) Deliver(EventKind::Exit, e.trigger, other, otherBody, c, &forOther);
            if (!selfFirst && self && e.other)
                Deliver(EventKind::Exit, e.trigger, c, body.get(), other, &forSelf);
        }
    }
    endingContacts.erase(endingContacts.begin() + static_cast<long>(firstEnding), endingContacts.end());
}

void PhysicsImpl::ColliderChanged(Collider* c, bool placement) {
    ColliderProxy* p = c->_proxy;
    if (!p) return;
    dirty = true;
    if (placement) membershipDirty = true;
    p->shapeDirty = true;
    if (p->inCompound && p->owner) p->owner->rebuild = true;
}

void PhysicsImpl::AddBody(Rigidbody* rb) {
    if (rb->_proxy) return;
    auto proxy = std::make_unique<BodyProxy>();
    proxy->rb = rb;
    proxy->transform = rb->transform();
    proxy->listIndex = static_cast<int>(bodies.size());
    btRigidBody::btRigidBodyConstructionInfo info(rb->_mass, nullptr, &proxy->empty, btVector3(1, 1, 1));
    proxy->body = std::make_unique<btRigidBody>(info);
    proxy->body->setUserPointer(static_cast<SimObject*>(proxy.get()));
    proxy->body->setLinearVelocity(ToBt(rb->_velocity));
    proxy->body->setAngularVelocity(ToBt(rb->_angularVelocity));
    rb->_proxy = proxy.get();
    bodies.push_back(std::move(proxy));
    membershipDirty = dirty = writeOrderDirty = true;
}

void PhysicsImpl::RemoveBody(Rigidbody* rb) {
    BodyProxy* b = rb->_proxy;
    if (!b) return;
    for (auto& j : joints) {
        if (j->a == b || j->b == b) {
            RemoveConstraint(j.get());
            j->dirty = true;
        }
    }
    for (auto& c : colliders)
        if (c->owner == b) Unplace(c.get());
    ForgetBounds(b);
    if (b->inWorld) world->removeRigidBody(b->body.get());
    b->inWorld = false;
    rb->_velocity = glm::vec3(0.0f);
    rb->_angularVelocity = glm::vec3(0.0f);
    rb->_proxy = nullptr;
    writeOrder.erase(std::remove(writeOrder.begin(), writeOrder.end(), b), writeOrder.end());
    int index = b->listIndex;
    bodies.erase(bodies.begin() + index);
    for (size_t i = static_cast<size_t>(index); i < bodies.size(); ++i)
        bodies[i]->listIndex = static_cast<int>(i);
    membershipDirty = dirty = writeOrderDirty = true;
}

void PhysicsImpl::BodyChanged(Rigidbody* rb, bool rebuild) {
    BodyProxy* b = rb->_proxy;
    if (!b) return;
    if (rebuild) {
        b->rebuild = true;
        dirty = true;
        return;
    }
    ApplyFactors(b);
    WakeUp(b);
}

void PhysicsImpl::AddJoint(HingeJoint* j) {
    if (j->_proxy) return;
    auto proxy = std::make_unique<JointProxy>();
    proxy->joint = j;
    proxy->listIndex = static_cast<int>(joints.size());
    j->_proxy = proxy.get();
    joints.push_back(std::move(proxy));
    dirty = true;
}

void PhysicsImpl::RemoveJoint(HingeJoint* j) {
    JointProxy* p = j->_proxy;
    if (!p) return;
    RemoveConstraint(p);
    j->_proxy = nullptr;
    int index = p->listIndex;
    joints.erase(joints.begin() + index);
    for (size_t i = static_cast<size_t>(index); i < joints.size(); ++i)
        joints[i]->listIndex = static_cast<int>(i);
}

void PhysicsImpl::JointChanged(HingeJoint* j, bool rebuild) {
    JointProxy* p = j->_proxy;
    if (!p) return;
    if (rebuild || !p->constraint) {
        p->dirty = true;
        dirty = true;
        return;
    }
    const JointMotor& m = j->_motor;
    p->constraint->enableAngularMotor(j->_useMotor, m.targetVelocity * Mathf::Deg2Rad,
                                      std::max(0.0f, m.force) * fixedDeltaTime);
    if (p->a) WakeUp(p->a);
    if (p->b) WakeUp(p->b);
}

// ---- Placement and shapes ----------------------------------------------------------------------------

BodyProxy* PhysicsImpl::FindOwner(const Collider* c) const {
    for (Transform* t = c->transform(); t; t = t->parent()) {
        Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>();
        if (rb && rb->_proxy) return rb->_proxy;
    }
    return nullptr;
}

void PhysicsImpl::Place(ColliderProxy* c) {
    BodyProxy* owner = FindOwner(c->collider);
    bool trigger = c->collider->_isTrigger;
    if (c->placed && owner == c->owner && trigger == c->trigger) return;
    Unplace(c);
    c->owner = owner;
    c->eventBody = owner ? owner->rb : nullptr;
    c->trigger = trigger;
    c->placed = true;
    c->shapeDirty = true;
    auto byId = [](const ColliderProxy* x, const ColliderProxy* y) {
        return x->collider->GetInstanceID() < y->collider->GetInstanceID();
    };
    if (owner && !trigger) {
        c->inCompound = true;
        owner->solids.insert(std::upper_bound(owner->solids.begin(), owner->solids.end(), c, byId), c);
        owner->rebuild = true;
    } else {
        c->inCompound = false;
        if (owner)
            owner->triggers.insert(std::upper_bound(owner->triggers.begin(), owner->triggers.end(), c, byId),
                                   c);
    }
}

void PhysicsImpl::Unplace(ColliderProxy* c) {
    if (!c->placed) return;
    BodyProxy* owner = c->owner;
    if (c->inCompound && owner) {
        // The body leaves the world until it is rebuilt, so that Bullet never sees a freed child shape.
        if (owner->inWorld) {
            ForgetBounds(owner);
            world->removeRigidBody(owner->body.get());
            owner->inWorld = false;
        }
        owner->body->setCollisionShape(&owner->empty);
        owner->compound.reset();
        owner->solids.erase(std::find(owner->solids.begin(), owner->solids.end(), c));
        owner->rebuild = true;
        dirty = true;
    } else {
        RemoveObject(c);
        if (owner) owner->triggers.erase(std::find(owner->triggers.begin(), owner->triggers.end(), c));
    }
    c->shape.reset();
    c->meshArray.reset();
    c->placed = false;
    c->inCompound = false;
    c->owner = nullptr;
}

btTransform PhysicsImpl::ColliderPose(const ColliderProxy* c) const {
    ColliderGeometry g = c->collider->geometry();
    return btTransform(ToBt(g.rotation), ToBt(g.center));
}

namespace {
glm::vec3 BoxHalfExtents(const BoxCollider& box, const glm::vec3& safeScale) {
    return glm::max(glm::abs(box.size()) * safeScale * 0.5f, glm::vec3(1e-4f));
}
float BoxMargin(const glm::vec3& h) {
    return std::min(kBoxMargin, 0.25f * std::min(h.x, std::min(h.y, h.z)));
}
}  // namespace

bool PhysicsImpl::RescaleBox(ColliderProxy* c) {
    if (c->collider->shape() != ColliderShape::Box || !c->shape ||
        c->shape->getShapeType() != BOX_SHAPE_PROXYTYPE)
        return false;
    Transform* t = c->collider->transform();
    const glm::vec3 h =
        BoxHalfExtents(*static_cast<BoxCollider*>(c->collider), geometry::SafeScale(t->lossyScale()));
    auto* box = static_cast<btBoxShape*>(c->shape.get());
    box->setLocalScaling(ToBt(h / c->builtHalfExtents));
    box->setMargin(BoxMargin(h));
    c->scale = t->lossyScale();
    return true;
}

void PhysicsImpl::RefreshRescaledBody(BodyProxy* b) {
    btRigidBody* body = b->body.get();
    // The cached contacts hold points on the old faces, which would keep the body where it was.
    if (body->getBroadphaseHandle())
        broadphase->getOverlappingPairCache()->cleanProxyFromPairs(body->getBroadphaseHandle(),
                                                                   dispatcher.get());
    if (b->kinematic) return;
    btCollisionShape* used = body->getCollisionShape();
    const float mass = std::max(b->rb->_mass, 1e-6f);
    body->setMassProps(mass, LocalInertia(b, used, mass));
    body->updateInertiaTensor();
    if (used->isConvex()) {
        const float r = InnerRadius(used);
        body->setCcdMotionThreshold(0.5f * r);
        body->setCcdSweptSphereRadius(0.5f * r);
    }
}

void PhysicsImpl::BuildShape(ColliderProxy* c, bool forBody) {
    Collider* col = c->collider;
    Transform* t = col->transform();
    glm::vec3 s = geometry::SafeScale(t->lossyScale());
    c->scale = t->lossyScale();
    c->stamp = t->worldStamp();
    c->layer = col->gameObject()->layer();
    c->meshArray.reset();
    std::unique_ptr<btCollisionShape> shape;
    switch (col->shape()) {
        case ColliderShape::Box: {
            auto* box = static_cast<BoxCollider*>(col);
            glm::vec3 h = BoxHalfExtents(*box, s);
            auto b = std::make_unique<btBoxShape>(ToBt(h));
            b->setMargin(BoxMargin(h));
            c->builtHalfExtents = h;
            shape = std::move(b);
            break;
        }
        case ColliderShape::Sphere: {
            auto* sphere = static_cast<SphereCollider*>(col);
            shape = std::make_unique<btSphereShape>(
                std::max(1e-4f, std::fabs(sphere->radius()) * MaxComponent(s)));
            break;
        }
        case ColliderShape::Capsule: {
            ColliderGeometry g = col->geometry();
            auto* capsule = static_cast<CapsuleCollider*>(col);
            float r = std::max(1e-4f, g.radius);
            float cyl = std::max(1e-4f, glm::length(g.segmentB - g.segmentA));
            switch (capsule->direction()) {
                case 0:
                    shape = std::make_unique<btCapsuleShapeX>(r, cyl);
                    break;
                case 2:
                    shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
                    break;
                default:
                    shape = std::make_unique<btCapsuleShape>(r, cyl);
                    break;
            }
            break;
        }
        case ColliderShape::Mesh: {
            auto* mesh = static_cast<MeshCollider*>(col);
            const auto& verts = mesh->vertices();
            const auto& tris = mesh->triangles();
            int n = static_cast<int>(verts.size());
            if (forBody || mesh->convex()) {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const auto& v : verts) hull->addPoint(ToBt(v * t->lossyScale()), false);
                hull->recalcLocalAabb();
                if (verts.empty()) {
                    shape = std::make_unique<btEmptyShape>();
                } else {
                    shape = std::move(hull);
                }
                break;
            }
            c->meshVertices.clear();
            c->meshIndices.clear();
            for (const auto& v : verts) {
                glm::vec3 sv = v * t->lossyScale();
                c->meshVertices.insert(c->meshVertices.end(), {sv.x, sv.y, sv.z});
            }
            for (size_t i = 0; i + 2 < tris.size(); i += 3) {
                int i0 = tris[i], i1 = tris[i + 1], i2 = tris[i + 2];
                if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) continue;
                c->meshIndices.insert(c->meshIndices.end(), {i0, i1, i2});
            }
            if (c->meshIndices.empty()) {
                if (!tris.empty() || !verts.empty())
                    Log::Warning("MeshCollider on '{}' has no valid triangle", col->gameObject()->name());
                shape = std::make_unique<btEmptyShape>();
                break;
            }
            c->meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(c->meshIndices.size() / 3), c->meshIndices.data(),
                3 * static_cast<int>(sizeof(int)), n, c->meshVertices.data(),
                3 * static_cast<int>(sizeof(float)));
            shape = std::make_unique<btBvhTriangleMeshShape>(c->meshArray.get(), true);
            break;
        }
    }
    shape->setUserPointer(c);
    c->shape = std::move(shape);
    c->shapeDirty = false;
}

void PhysicsImpl::RemoveObject(ColliderProxy* c) {
    ForgetBounds(c);
    if (c->object && c->objectInWorld) world->removeCollisionObject(c->object.get());
    c->objectInWorld = false;
    if (c->watched) {
        const WatchedCollider key{c->watched, c->watchedId, c};
        auto it = std::lower_bound(watchedColliders.begin(), watchedColliders.end(), key);
        if (it != watchedColliders.end() && it->collider == c) watchedColliders.erase(it);
        c->watched->Unwatch();
    }
    c->watched = nullptr;
}

void PhysicsImpl::MarkBoundsStale(SimObject* s) {
    if (s->boundsStale) return;
    s->boundsStale = true;
    staleBounds.push_back(s);
}

void PhysicsImpl::ForgetBounds(SimObject* s) {
    if (!s->boundsStale) return;
    s->boundsStale = false;
    std::erase(staleBounds, s);
}

void PhysicsImpl::RefreshBounds() {
    for (SimObject* s : staleBounds) {
        s->boundsStale = false;
        btCollisionObject* obj = s->kind == SimObject::Kind::Body
                                     ? static_cast<btCollisionObject*>(static_cast<BodyProxy*>(s)->body.get())
                                     : static_cast<ColliderProxy*>(s)->object.get();
        world->updateSingleAabb(obj);
    }
    staleBounds.clear();
}

void PhysicsImpl::BuildObject(ColliderProxy* c) {
    RemoveObject(c);
    BuildShape(c, false);
    if (!c->object) c->object = std::make_unique<btCollisionObject>();
    btCollisionObject* obj = c->object.get();
    obj->setCollisionShape(c->shape.get());
    obj->setUserPointer(static_cast<SimObject*>(c));
    int flags = c->owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    obj->setWorldTransform(ColliderPose(c));
    obj->setInterpolationWorldTransform(obj->getWorldTransform());
    // Set before it joins: Bullet pairs a new object with what it overlaps at once.
    c->pairBody = c->owner;
    c->pairBits = 1u << c->layer;
    c->pairMask = layerMasks[static_cast<size_t>(c->layer)];
    c->pairTrigger = c->trigger;
    c->pairDynamic = false;
    world->addCollisionObject(obj, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Objects that follow a body stay awake; static ones sleep so that the world skips their bounds.
    obj->forceActivationState(c->owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    c->objectInWorld = true;
    c->watched = c->collider->transform();
    c->watched->Watch(changedTransforms);
    c->watchedId = c->collider->GetInstanceID();
    const WatchedCollider key{c->watched, c->watchedId, c};
    watchedColliders.insert(std::lower_bound(watchedColliders.begin(), watchedColliders.end(), key), key);
}

void PhysicsImpl::RebuildBody(BodyProxy* b) {
    ForgetBounds(b);
    if (b->inWorld) {
        world->removeRigidBody(b->body.get());
        b->inWorld = false;
    }
    Rigidbody* rb = b->rb;
    btRigidBody* body = b->body.get();
    btVector3 linear = body->getLinearVelocity(), angular = body->getAngularVelocity();
    b->kinematic = rb->_isKinematic;

    for (ColliderProxy* c : b->solids) BuildShape(c, true);

    Transform* t = rb->transform();
    btTransform pose(ToBt(t->rotation()), ToBt(t->position()));
    btTransform inv = pose.inverse();
    b->compound.reset();
    btCollisionShape* used = &b->empty;
    b->comOffset.setIdentity();
    if (b->solids.size() == 1) {
        ColliderProxy* c = b->solids[0];
        btTransform local = inv * ColliderPose(c);
        btQuaternion q = local.getRotation();
        bool aligned = std::fabs(std::fabs(q.w()) - 1.0f) < 1e-6f;
        if (aligned && c->shape->isConvex()) {
            // One convex shape is the body's own shape, centred on it, so that continuous collision works.
            used = c->shape.get();
            b->comOffset.setOrigin(local.getOrigin());
        }
    }
    if (used == &b->empty && !b->solids.empty()) {
        b->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b->solids.size()));
        for (ColliderProxy* c : b->solids) b->compound->addChildShape(inv * ColliderPose(c), c->shape.get());
        used = b->compound.get();
    }
    b->hasComOffset = !(b->comOffset == btTransform::getIdentity());
    b->layerBits = 0;
    b->collideMask = 0;
    for (ColliderProxy* c : b->solids) {
        b->layerBits |= 1u << c->layer;
        b->collideMask |= layerMasks[static_cast<size_t>(c->layer)];
    }
    b->pairBody = b;
    b->pairBits = b->layerBits;
    b->pairMask = b->collideMask;
    b->pairTrigger = false;
    b->pairDynamic = !b->kinematic;

    body->setCollisionShape(used);
    float mass = b->kinematic ? 0.0f : std::max(rb->_mass, 1e-6f);
    body->setMassProps(mass, b->kinematic ? btVector3(0, 0, 0) : LocalInertia(b, used, mass));
    body->updateInertiaTensor();
    int flags = body->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b->kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(flags | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    body->setDamping(0.0f, 0.0f);
    body->setSleepingThresholds(0.0f, 0.0f);
    btTransform world0 = pose * b->comOffset;
    body->setWorldTransform(world0);
    body->setInterpolationWorldTransform(world0);
    if (b->kinematic) {
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setCcdMotionThreshold(0.0f);
    } else {
        body->setLinearVelocity(linear);
        body->setAngularVelocity(angular);
        if (used->isConvex()) {
            float r = InnerRadius(used);
            body->setCcdMotionThreshold(0.5f * r);
            body->setCcdSweptSphereRadius(0.5f * r);
        } else {
            body->setCcdMotionThreshold(0.0f);
        }
    }
    // Gravity and drag are applied by the step itself (in the host's order: gravity, then drag).
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
    ApplyFactors(b);
    world->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    body->forceActivationState(DISABLE_DEACTIVATION);
    b->inWorld = true;
    b->rebuild = false;
    b->rebuildCount++;
    writeOrderDirty = true;
    b->stamp = t->worldStamp();
    b->lastWrittenPosition = t->position();
    b->lastWrittenRotation = t->rotation();
    for (ColliderProxy* c : b->solids) c->stamp = c->collider->transform()->worldStamp();
}

void PhysicsImpl::ApplyFactors(BodyProxy* b) {
    auto c = b->rb->_constraints;
    auto free = [&](RigidbodyConstraints flag) { return HasFlag(c, flag) ? 0.0f : 1.0f; };
    b->body->setLinearFactor(btVector3(free(RigidbodyConstraints::FreezePositionX),
                                       free(RigidbodyConstraints::FreezePositionY),
                                       free(RigidbodyConstraints::FreezePositionZ)));
    b->body->setAngularFactor(btVector3(free(RigidbodyConstraints::FreezeRotationX),
                                        free(RigidbodyConstraints::FreezeRotationY),
                                        free(RigidbodyConstraints::FreezeRotationZ)));
}

void PhysicsImpl::WakeUp(BodyProxy* b) {
    b->body->activate(true);
}

void PhysicsImpl::ReAddEverything() {
    for (auto& c : colliders)
        if (c->objectInWorld) {
            RemoveObject(c.get());
            c->shapeDirty = true;
        }
    for (auto& b : bodies) b->rebuild = true;
}

void PhysicsImpl::Flush() {
    if (!dirty) return;
    dirty = false;
    if (filterDirty) {
        filterDirty = false;
        ReAddEverything();
    }
    if (membershipDirty) {
        membershipDirty = false;
        for (auto& c : colliders) Place(c.get());
    }
    for (auto& b : bodies)
        if (b->rebuild) RebuildBody(b.get());
    for (auto& c : colliders)
        if (c->placed && !c->inCompound && (c->shapeDirty || !c->objectInWorld)) BuildObject(c.get());
    FlushJoints();
}

// ---- Joints ------------------------------------------------------------------------------------------

void PhysicsImpl::RemoveConstraint(JointProxy* j) {
    if (j->constraint) world->removeConstraint(j->constraint.get());
    j->constraint.reset();
    j->a = j->b = nullptr;
}

void PhysicsImpl::FlushJoints() {
    for (auto& jp : joints) {
        HingeJoint* j = jp->joint;
        Rigidbody* own = j->GetComponent<Rigidbody>();
        BodyProxy* a = own && own->_proxy && own->_proxy->inWorld ? own->_proxy : nullptr;
        Rigidbody* other = j->_connectedBody.get();
        BodyProxy* b = other && other->_proxy && other->_proxy->inWorld ? other->_proxy : nullptr;
        if (!own) {
            if (!jp->warned)
                Log::Error("HingeJoint on '{}' needs a Rigidbody on the same object",
                           j->gameObject()->name());
            jp->warned = true;
            continue;
        }
        bool wanted = a && (other == nullptr || b) && a != b;
        if (jp->constraint && (jp->dirty || !wanted || jp->a != a || jp->b != b ||
                               a->rebuildCount != jp->aCount || (b && b->rebuildCount != jp->bCount)))
            RemoveConstraint(jp.get());
        if (jp->constraint || !wanted) continue;
        Transform* ta = own->transform();
        glm::vec3 worldAnchor = ta->TransformPoint(j->_anchor);
        glm::vec3 worldAxis = Vector3::Normalized(ta->TransformDirection(j->_axis));
        if (worldAxis == Vector3::zero) worldAxis = ta->right();
        btTransform aFrame = a->body->getWorldTransform();
        btVector3 pivotA = aFrame.inverse() * ToBt(worldAnchor);
        btVector3 axisA = aFrame.getBasis().transpose() * ToBt(worldAxis);
        if (b) {
            btTransform bFrame = b->body->getWorldTransform();
            btVector3 pivotB = bFrame.inverse() * ToBt(worldAnchor);
            btVector3 axisB = bFrame.getBasis().transpose() * ToBt(worldAxis);
            jp->constraint =
                std::make_unique<btHingeConstraint>(*a->body, *b->body, pivotA, pivotB, axisA, axisB, false);
        } else {
            jp->constraint = std::make_unique<btHingeConstraint>(*a->body, pivotA, axisA, false);
        }
        const JointMotor& m = j->_motor;
        jp->constraint->enableAngularMotor(j->_useMotor, m.targetVelocity * Mathf::Deg2Rad,
                                           std::max(0.0f, m.force) * fixedDeltaTime);
        world->addConstraint(jp->constraint.get(), true);
        jp->a = a;
        jp->b = b;
        jp->aCount = a->rebuildCount;
        jp->bCount = b ? b->rebuildCount : 0;
        jp->dirty = false;
    }
}

// ---- Synchronisation ---------------------------------------------------------------------------------

void PhysicsImpl::UpdateChildTransforms(BodyProxy* b) {
    Transform* t = b->transform;
    btTransform inv = btTransform(ToBt(t->rotation()), ToBt(t->position())).inverse();
    if (b->compound) {
        for (size_t i = 0; i < b->solids.size(); ++i)
            b->compound->updateChildTransform(static_cast<int>(i), inv * ColliderPose(b->solids[i]), false);
        b->compound->recalculateLocalAabb();
    } else if (b->solids.size() == 1) {
        btTransform local = inv * ColliderPose(b->solids[0]);
        btQuaternion q = local.getRotation();
        if (std::fabs(std::fabs(q.w()) - 1.0f) >= 1e-6f) {
            b->rebuild = true;
            return;
        }
        b->comOffset.setOrigin(local.getOrigin());
        b->hasComOffset = !(b->comOffset == btTransform::getIdentity());
    }
}

void PhysicsImpl::SetBodyPose(BodyProxy* b, bool teleport) {
    Transform* t = b->transform;
    btTransform pose(ToBt(t->rotation()), ToBt(t->position()));
    if (b->hasComOffset) pose = pose * b->comOffset;
    b->body->setWorldTransform(pose);
    // A kinematic body keeps its previous pose as the interpolation pose: Bullet derives its velocity.
    if (teleport) b->body->setInterpolationWorldTransform(pose);
    MarkBoundsStale(b);
    b->stamp = t->worldStamp();
    b->lastWrittenPosition = t->position();
    b->lastWrittenRotation = t->rotation();
}

void PhysicsImpl::Sync() {
    bool rebuilt = false;
    for (auto& bp : bodies) {
        BodyProxy* b = bp.get();
        if (!b->inWorld && !b->rebuild) continue;
        Transform* bt = b->transform;
        bool solidMoved = false;
        bool childMoved = false;
        bool rescaled = false;
        for (ColliderProxy* c : b->solids) {
            Transform* ct = c->transform;
            int layer = c->collider->gameObject()->layer();
            if (layer != c->layer) b->rebuild = true;
            if (ct->worldStamp() == c->stamp) continue;
            c->stamp = ct->worldStamp();
            if (ct->lossyScale() != c->scale) {
                // A box is rescaled in place: a shrinking piece would rebuild its body at every step.
                if (!b->rebuild && RescaleBox(c)) {
                    rescaled = true;
                } else {
                    c->shapeDirty = true;
                    b->rebuild = true;
                }
            }
            solidMoved = true;
            // A collider on the body's own object keeps its place in the body as the object moves.
            if (ct != bt) childMoved = true;
        }
        // A rescaled collider's centre moves with the scale, on the body's own object too.
        if (!b->rebuild && (childMoved || rescaled)) UpdateChildTransforms(b);
        if (!b->rebuild && rescaled) RefreshRescaledBody(b);
        if (b->rebuild) {
            RebuildBody(b);
            rebuilt = true;
            continue;
        }
        if (solidMoved || bt->worldStamp() != b->stamp) {
            SetBodyPose(b, !b->kinematic);
            if (!b->kinematic && Depth(b) != b->depth) writeOrderDirty = true;  // a new parent
        }
    }
    // Only the colliders whose transforms changed: a level's many static colliders cost nothing here.
    for (Transform* t : changedTransforms) {
        t->TakeChange();
        auto it = std::lower_bound(watchedColliders.begin(), watchedColliders.end(), t,
                                   [](const WatchedCollider& w, const Transform* x) {
                                       return std::less<const Transform*>()(w.transform, x);
                                   });
        // Collected first: a collider built again leaves the list and joins it again.
        syncScratch.clear();
        for (; it != watchedColliders.end() && it->transform == t; ++it) syncScratch.push_back(it->collider);
        for (ColliderProxy* c : syncScratch) SyncCollider(c);
    }
    changedTransforms.clear();
    if (rebuilt) FlushJoints();
}

void PhysicsImpl::SyncCollider(ColliderProxy* c) {
    if (!c->placed || c->inCompound || !c->objectInWorld) return;
    Transform* ct = c->transform;
    if (c->collider->gameObject()->layer() != c->layer || ct->lossyScale() != c->scale) {
        BuildObject(c);
        return;
    }
    if (ct->worldStamp() == c->stamp) return;
    c->stamp = ct->worldStamp();
    c->object->setWorldTransform(ColliderPose(c));
    // Static objects sleep, so Bullet leaves their bounds alone; awake ones get theirs in the step.
    if (c->owner)
        MarkBoundsStale(c);
    else
        world->updateSingleAabb(c->object.get());
}

int PhysicsImpl::Depth(const BodyProxy* b) {
    int depth = 0;
    for (Transform* t = b->transform->parent(); t; t = t->parent()) ++depth;
    return depth;
}

void PhysicsImpl::FollowBody(BodyProxy* b) {
    for (ColliderProxy* c : b->solids) c->stamp = c->transform->worldStamp();
    for (ColliderProxy* c : b->triggers) {
        if (!c->objectInWorld) continue;
        c->stamp = c->transform->worldStamp();
        c->object->setWorldTransform(ColliderPose(c));
        MarkBoundsStale(c);
    }
}

void PhysicsImpl::WriteBack() {
    if (writeOrderDirty) {
        // Parents first: a body written after its parent keeps its own pose.
        writeOrderDirty = false;
        writeOrder.clear();
        for (auto& bp : bodies) {
            bp->depth = Depth(bp.get());
            writeOrder.push_back(bp.get());
        }
        // A stable insertion sort in place: std::stable_sort would take a buffer from the heap.
        for (size_t i = 1; i < writeOrder.size(); ++i) {
            BodyProxy* b = writeOrder[i];
            size_t j = i;
            for (; j > 0 && writeOrder[j - 1]->depth > b->depth; --j) writeOrder[j] = writeOrder[j - 1];
            writeOrder[j] = b;
        }
    }
    for (BodyProxy* b : writeOrder) {
        if (!b->inWorld || b->kinematic) continue;
        const btTransform& simulated = b->body->getWorldTransform();
        const btTransform pose = b->hasComOffset ? simulated * b->comOffset.inverse() : simulated;
        glm::vec3 p = ToGlm(pose.getOrigin());
        glm::quat q = ToGlm(pose.getRotation());
        Transform* t = b->transform;
        if (p == b->lastWrittenPosition && q == b->lastWrittenRotation && t->worldStamp() == b->stamp)
            continue;
        t->SetPositionAndRotation(p, q);
        b->lastWrittenPosition = p;
        b->lastWrittenRotation = q;
        b->stamp = t->worldStamp();
        MarkBoundsStale(b);
        FollowBody(b);
    }
}

// ---- The step ----------------------------------------------------------------------------------------

void PhysicsImpl::Step(float dt) {
    if (dt <= 0.0f) return;
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    fixedDeltaTime = dt;
    Flush();
    Sync();

    for (auto& bp : bodies) {
        BodyProxy* b = bp.get();
        if (!b->inWorld || b->kinematic) continue;
        Rigidbody* rb = b->rb;
        btRigidBody* body = b->body.get();
        glm::vec3 v = ToGlm(body->getLinearVelocity());
        if (rb->_useGravity) v += gravity * dt;
        v *= ToGlm(body->getLinearFactor());
        glm::vec3 w = ToGlm(body->getAngularVelocity()) + b->pendingAngularAcceleration * dt;
        b->pendingAngularAcceleration = glm::vec3(0.0f);
        w *= ToGlm(body->getAngularFactor());
        v *= std::max(0.0f, 1.0f - std::max(0.0f, rb->_drag) * dt);
        w *= std::max(0.0f, 1.0f - std::max(0.0f, rb->_angularDrag) * dt);
        float speed = glm::length(w);
        if (speed > rb->_maxAngularVelocity && speed > 0.0f) w *= rb->_maxAngularVelocity / speed;
        body->setLinearVelocity(ToBt(v));
        body->setAngularVelocity(ToBt(w));
        b->stepVelocity = v;
    }

    auto solveStart = Clock::now();
    world->stepSimulation(dt, 0, dt);
    // The step computed the bounds of every awake object.
    for (SimObject* o : staleBounds) o->boundsStale = false;
    staleBounds.clear();
    stats.solverSeconds += std::chrono::duration<double>(Clock::now() - solveStart).count();

    for (auto& bp : bodies) {
        BodyProxy* b = bp.get();
        if (!b->inWorld) continue;
        if (b->kinematic) {
            b->stepVelocity = ToGlm(b->body->getLinearVelocity());
            continue;
        }
        glm::vec3 w = ToGlm(b->body->getAngularVelocity());
        float speed = glm::length(w);
        if (speed > b->rb->_maxAngularVelocity && speed > 0.0f)
            b->body->setAngularVelocity(ToBt(w * (b->rb->_maxAngularVelocity / speed)));
    }
    WriteBack();
    CollectContacts();
    stats.steps++;
    stats.bodies = static_cast<int>(bodies.size());
    stats.colliders = static_cast<int>(colliders.size());
    DiffAndDispatch();
    stats.contactPairs = static_cast<int>(pairs.size());
    stats.stepSeconds += std::chrono::duration<double>(Clock::now() - start).count();
}

// ---- PhysicsWorld ------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : _impl(std::make_unique<PhysicsImpl>(engine)) {
    // Particle systems with collision on test every move against this world.
    engine.Module<ParticleSystems>().SetCollisionQuery(&ParticleSegmentCast);
    engine.AddPhaseHandler(FramePhase::PhysicsStep,
                           [this] { _impl->Step(_impl->engine.time().fixedDeltaTime); });
}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Get() {
    return Engine::Current().Module<PhysicsWorld>();
}

void PhysicsWorld::Step(float dt) {
    _impl->Step(dt);
}

void PhysicsWorld::SyncTransforms() {
    _impl->Flush();
    _impl->Sync();
}

glm::vec3 PhysicsWorld::gravity() const {
    return _impl->gravity;
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    _impl->gravity = g;
    _impl->world->setGravity(ToBt(g));
}

bool PhysicsWorld::queriesHitTriggers() const {
    return _impl->queriesHitTriggers;
}
void PhysicsWorld::SetQueriesHitTriggers(bool value) {
    _impl->queriesHitTriggers = value;
}

uint32_t PhysicsWorld::GetLayerCollisionMask(int layer) const {
    if (layer < 0 || layer > 31) return 0;
    return _impl->layerMasks[static_cast<size_t>(layer)];
}

void PhysicsWorld::SetLayerCollisionMask(int layer, uint32_t mask) {
    if (layer < 0 || layer > 31) return;
    for (int j = 0; j < 32; ++j) {
        bool on = (mask >> j) & 1u;
        uint32_t bitJ = 1u << j, bitL = 1u << layer;
        auto& rowL = _impl->layerMasks[static_cast<size_t>(layer)];
        auto& rowJ = _impl->layerMasks[static_cast<size_t>(j)];
        rowL = on ? (rowL | bitJ) : (rowL & ~bitJ);
        rowJ = on ? (rowJ | bitL) : (rowJ & ~bitL);
    }
    _impl->filterDirty = _impl->dirty = true;
}

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (layer1 < 0 || layer1 > 31 || layer2 < 0 || layer2 > 31) {
        Log::Error("IgnoreLayerCollision: layer numbers must be between 0 and 31");
        return;
    }
    auto& r1 = _impl->layerMasks[static_cast<size_t>(layer1)];
    auto& r2 = _impl->layerMasks[static_cast<size_t>(layer2)];
    if (ignore) {
        r1 &= ~(1u << layer2);
        r2 &= ~(1u << layer1);
    } else {
        r1 |= 1u << layer2;
        r2 |= 1u << layer1;
    }
    _impl->filterDirty = _impl->dirty = true;
}

void PhysicsWorld::ApplySettings(const PhysicsSettings& settings) {
    SetGravity(settings.gravity);
    SetQueriesHitTriggers(settings.queriesHitTriggers);
    if (settings.layerCollisionMatrix.empty()) {
        _impl->layerMasks.fill(0xFFFFFFFFu);
    } else {
        for (size_t i = 0; i < 32; ++i)
            _impl->layerMasks[i] = i < settings.layerCollisionMatrix.size()
                                       ? static_cast<uint32_t>(settings.layerCollisionMatrix[i])
                                       : 0xFFFFFFFFu;
        // Keep the matrix symmetric: two layers collide only when both rows say so.
        for (int i = 0; i < 32; ++i)
            for (int j = 0; j < 32; ++j)
                if (!((_impl->layerMasks[static_cast<size_t>(j)] >> i) & 1u))
                    _impl->layerMasks[static_cast<size_t>(i)] &= ~(1u << j);
    }
    _impl->filterDirty = _impl->dirty = true;
}

void PhysicsWorld::ForEachStaticCollider(const std::function<void(const StaticColliderInfo&)>& visit) const {
    std::vector<Ref<Collider>> all;
    all.reserve(_impl->colliders.size());
    for (const auto& c : _impl->colliders) all.emplace_back(c->collider);
    for (const auto& ref : all) {
        Collider* col = ref.get();
        if (!col || !col->isActiveAndEnabled()) continue;
        if (col->isTrigger() || col->attachedRigidbody()) continue;
        StaticColliderInfo info;
        info.collider = col;
        info.geometry = col->geometry();
        info.localToWorld = col->transform()->localToWorldMatrix();
        if (col->shape() == ColliderShape::Mesh) {
            auto* mesh = static_cast<MeshCollider*>(col);
            info.vertices = &mesh->vertices();
            info.triangles = &mesh->triangles();
        }
        visit(info);
    }
}

PhysicsStats PhysicsWorld::stats() const {
    return _impl->stats;
}

void StaticColliderInfo::AppendTriangles(std::vector<glm::vec3>& outVertices,
                                         std::vector<int>& outTriangles) const {
    if (collider && collider->shape() == ColliderShape::Mesh) {
        int base = static_cast<int>(outVertices.size());
        int n = vertices ? static_cast<int>(vertices->size()) : 0;
        for (int i = 0; i < n; ++i)
            outVertices.push_back(
                glm::vec3(localToWorld * glm::vec4((*vertices)[static_cast<size_t>(i)], 1.0f)));
        if (!triangles) return;
        for (size_t i = 0; i + 2 < triangles->size(); i += 3) {
            int a = (*triangles)[i], b = (*triangles)[i + 1], c = (*triangles)[i + 2];
            if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
            outTriangles.insert(outTriangles.end(), {base + a, base + b, base + c});
        }
        return;
    }
    glm::vec3 h = geometry.halfExtents;
    glm::quat r = geometry.rotation;
    if (geometry.shape != ColliderShape::Box) {
        // The box around the sphere or capsule, in world axes.
        Bounds b = geometry::PrimitiveBounds(geometry);
        h = b.extents;
        r = Quaternion::identity;
    }
    int base = static_cast<int>(outVertices.size());
    for (int i = 0; i < 8; ++i) {
        glm::vec3 corner((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
        outVertices.push_back(geometry.center + r * corner);
    }
    // Two triangles per face, clockwise seen from outside (front faces of a left-handed world).
    static const int kFaces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                      {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (const auto& f : kFaces)
        outTriangles.insert(outTriangles.end(), {base + f[0], base + f[1], base + f[2]});
}

}  // namespace engine

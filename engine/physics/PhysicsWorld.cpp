#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/assets/Fields.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {

namespace {

const TypeRegistration<PhysicsSettings> kPhysicsSettingsType{"PhysicsSettings"};

// Bullet keeps manifold points until the surfaces are a margin apart; only points this close count as
// touching (resting contacts settle within a few micrometres of zero).
constexpr float kTouchTolerance = 1e-3f;
constexpr float kBoxMargin = 0.04f;

SimObject* SimOf(const btCollisionObject* obj) {
    return static_cast<SimObject*>(obj->getUserPointer());
}

class FilterCallback final : public btOverlapFilterCallback {
public:
    explicit FilterCallback(PhysicsImpl& impl) : _impl(impl) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        SimObject* s0 = SimOf(o0);
        SimObject* s1 = SimOf(o1);
        if (!s0 || !s1) return false;
        return _impl.ShouldPair(s0, s1);
    }

private:
    PhysicsImpl& _impl;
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

// Nearest point of the triangles of a static mesh within a box (mesh-local, scaled space).
class NearestTriangleCallback final : public btTriangleCallback {
public:
    explicit NearestTriangleCallback(const glm::vec3& p) : _p(p) {}
    void processTriangle(btVector3* t, int, int) override {
        glm::vec3 q = geometry::ClosestPointOnTriangle(ToGlm(t[0]), ToGlm(t[1]), ToGlm(t[2]), _p);
        float d = glm::length(q - _p);
        if (d < best) best = d;
    }
    float best = Mathf::Infinity;

private:
    glm::vec3 _p;
};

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

// ---- PhysicsSettings -------------------------------------------------------------------------------

void PhysicsSettings::Fields(FieldVisitor& f) {
    Object::Fields(f);
    f("gravity", gravity);
    f("queriesHitTriggers", queriesHitTriggers);
    f("layerCollisionMatrix", layerCollisionMatrix);
}

// ---- Construction ----------------------------------------------------------------------------------

PhysicsImpl::PhysicsImpl(Engine& e) : engine(e) {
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
    filter = std::make_unique<FilterCallback>(*this);
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    gCompoundChildShapePairCallback = &ChildShapesCollide;
    gCompoundCompoundChildShapePairCallback = &ChildShapesCollide;
}

PhysicsImpl::~PhysicsImpl() {
    // Components leave the world before the engine destroys its modules; whatever is left goes quietly.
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
}

// ---- Membership --------------------------------------------------------------------------------------

void PhysicsImpl::AddCollider(Collider* c) {
    if (c->_proxy) return;
    auto proxy = std::make_unique<ColliderProxy>();
    proxy->world = this;
    proxy->collider = c;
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
    struct Ending {
        Ref<Collider> other;
        bool trigger;
    };
    std::vector<Ending> ending;
    for (size_t i = 0; i < pairs.size();) {
        Pair& pr = pairs[i];
        if (pr.a == c || pr.b == c) {
            if (pr.delivered) ending.push_back({Ref<Collider>(pr.a == c ? pr.b : pr.a), pr.trigger});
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

    if (!dispatch || engine.quitRequested()) return;
    Ref<Collider> self(c);
    for (auto& e : ending) {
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
            glm::vec3 h = glm::max(glm::abs(box->size()) * s * 0.5f, glm::vec3(1e-4f));
            auto b = std::make_unique<btBoxShape>(ToBt(h));
            b->setMargin(std::min(kBoxMargin, 0.25f * std::min(h.x, std::min(h.y, h.z))));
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
    if (c->object && c->objectInWorld) world->removeCollisionObject(c->object.get());
    c->objectInWorld = false;
}

void PhysicsImpl::BuildObject(ColliderProxy* c) {
    RemoveObject(c);
    BuildShape(c, false);
    if (!c->object) c->object = std::make_unique<btCollisionObject>();
    btCollisionObject* obj = c->object.get();
    obj->setCollisionShape(c->shape.get());
    obj->setUserPointer(static_cast<SimObject*>(c));
    int flags = c->owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    obj->setWorldTransform(ColliderPose(c));
    obj->setInterpolationWorldTransform(obj->getWorldTransform());
    world->addCollisionObject(obj, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    // Objects that follow a body stay awake; static ones sleep so that the world skips their bounds.
    obj->forceActivationState(c->owner ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    c->objectInWorld = true;
}

void PhysicsImpl::RebuildBody(BodyProxy* b) {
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
    b->layerBits = 0;
    b->collideMask = 0;
    for (ColliderProxy* c : b->solids) {
        b->layerBits |= 1u << c->layer;
        b->collideMask |= layerMasks[static_cast<size_t>(c->layer)];
    }

    body->setCollisionShape(used);
    float mass = b->kinematic ? 0.0f : std::max(rb->_mass, 1e-6f);
    btVector3 inertia(0, 0, 0);
    if (!b->kinematic) {
        if (used == &b->empty) {
            inertia = btVector3(1, 1, 1) * (0.4f * mass);
        } else {
            used->calculateLocalInertia(mass, inertia);
        }
    }
    body->setMassProps(mass, inertia);
    body->updateInertiaTensor();
    int flags = body->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b->kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(flags);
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
            world->removeCollisionObject(c->object.get());
            c->objectInWorld = false;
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
    Transform* t = b->rb->transform();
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
    }
}

void PhysicsImpl::SetBodyPose(BodyProxy* b, bool teleport) {
    Transform* t = b->rb->transform();
    btTransform pose = btTransform(ToBt(t->rotation()), ToBt(t->position())) * b->comOffset;
    b->body->setWorldTransform(pose);
    // A kinematic body keeps its previous pose as the interpolation pose: Bullet derives its velocity.
    if (teleport) b->body->setInterpolationWorldTransform(pose);
    world->updateSingleAabb(b->body.get());
    b->stamp = t->worldStamp();
    b->lastWrittenPosition = t->position();
    b->lastWrittenRotation = t->rotation();
}

void PhysicsImpl::Sync() {
    bool rebuilt = false;
    for (auto& bp : bodies) {
        BodyProxy* b = bp.get();
        if (!b->inWorld && !b->rebuild) continue;
        bool childMoved = false;
        for (ColliderProxy* c : b->solids) {
            Transform* ct = c->collider->transform();
            int layer = c->collider->gameObject()->layer();
            if (layer != c->layer) b->rebuild = true;
            if (ct->worldStamp() == c->stamp) continue;
            c->stamp = ct->worldStamp();
            if (ct->lossyScale() != c->scale) {
                c->shapeDirty = true;
                b->rebuild = true;
            }
            childMoved = true;
        }
        if (!b->rebuild && childMoved) UpdateChildTransforms(b);
        if (b->rebuild) {
            RebuildBody(b);
            rebuilt = true;
            continue;
        }
        if (childMoved || b->rb->transform()->worldStamp() != b->stamp) {
            SetBodyPose(b, !b->kinematic);
            if (!b->kinematic) writeOrderDirty = true;  // it may have a new parent
        }
    }
    for (auto& cp : colliders) {
        ColliderProxy* c = cp.get();
        if (!c->placed || c->inCompound) continue;
        Transform* ct = c->collider->transform();
        if (c->collider->gameObject()->layer() != c->layer) {
            BuildObject(c);
            continue;
        }
        if (!c->objectInWorld || ct->worldStamp() == c->stamp) continue;
        if (ct->lossyScale() != c->scale) {
            BuildObject(c);
            continue;
        }
        c->stamp = ct->worldStamp();
        c->object->setWorldTransform(ColliderPose(c));
        world->updateSingleAabb(c->object.get());
    }
    if (rebuilt) FlushJoints();
}

void PhysicsImpl::FollowBody(BodyProxy* b) {
    for (ColliderProxy* c : b->solids) c->stamp = c->collider->transform()->worldStamp();
    for (ColliderProxy* c : b->triggers) {
        if (!c->objectInWorld) continue;
        c->stamp = c->collider->transform()->worldStamp();
        c->object->setWorldTransform(ColliderPose(c));
        world->updateSingleAabb(c->object.get());
    }
}

void PhysicsImpl::WriteBack() {
    if (writeOrderDirty) {
        // Parents first: a body written after its parent keeps its own pose.
        writeOrderDirty = false;
        writeOrder.clear();
        for (auto& bp : bodies) {
            int depth = 0;
            for (Transform* t = bp->rb->transform()->parent(); t; t = t->parent()) ++depth;
            bp->depth = depth;
            writeOrder.push_back(bp.get());
        }
        std::stable_sort(writeOrder.begin(), writeOrder.end(),
                         [](const BodyProxy* x, const BodyProxy* y) { return x->depth < y->depth; });
    }
    for (BodyProxy* b : writeOrder) {
        if (!b->inWorld || b->kinematic) continue;
        btTransform pose = b->body->getWorldTransform() * b->comOffset.inverse();
        glm::vec3 p = ToGlm(pose.getOrigin());
        glm::quat q = ToGlm(pose.getRotation());
        Transform* t = b->rb->transform();
        if (p == b->lastWrittenPosition && q == b->lastWrittenRotation && t->worldStamp() == b->stamp)
            continue;
        t->SetPositionAndRotation(p, q);
        b->lastWrittenPosition = p;
        b->lastWrittenRotation = q;
        b->stamp = t->worldStamp();
        world->updateSingleAabb(b->body.get());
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

// ---- Contacts ----------------------------------------------------------------------------------------

ColliderProxy* PhysicsImpl::Resolve(const btCollisionObject* obj, int childIndex) const {
    SimObject* s = SimOf(obj);
    if (!s) return nullptr;
    if (s->kind == SimObject::Kind::Collider) return static_cast<ColliderProxy*>(s);
    auto* b = static_cast<BodyProxy*>(s);
    if (b->solids.empty()) return nullptr;
    if (!b->compound) return b->solids[0];
    if (childIndex < 0 || childIndex >= static_cast<int>(b->solids.size())) return nullptr;
    return b->solids[static_cast<size_t>(childIndex)];
}

bool PhysicsImpl::ShouldPair(const SimObject* s0, const SimObject* s1) const {
    struct Info {
        const BodyProxy* body;
        bool trigger;
        bool dynamic;
        uint32_t bits;
        uint32_t mask;
    };
    auto info = [this](const SimObject* s) {
        if (s->kind == SimObject::Kind::Body) {
            auto* b = static_cast<const BodyProxy*>(s);
            return Info{b, false, !b->kinematic, b->layerBits, b->collideMask};
        }
        auto* c = static_cast<const ColliderProxy*>(s);
        return Info{c->owner, c->trigger, false, 1u << c->layer, layerMasks[static_cast<size_t>(c->layer)]};
    };
    Info a = info(s0), b = info(s1);
    if (a.body && a.body == b.body) return false;
    if ((a.bits & b.mask) == 0) return false;
    if (a.trigger || b.trigger) return a.body != nullptr || b.body != nullptr;
    return a.dynamic || b.dynamic;
}

void PhysicsImpl::CollectContacts() {
    records.clear();
    int numManifolds = dispatcher->getNumManifolds();
    int order = 0;
    for (int m = 0; m < numManifolds; ++m) {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        int n = manifold->getNumContacts();
        if (n == 0) continue;
        const btCollisionObject* o0 = manifold->getBody0();
        const btCollisionObject* o1 = manifold->getBody1();
        for (int p = 0; p < n; ++p) {
            const btManifoldPoint& pt = manifold->getContactPoint(p);
            if (pt.getDistance() > kTouchTolerance) continue;
            ColliderProxy* c0 = Resolve(o0, pt.m_index0);
            ColliderProxy* c1 = Resolve(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            ContactRecord r;
            r.key = PairKey(c0->collider, c1->collider);
            r.order = order++;
            r.point = (ToGlm(pt.getPositionWorldOnA()) + ToGlm(pt.getPositionWorldOnB())) * 0.5f;
            r.normal = ToGlm(pt.m_normalWorldOnB);  // from body 1 towards body 0
            r.distance = pt.getDistance();
            r.impulse = pt.getAppliedImpulse();
            if (c0->collider->GetInstanceID() < c1->collider->GetInstanceID()) {
                r.a = c0;
                r.b = c1;
            } else {
                r.a = c1;
                r.b = c0;
                r.normal = -r.normal;
            }
            records.push_back(r);
        }
    }
    std::sort(records.begin(), records.end(), [](const ContactRecord& x, const ContactRecord& y) {
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });

    current.clear();
    for (size_t i = 0; i < records.size();) {
        size_t j = i;
        while (j < records.size() && records[j].key == records[i].key) ++j;
        ColliderProxy* a = records[i].a;
        ColliderProxy* b = records[i].b;
        bool trigger = a->trigger || b->trigger;
        bool keep;
        if (a->owner && a->owner == b->owner) {
            keep = false;
        } else if (trigger) {
            keep = a->owner != nullptr || b->owner != nullptr;
        } else {
            keep = (a->owner && !a->owner->kinematic) || (b->owner && !b->owner->kinematic);
        }
        if (keep) {
            Pair pr{records[i].key, a->collider, b->collider, a->generation, b->generation, trigger, false};
            current.push_back({pr, static_cast<int>(i), static_cast<int>(j - i)});
        }
        i = j;
    }
}

void PhysicsImpl::FillCollision(Collision& out, Collider* self, Collider* other, Rigidbody* selfBody,
                                Rigidbody* otherBody, const ContactRecord* first, int count, bool selfIsA) {
    out.collider = other;
    out.rigidbody = otherBody;
    out.gameObject = otherBody ? otherBody->gameObject() : other->gameObject();
    out.transform = out.gameObject->transform();
    glm::vec3 vs = selfBody && selfBody->_proxy ? selfBody->_proxy->stepVelocity : glm::vec3(0.0f);
    glm::vec3 vo = otherBody && otherBody->_proxy ? otherBody->_proxy->stepVelocity : glm::vec3(0.0f);
    out.relativeVelocity = vo - vs;
    out.impulse = glm::vec3(0.0f);
    out.contacts.clear();
    for (int i = 0; i < count; ++i) {
        const ContactRecord& r = first[i];
        ContactPoint cp;
        cp.point = r.point;
        cp.normal = selfIsA ? r.normal : -r.normal;
        cp.thisCollider = self;
        cp.otherCollider = other;
        cp.separation = r.distance;
        out.contacts.push_back(cp);
        out.impulse += cp.normal * r.impulse;
    }
}

void PhysicsImpl::Deliver(EventKind kind, bool trigger, Collider* self, Rigidbody* selfBody, Collider* other,
                          const Collision* collision) {
    if (static_cast<size_t>(dispatchDepth) >= receiverScratch.size()) receiverScratch.emplace_back();
    std::vector<Ref<Component>>& receivers = receiverScratch[static_cast<size_t>(dispatchDepth)];
    ++dispatchDepth;
    Ref<Collider> otherRef(other);
    GameObject* objects[2] = {self->gameObject(), selfBody ? selfBody->gameObject() : nullptr};
    if (objects[1] == objects[0]) objects[1] = nullptr;
    for (GameObject* go : objects) {
        if (!go || !IsAlive(go)) continue;
        receivers.clear();
        for (const auto& comp : go->components()) receivers.emplace_back(comp.get());
        for (auto& ref : receivers) {
            Component* comp = ref.get();
            if (!comp) continue;
            if (!otherRef) break;
            if (trigger) {
                switch (kind) {
                    case EventKind::Enter:
                        comp->OnTriggerEnter(other);
                        break;
                    case EventKind::Stay:
                        comp->OnTriggerStay(other);
                        break;
                    case EventKind::Exit:
                        comp->OnTriggerExit(other);
                        break;
                }
            } else {
                switch (kind) {
                    case EventKind::Enter:
                        comp->OnCollisionEnter(*collision);
                        break;
                    case EventKind::Stay:
                        comp->OnCollisionStay(*collision);
                        break;
                    case EventKind::Exit:
                        comp->OnCollisionExit(*collision);
                        break;
                }
            }
        }
    }
    receivers.clear();
    --dispatchDepth;
}

void PhysicsImpl::MarkDelivered(uint64_t key) {
    auto it = std::lower_bound(pairs.begin(), pairs.end(), key,
                               [](const Pair& p, uint64_t k) { return p.key < k; });
    if (it != pairs.end() && it->key == key) it->delivered = true;
}

void PhysicsImpl::DiffAndDispatch() {
    events.clear();
    nextPairs.clear();
    int collisions = 0;
    auto addEvent = [&](EventKind kind, const Pair& pr) {
        PendingEvent e{kind,    pr.trigger, pr.key, Ref<Collider>(pr.a), Ref<Collider>(pr.b), pr.genA,
                       pr.genB, -1,         -1};
        if (!pr.trigger) {
            e.collisionA = collisions++;
            e.collisionB = collisions++;
        }
        events.push_back(std::move(e));
    };
    size_t i = 0, j = 0;
    while (i < pairs.size() || j < current.size()) {
        if (j >= current.size() || (i < pairs.size() && pairs[i].key < current[j].pair.key)) {
            addEvent(EventKind::Exit, pairs[i]);
            ++i;
        } else if (i >= pairs.size() || current[j].pair.key < pairs[i].key) {
            addEvent(EventKind::Enter, current[j].pair);
            nextPairs.push_back(current[j].pair);
            ++j;
        } else {
            if (pairs[i].trigger == current[j].pair.trigger) {
                addEvent(EventKind::Stay, current[j].pair);
                Pair kept = current[j].pair;
                kept.delivered = pairs[i].delivered;
                nextPairs.push_back(kept);
            } else {
                addEvent(EventKind::Exit, pairs[i]);
                addEvent(EventKind::Enter, current[j].pair);
                nextPairs.push_back(current[j].pair);
            }
            ++i;
            ++j;
        }
    }
    pairs.swap(nextPairs);
    if (events.empty()) return;

    if (collisionPool.size() < static_cast<size_t>(collisions))
        collisionPool.resize(static_cast<size_t>(collisions));
    // Contacts of each current pair, found by key (both lists are sorted).
    size_t cur = 0;
    for (PendingEvent& e : events) {
        if (e.trigger) continue;
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        const ContactRecord* first = nullptr;
        int count = 0;
        if (e.kind != EventKind::Exit) {
            while (cur < current.size() && current[cur].pair.key < e.key) ++cur;
            if (cur < current.size() && current[cur].pair.key == e.key) {
                first = &records[static_cast<size_t>(current[cur].first)];
                count = current[cur].count;
            }
        }
        Rigidbody* ba = a->attachedRigidbody();
        Rigidbody* bb = b->attachedRigidbody();
        FillCollision(collisionPool[static_cast<size_t>(e.collisionA)], a, b, ba, bb, first, count, true);
        FillCollision(collisionPool[static_cast<size_t>(e.collisionB)], b, a, bb, ba, first, count, false);
    }

    auto live = [](Collider* c, uint32_t gen) { return c && c->_proxy && c->_proxy->generation == gen; };
    for (size_t k = 0; k < events.size(); ++k) {
        PendingEvent& e = events[k];
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        if (e.kind != EventKind::Exit && (!live(a, e.genA) || !live(b, e.genB))) continue;
        if (e.kind == EventKind::Enter) MarkDelivered(e.key);
        const Collision* ca = e.trigger ? nullptr : &collisionPool[static_cast<size_t>(e.collisionA)];
        const Collision* cb = e.trigger ? nullptr : &collisionPool[static_cast<size_t>(e.collisionB)];
        Deliver(e.kind, e.trigger, a, a->attachedRigidbody(), b, ca);
        if (!e.a || !e.b) continue;
        if (e.kind != EventKind::Exit && (!live(a, e.genA) || !live(b, e.genB))) continue;
        Deliver(e.kind, e.trigger, b, b->attachedRigidbody(), a, cb);
    }
    for (PendingEvent& e : events) {
        e.a.Reset();
        e.b.Reset();
    }
    events.clear();
}

// ---- Queries -----------------------------------------------------------------------------------------

bool PhysicsImpl::QueryAccepts(const ColliderProxy* c, int mask, bool triggers) const {
    if (c->trigger && !triggers) return false;
    return (static_cast<uint32_t>(mask) >> c->layer) & 1u;
}

float PhysicsImpl::DistanceTo(const ColliderProxy* c, const glm::vec3& p, float limit) const {
    const Collider* col = c->collider;
    if (col->shape() != ColliderShape::Mesh) {
        ColliderGeometry g = col->geometry();
        return glm::length(geometry::ClosestPointOnPrimitive(g, p) - p);
    }
    if (c->shape && c->shape->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE && c->object) {
        btTransform inv = c->object->getWorldTransform().inverse();
        btVector3 local = inv * ToBt(p);
        NearestTriangleCallback cb(ToGlm(local));
        btVector3 ext(limit, limit, limit);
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
        cb.m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
        cb.m_signs[i] = cb.m_rayDirectionInverse[i] < 0.0f;
    }
    cb.m_lambda_max = length;
    btVector3 e(inflate, inflate, inflate);
    impl.broadphase->rayTest(ToBt(from), ToBt(from + dir * length), cb, -e, e);
}

// The collision object and world pose under which a collider's Bullet shape sits.
const btCollisionObject* ShapeHolder(const ColliderProxy* c) {
    if (c->inCompound) return c->owner ? c->owner->body.get() : nullptr;
    return c->objectInWorld ? c->object.get() : nullptr;
}

// The ray's length: the maximum distance, cut to what reaches past everything in the world.
float ClampLength(btBroadphaseInterface& bp, const glm::vec3& origin, float maxDistance) {
    btVector3 lo, hi;
    bp.getBroadphaseAabb(lo, hi);
    glm::vec3 far = glm::max(glm::abs(ToGlm(lo) - origin), glm::abs(ToGlm(hi) - origin));
    float reach = glm::length(far) + 1.0f;
    if (!std::isfinite(reach)) reach = 1e5f;
    return std::min(maxDistance, std::min(reach, 1e6f));
}

void FillHit(RaycastHit& hit, Collider* c, const glm::vec3& point, const glm::vec3& normal, float distance) {
    hit.point = point;
    hit.normal = Vector3::Normalized(normal);
    hit.distance = distance;
    hit.collider = c;
    hit.rigidbody = c->attachedRigidbody();
    hit.transform = hit.rigidbody ? hit.rigidbody->transform() : c->transform();
}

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

}  // namespace

bool PhysicsImpl::RayCollider(const ColliderProxy* c, const glm::vec3& origin, const glm::vec3& dir,
                              float length, float& t, glm::vec3& normal) const {
    if (c->collider->shape() != ColliderShape::Mesh) {
        // Exact entry into the primitive; a ray that starts inside it does not report it.
        return geometry::RayIntersect(c->collider->geometry(), origin, dir, t, normal) && t <= length;
    }
    const btCollisionObject* holder = ShapeHolder(c);
    if (!holder || !c->shape) return false;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    cb.m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
    btTransform pose = c->inCompound ? ColliderPose(c) : holder->getWorldTransform();
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to),
                                    const_cast<btCollisionObject*>(holder), c->shape.get(), pose, cb);
    if (!cb.hasHit()) return false;
    t = cb.m_closestHitFraction * length;
    normal = ToGlm(cb.m_hitNormalWorld);
    return true;
}

bool PhysicsImpl::SweepCollider(const ColliderProxy* c, float radius, const glm::vec3& origin,
                                const glm::vec3& dir, float length, float& t, glm::vec3& point,
                                glm::vec3& normal) const {
    // A collider that the sphere overlaps at its start is not reported.
    if (DistanceTo(c, origin, radius) < radius - 1e-5f) return false;
    if (c->collider->shape() != ColliderShape::Mesh)
        return geometry::SphereSweep(c->collider->geometry(), radius, origin, dir, t, point, normal) &&
               t <= length;
    const btCollisionObject* holder = ShapeHolder(c);
    if (!holder || !c->shape) return false;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    btCollisionWorld::ClosestConvexResultCallback cb(from, to);
    btSphereShape sphere(radius);
    btTransform pose = c->inCompound ? ColliderPose(c) : holder->getWorldTransform();
    btCollisionWorld::objectQuerySingle(
        &sphere, btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
        const_cast<btCollisionObject*>(holder), c->shape.get(), pose, cb, 0.0f);
    if (!cb.hasHit()) return false;
    t = cb.m_closestHitFraction * length;
    point = ToGlm(cb.m_hitPointWorld);
    normal = ToGlm(cb.m_hitNormalWorld);
    return true;
}

bool PhysicsImpl::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, int mask,
                          QueryTriggerInteraction q, RaycastHit* hit, std::vector<RaycastHit>* all) {
    Flush();
    if (all) all->clear();
    glm::vec3 dir = Vector3::Normalized(direction);
    if (dir == Vector3::zero || !(maxDistance > 0.0f)) return false;
    float length = ClampLength(*broadphase, origin, maxDistance);
    bool triggers = HitsTriggers(q);
    GatherAlong(*this, QueryFilter{this, mask, triggers}, origin, dir, length, 0.0f);
    overlaps.clear();
    hitNormals.clear();
    ColliderProxy* best = nullptr;
    float bestT = Mathf::Infinity;
    glm::vec3 bestNormal(0.0f);
    ForEachCandidateCollider(*this, mask, triggers, [&](ColliderProxy* c) {
        float t;
        glm::vec3 n;
        if (!RayCollider(c, origin, dir, length, t, n)) return;
        int id = c->collider->GetInstanceID();
        if (all) {
            overlaps.push_back({t, id, c->collider});
            hitNormals.push_back(n);
        } else if (t < bestT || (t == bestT && id < best->collider->GetInstanceID())) {
            best = c;
            bestT = t;
            bestNormal = n;
        }
    });
    if (all) {
        hitOrder.resize(overlaps.size());
        for (size_t i = 0; i < hitOrder.size(); ++i) hitOrder[i] = i;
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
    if (!best) return false;
    if (hit) FillHit(*hit, best->collider, origin + dir * bestT, bestNormal, bestT);
    return true;
}

bool PhysicsImpl::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                             float maxDistance, int mask, QueryTriggerInteraction q, RaycastHit& hit) {
    Flush();
    glm::vec3 dir = Vector3::Normalized(direction);
    if (dir == Vector3::zero || !(maxDistance > 0.0f) || !(radius > 0.0f)) return false;
    float length = ClampLength(*broadphase, origin, maxDistance);
    bool triggers = HitsTriggers(q);
    GatherAlong(*this, QueryFilter{this, mask, triggers}, origin, dir, length, radius);
    ColliderProxy* best = nullptr;
    float bestT = Mathf::Infinity;
    glm::vec3 bestPoint(0.0f), bestNormal(0.0f);
    ForEachCandidateCollider(*this, mask, triggers, [&](ColliderProxy* c) {
        float t;
        glm::vec3 p, n;
        if (!SweepCollider(c, radius, origin, dir, length, t, p, n)) return;
        if (t < bestT || (t == bestT && c->collider->GetInstanceID() < best->collider->GetInstanceID())) {
            best = c;
            bestT = t;
            bestPoint = p;
            bestNormal = n;
        }
    });
    if (!best) return false;
    FillHit(hit, best->collider, bestPoint, bestNormal, bestT);
    return true;
}

void PhysicsImpl::Overlap(const glm::vec3& center, float radius, int mask, QueryTriggerInteraction q) {
    Flush();
    overlaps.clear();
    if (!(radius >= 0.0f)) return;
    candidates.clear();
    AabbCallback cb;
    cb.filter = QueryFilter{this, mask, HitsTriggers(q)};
    cb.out = &candidates;
    glm::vec3 e(radius);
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

// ---- PhysicsWorld ------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : _impl(std::make_unique<PhysicsImpl>(engine)) {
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

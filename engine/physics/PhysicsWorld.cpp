/*
 * Sets up and tears down the Bullet world, keeps the lists of collider, body and joint proxies,
 * and offers the public interface over them. Adding or changing a component mostly just creates a
 * proxy or raises dirty flags; the deferred work is picked up by the Flush and Sync that open a
 * step or a SyncTransforms call. Removal acts at once, because Bullet and the other lists hold raw
 * pointers to what is about to be destroyed. The layer masks are shared state: the setters keep
 * them symmetric, and the collision filters consult them for pairs of objects and for the children
 * of compounds.
 */
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/ParticleCollisions.h"
#include "engine/physics/PhysicsMemory.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {

namespace {

const TypeRegistration<PhysicsSettings> kPhysicsSettingsType{"PhysicsSettings"};

// Decides in the broadphase whether two overlapping objects become a pair at all. An object that
// resolves to no SimObject is refused.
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
    // The callback is global and receives only shapes, so the world and the layers are reached
    // through each shape's user pointer. A shape without one is let through.
    auto* ca = static_cast<const ColliderProxy*>(a->getUserPointer());
    auto* cb = static_cast<const ColliderProxy*>(b->getUserPointer());
    if (!ca || !cb) return true;
    return ca->world->LayersCollide(ca->layer, cb->layer);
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
    // Bullet keeps plain pointers to these four parts and does not own them, so they have to
    // outlive the world.
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                      configuration.get());
    world->setGravity(ToBt(gravity));
    // Static colliders only get new bounds when they move; see Sync.
    world->setForceUpdateAllAabbs(false);
    filter = std::make_unique<FilterCallback>();
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    // These three hooks are global to the process, not part of one world; the destructor sets them
    // back to null.
    gCompoundChildShapePairCallback = &ChildShapesCollide;
    gCompoundCompoundChildShapePairCallback = &ChildShapesCollide;
    gContactAddedCallback = &CombineSurfaces;
    ReserveScratch();
}

void PhysicsImpl::ReserveScratch() {
    // Room for a busy level (its contacts, events, moved objects and queries), so that a first play
    // reaches no new peak of these lists.
    constexpr size_t kContacts = 1024, kPairs = 512, kObjects = 4096, kHits = 256, kDepths = 4;
    // These are starting capacities, not limits: the lists still grow when a level needs more.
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
    // The order matters: constraints refer to bodies, and the world refers to everything added to
    // it. Each is taken out of the world before its proxy is freed, and the world goes before the
    // dispatcher, broadphase and solver it uses.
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
    // The list owns the proxy and the component holds only a raw pointer to it. The generation
    // number comes from a counter that is not reset on removal, so a collider added again gets a
    // new one.
    proxy->generation = nextGeneration++;
    // Has to equal the position in the list, because removal erases by this index and renumbers
    // whatever follows.
    proxy->listIndex = static_cast<int>(colliders.size());
    c->_proxy = proxy.get();
    colliders.push_back(std::move(proxy));
    membershipDirty = dirty = true;
}

// Ends the collider's contacts, takes it out of the world, frees its proxy and only then, if
// asked, sends the Exit events. By the time a hook runs the lists are consistent again, so the
// hook may itself remove colliders.
void PhysicsImpl::RemoveCollider(Collider* c, bool dispatch) {
    ColliderProxy* p = c->_proxy;
    if (!p) return;

    // The contacts end now: take them out of the pair list before any hook can run.
    const size_t firstEnding = endingContacts.size();
    for (size_t i = 0; i < pairs.size();) {
        Pair& pr = pairs[i];
        if (pr.a == c || pr.b == c) {
            // A pair that was never delivered gets no Exit. After the erase the next pair has
            // moved into slot i, so i advances only in the other branch.
            if (pr.delivered) endingContacts.push_back({Ref<Collider>(pr.a == c ? pr.b : pr.a), pr.trigger});
            pairs.erase(pairs.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // Read while the proxy is still alive: erasing it from the list below destroys it, and the
    // events need the body afterwards.
    Ref<Rigidbody> body = p->owner ? Ref<Rigidbody>(p->owner->rb) : p->eventBody;

    Unplace(p);
    c->_proxy = nullptr;
    int index = p->listIndex;
    colliders.erase(colliders.begin() + index);
    for (size_t i = static_cast<size_t>(index); i < colliders.size(); ++i)
        colliders[i]->listIndex = static_cast<int>(i);

    if (dispatch && !engine.quitRequested()) {
        Ref<Collider> self(c);
        // The end is fixed before the first hook, so entries appended by nested removals are left
        // to the calls that added them.
        const size_t endOfEnding = endingContacts.size();
        for (size_t i = firstEnding; i < endOfEnding; ++i) {
            // A copy: a removal inside a hook appends to the list, which may move.
            const EndingContact e = endingContacts[i];
            Collider* other = e.other.get();
            // Either collider may have been destroyed by an earlier hook, so both references are
            // tested again for each contact, and once more between the two deliveries.
            if (!other || !self) continue;
            Rigidbody* otherBody = other->attachedRigidbody();
            Collision forSelf, forOther;
            if (!e.trigger) {
                FillCollision(forSelf, c, other, body.get(), otherBody, nullptr, 0, true);
                FillCollision(forOther, other, c, otherBody, body.get(), nullptr, 0, true);
            }
            // The collider with the lower instance id is told first: between ids 5 and 9, 5 hears
            // of it before 9, whichever of them is being removed.
            bool selfFirst = c->GetInstanceID() < other->GetInstanceID();
            if (selfFirst) Deliver(EventKind::Exit, e.trigger, c, body.get(), other, &forSelf);
            if (e.other) Deliver(EventKind::Exit, e.trigger, other, otherBody, c, &forOther);
            if (!selfFirst && self && e.other)
                Deliver(EventKind::Exit, e.trigger, c, body.get(), other, &forSelf);
        }
    }
    // The list serves as a stack for nested removals. If this call added entries 0 to 2, a removal
    // inside a hook starts at 3 and cuts back to 3, leaving these intact.
    endingContacts.erase(endingContacts.begin() + static_cast<long>(firstEnding), endingContacts.end());
}

void PhysicsImpl::ColliderChanged(Collider* c, bool placement) {
    ColliderProxy* p = c->_proxy;
    if (!p) return;
    dirty = true;
    if (placement) membershipDirty = true;
    p->shapeDirty = true;
    // A shape inside a compound cannot be replaced on its own, so the whole body is marked for
    // rebuilding.
    if (p->inCompound && p->owner) p->owner->rebuild = true;
}

void PhysicsImpl::AddBody(Rigidbody* rb) {
    if (rb->_proxy) return;
    auto proxy = std::make_unique<BodyProxy>();
    proxy->rb = rb;
    proxy->transform = rb->transform();
    proxy->listIndex = static_cast<int>(bodies.size());
    // The body starts with a placeholder shape and no motion state; poses are exchanged by hand in
    // SetBodyPose and WriteBack.
    btRigidBody::btRigidBodyConstructionInfo info(rb->_mass, nullptr, &proxy->empty, btVector3(1, 1, 1));
    proxy->body = std::make_unique<btRigidBody>(info);
    // The cast comes before the conversion to void*, so that the pointer reads back correctly as a
    // SimObject, the base shared with the colliders.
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
    // Constraints go first, since they refer to the Bullet body. The joints themselves stay in the
    // list, marked dirty, to be looked at again by the next flush.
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
    // AddBody starts from these two fields, so a body that is added again begins at rest.
    rb->_velocity = glm::vec3(0.0f);
    rb->_angularVelocity = glm::vec3(0.0f);
    rb->_proxy = nullptr;
    // The write order holds raw pointers, so the entry has to go before the list below frees the
    // proxy.
    writeOrder.erase(std::remove(writeOrder.begin(), writeOrder.end(), b), writeOrder.end());
    int index = b->listIndex;
    bodies.erase(bodies.begin() + index);
    for (size_t i = static_cast<size_t>(index); i < bodies.size(); ++i)
        bodies[i]->listIndex = static_cast<int>(i);
    membershipDirty = dirty = writeOrderDirty = true;
}

// A change that needs a rebuild is only flagged and waits for the next sync; any other takes
// effect at once and wakes the body.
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
    // With no constraint built yet there is nothing to adjust, so even a small change goes through
    // the dirty flag.
    if (rebuild || !p->constraint) {
        p->dirty = true;
        dirty = true;
        return;
    }
    const JointMotor& m = j->_motor;
    // Bullet expects radians per second and a maximum impulse per step. A target of 90 degrees
    // becomes 1.571, and a force of 100 at a step of 0.02 becomes an impulse of 2; a negative
    // force counts as 0.
    p->constraint->enableAngularMotor(j->_useMotor, m.targetVelocity * Mathf::Deg2Rad,
                                      std::max(0.0f, m.force) * fixedDeltaTime);
    if (p->a) WakeUp(p->a);
    if (p->b) WakeUp(p->b);
}

// ---- PhysicsWorld ------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : _impl(std::make_unique<PhysicsImpl>(engine)) {
    // Particle systems with collision on test every move against this world.
    engine.Module<ParticleSystems>().SetCollisionQuery(&ParticleSegmentCast);
    // The step length is read each time the phase runs, so a changed fixed time step applies from
    // the next step on.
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

// Runs the two opening stages of Step without advancing time, so that queries see transforms moved
// since the last step.
void PhysicsWorld::SyncTransforms() {
    _impl->Flush();
    _impl->Sync();
}

glm::vec3 PhysicsWorld::gravity() const {
    return _impl->gravity;
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    // Step adds gravity to the velocities from this field, so it has to change together with the
    // value in the Bullet world.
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
    // Each bit is written to both rows, which keeps the matrix symmetric. For layer 2 with bit 5
    // set, row 2 gains bit 5 and row 5 gains bit 2; a cleared bit is taken out of both.
    for (int j = 0; j < 32; ++j) {
        bool on = (mask >> j) & 1u;
        uint32_t bitJ = 1u << j, bitL = 1u << layer;
        auto& rowL = _impl->layerMasks[static_cast<size_t>(layer)];
        auto& rowJ = _impl->layerMasks[static_cast<size_t>(j)];
        rowL = on ? (rowL | bitJ) : (rowL & ~bitJ);
        rowJ = on ? (rowJ | bitL) : (rowJ & ~bitL);
    }
    // Both flags are needed: one says that the filtering has changed, the other that there is
    // deferred work at all.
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
        // Ignoring layers 3 and 7 clears bit 7 in row 3 and bit 3 in row 7. Equal layer numbers
        // touch the same bit twice, which does no harm.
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
    // An empty matrix means that every layer collides with every other, not that none do.
    if (settings.layerCollisionMatrix.empty()) {
        _impl->layerMasks.fill(0xFFFFFFFFu);
    } else {
        // Rows beyond the end of a short list are filled with ones. The pass below only clears
        // bits, so a refusal from either side wins: if row 1 lacks bit 4, row 4 loses bit 1.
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
    // The visitor may add or remove colliders, which would upset a loop over the live list. It
    // walks a copy of references instead, and each is checked again before its visit.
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
            // Only pointers to the mesh's own arrays are handed over, without copying, so a
            // visitor that needs the data later has to copy it.
            info.vertices = &mesh->vertices();
            info.triangles = &mesh->triangles();
        }
        visit(info);
    }
}

// Returns a copy, so the caller's figures do not change as further steps run.
PhysicsStats PhysicsWorld::stats() const {
    return _impl->stats;
}
}  // namespace engine

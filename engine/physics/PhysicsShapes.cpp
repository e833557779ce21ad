// Placement of colliders in bodies and objects, and the Bullet shapes, bodies and joints built for them.

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Geometry.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {

namespace {

// Turns colliders and rigidbodies into Bullet collision shapes, collision objects, rigid bodies
// and hinge constraints, and brings them up to date in one deferred pass. Flush drives the work
// when the shared dirty flag is set: it places colliders, rebuilds bodies, builds standalone
// objects and then remakes joints, each stage relying on the one before. A solid collider under a
// body lends its shape to that body, while triggers and ownerless colliders get a collision object
// of their own. Objects leave the Bullet world before their shapes are replaced, and their entries
// in the stale-bounds list are dropped at the same time.
constexpr float kBoxMargin = 0.04f;

float MaxComponent(const glm::vec3& v) {
    return std::max(v.x, std::max(v.y, v.z));
}

// A body without solids (an empty shape) still needs an inertia, as a small sphere of its mass.
btVector3 LocalInertia(BodyProxy* b, btCollisionShape* used, float mass) {
    // The factor 0.4 is that of a solid sphere of radius 1, so a mass of 5 gives 2 about each
    // axis.
    if (used == &b->empty) return btVector3(1, 1, 1) * (0.4f * mass);
    btVector3 inertia(0, 0, 0);
    used->calculateLocalInertia(mass, inertia);
    return inertia;
}

// Gives the radius of a sphere that fits the thinnest direction of the shape. Shapes without a
// case of their own use half the shortest side of their bounds, which for a slanted hull can be
// more than truly fits.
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

// A convex body sweeps a sphere inside its shape between steps when it moves far enough to miss what it
// passes; other shapes never do.
void SetUpContinuousCollision(btRigidBody* body, const btCollisionShape* shape) {
    // A threshold of zero switches Bullet's swept test off for the body.
    if (!shape->isConvex()) {
        body->setCcdMotionThreshold(0.0f);
        return;
    }
    const float r = InnerRadius(shape);
    // A sphere of radius 0.4 gets a threshold and a swept radius of 0.2. The swept sphere stays
    // smaller than the shape, so that it doesn't hit things the body merely rests on.
    body->setCcdMotionThreshold(0.5f * r);
    body->setCcdSweptSphereRadius(0.5f * r);
}

// Negative sizes count as positive, and each half extent is at least 1e-4, so a flat box still has
// volume and RescaleBox can divide by the extents it was built with.
glm::vec3 BoxHalfExtents(const BoxCollider& box, const glm::vec3& safeScale) {
    return glm::max(glm::abs(box.size()) * safeScale * 0.5f, glm::vec3(1e-4f));
}
// Bullet takes the margin out of the box's inside, so it must stay well below the thinnest half
// extent. Half extents of (0.5, 0.5, 0.05) give 0.0125; from 0.16 upwards the constant applies.
float BoxMargin(const glm::vec3& h) {
    return std::min(kBoxMargin, 0.25f * std::min(h.x, std::min(h.y, h.z)));
}

}  // namespace

// The search starts at the collider's own object and climbs, so the nearest body wins. A Rigidbody
// that has no proxy is passed over and the climb goes on to its ancestors.
BodyProxy* PhysicsImpl::FindOwner(const Collider* c) const {
    for (Transform* t = c->transform(); t; t = t->parent()) {
        Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>();
        if (rb && rb->_proxy) return rb->_proxy;
    }
    return nullptr;
}

// Can be called again for a collider whose owner and trigger state are unchanged, and then does
// nothing. Otherwise it only files the collider in the right list and sets flags; the shapes are
// built later in Flush.
void PhysicsImpl::Place(ColliderProxy* c) {
    BodyProxy* owner = FindOwner(c->collider);
    bool trigger = c->collider->_isTrigger;
    if (c->placed && owner == c->owner && trigger == c->trigger) return;
    // Has to run while c still holds the old owner, since that is the body whose list it is taken
    // out of.
    Unplace(c);
    c->owner = owner;
    c->eventBody = owner ? owner->rb : nullptr;
    c->trigger = trigger;
    c->placed = true;
    c->shapeDirty = true;
    // Ordering by instance id makes the lists, and with them the child order of a compound,
    // independent of the order in which colliders were placed.
    auto byId = [](const ColliderProxy* x, const ColliderProxy* y) {
        return x->collider->GetInstanceID() < y->collider->GetInstanceID();
    };
    // Only solids become part of the body's shape. A trigger under a body is listed with it but
    // keeps its own collision object, so adding one doesn't rebuild the body.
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

// Undoes Place for both kinds of collider and frees the shape. Calling it for a collider that
// isn't placed has no effect.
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
        // The body may point straight at this collider's shape or at a compound holding it, so it
        // is switched to the empty shape before either is freed.
        owner->body->setCollisionShape(&owner->empty);
        owner->compound.reset();
        owner->solids.erase(std::find(owner->solids.begin(), owner->solids.end(), c));
        owner->rebuild = true;
        // The owner has lost a solid and is out of the world, so another Flush is needed to bring
        // it back.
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
    // The centre and rotation of the collider's geometry, without working out the rest of it.
    const Collider* col = c->collider;
    const Transform* t = col->transform();
    glm::vec3 local(0.0f);
    switch (col->shape()) {
        case ColliderShape::Box:
            local = static_cast<const BoxCollider*>(col)->center();
            break;
        case ColliderShape::Sphere:
            local = static_cast<const SphereCollider*>(col)->center();
            break;
        case ColliderShape::Capsule:
            local = static_cast<const CapsuleCollider*>(col)->center();
            break;
        case ColliderShape::Mesh:
            break;
    }
    // The transform's own origin is its position, to the bit, without its matrix.
    const glm::vec3 center = local == glm::vec3(0.0f) ? t->position() : t->TransformPoint(local);
    // Scale is left out of the pose because BuildShape bakes it into the shape's dimensions.
    return btTransform(ToBt(t->rotation()), ToBt(center));
}

// Resizes an existing box in place, which spares a rebuild. It returns false, with nothing
// changed, when the collider isn't a box or has no box shape yet.
bool PhysicsImpl::RescaleBox(ColliderProxy* c) {
    if (c->collider->shape() != ColliderShape::Box || !c->shape ||
        c->shape->getShapeType() != BOX_SHAPE_PROXYTYPE)
        return false;
    Transform* t = c->collider->transform();
    const glm::vec3 h =
        BoxHalfExtents(*static_cast<BoxCollider*>(c->collider), geometry::SafeScale(t->lossyScale()));
    auto* box = static_cast<btBoxShape*>(c->shape.get());
    // The scaling is relative to the extents at build time, not to the last rescale, so repeated
    // calls don't pile up. A half extent built as 0.5 that is now 1 gives 2, and a later 0.25
    // gives 0.5.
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
    // A kinematic body has zero mass and no swept test, so nothing else about it depends on its
    // size.
    if (b->kinematic) return;
    btCollisionShape* used = body->getCollisionShape();
    const float mass = std::max(b->rb->_mass, 1e-6f);
    // Inertia follows the size: a cube of mass 6 goes from 1 to 4 about each axis when its side
    // grows from 1 to 2.
    body->setMassProps(mass, LocalInertia(b, used, mass));
    body->updateInertiaTensor();
    SetUpContinuousCollision(body, used);
}

// Builds the Bullet shape from the collider's current scale and replaces the old one. Callers take
// the object or body out of the world first, because the old shape is freed here. With forBody
// set, a mesh becomes a convex hull whatever its own setting.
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
            // A sphere can't be stretched, so the largest axis decides: radius 0.5 under a safe
            // scale of (1, 2, 1) becomes 1.
            auto* sphere = static_cast<SphereCollider*>(col);
            shape = std::make_unique<btSphereShape>(
                std::max(1e-4f, std::fabs(sphere->radius()) * MaxComponent(s)));
            break;
        }
        case ColliderShape::Capsule: {
            ColliderGeometry g = col->geometry();
            auto* capsule = static_cast<CapsuleCollider*>(col);
            float r = std::max(1e-4f, g.radius);
            // Bullet's capsule height is the distance between the cap centres, without the caps.
            // Segment ends 1 apart with radius 0.5 make a capsule 2 long overall.
            float cyl = std::max(1e-4f, glm::length(g.segmentB - g.segmentA));
            switch (capsule->direction()) {
                case 0:
                    shape = std::make_unique<btCapsuleShapeX>(r, cyl);
                    break;
                case 2:
                    shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
                    break;
                // Every direction other than 0 and 2 gives a capsule along Y.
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
            // Bullet's triangle mesh shape is meant for objects that don't move dynamically, so a
            // mesh in a body is built as a hull.
            if (forBody || mesh->convex()) {
                auto hull = std::make_unique<btConvexHullShape>();
                // Passing false puts off the bounds update for each point; one recalcLocalAabb
                // after the loop does it for all of them.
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
            // All vertices are kept, even those no triangle uses, so that the indices still point
            // at the right ones.
            for (const auto& v : verts) {
                glm::vec3 sv = v * t->lossyScale();
                c->meshVertices.insert(c->meshVertices.end(), {sv.x, sv.y, sv.z});
            }
            // Leftover indices that don't fill a triangle are ignored: 7 indices give two
            // triangles. A triangle with an index outside the vertex list is dropped whole, since
            // Bullet would read past the array.
            for (size_t i = 0; i + 2 < tris.size(); i += 3) {
                int i0 = tris[i], i1 = tris[i + 1], i2 = tris[i + 2];
                if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= n || i1 >= n || i2 >= n) continue;
                c->meshIndices.insert(c->meshIndices.end(), {i0, i1, i2});
            }
            if (c->meshIndices.empty()) {
                // A mesh with no data at all gets the empty shape silently; the warning is for one
                // that has data but yields no triangle.
                if (!tris.empty() || !verts.empty())
                    Log::Warning("MeshCollider on '{}' has no valid triangle", col->gameObject()->name());
                shape = std::make_unique<btEmptyShape>();
                break;
            }
            // Bullet keeps pointers into meshIndices and meshVertices instead of copying them, so
            // neither may change or be freed while the shape is in use.
            c->meshArray = std::make_unique<btTriangleIndexVertexArray>(
                static_cast<int>(c->meshIndices.size() / 3), c->meshIndices.data(),
                3 * static_cast<int>(sizeof(int)), n, c->meshVertices.data(),
                3 * static_cast<int>(sizeof(float)));
            shape = std::make_unique<btBvhTriangleMeshShape>(c->meshArray.get(), true);
            break;
        }
    }
    // The pointer on the shape leads back to the collider even when the shape is one child among
    // several in a compound.
    shape->setUserPointer(c);
    c->shape = std::move(shape);
    c->shapeDirty = false;
}

// Takes the collision object out of the world but keeps it for reuse by BuildObject. Each step
// checks its own state, so it can be called for a collider that was never added.
void PhysicsImpl::RemoveObject(ColliderProxy* c) {
    ForgetBounds(c);
    if (c->object && c->objectInWorld) world->removeCollisionObject(c->object.get());
    c->objectInWorld = false;
    if (c->watched) {
        // The key is made from the transform and id stored by BuildObject, the same values the
        // list was sorted by, so the binary search lands on the right entry.
        const WatchedCollider key{c->watched, c->watchedId, c};
        auto it = std::lower_bound(watchedColliders.begin(), watchedColliders.end(), key);
        if (it != watchedColliders.end() && it->collider == c) watchedColliders.erase(it);
        c->watched->Unwatch();
    }
    c->watched = nullptr;
}

// The flag on the object mirrors its presence in staleBounds, so an object marked several times is
// listed once.
void PhysicsImpl::MarkBoundsStale(SimObject* s) {
    if (s->boundsStale) return;
    s->boundsStale = true;
    staleBounds.push_back(s);
}

// Must be called before an object leaves the world or is destroyed, because RefreshBounds follows
// the raw pointers in the list.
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
        // Needs the object's broadphase handle, which it has only while it is in the world.
        world->updateSingleAabb(obj);
    }
    staleBounds.clear();
}

void PhysicsImpl::BuildObject(ColliderProxy* c) {
    // Leaving first also ends the old transform watch, so a rebuild doesn't add a second watch or
    // a duplicate entry in watchedColliders.
    RemoveObject(c);
    BuildShape(c, false);
    if (!c->object) c->object = std::make_unique<btCollisionObject>();
    btCollisionObject* obj = c->object.get();
    obj->setCollisionShape(c->shape.get());
    // The cast to SimObject comes before the conversion to a void pointer, so that it can be read
    // back as a SimObject for colliders and bodies alike.
    obj->setUserPointer(static_cast<SimObject*>(c));
    // An object with an owner is kinematic because it is carried along by that body; one without
    // is static.
    int flags = c->owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    // Contacts with a trigger are still found, but Bullet doesn't push the objects apart.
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

// Builds the body anew from its settings, its solids and its transform while keeping its velocity.
// The order matters: the body leaves the world before its shapes are replaced, and the kinematic
// flag is set before the helpers that read it.
void PhysicsImpl::RebuildBody(BodyProxy* b) {
    LeaveWorldForRebuild(b);
    btRigidBody* body = b->body.get();
    const btVector3 linear = body->getLinearVelocity(), angular = body->getAngularVelocity();
    b->kinematic = b->rb->_isKinematic;
    for (ColliderProxy* c : b->solids) BuildShape(c, true);
    Transform* t = b->rb->transform();
    const btTransform pose(ToBt(t->rotation()), ToBt(t->position()));
    btCollisionShape* used = ComposeBodyShape(b, pose.inverse());
    SetPairFilter(b);
    SetMassAndFlags(b, used);
    // Bullet's body sits at its centre of mass, so the offset is added to the object's pose. An
    // unrotated object at (5, 0, 0) with an offset of (0, 1, 0) has its body at (5, 1, 0).
    SetMotion(b, pose * b->comOffset, linear, angular);
    JoinWorld(b);
}

void PhysicsImpl::LeaveWorldForRebuild(BodyProxy* b) {
    ForgetBounds(b);
    if (!b->inWorld) return;
    world->removeRigidBody(b->body.get());
    b->inWorld = false;
}

// Picks the shape the body will use: the empty one without solids, the collider's own for a single
// aligned convex solid, and a compound otherwise. The inv argument is the inverse of the object's
// pose and turns world poses into local ones.
btCollisionShape* PhysicsImpl::ComposeBodyShape(BodyProxy* b, const btTransform& inv) {
    b->compound.reset();
    btCollisionShape* used = &b->empty;
    b->comOffset.setIdentity();
    if (b->solids.size() == 1) {
        ColliderProxy* c = b->solids[0];
        btTransform local = inv * ColliderPose(c);
        btQuaternion q = local.getRotation();
        // Both q and -q stand for the same rotation, hence the inner fabs. The tolerance lets
        // through a turn of about 0.16 degrees; anything more needs a compound, as comOffset
        // carries only a position.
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
    return used;
}

// Joins the layers of all solids into one filter: solids on layers 0 and 3 give the bits 9. A body
// without solids ends up with zero bits and a zero mask.
void PhysicsImpl::SetPairFilter(BodyProxy* b) {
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
}

void PhysicsImpl::SetMassAndFlags(BodyProxy* b, btCollisionShape* used) {
    btRigidBody* body = b->body.get();
    body->setCollisionShape(used);
    // Bullet reads zero mass as immovable, so a dynamic body gets at least 1e-6.
    float mass = b->kinematic ? 0.0f : std::max(b->rb->_mass, 1e-6f);
    body->setMassProps(mass, b->kinematic ? btVector3(0, 0, 0) : LocalInertia(b, used, mass));
    body->updateInertiaTensor();
    // Read after setMassProps, which marks a body of zero mass as static. Both bits are cleared so
    // that a kinematic body is only kinematic and a body turned dynamic keeps neither.
    int flags = body->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b->kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(flags | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    body->setDamping(0.0f, 0.0f);
    // Zero thresholds, together with DISABLE_DEACTIVATION in JoinWorld, keep Bullet from putting
    // the body to sleep.
    body->setSleepingThresholds(0.0f, 0.0f);
}

void PhysicsImpl::SetMotion(BodyProxy* b, const btTransform& pose, const btVector3& linear,
                            const btVector3& angular) {
    btRigidBody* body = b->body.get();
    body->setWorldTransform(pose);
    // Bullet works out a kinematic body's velocity from the gap between these two transforms, so
    // setting both keeps the placement from counting as motion.
    body->setInterpolationWorldTransform(pose);
    if (b->kinematic) {
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
        body->setCcdMotionThreshold(0.0f);
    } else {
        body->setLinearVelocity(linear);
        body->setAngularVelocity(angular);
        SetUpContinuousCollision(body, body->getCollisionShape());
    }
}

void PhysicsImpl::JoinWorld(BodyProxy* b) {
    btRigidBody* body = b->body.get();
    // Gravity and drag are applied by the step itself (in the host's order: gravity, then drag).
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(btVector3(0, 0, 0));
    ApplyFactors(b);
    world->addRigidBody(body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    body->forceActivationState(DISABLE_DEACTIVATION);
    b->inWorld = true;
    b->rebuild = false;
    // FlushJoints compares this count with the one it stored, and so notices that a constraint was
    // made for an earlier build of the body.
    b->rebuildCount++;
    writeOrderDirty = true;
    Transform* t = b->rb->transform();
    b->stamp = t->worldStamp();
    b->lastWrittenPosition = t->position();
    b->lastWrittenRotation = t->rotation();
    for (ColliderProxy* c : b->solids) c->stamp = c->collider->transform()->worldStamp();
}

// A factor of 0 cancels motion along or about that axis: freezing only position Y gives a linear
// factor of (1, 0, 1).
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
    // Passing true makes this work for kinematic bodies too, which Bullet would otherwise skip.
    b->body->activate(true);
}

// Overlapping pairs are filtered when they are formed, so a filter change needs everything to join
// the world again. Solids have no object of their own and come back with their body.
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
    // Cleared at the start, so that a request made during the pass, as Unplace does, survives
    // until the next call.
    dirty = false;
    if (filterDirty) {
        filterDirty = false;
        ReAddEverything();
    }
    // Placement comes before the rebuild loop because it is what marks the bodies that gained or
    // lost a solid.
    if (membershipDirty) {
        membershipDirty = false;
        for (auto& c : colliders) Place(c.get());
    }
    for (auto& b : bodies)
        if (b->rebuild) RebuildBody(b.get());
    for (auto& c : colliders)
        if (c->placed && !c->inCompound && (c->shapeDirty || !c->objectInWorld)) BuildObject(c.get());
    // Joints come last, since they need bodies that are already in the world with their final
    // frames.
    FlushJoints();
}

// ---- Joints ------------------------------------------------------------------------------------------

void PhysicsImpl::RemoveConstraint(JointProxy* j) {
    if (j->constraint) world->removeConstraint(j->constraint.get());
    j->constraint.reset();
    j->a = j->b = nullptr;
}

// Keeps a constraint as long as its bodies and settings are unchanged, drops one that is out of
// date, and makes a new one where both ends are ready.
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
        // With no connected body the hinge is fixed to the world. A connected body that isn't in
        // the world yet leaves the joint waiting, and a joint from a body to itself is refused.
        bool wanted = a && (other == nullptr || b) && a != b;
        if (jp->constraint && (jp->dirty || !wanted || jp->a != a || jp->b != b ||
                               a->rebuildCount != jp->aCount || (b && b->rebuildCount != jp->bCount)))
            RemoveConstraint(jp.get());
        if (jp->constraint || !wanted) continue;
        Transform* ta = own->transform();
        glm::vec3 worldAnchor = ta->TransformPoint(j->_anchor);
        glm::vec3 worldAxis = Vector3::Normalized(ta->TransformDirection(j->_axis));
        // A zero axis has no direction to normalise, so the object's own right axis is used.
        if (worldAxis == Vector3::zero) worldAxis = ta->right();
        // Pivots are relative to Bullet's body frame, which comOffset can shift from the object's
        // transform. With the frame at (0, 1, 0) and no rotation, a world anchor at (0, 1, 0)
        // gives the pivot (0, 0, 0).
        btTransform aFrame = a->body->getWorldTransform();
        btVector3 pivotA = aFrame.inverse() * ToBt(worldAnchor);
        // An axis is a direction, so only the rotation is undone; for a rotation matrix the
        // transpose is the inverse.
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
        // Bullet wants radians per second and the largest impulse per step: 90 degrees becomes
        // about 1.57, and a force of 50 at a step of 0.02 becomes 1. A negative force counts as 0.
        jp->constraint->enableAngularMotor(j->_useMotor, m.targetVelocity * Mathf::Deg2Rad,
                                           std::max(0.0f, m.force) * fixedDeltaTime);
        // Passing true turns off collisions between the two linked bodies.
        world->addConstraint(jp->constraint.get(), true);
        jp->a = a;
        jp->b = b;
        // These counts are the baseline for the staleness test above, where 0 stands in when there
        // is no second body.
        jp->aCount = a->rebuildCount;
        jp->bCount = b ? b->rebuildCount : 0;
        jp->dirty = false;
    }
}

}  // namespace engine

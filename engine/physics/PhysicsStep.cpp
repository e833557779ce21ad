// Synchronisation of the Bullet world with the transforms, both ways, and the step itself.

#include <chrono>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {

// Recomputes where the solid shapes sit relative to the body once a collider has moved or been
// rescaled. Without a compound the single shape can only be offset, not turned, so a relative
// rotation sets the rebuild flag instead, and the caller has to test that flag afterwards.
void PhysicsImpl::UpdateChildTransforms(BodyProxy* b) {
    Transform* t = b->transform;
    btTransform inv = btTransform(ToBt(t->rotation()), ToBt(t->position())).inverse();
    if (b->compound) {
        // Passing false puts off the bounds of the compound, which are then recalculated once
        // after the last child instead of once per child.
        for (size_t i = 0; i < b->solids.size(); ++i)
            b->compound->updateChildTransform(static_cast<int>(i), inv * ColliderPose(b->solids[i]), false);
        b->compound->recalculateLocalAabb();
    } else if (b->solids.size() == 1) {
        btTransform local = inv * ColliderPose(b->solids[0]);
        btQuaternion q = local.getRotation();
        // A quaternion and its negative are the same rotation, so w near 1 or near -1 both count
        // as unrotated. A turn of one degree gives w = 0.99996, which is 0.00004 away from 1 and
        // already forces the rebuild.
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
    const glm::vec3 position = t->position();
    const glm::quat rotation = t->rotation();
    btTransform pose(ToBt(rotation), ToBt(position));
    // The offset is applied on the right, in the body's own space; WriteBack undoes it with the
    // inverse.
    if (b->hasComOffset) pose = pose * b->comOffset;
    b->body->setWorldTransform(pose);
    // A kinematic body keeps its previous pose as the interpolation pose: Bullet derives its velocity.
    if (teleport) b->body->setInterpolationWorldTransform(pose);
    MarkBoundsStale(b);
    b->stamp = t->worldStamp();
    // What is remembered is the pose of the transform, before the offset, because WriteBack
    // compares after taking the offset out again.
    b->lastWrittenPosition = position;
    b->lastWrittenRotation = rotation;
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
            // The layer is compared before the stamp shortcut, so a layer change is noticed even
            // on a collider that has not moved.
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
        // The rebuild flag is tested again here and below because UpdateChildTransforms may just
        // have set it.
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
        // The list has to stay sorted by transform address: the search finds the first entry for
        // this transform, and the loop below takes the run of equal ones that follows.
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
    // Solids inside a compound have no pose of their own to update here; the body loop in Sync
    // deals with them.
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

// Counts the ancestors of the body's transform: 0 for a root, 2 for a grandchild.
int PhysicsImpl::Depth(const BodyProxy* b) {
    int depth = 0;
    for (Transform* t = b->transform->parent(); t; t = t->parent()) ++depth;
    return depth;
}

// Brings the collider stamps up to date after WriteBack has moved the body, so that the next Sync
// does not take the simulation's own motion for an outside change. Solids need only the stamp,
// since their shapes travel with the body; triggers have objects of their own that must be moved
// along.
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
            // The strict comparison keeps bodies of equal depth in list order. Depths 2, 0, 1
            // become 0, 2, 1 and then 0, 1, 2.
            for (; j > 0 && writeOrder[j - 1]->depth > b->depth; --j) writeOrder[j] = writeOrder[j - 1];
            writeOrder[j] = b;
        }
    }
    for (BodyProxy* b : writeOrder) {
        if (!b->inWorld || b->kinematic) continue;
        const btTransform& simulated = b->body->getWorldTransform();
        // With an offset of (0, 1, 0) and no rotation, a body simulated at height 5 puts its
        // transform at height 4.
        const btTransform pose = b->hasComOffset ? simulated * b->comOffset.inverse() : simulated;
        glm::vec3 p = ToGlm(pose.getOrigin());
        glm::quat q = ToGlm(pose.getRotation());
        Transform* t = b->transform;
        // Equal values alone are not enough to skip the write: a parent written earlier in this
        // loop may have carried the transform along, which shows only in its stamp.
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
    // Flush comes before Sync, and both before the velocities are touched, so that the step starts
    // from the current components and transforms.
    Flush();
    Sync();

    for (auto& bp : bodies) {
        BodyProxy* b = bp.get();
        if (!b->inWorld || b->kinematic) continue;
        Rigidbody* rb = b->rb;
        btRigidBody* body = b->body.get();
        glm::vec3 v = ToGlm(body->getLinearVelocity());
        if (rb->_useGravity) v += gravity * dt;
        // The factor is applied after gravity, so an axis with factor 0 gains no speed from
        // gravity either.
        v *= ToGlm(body->getLinearFactor());
        glm::vec3 w = ToGlm(body->getAngularVelocity()) + b->pendingAngularAcceleration * dt;
        b->pendingAngularAcceleration = glm::vec3(0.0f);
        w *= ToGlm(body->getAngularFactor());
        // Drag 2 at a step of 0.02 keeps 0.96 of the velocity. Drag 60 would give -0.2, and the
        // clamp to 0 stops the body instead of reversing it.
        v *= std::max(0.0f, 1.0f - std::max(0.0f, rb->_drag) * dt);
        w *= std::max(0.0f, 1.0f - std::max(0.0f, rb->_angularDrag) * dt);
        float speed = glm::length(w);
        if (speed > rb->_maxAngularVelocity && speed > 0.0f) w *= rb->_maxAngularVelocity / speed;
        body->setLinearVelocity(ToBt(v));
        body->setAngularVelocity(ToBt(w));
        // Taken before the solver runs, so for a dynamic body this is the velocity it brings into
        // the collisions of this step.
        b->stepVelocity = v;
    }

    auto solveStart = Clock::now();
    // With zero substeps Bullet advances by exactly dt in a single step, without accumulating or
    // interpolating time.
    world->stepSimulation(dt, 0, dt);
    // The step computed the bounds of every awake object.
    for (SimObject* o : staleBounds) o->boundsStale = false;
    staleBounds.clear();
    stats.solverSeconds += std::chrono::duration<double>(Clock::now() - solveStart).count();

    for (auto& bp : bodies) {
        BodyProxy* b = bp.get();
        if (!b->inWorld) continue;
        if (b->kinematic) {
            // Bullet works out a kinematic body's velocity during the step, from its previous and
            // current pose, so it can only be read now.
            b->stepVelocity = ToGlm(b->body->getLinearVelocity());
            continue;
        }
        glm::vec3 w = ToGlm(b->body->getAngularVelocity());
        float speed = glm::length(w);
        // Contacts and joints can add spin during the solve, so the limit is applied a second
        // time.
        if (speed > b->rb->_maxAngularVelocity && speed > 0.0f)
            b->body->setAngularVelocity(ToBt(w * (b->rb->_maxAngularVelocity / speed)));
    }
    // Transforms are written before contacts are collected and dispatched, so that code run by the
    // dispatch finds the poses of this step.
    WriteBack();
    CollectContacts();
    stats.steps++;
    stats.bodies = static_cast<int>(bodies.size());
    stats.colliders = static_cast<int>(colliders.size());
    DiffAndDispatch();
    stats.contactPairs = static_cast<int>(pairs.size());
    // This total includes the solver time and the dispatch. Both times add up over the steps,
    // while the counts describe the latest step.
    stats.stepSeconds += std::chrono::duration<double>(Clock::now() - start).count();
}
}  // namespace engine

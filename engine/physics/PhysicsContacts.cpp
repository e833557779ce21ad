/*
 * Turns Bullet's contact manifolds into enter, stay and exit hooks on components, and sets the
 * friction and bounciness of new contact points from the colliders' materials. CollectContacts
 * flattens the touching points into `records`, sorted by pair key, and groups them into `current`.
 * DiffAndDispatch then merges `current` with `pairs`, the list from the time before, queues an
 * event for each pair, fills the collision data and calls the hooks. Events refer to `records` by
 * index, so the records must stay unchanged from collection until the dispatch has filled its
 * collisions.
 */
#include <algorithm>

#include "engine/core/CallbackGuard.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {

namespace {

// Bullet keeps manifold points until the surfaces are a margin apart; only points this close count as
// touching (resting contacts settle within a few micrometres of zero).
constexpr float kTouchTolerance = 1e-3f;

// A point the solver pushed on is a touch however far apart it was found: a fast body meets a surface
// within the step (a swept contact, or one found a little early), and may have left it by the end.
bool Touches(const btManifoldPoint& pt) {
    // A point 0.02 apart counts when the solver applied an impulse to it, and does not count when
    // the impulse is zero. Overlapping surfaces have a negative distance and so pass the first
    // test.
    return pt.getDistance() <= kTouchTolerance || pt.getAppliedImpulse() > 0.0f;
}

// Points kept for each collision handed to the hooks before it grows (Bullet's manifold holds four; a
// body of several parts has more than one manifold with another).
constexpr size_t kContactsReserved = 8;

// A collider's surface; without a material, the host's default one.
struct Surface {
    // These defaults also stand in for the bare side when only the other side has a material.
    float friction = 0.6f;
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;
};

// The material of the collider behind one side of a contact: a body's part is its compound child
// shape; a static collider (a mesh's triangles carry no pointer) is its collision object.
const PhysicMaterial* MaterialOf(const btCollisionObjectWrapper* side) {
    const auto* c = static_cast<const ColliderProxy*>(side->getCollisionShape()->getUserPointer());
    if (!c) {
        SimObject* s = SimOf(side->getCollisionObject());
        // The kind must be checked before the cast: a body is a SimObject too, but not a
        // ColliderProxy.
        if (s && s->kind == SimObject::Kind::Collider) c = static_cast<const ColliderProxy*>(s);
    }
    return c && c->collider ? c->collider->material.get() : nullptr;
}

Surface SurfaceOf(const PhysicMaterial* m) {
    if (!m) return {};
    return {m->dynamicFriction, m->bounciness, m->frictionCombine, m->bounceCombine};
}

}  // namespace

// Exit leaves the switch and shares the final return, so a value outside the enum would also be
// treated as an exit.
uint8_t PhysicsImpl::HookOf(EventKind kind, bool trigger) {
    switch (kind) {
        case EventKind::Enter:
            return trigger ? kTriggerEnterHook : kCollisionEnterHook;
        case EventKind::Stay:
            return trigger ? kTriggerStayHook : kCollisionStayHook;
        case EventKind::Exit:
            break;
    }
    return trigger ? kTriggerExitHook : kCollisionExitHook;
}

// Has the signature of Bullet's contact-added callback and writes the combined values into the
// point itself, where the solver reads them.
bool CombineSurfaces(btManifoldPoint& point, const btCollisionObjectWrapper* side0, int, int,
                     const btCollisionObjectWrapper* side1, int, int) {
    const PhysicMaterial* m0 = MaterialOf(side0);
    const PhysicMaterial* m1 = MaterialOf(side1);
    // With no material on either side the point keeps the values Bullet computed. One material is
    // enough to replace them, the other side then counting as the default surface.
    if (!m0 && !m1) return true;
    const Surface a = SurfaceOf(m0), b = SurfaceOf(m1);
    point.m_combinedFriction =
        PhysicMaterial::Combine(a.friction, a.frictionCombine, b.friction, b.frictionCombine);
    point.m_combinedRestitution =
        PhysicMaterial::Combine(a.bounciness, a.bounceCombine, b.bounciness, b.bounceCombine);
    return true;
}

// Finds which collider of an object a contact point belongs to. A plain collider answers for
// itself and a body with a single shape has only its first solid, so the index matters only for
// compounds. There `solids` must be in the same order as the compound's children, or contacts
// would be credited to the wrong collider.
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

// The pool only grows, so the contact storage of its entries is reused from step to step. Growing
// can move the entries, so it has to happen before pointers to them are taken.
void PhysicsImpl::GrowCollisionPool(size_t count) {
    if (collisionPool.size() >= count) return;
    const size_t grown = collisionPool.size();
    collisionPool.resize(count);
    // Room for a full manifold's points, so that a pair touching at more points later takes no heap.
    for (size_t k = grown; k < collisionPool.size(); ++k)
        collisionPool[k].contacts.reserve(kContactsReserved);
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
            if (!Touches(pt)) continue;
            // The index is the child's place within a compound; Resolve yields null when no
            // collider stands behind it, and the point is then skipped.
            ColliderProxy* c0 = Resolve(o0, pt.m_index0);
            ColliderProxy* c1 = Resolve(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            ContactRecord r;
            r.key = PairKey(c0->collider, c1->collider);
            r.order = order++;
            // The two surfaces rarely coincide exactly, so the contact is placed halfway between
            // their points.
            r.point = (ToGlm(pt.getPositionWorldOnA()) + ToGlm(pt.getPositionWorldOnB())) * 0.5f;
            r.normal = ToGlm(pt.m_normalWorldOnB);  // from body 1 towards body 0
            r.distance = pt.getDistance();
            r.impulse = pt.getAppliedImpulse();
            // Side a is the collider with the lower instance id, whichever order Bullet lists the
            // two in. With ids 12 and 7 for bodies 0 and 1, a becomes the second one and the
            // normal is flipped, so that it points from b towards a in either case.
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
    // std::sort is not stable, so the running number breaks ties and keeps the points of a pair in
    // the order in which they were found.
    std::sort(records.begin(), records.end(), [](const ContactRecord& x, const ContactRecord& y) {
        return x.key != y.key ? x.key < y.key : x.order < y.order;
    });

    current.clear();
    // Each run of equal keys becomes one pair, even when its points came from several manifolds.
    // Keys 5, 5, 9 give the runs (first 0, count 2) and (first 2, count 1).
    for (size_t i = 0; i < records.size();) {
        size_t j = i;
        while (j < records.size() && records[j].key == records[i].key) ++j;
        ColliderProxy* a = records[i].a;
        ColliderProxy* b = records[i].b;
        bool trigger = a->trigger || b->trigger;
        bool keep;
        // Two parts of the same body never form a pair.
        if (a->owner && a->owner == b->owner) {
            keep = false;
        } else if (trigger) {
            // A trigger needs a body on at least one side, and a kinematic one is enough.
            keep = a->owner != nullptr || b->owner != nullptr;
        } else {
            // A solid pair needs at least one body that is not kinematic, so two kinematic bodies,
            // or a kinematic one against a static collider, raise no collision hooks.
            keep = (a->owner && !a->owner->kinematic) || (b->owner && !b->owner->kinematic);
        }
        if (keep) {
            // The generations record which proxy of each collider was touching, so that dispatch
            // can tell when a proxy has been replaced since.
            Pair pr{records[i].key, a->collider, b->collider, a->generation, b->generation, trigger, false};
            current.push_back({pr, static_cast<int>(i), static_cast<int>(j - i)});
        }
        i = j;
    }
}

// Describes one contact pair as `self` sees it. With a count of 0, as for an exit, `first` is not
// read, and the result has no contact points and zero impulse.
void PhysicsImpl::FillCollision(Collision& out, Collider* self, Collider* other, Rigidbody* selfBody,
                                Rigidbody* otherBody, const ContactRecord* first, int count, bool selfIsA) {
    out.collider = other;
    out.rigidbody = otherBody;
    out.gameObject = otherBody ? otherBody->gameObject() : other->gameObject();
    out.transform = out.gameObject->transform();
    glm::vec3 vs = selfBody && selfBody->_proxy ? selfBody->_proxy->stepVelocity : glm::vec3(0.0f);
    glm::vec3 vo = otherBody && otherBody->_proxy ? otherBody->_proxy->stepVelocity : glm::vec3(0.0f);
    // The other side's velocity minus our own, with a side without a body counted as still. A body
    // falling at (0, -5, 0) onto a static floor is given (0, 5, 0).
    out.relativeVelocity = vo - vs;
    out.impulse = glm::vec3(0.0f);
    out.contacts.clear();
    for (int i = 0; i < count; ++i) {
        const ContactRecord& r = first[i];
        ContactPoint cp;
        cp.point = r.point;
        // Records hold normals that point towards side a, so side b gets them negated; either way
        // the normal points towards `self`.
        cp.normal = selfIsA ? r.normal : -r.normal;
        cp.thisCollider = self;
        cp.otherCollider = other;
        cp.separation = r.distance;
        out.contacts.push_back(cp);
        // Adds up the push on `self` along the normals: impulses 2 and 3 on two upward normals
        // give (0, 5, 0).
        out.impulse += cp.normal * r.impulse;
    }
}

void PhysicsImpl::Deliver(EventKind kind, bool trigger, Collider* self, Rigidbody* selfBody, Collider* other,
                          const Collision* collision) {
    // A hook can lead to another delivery before this one ends. Each nesting depth therefore has
    // its own receiver list, and the inner call does not clear the one being walked here.
    if (static_cast<size_t>(dispatchDepth) >= receiverScratch.size()) receiverScratch.emplace_back();
    std::vector<Ref<Component>>& receivers = receiverScratch[static_cast<size_t>(dispatchDepth)];
    ++dispatchDepth;
    Ref<Collider> otherRef(other);
    // Hooks go to the collider's own object and to its body's object. When both are the same one,
    // the second entry is dropped so that its components hear the event once.
    GameObject* objects[2] = {self->gameObject(), selfBody ? selfBody->gameObject() : nullptr};
    if (objects[1] == objects[0]) objects[1] = nullptr;
    const uint8_t hook = HookOf(kind, trigger);
    for (GameObject* go : objects) {
        if (!go || !IsAlive(go)) continue;
        // The receivers are gathered before the first call, because a hook may add or remove
        // components and so change the list being walked.
        receivers.clear();
        for (const auto& comp : go->components())
            if (comp->contactHooks() & hook) receivers.emplace_back(comp.get());
        for (auto& ref : receivers) {
            Component* comp = ref.get();
            if (!comp) continue;
            // Once an earlier hook has destroyed the other collider there is nothing left to pass
            // on, so the remaining receivers are not called.
            if (!otherRef) break;
            if (trigger) {
                switch (kind) {
                    case EventKind::Enter:
                        GuardedCall(comp, "OnTriggerEnter", [comp, other] { comp->OnTriggerEnter(other); });
                        break;
                    case EventKind::Stay:
                        GuardedCall(comp, "OnTriggerStay", [comp, other] { comp->OnTriggerStay(other); });
                        break;
                    case EventKind::Exit:
                        GuardedCall(comp, "OnTriggerExit", [comp, other] { comp->OnTriggerExit(other); });
                        break;
                }
            } else {
                switch (kind) {
                    case EventKind::Enter:
                        GuardedCall(comp, "OnCollisionEnter",
                                    [comp, collision] { comp->OnCollisionEnter(*collision); });
                        break;
                    case EventKind::Stay:
                        GuardedCall(comp, "OnCollisionStay",
                                    [comp, collision] { comp->OnCollisionStay(*collision); });
                        break;
                    case EventKind::Exit:
                        GuardedCall(comp, "OnCollisionExit",
                                    [comp, collision] { comp->OnCollisionExit(*collision); });
                        break;
                }
            }
        }
    }
    receivers.clear();
    --dispatchDepth;
}

// Looks at the same two objects as Deliver, so collision data is built only for a side where some
// component would receive it.
bool PhysicsImpl::Hears(const Collider* self, const Rigidbody* selfBody, uint8_t hook) {
    const GameObject* objects[2] = {self->gameObject(), selfBody ? selfBody->gameObject() : nullptr};
    for (const GameObject* go : objects) {
        if (!go || !IsAlive(go)) continue;
        for (const auto& comp : go->components())
            if (comp->contactHooks() & hook) return true;
    }
    return false;
}

void PhysicsImpl::FillSide(PendingEvent& e, bool sideA) {
    Collider* self = sideA ? e.a.get() : e.b.get();
    Collider* other = sideA ? e.b.get() : e.a.get();
    // A negative index means that the event has no records, which is the case for an exit.
    const ContactRecord* first = e.first >= 0 ? &records[static_cast<size_t>(e.first)] : nullptr;
    Collision& out = collisionPool[static_cast<size_t>(sideA ? e.collisionA : e.collisionB)];
    FillCollision(out, self, other, self->attachedRigidbody(), other->attachedRigidbody(), first, e.count,
                  sideA);
    (sideA ? e.filledA : e.filledB) = true;
}

// The binary search relies on `pairs` being sorted by key, which holds because DiffAndDispatch
// builds the list in key order. A key that is no longer there is ignored.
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
            // Each solid event takes two neighbouring pool slots, one per side: the first event
            // gets 0 and 1, the next 2 and 3. Trigger events take none.
            e.collisionA = collisions++;
            e.collisionB = collisions++;
        }
        events.push_back(std::move(e));
    };
    size_t i = 0, j = 0;
    // Walks two lists sorted by key side by side. Old keys 3, 7 and current keys 7, 9 give an exit
    // for 3, a stay for 7 and an enter for 9, and leave 7, 9 as the next list.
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
                // CollectContacts creates pairs with the flag off, so it is carried over from the
                // old entry or it would be lost on every stay.
                kept.delivered = pairs[i].delivered;
                nextPairs.push_back(kept);
            } else {
                // The pair still touches but has changed between solid and trigger. The old kind
                // ends and the new one begins, so each enter hook is matched by an exit of its own
                // kind.
                addEvent(EventKind::Exit, pairs[i]);
                addEvent(EventKind::Enter, current[j].pair);
                nextPairs.push_back(current[j].pair);
            }
            ++i;
            ++j;
        }
    }
    // The new list is in place before any hook runs, and MarkDelivered searches it during the
    // dispatch.
    pairs.swap(nextPairs);
    if (events.empty()) return;

    GrowCollisionPool(static_cast<size_t>(collisions));
    // Contacts of each current pair, found by key (both lists are sorted).
    size_t cur = 0;
    // Collisions are filled before the first hook runs, so that they describe the state after the
    // step and not what an earlier hook made of it. Events are in key order, so `cur` only ever
    // moves forward.
    for (PendingEvent& e : events) {
        if (e.trigger) continue;
        if (e.kind != EventKind::Exit) {
            while (cur < current.size() && current[cur].pair.key < e.key) ++cur;
            if (cur < current.size() && current[cur].pair.key == e.key) {
                e.first = current[cur].first;
                e.count = current[cur].count;
            }
        }
        const uint8_t hook = HookOf(e.kind, false);
        if (Hears(e.a.get(), e.a->attachedRigidbody(), hook)) FillSide(e, true);
        if (Hears(e.b.get(), e.b->attachedRigidbody(), hook)) FillSide(e, false);
    }

    auto live = [](Collider* c, uint32_t gen) { return c && c->_proxy && c->_proxy->generation == gen; };
    for (size_t k = 0; k < events.size(); ++k) {
        PendingEvent& e = events[k];
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b) continue;
        // An enter or stay is dropped when an earlier hook removed a collider's proxy or had it
        // rebuilt under a new generation. An exit is still delivered then, as long as both
        // colliders exist, so that receivers can end what they began.
        if (e.kind != EventKind::Exit && (!live(a, e.genA) || !live(b, e.genB))) continue;
        // Runs only after the checks above, so a pair whose enter was dropped keeps the flag off.
        if (e.kind == EventKind::Enter) MarkDelivered(e.key);
        const Collision* ca = e.trigger ? nullptr : &collisionPool[static_cast<size_t>(e.collisionA)];
        const Collision* cb = e.trigger ? nullptr : &collisionPool[static_cast<size_t>(e.collisionB)];
        const uint8_t hook = HookOf(e.kind, e.trigger);
        // An earlier hook may have given a side a component that hears this one.
        if (!e.trigger && !e.filledA && Hears(a, a->attachedRigidbody(), hook)) FillSide(e, true);
        Deliver(e.kind, e.trigger, a, a->attachedRigidbody(), b, ca);
        // The hooks of side a may have destroyed or rebuilt either collider, so both checks are
        // repeated before side b hears the event.
        if (!e.a || !e.b) continue;
        if (e.kind != EventKind::Exit && (!live(a, e.genA) || !live(b, e.genB))) continue;
        if (!e.trigger && !e.filledB && Hears(b, b->attachedRigidbody(), hook)) FillSide(e, false);
        Deliver(e.kind, e.trigger, b, b->attachedRigidbody(), a, cb);
    }
    for (PendingEvent& e : events) {
        e.a.Reset();
        e.b.Reset();
    }
    events.clear();
}

}  // namespace engine

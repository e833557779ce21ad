/*
 * Checks which contact and trigger hooks fire, on which objects, in what order and how often.
 * ContactRecorder components count the hooks they receive and, when attached through the fixture,
 * also write lines such as "ball.TriggerExit(zone)" to one log shared by the scene. Counts show
 * how often an event came; the log shows the order across objects. In a lasting touch the first
 * step raises an enter and each later step a stay, so expected stays are the number of steps less
 * one. Tests that loop over cases keep them apart by position or by destroying their objects.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;
using namespace kvtest;

namespace {

// The base settings are kept as they are, since the test of the project's layer matrix depends on
// them.
class PhysicsEventTest : public EngineTest {
protected:
    // The recorder keeps a pointer to the fixture's log, so recorders on different objects write
    // to one sequence. Its counters remain its own.
    ContactRecorder* Record(GameObject* go) {
        auto* r = go->AddComponent<ContactRecorder>();
        r->log = &log;
        return r;
    }
    // Starts empty for each test, because the framework builds a new fixture every time. Loops
    // that count lines across cases have to clear it themselves.
    std::vector<std::string> log;
};

// The object must already have a Rigidbody, as the result of the lookup is used directly.
void NoGravity(GameObject* go) {
    go->GetComponent<Rigidbody>()->SetUseGravity(false);
}

// A class's hooks are known from its declarations, protected ones and those of its bases included.
class CountsEnters : public Behaviour {
public:
    int enters = 0;

protected:
    void OnCollisionEnter(const Collision&) override { ++enters; }
};
// The empty body is enough: declaring the hook is what sets its bit, and the enter hook's bit
// comes from the base.
class HearsTriggerExitsToo : public CountsEnters {
public:
    void OnTriggerExit(Collider*) override {}
};
// Worked out at compile time, so a wrong mask stops the build. The masks combine by OR, which is
// why the derived class carries two bits.
static_assert(ContactHooksOf<Behaviour>() == 0);
static_assert(ContactHooksOf<CountsEnters>() == kCollisionEnterHook);
static_assert(ContactHooksOf<HearsTriggerExitsToo>() == (kCollisionEnterHook | kTriggerExitHook));
static_assert(ContactHooksOf<ContactRecorder>() == kEveryContactHook);

// Components that declare some hooks, none, or were made elsewhere (every hook assumed) each hear what
// they declare.
TEST_F(PhysicsEventTest, EachComponentHearsTheHooksItsClassDeclares) {
    GameObject* ground = MakeBox("ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* crate = MakeBox("crate", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
    crate->AddComponent<Behaviour>();
    auto* enters = crate->AddComponent<CountsEnters>();
    // Handed over as a ready instance, so the mask is not narrowed to the class's own hooks. It
    // still counts one enter, as the component beside it does.
    auto* madeElsewhere =
        static_cast<CountsEnters*>(crate->AddComponentInstance(std::make_unique<CountsEnters>()));
    EXPECT_EQ(enters->contactHooks(), kCollisionEnterHook);
    EXPECT_EQ(crate->transform()->contactHooks(), 0);
    EXPECT_EQ(madeElsewhere->contactHooks(), kEveryContactHook);
    ContactRecorder* g = Record(ground);
    ContactRecorder* c = Record(crate);
    Frames(10);
    EXPECT_EQ(enters->enters, 1);
    EXPECT_EQ(madeElsewhere->enters, 1);
    EXPECT_EQ(g->collisionEnter, 1);
    EXPECT_EQ(c->collisionEnter, 1);
    // Ten steps in contact: one enter, then nine stays.
    EXPECT_EQ(c->collisionStay, 9);
}

// What the collision tells a component that joined the other side in an earlier hook of the same event.
class SeesTheOtherSide : public Behaviour {
public:
    Collider* other = nullptr;
    // Starts at -1 so that a hook that was never called differs from a collision that reported no
    // contacts.
    int contacts = -1;
    void OnCollisionEnter(const Collision& c) override {
        other = c.collider;
        contacts = c.contactCount();
    }
};
class GivesTheOtherSideAnEar : public Behaviour {
public:
    SeesTheOtherSide* added = nullptr;
    void OnCollisionEnter(const Collision& c) override {
        // The collision's gameObject is the other side, so the component is added to an object
        // that may not have been told of this event yet. The check limits it to one, however many
        // enters follow.
        if (!added) added = c.gameObject->AddComponent<SeesTheOtherSide>();
    }
};

TEST_F(PhysicsEventTest, AComponentAddedByAnEarlierHookHearsTheSameEventInFull) {
    GameObject* ground = MakeBox("ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* crate = MakeBox("crate", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
    // The ground is created first and so hears the enter first. The crate's components have to be
    // looked up after the ground's hook has run, or the new one would be missed.
    auto* giver = ground->AddComponent<GivesTheOtherSideAnEar>();
    // One frame only: whatever the added component knows must come from the very event during
    // which it was added, not from a later one.
    Frame();
    ASSERT_TRUE(giver->added);
    EXPECT_EQ(giver->added->gameObject(), crate);
    // The new component sits on the crate, so the collider it is told about has to be the
    // ground's.
    EXPECT_EQ(giver->added->other, ground->GetComponent<Collider>());
    EXPECT_GT(giver->added->contacts, 0);
}

TEST_F(PhysicsEventTest, BodyRestingOnTheGroundForOneSecond) {
    GameObject* ground = MakeBox("ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* crate = MakeBox("crate", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
    ContactRecorder* g = Record(ground);
    ContactRecorder* c = Record(crate);
    // The crate starts with its bottom level with the ground's top, so the touch begins in the
    // first of the 50 steps and 49 stays follow.
    Seconds(1.0f);
    struct Row {
        const char* who;
        ContactRecorder* r;
    };
    for (const Row& row : {Row{"ground", g}, Row{"crate", c}}) {
        SCOPED_TRACE(row.who);
        EXPECT_EQ(row.r->collisionEnter, 1);
        EXPECT_EQ(row.r->collisionStay, 49);
        EXPECT_EQ(row.r->collisionExit, 0);
        // The three counts are never negative, so a sum of zero proves that no trigger event came.
        EXPECT_EQ(row.r->triggerEnter + row.r->triggerStay + row.r->triggerExit, 0);
    }
    EXPECT_NEAR(crate->transform()->position().y, 0.5f, 1e-3f);
    // Lifted away by code: the contact ends at the next step.
    crate->transform()->SetPosition({0, 5, 0});
    Frame();
    // Both sides hear the end of the contact, though only the crate was moved.
    EXPECT_EQ(c->collisionExit, 1);
    EXPECT_EQ(g->collisionExit, 1);
}

// Each shape settles on a box floor and on a mesh floor, then rests: one enter, then a stay every step.
TEST_F(PhysicsEventTest, RestingContactsDoNotFlicker) {
    GameObject* boxFloor = MakeBox("boxFloor", {0, -0.5f, 0}, {200, 1, 20});
    GameObject* meshFloor = GameObject::Create("meshFloor");
    meshFloor->transform()->SetPosition({0, 0, 50});
    // Two triangles share the quad's diagonal, and both are wound so that their normals point up,
    // towards the bodies that land on them.
    meshFloor->AddComponent<MeshCollider>()->SetMesh(
        {{-100, 0, -10}, {-100, 0, 10}, {100, 0, 10}, {100, 0, -10}}, {0, 1, 2, 0, 2, 3});
    (void)boxFloor;
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; the place to
        // build at comes in as the argument.
        GameObject* (*make)(const glm::vec3& at);
    };
    // The spawn heights leave a gap of 0.1 above the floor for each shape. The box, for example,
    // has its centre at 0.6 and a half height of 0.5.
    const Case cases[] = {
        {"box",
         [](const glm::vec3& at) {
             return MakeBox("body", at + glm::vec3(0, 0.6f, 0), {1, 1, 1}, BodyKind::Dynamic);
         }},
        {"sphere",
         [](const glm::vec3& at) {
             return MakeSphere("body", at + glm::vec3(0, 0.6f, 0), 0.5f, BodyKind::Dynamic);
         }},
        {"standing capsule",
         [](const glm::vec3& at) {
             GameObject* go = MakeCapsule("body", at + glm::vec3(0, 1.1f, 0), 0.4f, 2.0f, BodyKind::Dynamic);
             // Rotation is frozen because an upright capsule balances on a single point and could
             // tip over.
             go->GetComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeRotation);
             return go;
         }},
        {"lying capsule",
         [](const glm::vec3& at) {
             GameObject* go = MakeCapsule("body", at + glm::vec3(0, 0.5f, 0), 0.4f, 2.0f, BodyKind::Dynamic);
             // Turned to lie along x, the capsule has its radius of 0.4 as its half height, hence
             // the lower start at 0.5.
             go->GetComponent<CapsuleCollider>()->SetDirection(0);
             return go;
         }},
    };
    std::vector<ContactRecorder*> recorders;
    float x = -80.0f;
    for (const Case& c : cases) {
        // The box floor is at z 0 and the mesh floor at z 50. Recorders are stored in that order
        // for each case, so entry i belongs to case i / 2 and odd entries are on the mesh.
        for (float z : {0.0f, 50.0f}) recorders.push_back(Record(c.make({x, 0, z})));
        x += 20.0f;
    }
    Seconds(1.0f);  // settle
    // Landing may raise extra enters and exits, so the counts start again once the bodies have
    // settled.
    for (ContactRecorder* r : recorders) r->collisionEnter = r->collisionStay = r->collisionExit = 0;
    Seconds(2.0f);
    for (size_t i = 0; i < recorders.size(); ++i) {
        SCOPED_TRACE(std::string(cases[i / 2].what) + (i % 2 ? " on the mesh" : " on the box"));
        EXPECT_EQ(recorders[i]->collisionEnter, 0);
        EXPECT_EQ(recorders[i]->collisionExit, 0);
        // Two seconds are 100 steps. The touch began before the reset, so each of those steps has
        // to be a stay; one lost contact would show up here.
        EXPECT_EQ(recorders[i]->collisionStay, 100);
    }
}

// Two overlapping objects of the given kinds; whether each kind of event is raised.
TEST_F(PhysicsEventTest, WhichPairsRaiseEvents) {
    struct Side {
        BodyKind body;
        bool trigger;
    };
    struct Case {
        const char* what;
        Side a, b;
        bool collision;
        bool trigger;
    };
    // The rows follow two rules. A collision needs two solid colliders and at least one dynamic
    // body. A trigger event needs a trigger on either side and a body, of whatever kind, on at
    // least one of them.
    const Case cases[] = {
        {"static and static", {BodyKind::None, false}, {BodyKind::None, false}, false, false},
        {"kinematic and static", {BodyKind::Kinematic, false}, {BodyKind::None, false}, false, false},
        {"kinematic and kinematic", {BodyKind::Kinematic, false}, {BodyKind::Kinematic, false}, false, false},
        {"dynamic and static", {BodyKind::Dynamic, false}, {BodyKind::None, false}, true, false},
        {"dynamic and kinematic", {BodyKind::Dynamic, false}, {BodyKind::Kinematic, false}, true, false},
        {"trigger without a body on either side",
         {BodyKind::None, true},
         {BodyKind::None, false},
         false,
         false},
        {"two static triggers", {BodyKind::None, true}, {BodyKind::None, true}, false, false},
        {"static trigger and kinematic body",
         {BodyKind::None, true},
         {BodyKind::Kinematic, false},
         false,
         true},
        {"static trigger and dynamic body", {BodyKind::None, true}, {BodyKind::Dynamic, false}, false, true},
        {"trigger on a body and a static collider",
         {BodyKind::Kinematic, true},
         {BodyKind::None, false},
         false,
         true},
        {"static trigger and a trigger on a body",
         {BodyKind::None, true},
         {BodyKind::Dynamic, true},
         false,
         true},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x += 10.0f;
        GameObject* a = MakeBox("a", {x, 0, 0}, {1, 1, 1}, c.a.body, c.a.trigger);
        // The box's top is at 0.5 and the sphere reaches down to -0.1, so the pair overlaps from
        // the first step.
        GameObject* b = MakeSphere("b", {x, 0.4f, 0}, 0.5f, c.b.body, c.b.trigger);
        // Sides of kind None have no Rigidbody, so the lookup may give null. Gravity is taken off
        // the others so that they do not fall out of the overlap.
        for (GameObject* go : {a, b})
            if (auto* rb = go->GetComponent<Rigidbody>()) rb->SetUseGravity(false);
        ContactRecorder* ra = Record(a);
        ContactRecorder* rb = Record(b);
        // The second frame checks that a lasting overlap does not raise another enter.
        Frames(2);
        EXPECT_EQ(ra->collisionEnter, c.collision ? 1 : 0);
        EXPECT_EQ(rb->collisionEnter, c.collision ? 1 : 0);
        EXPECT_EQ(ra->triggerEnter, c.trigger ? 1 : 0);
        EXPECT_EQ(rb->triggerEnter, c.trigger ? 1 : 0);
        // Both are destroyed before the next pair is built, so dynamic bodies pushed out of their
        // overlap cannot wander into a later case.
        Object::DestroyImmediate(a);
        Object::DestroyImmediate(b);
    }
}

// A collider that joins the world around bodies already at rest there: the touch starts at the next step,
// for each kind of newcomer.
TEST_F(PhysicsEventTest, ANewColliderTouchesWhatItOverlapsAtTheNextStep) {
    struct Case {
        const char* what;
        BodyKind body;
        bool trigger;
        bool collision;
    };
    const Case cases[] = {
        {"static trigger", BodyKind::None, true, false},
        {"static collider", BodyKind::None, false, true},
        {"trigger on a kinematic body", BodyKind::Kinematic, true, false},
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        x += 10.0f;
        GameObject* ball = MakeSphere("ball", {x, 0, 0}, 0.5f, BodyKind::Dynamic);
        NoGravity(ball);
        ContactRecorder* r = Record(ball);
        // The ball spends five frames alone and motionless, so the touch has to be found for a
        // body that has not moved.
        Frames(5);
        // The newcomer reaches down to 0.1 and the ball up to 0.5, so they overlap at once without
        // either of them moving.
        GameObject* newcomer = MakeBox("newcomer", {x, 0.6f, 0}, {1, 1, 1}, c.body, c.trigger);
        // Exactly one frame, so an enter that came a step late would fail the test.
        Frame();
        EXPECT_EQ(r->triggerEnter, c.trigger ? 1 : 0);
        EXPECT_EQ(r->collisionEnter, c.collision ? 1 : 0);
        Object::DestroyImmediate(newcomer);
        Object::DestroyImmediate(ball);
    }
}

TEST_F(PhysicsEventTest, DisabledComponentStillReceivesItsTriggerEnter) {
    GameObject* zone = MakeBox("zone", {0, 0, 0}, {4, 4, 4}, BodyKind::None, true);
    ContactRecorder* r = Record(zone);
    // Disabled before the ball exists, so no step sees the overlap while the recorder is enabled.
    r->SetEnabled(false);
    GameObject* ball = MakeSphere("ball", {0, 0, 0}, 0.5f, BodyKind::Dynamic);
    NoGravity(ball);
    Frame();
    EXPECT_EQ(r->triggerEnter, 1);
    // Checked with an assert because the next line reads the first element.
    ASSERT_EQ(r->triggerOthers.size(), 1u);
    EXPECT_EQ(r->triggerOthers[0], ball->GetComponent<Collider>());
}

TEST_F(PhysicsEventTest, LeavingTheWorldRaisesExitsAtOnce) {
    struct Case {
        const char* what;
        void (*leave)(GameObject* ball);
        // Whether the exit is raised inside the call itself, before another step runs.
        bool atOnce;
    };
    const Case cases[] = {
        {"deactivated", [](GameObject* ball) { ball->SetActive(false); }, true},
        {"collider disabled", [](GameObject* ball) { ball->GetComponent<Collider>()->SetEnabled(false); },
         true},
        {"destroyed", [](GameObject* ball) { Object::Destroy(ball); }, false},
        {"destroyed at once", [](GameObject* ball) { Object::DestroyImmediate(ball); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log outlives each pass of the loop, and the count of exit lines further down must
        // cover this case alone.
        log.clear();
        GameObject* zone = MakeBox("zone", {0, 0, 0}, {4, 4, 4}, BodyKind::None, true);
        // A Ref rather than a plain pointer, because two of the cases destroy the ball and the end
        // of the loop has to ask whether it still exists.
        Ref<GameObject> ball = MakeSphere("ball", {0, 0, 0}, 0.5f, BodyKind::Kinematic);
        ContactRecorder* z = Record(zone);
        Record(ball);
        Frames(3);
        EXPECT_EQ(z->triggerEnter, 1);
        // Three frames inside the zone: one enter and two stays.
        EXPECT_EQ(z->triggerStay, 2);
        c.leave(ball);
        EXPECT_EQ(z->triggerExit, c.atOnce ? 1 : 0);
        Frame();  // a deferred destruction happens at the end of this frame
        EXPECT_EQ(z->triggerExit, 1);
        // With the deferred destruction the ball is still in the zone during this frame's step, so
        // a third stay comes before the exit. In the other cases it has already left.
        EXPECT_EQ(z->triggerStay, c.atOnce ? 2 : 3);
        // Both sides hear the exit; nothing more follows.
        EXPECT_EQ(std::count(log.begin(), log.end(), "ball.TriggerExit(zone)"), 1);
        Frames(2);
        EXPECT_EQ(z->triggerExit, 1);
        Object::DestroyImmediate(zone);
        // The deactivated and the disabled ball still exist and are cleaned up here. For the
        // destroyed ones the reference is empty and nothing is left to do.
        if (ball) Object::DestroyImmediate(ball.get());
    }
}

// A body sliding over the ground when it is destroyed: the ground hears one collision exit (at once, or
// with the deferred destruction at the end of the frame) and nothing after it.
TEST_F(PhysicsEventTest, DestroyingAMovingBodyRaisesOneCollisionExit) {
    for (bool atOnce : {false, true}) {
        SCOPED_TRACE(atOnce ? "destroyed at once" : "destroyed");
        // Both passes use the same object names, so old lines would spoil the count at the end.
        log.clear();
        GameObject* ground = MakeBox("ground", {0, -0.5f, 0}, {40, 1, 40});
        GameObject* crate = MakeBox("crate", {0, 0.5f, 0}, {1, 1, 1}, BodyKind::Dynamic);
        ContactRecorder* g = Record(ground);
        Record(crate);
        Frames(5);
        // At 4 units/s the crate covers at most 0.4 units in five frames, which keeps it well
        // inside the 40-unit ground. Only its destruction can end the contact.
        crate->GetComponent<Rigidbody>()->SetVelocity({4, 0, 0});
        Frames(5);
        ASSERT_EQ(g->collisionEnter, 1);
        ASSERT_EQ(g->collisionExit, 0);
        ASSERT_GT(crate->transform()->position().x, 0.1f) << "it moves";
        if (atOnce) {
            Object::DestroyImmediate(crate);
            // Checked before any frame runs: the exit has to come from the destruction call
            // itself.
            EXPECT_EQ(g->collisionExit, 1);
        } else {
            Object::Destroy(crate);
        }
        Frame();
        // After this frame both ways must have led to the same single exit, neither missing nor
        // repeated by the step.
        EXPECT_EQ(g->collisionExit, 1);
        Frames(3);
        EXPECT_EQ(g->collisionExit, 1);
        EXPECT_EQ(std::count(log.begin(), log.end(), "ground.CollisionExit(crate)"), 1);
        // The crate is gone on either path, so only the ground is left to remove before the next
        // pass.
        Object::DestroyImmediate(ground);
    }
}

TEST_F(PhysicsEventTest, ChildColliderEventsReachTheBodyObjectToo) {
    GameObject* body = GameObject::Create("body");
    // The body object has no collider of its own; the limb's sphere belongs to this body through
    // the parent link.
    body->AddComponent<Rigidbody>()->SetUseGravity(false);
    GameObject* limb = GameObject::Create("limb");
    limb->transform()->SetParent(body->transform());
    limb->transform()->SetLocalPosition({0, 0, 3});
    limb->AddComponent<SphereCollider>();
    GameObject* zone = MakeBox("zone", {0, 0, 3}, {2, 2, 2}, BodyKind::None, true);
    Record(body);
    Record(limb);
    Record(zone);
    Frame();
    // The limb's own object hears first, then the object that holds its body, then the other side.
    // The zone gets one event, and it names the limb, not the body.
    std::vector<std::string> expected = {"limb.TriggerEnter(zone)", "body.TriggerEnter(zone)",
                                         "zone.TriggerEnter(limb)"};
    EXPECT_EQ(log, expected);
}

TEST_F(PhysicsEventTest, EventsComeInColliderIdOrder) {
    GameObject* zone = MakeBox("zone", {0, 0, 0}, {10, 10, 10}, BodyKind::None, true);
    Record(zone);
    // Created in an order that follows neither the names nor the positions, so the expected log
    // can only come from the order of creation.
    GameObject* s3 = MakeSphere("s3", {3, 0, 0}, 0.5f, BodyKind::Kinematic);
    GameObject* s1 = MakeSphere("s1", {-3, 0, 0}, 0.5f, BodyKind::Kinematic);
    GameObject* s2 = MakeSphere("s2", {0, 0, 0}, 0.5f, BodyKind::Kinematic);
    for (GameObject* s : {s3, s1, s2}) Record(s);
    Frame();
    // The zone was made first, so it leads in each pair; the pairs then follow in the order the
    // spheres were created.
    std::vector<std::string> expected = {"zone.TriggerEnter(s3)", "s3.TriggerEnter(zone)",
                                         "zone.TriggerEnter(s1)", "s1.TriggerEnter(zone)",
                                         "zone.TriggerEnter(s2)", "s2.TriggerEnter(zone)"};
    EXPECT_EQ(log, expected);
}

TEST_F(PhysicsEventTest, GrowingSphereRaisesEntersForNewOverlaps) {
    // The near box begins at x 1.5 and the far one at 4.5, so a radius of 0.5 reaches neither.
    GameObject* wave = MakeSphere("wave", {0, 0, 0}, 0.5f, BodyKind::None, true);
    ContactRecorder* w = Record(wave);
    MakeBox("near", {2, 0, 0}, {1, 1, 1}, BodyKind::Kinematic);
    MakeBox("far", {5, 0, 0}, {1, 1, 1}, BodyKind::Kinematic);
    Frames(2);
    EXPECT_EQ(w->triggerEnter, 0);
    auto* sphere = wave->GetComponent<SphereCollider>();
    // The radius is changed in place on a collider already in the world. At 2.0 it reaches the
    // near box only; at 5.0 it reaches both.
    sphere->SetRadius(2.0f);
    Frame();
    EXPECT_EQ(w->triggerEnter, 1);
    sphere->SetRadius(5.0f);
    Frame();
    EXPECT_EQ(w->triggerEnter, 2);
    // The near box stays during the last frame while the far one enters. An overlap that had been
    // started afresh by the resize would show as an extra enter instead.
    EXPECT_EQ(w->triggerStay, 1);
}

TEST_F(PhysicsEventTest, CollisionDescribesTheOtherSide) {
    GameObject* ground = MakeBox("ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* ball = MakeSphere("ball", {0, 1.0f, 0}, 0.5f, BodyKind::Dynamic);
    ContactRecorder* g = Record(ground);
    ContactRecorder* b = Record(ball);
    // Stop at the first contact.
    for (int i = 0; i < 100 && g->collisionEnter == 0; ++i) Frame();
    // The loop also gives up after 100 frames, so this makes sure that there is a collision to
    // read.
    ASSERT_EQ(g->collisionEnter, 1);
    const Collision& seenByGround = g->lastCollision;
    EXPECT_EQ(seenByGround.gameObject, ball);
    EXPECT_EQ(seenByGround.rigidbody, ball->GetComponent<Rigidbody>());
    EXPECT_EQ(seenByGround.collider, ball->GetComponent<Collider>());
    ASSERT_GT(seenByGround.contactCount(), 0);
    // The normal points towards the side that is being told: down for the ground here, up for the
    // ball further on.
    EXPECT_NEAR(seenByGround.GetContact(0).normal.y, -1.0f, 1e-3f);
    // The velocity is the other side's relative to the listener, so its sign flips between the two
    // views: negative for the ground and positive for the ball.
    EXPECT_LT(seenByGround.relativeVelocity.y, -1.0f);  // the ball was falling onto it
    const Collision& seenByBall = b->lastCollision;
    EXPECT_EQ(seenByBall.gameObject, ground);
    // The ground is a static collider, so there is no body to report.
    EXPECT_EQ(seenByBall.rigidbody, nullptr);
    EXPECT_NEAR(seenByBall.GetContact(0).normal.y, 1.0f, 1e-3f);
    // The contact names the listener's own collider as thisCollider, so the two sides see it
    // swapped.
    EXPECT_EQ(seenByBall.GetContact(0).thisCollider, ball->GetComponent<Collider>());
    EXPECT_GT(seenByBall.relativeVelocity.y, 1.0f);
}

TEST_F(PhysicsEventTest, IgnoredLayersPassThroughEachOther) {
    GameObject* ground = MakeBox("ground", {0, -0.5f, 0}, {20, 1, 20});
    ground->SetLayer(9);
    GameObject* crate = MakeBox("crate", {0, 2, 0}, {1, 1, 1}, BodyKind::Dynamic);
    crate->SetLayer(8);
    ContactRecorder* c = Record(crate);
    Physics::IgnoreLayerCollision(8, 9);
    // Asked with the layers swapped: a pair is ignored whichever of the two is named first.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    Seconds(1.0f);
    // A crate stopped by the ground would rest at 0.5. Below -1 its centre is past the ground's
    // underside.
    EXPECT_LT(crate->transform()->position().y, -1.0f);
    EXPECT_EQ(c->collisionEnter, 0);
}

// Layers that the project's matrix keeps apart fall through each other but stay visible to queries.
TEST_F(PhysicsEventTest, LayersApartInTheProjectMatrixPassThroughYetQueriesSeeThem) {
    // The matrix works both ways, as the two rows for Player and Mount show. The rows that land
    // are there to prove that the layers are not simply ignored throughout.
    const struct {
        const char* faller;
        const char* ground;
        bool passes;
    } cases[] = {
        {"Player", "Mount", true},
        {"Mount", "Player", true},
        {"IgnoreThemself&Player", "Samurai", true},
        {"IgnoreThemself&Player", "Player", true},
        {"IgnoreThemself&Player", "Default", false},
        {"Player", "Samurai", false},
    };
    float x = 0.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.faller) + " on " + c.ground);
        GameObject* ground = MakeBox("ground", {x, -0.5f, 0}, {2, 1, 2});
        ground->SetLayer(LayerMask::NameToLayer(c.ground));
        GameObject* faller = MakeBox("faller", {x, 1, 0}, {1, 1, 1}, BodyKind::Dynamic);
        faller->SetLayer(LayerMask::NameToLayer(c.faller));
        ContactRecorder* r = Record(faller);
        Seconds(1.0f);
        // After one second a faller that was stopped rests at 0.5, and one that passed is below
        // -1. The lack of an enter has to agree with that.
        EXPECT_EQ(faller->transform()->position().y < -1.0f, c.passes);
        EXPECT_EQ(r->collisionEnter == 0, c.passes);

        RaycastHit hit;
        // The mask holds the ground's layer alone. The faller is on a different layer in each row,
        // so it cannot stand in for the ground in either query.
        const int mask = LayerMask::GetMask({c.ground});
        EXPECT_TRUE(Physics::Raycast({x, 5, 0}, {0, -1, 0}, hit, 10.0f, mask));
        EXPECT_EQ(hit.collider, ground->GetComponent<Collider>());
        // The sphere lies wholly inside this ground. The earlier grounds are still in the world,
        // but 10 units or more away, so exactly one collider is found.
        const std::vector<Collider*> near = Physics::OverlapSphere({x, -0.5f, 0}, 0.2f, mask);
        ASSERT_EQ(near.size(), 1u);
        EXPECT_EQ(near[0], ground->GetComponent<Collider>());
        Object::DestroyImmediate(faller);
        x += 10.0f;
    }
}

}  // namespace

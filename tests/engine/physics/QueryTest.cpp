/*
 * Builds small scenes of boxes, spheres, capsules and meshes and checks what rays, sphere sweeps
 * and overlap queries report about them. Most tests place colliders at round coordinates, so the
 * expected distance follows from a centre, a half size and a radius. Where the scene changes
 * between queries, Frame or Frames steps the world so that moved colliders are seen in their new
 * places. The last test has no worked distances: it compares each answer of a batch with the same
 * cast made alone, bit for bit.
 */
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/fx/Mesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "support/AllocationCounter.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;
using namespace kvtest;

namespace {

// Tolerance for hits compared with distances worked out by hand; the batch test compares exactly
// instead.
constexpr float kEps = 2e-3f;

class PhysicsQueryTest : public EngineTest {};

// Gives a miss a name too, so a table can expect "none" as it expects any collider. This relies on
// the hit's collider being null, as the table test does by using a fresh hit for each case.
std::string NameOf(const RaycastHit& hit) {
    return hit.collider ? hit.collider->gameObject()->name() : "none";
}

// A row of objects along +Z: each case casts a ray from the origin along +Z and names what it expects.
TEST_F(PhysicsQueryTest, RaycastTable) {
    // Spans -1 to 1 on each axis, so the rays start inside it and must pass it over.
    MakeBox("inside", {0, 0, 0}, {2, 2, 2});
    MakeBox("trigger", {0, 0, 3}, {1, 1, 0.2f}, BodyKind::None, true);
    // The thin boxes are 0.2 deep, so each front face lies 0.1 before its centre: 4.9 here.
    GameObject* layered = MakeBox("layer8", {0, 0, 5}, {1, 1, 0.2f});
    layered->SetLayer(8);
    GameObject* ignored = MakeBox("ignoreRaycast", {0, 0, 6}, {1, 1, 0.2f});
    ignored->SetLayer(2);
    MakeBox("far", {0, 0, 8}, {1, 1, 0.2f});

    struct Case {
        const char* what;
        int mask;
        QueryTriggerInteraction triggers;
        bool globalHitTriggers;
        float maxDistance;
        const char* expected;
        // Serves as both the hit distance and the hit point's z, because the ray starts at the
        // origin and runs along +Z.
        float distance;
    };
    const Case cases[] = {
        {"starts inside a box: the box is skipped, the trigger is hit", Physics::DefaultRaycastLayers,
         QueryTriggerInteraction::UseGlobal, true, 100, "trigger", 2.9f},
        {"trigger ignored by the query", Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore, true,
         100, "layer8", 4.9f},
        {"triggers off globally", Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, false,
         100, "layer8", 4.9f},
        {"triggers off globally, collide by the query", Physics::DefaultRaycastLayers,
         QueryTriggerInteraction::Collide, false, 100, "trigger", 2.9f},
        {"mask without layer 8, default layers skip Ignore Raycast",
         Physics::DefaultRaycastLayers & ~(1 << 8), QueryTriggerInteraction::Ignore, true, 100, "far", 7.9f},
        {"mask of layer 2 only", 1 << 2, QueryTriggerInteraction::UseGlobal, true, 100, "ignoreRaycast",
         5.9f},
        {"too short", Physics::DefaultRaycastLayers, QueryTriggerInteraction::UseGlobal, true, 2.5f, "none",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each case, so that none inherits the global switch from the one before.
        Physics::SetQueriesHitTriggers(c.globalHitTriggers);
        RaycastHit hit;
        bool any = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, c.maxDistance, c.mask, c.triggers);
        EXPECT_EQ(NameOf(hit), c.expected);
        EXPECT_EQ(any, std::string(c.expected) != "none");
        if (any) {
            EXPECT_NEAR(hit.distance, c.distance, kEps);
            EXPECT_NEAR(hit.point.z, c.distance, kEps);
            EXPECT_NEAR(hit.normal.z, -1.0f, kEps);
        }
    }
}

TEST_F(PhysicsQueryTest, RaycastHitsEachShapeOnItsSurface) {
    MakeSphere("sphere", {0, 0, 10}, 1.0f);
    // Height 3 includes the caps: with radius 0.5, the cap centres lie 1.0 above and below the
    // middle.
    MakeCapsule("capsule", {5, 0, 10}, 0.5f, 3.0f);
    GameObject* mesh = GameObject::Create("ramp");
    mesh->transform()->SetPosition({10, 0, 10});
    // A floor quad at y = 0, facing up (clockwise seen from above).
    mesh->AddComponent<MeshCollider>()->SetMesh({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}},
                                                {0, 1, 2, 0, 2, 3});

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(NameOf(hit), "sphere");
    EXPECT_NEAR(hit.distance, 9.0f, kEps);
    ASSERT_TRUE(Physics::Raycast({5, 1.4f, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(NameOf(hit), "capsule");
    // The ray at y = 1.4 passes 0.4 above the upper cap's centre at y = 1.0. It enters sqrt(0.25 -
    // 0.16) = 0.3 before the centre plane z = 10, at distance 9.7.
    EXPECT_NEAR(hit.distance, 10.0f - std::sqrt(0.25f - 0.4f * 0.4f), kEps);  // on the upper cap
    ASSERT_TRUE(Physics::Raycast({10, 5, 10}, {0, -1, 0}, hit));
    EXPECT_EQ(NameOf(hit), "ramp");
    EXPECT_NEAR(hit.distance, 5.0f, kEps);
    EXPECT_NEAR(hit.normal.y, 1.0f, kEps);
    // From below, the quad shows its back face: not hit.
    EXPECT_FALSE(Physics::Raycast({10, -5, 10}, {0, 1, 0}, hit));
}

TEST_F(PhysicsQueryTest, MeshColliderTakesItsSharedMesh) {
    std::unique_ptr<Mesh> cube = Mesh::CreateBox({2, 2, 2});
    GameObject* go = GameObject::Create("block");
    go->transform()->SetPosition({0, 0, 10});
    // The collider is handed a bare pointer; the unique_ptr above stays the owner for the length
    // of the test.
    go->AddComponent<MeshCollider>()->SetSharedMesh(cube.get());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(NameOf(hit), "block");
    EXPECT_NEAR(hit.distance, 9.0f, kEps);
    EXPECT_NEAR(hit.normal.z, -1.0f, kEps);
    // Seen from inside, the faces are back faces: no hit.
    EXPECT_FALSE(Physics::Raycast({0, 0, 10}, {0, 0, 1}, hit));
}

// A sweep that starts inside a closed mesh reports nothing, as for the other shapes, whichever face it
// leaves through; one from outside still meets the mesh.
TEST_F(PhysicsQueryTest, SphereCastStartingInsideAMeshReportsNothing) {
    // Its faces are 2 from the centre, so along z the block runs from 8 to 12.
    std::unique_ptr<Mesh> cube = Mesh::CreateBox({4, 4, 4});
    GameObject* go = GameObject::Create("block");
    go->transform()->SetPosition({0, 0, 10});
    go->AddComponent<MeshCollider>()->SetSharedMesh(cube.get());
    // Straight directions leave through a face's middle; the last one is oblique and crosses a
    // face off its centre.
    const glm::vec3 directions[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {0.3f, 0.8f, -0.5f}};
    RaycastHit hit;
    for (const glm::vec3& d : directions) {
        EXPECT_FALSE(Physics::SphereCast({0.2f, 0.1f, 10.3f}, 0.5f, d, hit, 20.0f)) << d.x << " " << d.y << " " << d.z;
        // A radius of 1.95 leaves a gap of 0.05 to each face, so the sweep meets the inner sides
        // almost at once. The smaller sphere above starts with much more room.
        EXPECT_FALSE(Physics::SphereCast({0, 0, 10}, 1.95f, d, hit, 20.0f)) << "grazing its faces from inside";
    }
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 20.0f));
    // The near face is at z = 8, and the sphere touches it when its centre is 0.5 short of that.
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
}

TEST_F(PhysicsQueryTest, RaycastAllReportsEveryColliderOnceNearestFirst) {
    // The farther box is made first, so an answer in creation order would fail the check for
    // nearest first.
    MakeBox("b", {0, 0, 6}, {1, 1, 1});
    MakeBox("a", {0, 0, 3}, {1, 1, 1});
    // Contains the ray's origin, so it must be missing from the results; "side" is simply off the
    // ray. That leaves two hits of four boxes.
    MakeBox("start", {0, 0, 0}, {1, 1, 1});
    MakeBox("side", {4, 0, 4}, {1, 1, 1});
    auto hits = Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(NameOf(hits[0]), "a");
    EXPECT_NEAR(hits[0].distance, 2.5f, kEps);
    EXPECT_EQ(NameOf(hits[1]), "b");
    EXPECT_NEAR(hits[1].distance, 5.5f, kEps);
}

// The fixed-buffer ray: the nearest hits that fit, in RaycastAll's order, and nothing allocated once the
// world's own hit list has grown.
TEST_F(PhysicsQueryTest, RaycastNonAllocKeepsTheNearestThatFit) {
    // The boxes stand at z = 3, 6, 9 and 12, with front faces at 2.5, 5.5, 8.5 and 11.5.
    for (int i = 0; i < 4; ++i) MakeBox("b" + std::to_string(i), {0.0f, 0.0f, 3.0f * (i + 1)}, {1, 1, 1});
    std::array<RaycastHit, 2> buffer{};
    // The return value is the number written, not the number of colliders on the ray: four are
    // there, two fit.
    ASSERT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, buffer, 100), 2);
    EXPECT_EQ(NameOf(buffer[0]), "b0");
    EXPECT_NEAR(buffer[0].distance, 2.5f, kEps);
    EXPECT_EQ(NameOf(buffer[1]), "b1");
    std::array<RaycastHit, 8> roomy{};
    // Opened only after the call above, which already met all four boxes and so grew any internal
    // list to the size needed.
    kvtest::AllocationScope allocations;
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, 1}, roomy, 100), 4);
    // The other way there is nothing to hit, and an empty answer must not allocate either.
    EXPECT_EQ(Physics::RaycastNonAlloc({0, 0, 0}, {0, 0, -1}, roomy, 100), 0);
    if (kvtest::AllocationsCounted()) {
        EXPECT_EQ(allocations.count(), 0u);
    }
    // Checked after the count is read, because NameOf builds a string.
    EXPECT_EQ(NameOf(roomy[3]), "b3");
}

TEST_F(PhysicsQueryTest, HitOnAChildColliderNamesTheColliderAndItsBody) {
    // Only the root gets a body; the child below has a collider and no Rigidbody of its own.
    GameObject* root = MakeBox("root", {0, 0, 0}, {1, 1, 1}, BodyKind::Kinematic);
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(root->transform(), false);
    // The root is at the origin, so the sphere is at z = 3 in the world as well. Coming from z =
    // 10, the ray meets it at 3.5, after 6.5.
    child->transform()->SetLocalPosition({0, 0, 3});
    child->AddComponent<SphereCollider>()->SetRadius(0.5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(NameOf(hit), "root");
    ASSERT_TRUE(Physics::Raycast({0, 0, 10}, {0, 0, -1}, hit));
    EXPECT_EQ(NameOf(hit), "child");
    EXPECT_EQ(hit.rigidbody, root->GetComponent<Rigidbody>());
    // For a collider that belongs to a body, the hit's transform is the body's, not the collider's
    // own. Code that wants the object actually struck must go through hit.collider.
    EXPECT_EQ(hit.transform, root->transform());
    EXPECT_NEAR(hit.distance, 6.5f, kEps);
}

TEST_F(PhysicsQueryTest, OverlapSphereNonAllocKeepsTheNearestThatFit) {
    // Five spheres at increasing distances from the origin, and one out of reach.
    for (int i = 0; i < 5; ++i) MakeSphere("s" + std::to_string(i), {0.0f, 0.0f, 1.0f + i}, 0.25f);
    // The five spheres above have their nearest surfaces at 0.75, 1.75 and so on up to 4.75, all
    // within the radius of 6; this one's is at 19.75.
    MakeSphere("far", {0, 0, 20}, 0.25f);
    std::array<Collider*, 3> buffer{};
    int n = Physics::OverlapSphereNonAlloc({0, 0, 0}, 6.0f, buffer);
    // The buffer's size caps the result, so a full buffer may mean that more colliders were in
    // reach.
    ASSERT_EQ(n, 3);
    EXPECT_EQ(buffer[0]->gameObject()->name(), "s0");
    EXPECT_EQ(buffer[1]->gameObject()->name(), "s1");
    EXPECT_EQ(buffer[2]->gameObject()->name(), "s2");
    // The query without a buffer shows that five did match, so the two missing above were dropped
    // for lack of room.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 6.0f).size(), 5u);
}

TEST_F(PhysicsQueryTest, OverlapSphereTable) {
    MakeBox("box", {2, 0, 0}, {1, 1, 1});                            // surface at x = 1.5
    MakeBox("zone", {0, 0, 0}, {10, 10, 10}, BodyKind::None, true);  // contains the centre
    // Its surface is 1.0 from the origin, which puts it between the zone (0, since the centre is
    // inside) and the box (1.5).
    GameObject* enemy = MakeSphere("enemy", {0, 0, 1.5f}, 0.5f, BodyKind::Kinematic);
    enemy->SetLayer(9);
    struct Case {
        const char* what;
        float radius;
        int mask;
        QueryTriggerInteraction triggers;
        // In the order the query must return them, not merely the set.
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"everything, nearest surface first",
         1.6f,
         Physics::AllLayers,
         QueryTriggerInteraction::UseGlobal,
         {"zone", "enemy", "box"}},
        {"a surface exactly at the radius is included",
         1.5f,
         Physics::AllLayers,
         QueryTriggerInteraction::Ignore,
         {"enemy", "box"}},
        {"only layer 9", 5.0f, 1 << 9, QueryTriggerInteraction::UseGlobal, {"enemy"}},
        {"small sphere inside the zone only",
         0.1f,
         Physics::AllLayers,
         QueryTriggerInteraction::UseGlobal,
         {"zone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names;
        for (Collider* col : Physics::OverlapSphere({0, 0, 0}, c.radius, c.mask, c.triggers))
            names.push_back(col->gameObject()->name());
        // Comparing whole vectors checks the names, their order and their number at once.
        EXPECT_EQ(names, c.expected);
    }
}

TEST_F(PhysicsQueryTest, SphereCastReturnsTheHitColliderAndPoint) {
    MakeBox("wall", {0, 0, 5}, {4, 4, 1});    // front face at z = 4.5
    MakeSphere("touching", {0, 0, 0}, 0.6f);  // overlaps the cast at its start
    MakeBox("beside", {3, 0, 2}, {1, 1, 1});  // out of the swept path
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 100));
    EXPECT_EQ(NameOf(hit), "wall");
    // The wall's face is at 4.5 and the sphere touches it with its centre 0.5 earlier. The
    // distance is how far the centre travels, while the point lies on the wall.
    EXPECT_NEAR(hit.distance, 4.0f, kEps);
    EXPECT_NEAR(hit.point.z, 4.5f, kEps);
    EXPECT_NEAR(hit.point.x, 0.0f, kEps);
    EXPECT_NEAR(hit.normal.z, -1.0f, kEps);
    // Just short of the 4.0 needed, so this misses. It also shows that the sphere overlapped at
    // the start is not reported when nothing else is in reach.
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 3.9f));
    // Off-centre: the sphere grazes the edge of the box beside the path.
    ASSERT_TRUE(Physics::SphereCast({2.0f, 0, 0}, 0.6f, {0, 0, 1}, hit, 100));
    // The cast at x = 2 with radius 0.6 reaches x = 2.6, past the box's side at 2.5. The wall is
    // in its path too but lies farther on.
    EXPECT_EQ(NameOf(hit), "beside");
    EXPECT_NEAR(hit.point.x, 2.5f, 0.05f);  // boxes have slightly rounded edges
}

TEST_F(PhysicsQueryTest, SphereCastAgainstEachShape) {
    MakeSphere("sphere", {0, 0, 10}, 1.0f);
    MakeCapsule("capsule", {5, 0, 10}, 0.5f, 3.0f);
    GameObject* mesh = GameObject::Create("floor");
    mesh->transform()->SetPosition({10, 0, 10});
    mesh->AddComponent<MeshCollider>()->SetMesh({{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}},
                                                {0, 1, 2, 0, 2, 3});
    // Spans 19.5 to 20.5 in x and z; the grazing case aims at its corner edge at (20.5, 19.5).
    MakeBox("edge", {20, 0, 20}, {1, 1, 1});
    struct Case {
        const char* what;
        glm::vec3 origin, direction;
        const char* expected;
        float distance;
        glm::vec3 point, normal;
    };
    // The grazing case runs at x = 20.9, 0.4 beside the edge. With radius 0.5 the centre is
    // sqrt(0.25 - 0.16) = 0.3 before z = 19.5 at the touch, so it travels from 15 to 19.2, a
    // distance of 4.2. The normal points from the edge to the centre: (0.4, 0, -0.3) / 0.5 = (0.8,
    // 0, -0.6).
    const Case cases[] = {
        {"sphere", {0, 0, 0}, {0, 0, 1}, "sphere", 8.5f, {0, 0, 9}, {0, 0, -1}},
        {"capsule side", {5, 0, 0}, {0, 0, 1}, "capsule", 9.0f, {5, 0, 9.5f}, {0, 0, -1}},
        {"mesh from above", {10, 5, 10}, {0, -1, 0}, "floor", 4.5f, {10, 0, 10}, {0, 1, 0}},
        {"box edge grazed", {20.9f, 0, 15}, {0, 0, 1}, "edge", 4.2f, {20.5f, 0, 19.5f}, {0.8f, 0, -0.6f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        // The radius is 0.5 in each case, and the expected distances depend on it.
        ASSERT_TRUE(Physics::SphereCast(c.origin, 0.5f, c.direction, hit, 50.0f));
        EXPECT_EQ(NameOf(hit), c.expected);
        EXPECT_NEAR(hit.distance, c.distance, kEps);
        EXPECT_NEAR(glm::length(hit.point - c.point), 0.0f, kEps);
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, kEps);
    }
}

TEST_F(PhysicsQueryTest, EqualDistancesComeByColliderId) {
    // Both boxes fill the same space, so distance cannot decide between them; the one made first
    // must win, which keeps results repeatable.
    GameObject* first = MakeBox("first", {0, 0, 3}, {1, 1, 1});
    MakeBox("second", {0, 0, 3}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, first->GetComponent<Collider>());
}

TEST_F(PhysicsQueryTest, QueriesSeeCollidersMovedByCodeAfterTheNextStep) {
    GameObject* box = MakeBox("box", {0, 0, 5}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    box->transform()->SetPosition({10, 0, 5});
    // The step is what brings the new position to the queries; the checks below depend on it.
    Frame();
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_TRUE(Physics::Raycast({10, 0, 0}, {0, 0, 1}, hit));
    box->GetComponent<Collider>()->SetEnabled(false);
    // Disabling, unlike moving, must show at once: there is no step between the two lines.
    EXPECT_FALSE(Physics::Raycast({10, 0, 0}, {0, 0, 1}, hit));
}

// After a step, queries see every object where that step left it, whatever moved it: code, a parent,
// the solver, or a body that a trigger follows; and a static collider's new layer.
TEST_F(PhysicsQueryTest, QueriesBetweenStepsSeeWhatTheLastStepMoved) {
    // Sits at the origin, so the child's position reads the same in the world and under its
    // parent.
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = MakeBox("child", {0, 0, 5}, {1, 1, 1});
    child->transform()->SetParent(parent->transform());
    GameObject* crate = MakeBox("crate", {20, 10, 5}, {1, 1, 1}, BodyKind::Dynamic);
    GameObject* walker = MakeCapsule("walker", {40, 0, 5}, 0.5f, 2.0f, BodyKind::Kinematic);
    GameObject* zone = MakeSphere("zone", {0, 0, 0}, 0.5f, BodyKind::None, true);
    // Passing false takes the zone's position as local to the crate, so it sits at the crate's
    // centre rather than staying at the world's origin.
    zone->transform()->SetParent(crate->transform(), false);
    GameObject* doomed = MakeBox("doomed", {60, 0, 5}, {1, 1, 1});
    // Lets a step take in the starting places, so that the changes below count as moves and not as
    // first positions.
    Frame();

    parent->transform()->SetPosition({0, 0, 3});
    walker->transform()->SetPosition({40, 0, 9});
    child->SetLayer(9);
    doomed->transform()->SetPosition({60, 0, 9});
    Object::DestroyImmediate(doomed);  // while its move waits for the step
    Frames(25);                        // half a second: the crate falls about a metre

    // Returns the z of the nearest hit, or -1 for a miss. The two cannot be confused, because the
    // faces looked for here lie at positive z; the checks for a miss therefore test for less than
    // zero.
    auto nearestZ = [](float x, float y, int mask = Physics::DefaultRaycastLayers) {
        RaycastHit hit;
        return Physics::Raycast({x, y, -10}, {0, 0, 1}, hit, 100.0f, mask) ? hit.point.z : -1.0f;
    };
    // The parent's move of 3 carries the child from z = 5 to 8, and its front face to 7.5.
    EXPECT_NEAR(nearestZ(0, 0), 7.5f, 1e-3f) << "a static collider whose parent moved";
    EXPECT_LT(nearestZ(0, 0, ~(1 << 9)), 0.0f) << "its new layer is left out of the mask";
    EXPECT_NEAR(nearestZ(40, 0), 8.5f, 1e-3f) << "a kinematic body moved by code";
    EXPECT_LT(nearestZ(60, 0), 0.0f) << "a destroyed collider";
    const float crateY = crate->transform()->position().y;
    // Makes sure the crate has really fallen from y = 10; otherwise the checks below would say
    // nothing about movement.
    ASSERT_LT(crateY, 9.5f);
    // The crate falls straight down, so its front stays at z = 4.5. The zone's sphere reaches 4.5
    // as well, which is why the zone is looked up by collider below.
    EXPECT_NEAR(nearestZ(20, crateY), 4.5f, 1e-3f) << "a body where the solver left it";
    Collider* inside[4] = {};
    const int found = Physics::OverlapSphereNonAlloc({20, crateY, 5}, 0.1f, std::span<Collider*>(inside));
    // The crate's own collider covers the point too, so the zone may be in any filled slot. The
    // search stops at the count found, because the slots beyond it are still null.
    EXPECT_NE(std::find(inside, inside + found, zone->GetComponent<Collider>()), inside + found)
        << "a trigger following its body";
}

TEST_F(PhysicsQueryTest, ColliderGeometryHelpers) {
    GameObject* go = MakeBox("box", {1, 2, 3}, {2, 4, 6});
    // Doubles only x: the size (2, 4, 6) becomes (4, 4, 6), hence extents of 2, 2 and 3. The
    // bounds are read with no step in between.
    go->transform()->SetLocalScale({2, 1, 1});
    auto* box = go->GetComponent<BoxCollider>();
    Bounds b = box->bounds();
    EXPECT_NEAR(b.extents.x, 2.0f, 1e-5f);
    EXPECT_NEAR(b.extents.y, 2.0f, 1e-5f);
    EXPECT_NEAR(b.extents.z, 3.0f, 1e-5f);
    EXPECT_EQ(box->ClosestPoint({1, 2, 3}), glm::vec3(1, 2, 3));  // inside: the point itself
    glm::vec3 p = box->ClosestPoint({10, 2, 3});
    // The centre x of 1 plus the scaled half width of 2.
    EXPECT_NEAR(p.x, 3.0f, 1e-5f);
    GameObject* capsule = MakeCapsule("capsule", {0, 0, 0}, 0.5f, 3.0f);
    glm::vec3 top = capsule->GetComponent<Collider>()->ClosestPoint({0, 10, 0});
    EXPECT_NEAR(top.y, 1.5f, 1e-5f);
    go->GetComponent<Collider>()->SetEnabled(false);
    // A disabled collider reports empty bounds, so callers cannot use them to learn its size.
    EXPECT_EQ(box->bounds().extents, glm::vec3(0.0f));
}

}  // namespace

namespace {

// Compares with exact equality, since a batch must give the very same floats as the plain query.
// When both miss, the rest of the hit is not compared. A failed ASSERT leaves only this helper,
// and the caller goes on to the next cast.
void ExpectSameHit(bool batchFound, const RaycastHit& batch, bool aloneFound, const RaycastHit& alone) {
    ASSERT_EQ(batchFound, aloneFound);
    if (!aloneFound) return;
    EXPECT_EQ(batch.collider, alone.collider) << NameOf(batch) << " against " << NameOf(alone);
    EXPECT_EQ(batch.distance, alone.distance);
    EXPECT_EQ(batch.point, alone.point);
    EXPECT_EQ(batch.normal, alone.normal);
    EXPECT_EQ(batch.rigidbody, alone.rigidbody);
    EXPECT_EQ(batch.transform, alone.transform);
}

// Each cast of the batch, made on its own by the plain query.
bool CastAlone(const PhysicsCast& cast, RaycastHit& hit) {
    // Exactly zero means a ray. A negative radius goes on to SphereCast, so the batch is compared
    // with how that query treats it.
    if (cast.radius == 0.0f)
        return Physics::Raycast(cast.origin, cast.direction, hit, cast.maxDistance, cast.layerMask,
                                cast.triggers);
    return Physics::SphereCast(cast.origin, cast.radius, cast.direction, hit, cast.maxDistance,
                               cast.layerMask, cast.triggers);
}

PhysicsCast Cast(glm::vec3 origin, glm::vec3 direction, float radius, float maxDistance,
                 int mask = Physics::DefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal) {
    return PhysicsCast{origin, direction, radius, maxDistance, mask, triggers};
}

// The runner's probes at a position: the ground sweep and the slope ray.
std::vector<PhysicsCast> GroundProbes(glm::vec3 p) {
    // Over a surface at p, the sweep's sphere starts with its lowest point 0.5 above it and the
    // ray starts 0.1 above it. The sweep comes first, so it owns bit 0 of a batch's result and the
    // ray bit 1.
    return {Cast(p + glm::vec3(0, 1, 0), {0, -1, 0}, 0.5f, 2.0f),
            Cast(p + glm::vec3(0, 0.1f, 0), {0, -1, 0}, 0.0f, 1.0f)};
}

}  // namespace

// Casts made together answer exactly as each made alone: the same collider, distance, point and normal,
// over roofs of every shape, their edges, triggers, layers, bodies, objects moved since the last step and
// casts that cannot hit.
TEST_F(PhysicsQueryTest, CastBatchAnswersAsEachCastAlone) {
    // Its top is at y = 0 and it ends at x = 2 and -2; the roof probes are placed from these
    // numbers.
    MakeBox("roof", {0, -0.5f, 0}, {4, 1, 10});
    MakeBox("tilted", {6, -0.5f, 0}, {4, 1, 4})
        ->transform()
        ->SetRotation(glm::quat(glm::vec3(0.3f, 0, 0.2f)));
    MakeSphere("dome", {-6, -1.5f, 0}, 2.0f);
    // A quarter turn about z lays the capsule along x, with its top at y = 0.6.
    MakeCapsule("pipe", {0, 0.3f, 4}, 0.3f, 3.0f)
        ->transform()
        ->SetRotation(glm::quat(glm::vec3(0, 0, 1.5708f)));
    MakeBox("zone", {0, 0.5f, -3}, {2, 1, 2}, BodyKind::None, true);
    MakeBox("layer8", {12, -0.5f, 0}, {4, 1, 4})->SetLayer(8);
    MakeBox("ignoreRaycast", {-12, -0.5f, 0}, {4, 1, 4})->SetLayer(2);
    MakeBox("crate", {0, 0.5f, 7}, {1, 1, 1}, BodyKind::Dynamic);
    MakeCapsule("walker", {2, 1.0f, -6}, 0.4f, 1.8f, BodyKind::Kinematic);
    // The twins coincide exactly, so the batch must break the tie the same way as the plain query
    // does.
    MakeBox("twinA", {0, -0.5f, 20}, {2, 1, 2});
    MakeBox("twinB", {0, -0.5f, 20}, {2, 1, 2});
    std::unique_ptr<Mesh> ramp = Mesh::CreateBox({3, 1, 3});
    GameObject* rampObject = GameObject::Create("rampMesh");
    rampObject->transform()->SetPosition({0, -0.5f, 30});
    rampObject->AddComponent<MeshCollider>()->SetSharedMesh(ramp.get());
    GameObject* moved = MakeBox("moved", {0, -0.5f, 40}, {2, 1, 2});
    Frame();
    moved->transform()->SetPosition({0, -0.5f, 44});  // after the step: its bounds are stale

    struct Case {
        const char* what;
        std::vector<PhysicsCast> casts;
    };
    // Past the edge at x = 2.3, the ray falls beside the roof while the sweep, with radius 0.5,
    // still catches the edge 0.3 away. At 1.9 both land on it. Probes from y = -0.8 begin touching
    // or inside the roof: the ray starts at -0.7, and the sphere around 0.2 reaches down to -0.3.
    const Case cases[] = {
        {"on a box roof", GroundProbes({0, 0, 0})},
        {"just past a roof's edge", GroundProbes({2.3f, 0, 0})},
        {"just inside a roof's edge", GroundProbes({1.9f, 0, 0})},
        {"on a tilted box", GroundProbes({6, 0.2f, 0})},
        {"on a sphere", GroundProbes({-6, 0.5f, 0})},
        {"on a lying capsule", GroundProbes({0, 0.6f, 4})},
        {"in a trigger", GroundProbes({0, 0, -3})},
        {"beside a kinematic body", GroundProbes({2.6f, 0, -6})},
        {"over a dynamic body", GroundProbes({0, 1.0f, 7})},
        {"on twins of equal distance", GroundProbes({0, 0, 20})},
        {"on a mesh", GroundProbes({0, 0, 30})},
        {"where a box moved since the step", GroundProbes({0, 0, 44})},
        {"where a box was at the step", GroundProbes({0, 0, 40})},
        {"in the air", GroundProbes({30, 5, 0})},
        {"starting inside the roof", GroundProbes({0, -0.8f, 0})},
        {"layers and triggers",
         {Cast({12, 1, 0}, {0, -1, 0}, 0.0f, 3.0f), Cast({12, 1, 0}, {0, -1, 0}, 0.0f, 3.0f, ~(1 << 8)),
          Cast({-12, 1, 0}, {0, -1, 0}, 0.5f, 3.0f), Cast({-12, 1, 0}, {0, -1, 0}, 0.5f, 3.0f, 1 << 2),
          Cast({0, 2, -3}, {0, -1, 0}, 0.0f, 3.0f, Physics::DefaultRaycastLayers,
               QueryTriggerInteraction::Ignore),
          Cast({0, 2, -3}, {0, -1, 0}, 0.3f, 3.0f, Physics::DefaultRaycastLayers,
               QueryTriggerInteraction::Collide)}},
        {"far apart and along",
         {Cast({0, 0.5f, -20}, {0, 0, 1}, 0.0f, Mathf::Infinity),
          Cast({-20, 0.2f, 0}, {1, 0, 0.01f}, 0.25f, 50.0f), Cast({0, 10, 20}, {0.1f, -1, 0}, 0.0f, 100.0f)}},
        {"casts that cannot hit",
         {Cast({0, 1, 0}, {0, 0, 0}, 0.0f, 5.0f), Cast({0, 1, 0}, {0, -1, 0}, -1.0f, 5.0f),
          Cast({0, 1, 0}, {0, -1, 0}, 0.0f, 0.0f), Cast({0, 1, 0}, {0, -1, 0}, 0.5f, -2.0f)}},
    };
    // Each case runs under both settings, because casts with UseGlobal change their answer with
    // the switch.
    for (const bool globalTriggers : {true, false}) {
        Physics::SetQueriesHitTriggers(globalTriggers);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (globalTriggers ? "" : ", triggers off globally"));
            std::vector<RaycastHit> hits(c.casts.size());
            // Bit i of the result says whether cast i hit; with 32 bits, one result can describe
            // at most 32 casts.
            const uint32_t found = Physics::CastBatch(c.casts, hits);
            for (size_t i = 0; i < c.casts.size(); ++i) {
                SCOPED_TRACE("cast " + std::to_string(i));
                RaycastHit alone;
                // Asked right after the batch with no step between, so both see the same world,
                // stale bounds included.
                const bool aloneFound = CastAlone(c.casts[i], alone);
                ExpectSameHit((found >> i) & 1u, hits[i], aloneFound, alone);
            }
        }
    }
    // The loop ends with triggers switched off; the checks below run with them on again.
    Physics::SetQueriesHitTriggers(true);
    // Built before the allocation count starts, since filling a vector allocates.
    const std::vector<PhysicsCast> probes = GroundProbes({0, 0, 0});
    std::array<RaycastHit, 2> hits;
    // 3 is bits 0 and 1 together: the sweep and the ray.
    EXPECT_EQ(Physics::CastBatch(probes, hits), 3u) << "both probes find the roof";
    // With room for one hit, only the first cast is answered and bit 1 stays clear.
    EXPECT_EQ(Physics::CastBatch(probes, std::span<RaycastHit>(hits.data(), 1)), 1u)
        << "no more casts than hits";
    // The batches above have already run, so a repeat of the same probes must need no new memory.
    kvtest::AllocationScope allocations;
    Physics::CastBatch(probes, hits);
    if (kvtest::AllocationsCounted()) {
        EXPECT_EQ(allocations.count(), 0u);
    }
}

/*
 * Builds navigation meshes over simple box floors and runs agents on them frame by frame, checking
 * where they go, how fast, and what they do when the mesh changes. Geometry is gathered in a
 * source and built into the one current mesh, which agents join when enabled or when a later build
 * brings a mesh under them. Most tests build first, create an agent at a position, give it a
 * destination and then step frames while a callback watches it. The later tests take the geometry
 * from colliders or from a surface component instead. Positions are compared loosely where the
 * mesh only approximates the floor, and exactly where an agent must not move at all.
 */
#include <recastnavigation/DetourNavMesh.h>

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Sizes are half extents, so a box reaches from center - half to center + half; a collider takes
// the full size instead.
struct Box {
    glm::vec3 center;
    glm::vec3 half;
    /// Inside the footprint, grown by `margin`.
    bool Covers(const glm::vec3& p, float margin) const {
        // Height is ignored, so a point above or below the box counts too. With a margin of 0.3,
        // kWall covers |x| < 6.3 and |z| < 0.8. Agents have a radius of 0.5, so their centres
        // should stay outside that with some room for the mesh's coarseness.
        return std::abs(p.x - center.x) < half.x + margin && std::abs(p.z - center.z) < half.z + margin;
    }
};

/// A 40 x 40 floor with its top at y = 0 and boxes standing on it.
NavMeshSource Floor(const std::vector<Box>& boxes, glm::vec3 offset = glm::vec3(0.0f)) {
    NavMeshSource s;
    // The centre is 0.5 down and the half height is 0.5, which puts the top at y = 0. The offset
    // moves the floor and its boxes together.
    s.AddBox(offset + glm::vec3(0.0f, -0.5f, 0.0f), glm::vec3(20.0f, 0.5f, 20.0f));
    for (const Box& b : boxes) s.AddBox(offset + b.center, b.half);
    return s;
}

// A wall across the straight line from (0, 0, -8) to (0, 0, 8), and a tall block whose top is out of reach.
const Box kWall{{0.0f, 1.0f, 0.0f}, {6.0f, 1.0f, 0.5f}};
// The top is at y = 1.5 + 1.5 = 3, with sheer sides and no ramp leading up.
const Box kBlock{{10.0f, 1.5f, 0.0f}, {2.0f, 1.5f, 2.0f}};

class NavMeshTest : public kvtest::EngineTest {
protected:
    NavMeshAgent* Samurai(glm::vec3 at) {
        GameObject* go = GameObject::Create("samurai");
        // The position is set before the agent is added, because an agent is placed on the mesh as
        // soon as it is enabled.
        go->transform()->SetPosition(at);
        auto* agent = go->AddComponent<NavMeshAgent>();
        agent->SetSpeed(3.5f);
        agent->SetRadius(0.5f);
        agent->SetHeight(2.0f);
        return agent;
    }
    /// Runs frames until the agent has stopped near `target` or `seconds` have passed; checks `each`
    /// on every frame.
    template <class F>
    void Walk(NavMeshAgent* agent, float seconds, F each) {
        // The number of frames depends on `seconds` alone: at 0.02 s a frame, 12 seconds make 600
        // frames.
        for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) {
            Frame();
            each(agent->transform()->position());
        }
    }
    void Walk(NavMeshAgent* agent, float seconds) {
        Walk(agent, seconds, [](const glm::vec3&) {});
    }
};

TEST_F(NavMeshTest, EveryPolygonIsWalkableAndEmptyQueriesFindNothing) {
    ASSERT_TRUE(NavMesh::Build(Floor({kWall, kBlock})));
    const dtNavMesh* mesh = NavMeshWorld::Current().mesh();
    int polys = 0;
    // The limit is the mesh's capacity, so slots without a tile are passed over.
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        if (!tile || !tile->header) continue;
        // Detour's query filter matches polygons by their flags. One whose flags are 0 passes no
        // filter, so it would exist in the mesh and never be found.
        for (int p = 0; p < tile->header->polyCount; ++p, ++polys) EXPECT_NE(tile->polys[p].flags, 0);
    }
    EXPECT_EQ(polys, NavMeshWorld::Current().polygonCount());
    EXPECT_GT(polys, 1);

    NavMeshHit hit;
    // The point is 0.7 above the floor, within the search distance of 1, and the hit is brought
    // down to the floor.
    EXPECT_TRUE(NavMesh::SamplePosition({3.0f, 0.7f, 5.0f}, hit, 1.0f));
    EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
    EXPECT_FALSE(
        NavMesh::SamplePosition({0.0f, 0.0f, 60.0f}, hit, 1.0f));  // no polygon: not a zero reference
    // The same struct was filled by the successful query above, so a failed query must not leave
    // it looking like a hit.
    EXPECT_FALSE(hit.hit);
}

TEST_F(NavMeshTest, SamuraiWalksAroundTheBoxesToItsDestination) {
    ASSERT_TRUE(NavMesh::Build(Floor({kWall, kBlock})));
    NavMeshAgent* agent = Samurai({0.0f, 0.0f, -8.0f});
    ASSERT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->SetDestination({0.0f, 0.0f, 8.0f}));
    EXPECT_NEAR(agent->destination().z, 8.0f, 0.01f);
    float topSpeed = 0.0f;
    bool turnedToMotion = false;
    // The way round the wall's end is about 20 m, or 6 seconds at full speed, so 12 seconds leave
    // time to brake and settle.
    Walk(agent, 12.0f, [&](const glm::vec3& p) {
        // An ASSERT inside the callback leaves only the callback. The walk goes on, and later
        // frames can report failures too.
        ASSERT_FALSE(kWall.Covers(p, 0.3f)) << p.x << "," << p.z;
        EXPECT_NEAR(p.y, 0.0f, 0.15f);
        glm::vec3 v = agent->velocity();
        topSpeed = std::max(topSpeed, glm::length(v));
        // At low speed the direction of motion means little, so facing is judged only above 1 m/s.
        // A dot product of 0.95 is about 18 degrees, and one such frame is enough.
        if (glm::length(v) > 1.0f) {
            glm::vec3 facing = agent->transform()->forward();
            turnedToMotion |= glm::dot(glm::normalize(glm::vec3(v.x, 0, v.z)), facing) > 0.95f;
        }
    });
    glm::vec3 end = agent->transform()->position();
    EXPECT_NEAR(end.x, 0.0f, 0.15f);
    EXPECT_NEAR(end.z, 8.0f, 0.15f);
    EXPECT_LT(glm::length(agent->velocity()), 0.05f);
    EXPECT_LT(agent->remainingDistance(), 0.15f);
    // The upper bound shows that the speed limit holds, and the lower one that the agent really
    // gets up to speed.
    EXPECT_LE(topSpeed, 3.5f + 0.01f);
    EXPECT_GT(topSpeed, 3.0f);
    EXPECT_TRUE(turnedToMotion);
}

TEST_F(NavMeshTest, ChasingAMovingTargetEveryFrameCatchesIt) {
    ASSERT_TRUE(NavMesh::Build(Floor({kWall})));
    NavMeshAgent* agent = Samurai({0.0f, 0.0f, -8.0f});
    agent->SetStoppingDistance(1.0f);
    glm::vec3 target(-15.0f, 0.0f, 6.0f);
    float closest = 1e9f;
    for (int i = 0; i < 500; ++i) {
        // Each frame adds 0.04 m, so 500 frames take the target from x = -15 to x = 5, short of
        // the cap at 15. The agent's 3.5 m/s is enough to catch up.
        target.x = std::min(target.x + 2.0f * 0.02f, 15.0f);  // a runner at 2 m/s behind the wall
        // A new destination in each frame must not throw away the agent's progress, or it would
        // never get going.
        ASSERT_TRUE(agent->SetDestination(target));
        Frame();
        closest = std::min(closest, glm::distance(agent->transform()->position(), target));
    }
    // The agent halts 1 m from the target, and the other 0.6 m allows for the target moving on.
    // The second check shows that it stays close after catching up.
    EXPECT_LT(closest, 1.6f);
    EXPECT_LT(glm::distance(agent->transform()->position(), target), 1.6f);
}

// Agents at rest skip looking for a way around the others where that could not move them, and look again
// once they have somewhere to go.
TEST_F(NavMeshTest, AgentsAtRestStayPutAndWalkAroundOneAnotherOnceSent) {
    ASSERT_TRUE(NavMesh::Build(Floor({})));
    NavMeshAgent* standing = Samurai({0.0f, 0.0f, 0.0f});
    NavMeshAgent* walker = Samurai({0.0f, 0.0f, -8.0f});
    // The first second lets both agents settle on the mesh. Only then are their positions taken as
    // the reference for exact comparison.
    Walk(walker, 1.0f);
    const glm::vec3 rest = standing->transform()->position(), start = walker->transform()->position();
    Walk(walker, 1.0f, [&](const glm::vec3& p) {
        ASSERT_EQ(p, start);
        ASSERT_EQ(standing->transform()->position(), rest);
    });

    ASSERT_TRUE(walker->SetDestination({0.0f, 0.0f, 8.0f}));  // straight through the one standing
    float closest = 1e9f;
    Walk(walker, 6.0f, [&](const glm::vec3& p) {
        closest = std::min(closest, glm::distance(p, standing->transform()->position()));
    });
    // Two radii of 0.5 touch at a distance of 1, so 0.95 permits only a slight overlap.
    EXPECT_GT(closest, 0.95f) << "it went around, not into it";
    EXPECT_GT(walker->transform()->position().z, 7.0f);
}

TEST_F(NavMeshTest, StoppingDistanceAndIsStopped) {
    ASSERT_TRUE(NavMesh::Build(Floor({})));
    NavMeshAgent* agent = Samurai({0.0f, 0.0f, -10.0f});
    agent->SetStoppingDistance(2.0f);
    ASSERT_TRUE(agent->SetDestination({0.0f, 0.0f, 10.0f}));
    Walk(agent, 2.0f);
    glm::vec3 moving = agent->transform()->position();
    // Two seconds at 3.5 m/s could bring it to about z = -3; passing -6 allows for the time it
    // needs to speed up.
    EXPECT_GT(moving.z, -6.0f);

    agent->SetIsStopped(true);
    Walk(agent, 1.0f);
    glm::vec3 halted = agent->transform()->position();
    EXPECT_LT(glm::length(agent->velocity()), 0.01f);
    // Coasting on at full speed for that second would have covered 3.5 m.
    EXPECT_LT(halted.z - moving.z, 1.5f);  // it brakes, it does not coast on
    Walk(agent, 2.0f);
    EXPECT_LT(glm::distance(agent->transform()->position(), halted), 1e-4f);
    // Stopping only holds the agent. Its path is kept, so clearing the flag below resumes the walk
    // without a new destination.
    EXPECT_TRUE(agent->hasPath());

    agent->SetIsStopped(false);
    Walk(agent, 8.0f);
    float z = agent->transform()->position().z;
    // The destination is z = 10 and the stopping distance 2, so the agent should end near z = 8.
    EXPECT_GT(z, 7.5f);
    EXPECT_LT(z, 8.1f) << "stops two metres short";
}

TEST_F(NavMeshTest, UnreachableDestinationEndsAtTheNearestReachablePoint) {
    ASSERT_TRUE(NavMesh::Build(Floor({kWall, kBlock})));
    NavMeshAgent* agent = Samurai({0.0f, 0.0f, -8.0f});
    // The middle of the block's top, at y = 3.
    glm::vec3 onTop = kBlock.center + glm::vec3(0.0f, kBlock.half.y, 0.0f);
    std::vector<glm::vec3> corners;
    EXPECT_EQ(NavMesh::CalculatePath(agent->transform()->position(), onTop, corners),
              NavMeshPathStatus::PathPartial);
    // A destination that can be reached only in part is still accepted, and the agent walks as far
    // as the path goes.
    ASSERT_TRUE(agent->SetDestination(onTop));
    Walk(agent, 12.0f, [&](const glm::vec3& p) { ASSERT_FALSE(kBlock.Covers(p, 0.3f)); });
    glm::vec3 end = agent->transform()->position();
    EXPECT_NEAR(end.y, 0.0f, 0.15f);
    // Within 1 m of the block's sides, while the walk above shows that it never came closer than
    // 0.3 m.
    EXPECT_TRUE(kBlock.Covers(end, 1.0f)) << end.x << "," << end.z;  // right beside the block
    EXPECT_LT(glm::length(agent->velocity()), 0.05f);

    // Far off every polygon: refused, the agent keeps what it had.
    EXPECT_FALSE(agent->SetDestination({0.0f, 0.0f, 60.0f}));
    EXPECT_TRUE(agent->isOnNavMesh());
}

TEST_F(NavMeshTest, ANewMapRebuildsTheMeshAndReplacesTheAgents) {
    ASSERT_TRUE(NavMesh::Build(Floor({kWall})));
    NavMeshAgent* stays = Samurai({-4.0f, 0.0f, -8.0f});
    ASSERT_TRUE(stays->SetDestination({-4.0f, 0.0f, 8.0f}));
    Walk(stays, 0.5f);

    // The next map: the same floor under a wall in another place, and a second floor far away.
    const Box movedWall{{-4.0f, 1.0f, 4.0f}, {3.0f, 1.0f, 0.5f}};
    NavMeshSource next = Floor({movedWall});
    NavMeshSource far = Floor({}, glm::vec3(200.0f, 0.0f, 0.0f));
    // The far floor's indices refer to its own vertices, so both lists have to be handed over
    // together.
    next.AddTriangles(far.vertices, far.triangles);
    ASSERT_TRUE(NavMesh::Build(next));
    ASSERT_TRUE(stays->isOnNavMesh());
    // The destination outlives the rebuild: no new one is set, yet the agent has a path on the new
    // mesh.
    EXPECT_TRUE(stays->hasPath());
    // The new wall spans x from -7 to -1 at z = 4, right across the agent's line at x = -4. A path
    // left over from the old mesh would run into it.
    Walk(stays, 10.0f, [&](const glm::vec3& p) { ASSERT_FALSE(movedWall.Covers(p, 0.3f)); });
    EXPECT_NEAR(stays->transform()->position().z, 8.0f, 0.15f);

    // The far floor spans x from 180 to 220, so both the start and the destination below lie on
    // it.
    NavMeshAgent* other = Samurai({205.0f, 0.0f, 0.0f});
    ASSERT_TRUE(other->SetDestination({195.0f, 0.0f, 0.0f}));
    Walk(other, 5.0f);
    EXPECT_NEAR(other->transform()->position().x, 195.0f, 0.15f);

    // A mesh without this floor: the agent is off the mesh and says so.
    ASSERT_TRUE(NavMesh::Build(far));
    EXPECT_FALSE(stays->isOnNavMesh());
    EXPECT_FALSE(stays->SetDestination({0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(logs().Contains("SetDestination"));
    // This agent stands on the floor that is still there, so it is carried over to the new mesh.
    EXPECT_TRUE(other->isOnNavMesh());
}

TEST_F(NavMeshTest, AgentsJoinALaterMeshAndLeaveWhenDisabled) {
    NavMeshAgent* agent = Samurai({0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(agent->isOnNavMesh());
    agent->SetIsStopped(true);  // logs an error, changes nothing
    EXPECT_FALSE(agent->isStopped());
    ASSERT_TRUE(NavMesh::Build(Floor({})));
    // No frame has run since the build, so the waiting agent joins during the build itself.
    EXPECT_TRUE(agent->isOnNavMesh());

    ASSERT_TRUE(agent->SetDestination({0.0f, 0.0f, 10.0f}));
    Walk(agent, 1.0f);
    agent->SetEnabled(false);
    EXPECT_FALSE(agent->isOnNavMesh());
    glm::vec3 there = agent->transform()->position();
    Walk(agent, 1.0f);
    // A disabled agent leaves its object exactly where it was.
    EXPECT_EQ(agent->transform()->position(), there);
    agent->SetEnabled(true);
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->hasPath());  // disabling dropped the path
}

TEST_F(NavMeshTest, FrozenTimeHoldsAgentsAndWarpMovesThem) {
    ASSERT_TRUE(NavMesh::Build(Floor({})));
    NavMeshAgent* agent = Samurai({0.0f, 0.0f, 0.0f});
    glm::vec3 placed = agent->transform()->position();
    ASSERT_TRUE(agent->SetDestination({10.0f, 0.0f, 0.0f}));
    // The time scale is global, so it is set back to 1 below before anything else has to move.
    Time::SetTimeScale(0.0f);
    Walk(agent, 1.0f);
    EXPECT_EQ(agent->transform()->position(), placed);
    Time::SetTimeScale(1.0f);

    // The point is 1 m above the floor and the warp puts the agent down on it. The path to the
    // earlier destination is dropped.
    EXPECT_TRUE(agent->Warp({-5.0f, 1.0f, 5.0f}));
    EXPECT_NEAR(agent->transform()->position().x, -5.0f, 0.01f);
    EXPECT_NEAR(agent->transform()->position().y, 0.0f, 0.15f);
    EXPECT_FALSE(agent->hasPath());
    // The floor ends at z = 20, so there is no mesh near z = 80 to place the agent on.
    EXPECT_FALSE(agent->Warp({0.0f, 0.0f, 80.0f}));

    // Moving the object by hand takes the agent along, destination kept.
    ASSERT_TRUE(agent->SetDestination({5.0f, 0.0f, 5.0f}));
    // The agent was heading for z = 5 from elsewhere. After the jump it finds its way from the new
    // place, 10 m off, within the 5 seconds.
    agent->transform()->SetPosition({5.0f, 0.0f, -5.0f});
    Walk(agent, 5.0f);
    EXPECT_NEAR(agent->transform()->position().z, 5.0f, 0.15f);
    EXPECT_NEAR(agent->transform()->position().x, 5.0f, 0.15f);
}

}  // namespace

namespace {

GameObject* StaticBox(const char* name, const Box& b, GameObject* parent) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform());
    go->transform()->SetPosition(b.center);
    // The collider takes full sizes, so the half extents are doubled.
    go->AddComponent<BoxCollider>()->SetSize(b.half * 2.0f);
    return go;
}

// A box becomes its eight corners and twelve triangles, a sphere the box around it, a mesh its own
// triangles placed in the world (an index out of range dropped).
TEST_F(NavMeshTest, StaticCollidersBecomeWorldTriangles) {
    GameObject* roof = GameObject::Create("roof");
    roof->transform()->SetPosition({0, 10, 0});
    roof->AddComponent<BoxCollider>()->SetSize({4, 1, 6});
    GameObject* ball = GameObject::Create("ball");
    ball->transform()->SetPosition({-5, 0, 0});
    ball->AddComponent<SphereCollider>()->SetRadius(2.0f);
    GameObject* ramp = GameObject::Create("ramp");
    ramp->transform()->SetPosition({0, 0, 20});
    // The second triangle names vertex 7 where only three exist. It is dropped whole, so the ramp
    // adds three indices and not six.
    ramp->AddComponent<MeshCollider>()->SetMesh({{0, 0, 0}, {0, 1, 1}, {1, 0, 0}}, {0, 1, 2, 0, 1, 7});
    NavMeshSource source;
    // With no root given, colliders are gathered from the whole scene. The checks below rely on
    // the order of creation: vertices 0 to 7 are the roof, 8 to 15 the ball and 16 to 18 the ramp.
    source.AddStaticColliders();
    ASSERT_EQ(source.vertices.size(), 8u + 8u + 3u);
    ASSERT_EQ(source.triangles.size(), 36u + 36u + 3u);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (size_t i = 0; i < 8; ++i) {
        lo = glm::min(lo, source.vertices[i]);
        hi = glm::max(hi, source.vertices[i]);
    }
    // The roof is centred at y = 10 with size (4, 1, 6), so it reaches 2, 0.5 and 3 to either
    // side.
    EXPECT_EQ(lo, glm::vec3(-2, 9.5f, -3));
    EXPECT_EQ(hi, glm::vec3(2, 10.5f, 3));
    // The box around a sphere of radius 2 at x = -5 runs from x = -7 to x = -3, with its lowest
    // corner first and its highest last.
    EXPECT_EQ(source.vertices[8], glm::vec3(-7, -2, -2));
    EXPECT_EQ(source.vertices[15], glm::vec3(-3, 2, 2));
    EXPECT_EQ(source.vertices[16 + 1], glm::vec3(0, 1, 21));
    const std::vector<int> rampTriangle(source.triangles.end() - 3, source.triangles.end());
    // The ramp's own indices 0, 1 and 2 are shifted by the 16 vertices in front of them.
    EXPECT_EQ(rampTriangle, (std::vector<int>{16, 17, 18}));
    // Faces wound as the source's own boxes are: the top one runs -x-z, -x+z, +x+z from above.
    const glm::vec3 a = source.vertices[static_cast<size_t>(source.triangles[18])];
    const glm::vec3 b = source.vertices[static_cast<size_t>(source.triangles[19])];
    const glm::vec3 c = source.vertices[static_cast<size_t>(source.triangles[20])];
    // A positive y means that the face points up. Recast judges by this normal whether a triangle
    // can be walked on, so the opposite winding would make floors unwalkable.
    EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f);
}

TEST_F(NavMeshTest, MeshBuiltFromAMapsStaticCollidersSteersAroundThem) {
    GameObject* map = GameObject::Create("map");
    StaticBox("floor", {{0.0f, -0.5f, 0.0f}, {20.0f, 0.5f, 20.0f}}, map);
    StaticBox("wall", kWall, map);
    GameObject* trigger = StaticBox("trigger", {{0.0f, 1.0f, 4.0f}, {6.0f, 1.0f, 0.5f}}, map);
    trigger->GetComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject* elsewhere = GameObject::Create("elsewhere");
    // This box lies between the start and the wall. The straight way from (0, -8) to the wall's
    // end passes z = -4 at about x = 3.5, well inside it.
    const Box outside{{0.0f, 1.0f, -4.0f}, {6.0f, 1.0f, 0.5f}};
    StaticBox("outside", outside, elsewhere);

    // Only colliders under `map` are taken, so the box under the other object leaves no hole in
    // the mesh.
    ASSERT_TRUE(NavMesh::BuildFromColliders(map));
    NavMeshAgent* agent = Samurai({0.0f, 0.0f, -8.0f});
    ASSERT_TRUE(agent->SetDestination({0.0f, 0.0f, 8.0f}));
    bool crossedOutside = false;
    Walk(agent, 12.0f, [&](const glm::vec3& p) {
        ASSERT_FALSE(kWall.Covers(p, 0.3f)) << p.x << "," << p.z;
        crossedOutside |= outside.Covers(p, 0.0f);
    });
    EXPECT_NEAR(agent->transform()->position().z, 8.0f, 0.15f);
    EXPECT_TRUE(crossedOutside) << "a collider outside the map does not block";
}

}  // namespace

namespace {

TEST_F(NavMeshTest, SurfaceBuildsTheMeshOfItsHierarchyWhenItStarts) {
    GameObject* map = GameObject::Create("map");
    StaticBox("floor", {{0.0f, -0.5f, 0.0f}, {5.0f, 0.5f, 5.0f}}, map);
    map->AddComponent<NavMeshSurface>();
    // Adding the component builds nothing yet; the mesh appears when the surface starts in the
    // next frame.
    EXPECT_FALSE(NavMesh::hasMesh());
    Frame();
    ASSERT_TRUE(NavMesh::hasMesh());
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({1.0f, 0.5f, 1.0f}, hit, 1.0f));
    // The floor ends at x = 5, far beyond the search distance of 1 from x = 12.
    EXPECT_FALSE(NavMesh::SamplePosition({12.0f, 0.0f, 0.0f}, hit, 1.0f));
}

}  // namespace

namespace {

// At a level change the next map is made while the last one's mesh is still the current one: the next
// map's agents wait for their own map's mesh instead of being placed on the other map's.
TEST_F(NavMeshTest, AnAgentOfAnotherSurfaceWaitsForItsOwnMesh) {
    GameObject* last = GameObject::Create("last map");
    // This floor's top is at y = 5, directly above the next map's floor at y = 0. An agent placed
    // on the wrong mesh would show it by its height.
    StaticBox("floor", {{0.0f, 4.5f, 30.0f}, {10.0f, 0.5f, 10.0f}}, last);
    last->AddComponent<NavMeshSurface>();
    Frame();
    ASSERT_TRUE(NavMesh::hasMesh());

    GameObject* next = GameObject::Create("next map");
    StaticBox("floor", {{0.0f, -0.5f, 30.0f}, {10.0f, 0.5f, 10.0f}}, next);
    next->AddComponent<NavMeshSurface>();
    GameObject* samurai = GameObject::Create("samurai");
    // The parent decides which surface the agent belongs to, so it is set before the agent is
    // added.
    samurai->transform()->SetParent(next->transform());
    samurai->transform()->SetPosition({0.0f, 0.0f, 30.0f});
    auto* agent = samurai->AddComponent<NavMeshAgent>();  // enabled while the last map's mesh is current
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FLOAT_EQ(agent->transform()->position().y, 0.0f) << "not moved onto the other map's floor";

    Object::Destroy(last);
    Frame();  // the next map's surface starts and brings its mesh
    EXPECT_TRUE(agent->isOnNavMesh());
    EXPECT_NEAR(agent->transform()->position().y, 0.0f, 0.3f);
}

}  // namespace

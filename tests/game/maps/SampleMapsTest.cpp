#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/CopyPlan.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/CopyPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/fx/Material.h"
#include "engine/fx/Renderer.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "game/character/EventAnim.h"
#include "game/character/Roof.h"
#include "game/enemies/Bomb.h"
#include "game/enemies/Samurai.h"
#include "game/flow/FinishLine.h"
#include "game/hazards/AreaDamage.h"
#include "game/hazards/Box.h"
#include "game/hazards/DamagingParticle.h"
#include "game/hazards/TNT.h"
#include "game/hazards/Water.h"
#include "game/maps/Map.h"
#include "game/mounts/Cannon.h"
#include "game/mounts/Dog.h"
#include "game/mounts/Horse.h"
#include "game/mounts/HorseAI.h"
#include "game/obstacles/AutoRoll.h"
#include "game/obstacles/AutoRotate.h"
#include "game/obstacles/MovingObject.h"
#include "game/obstacles/ObstacleFall.h"
#include "game/obstacles/ObstacleInteractif.h"
#include "game/obstacles/ObstacleMove.h"
#include "game/obstacles/ObstacleRotate.h"
#include "game/obstacles/ObstacleSwing.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

using SampleMapsTest = kvtest::EngineTest;

// Whether something a runner stands on lies below (x, z): trigger zones, a pool of water among them, are
// no ground.
bool GroundAt(float x, float z) {
    // The ray starts at y = 30 and is 60 long, so it sees ground between y = 30 and y = -30; a
    // piece placed outside that range counts as a gap.
    return Physics::Raycast(glm::vec3(x, 30.0f, z), glm::vec3(0.0f, -1.0f, 0.0f), 60.0f,
                            Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore);
}

// Whether the course has ground under x = 0 at every half metre from its first checkpoint to its finish.
int GapsAlongTheCourse(Map* map) {
    // Needs a checkpoint container with at least one child and a finish line that can be found
    // while its component is disabled, since PlaceAlone has switched it off.
    const float from = map->_checkpointContainer->GetChild(0)->position().z;
    const float to = map->GetComponentInChildren<FinishLine>()->transform()->position().z;
    int gaps = 0;
    // Both ends are sampled, so a stretch from z = 0 to z = 10 gives 21 samples.
    for (float z = from; z <= to; z += 0.5f)
        if (!GroundAt(0.0f, z)) ++gaps;
    // The result counts missing samples, not separate holes: a hole 4 units long adds about 8.
    // Callers only compare it with 0, where 0 means an unbroken course.
    return gaps;
}

// A copy of a map in a scene without a game: its finish line, which needs one, is switched off.
Map* PlaceAlone(Map* original) {
    // Callers run a Frame() after this and before their first ray. The finish lines are disabled
    // here, before that frame, so none of them is enabled when it runs.
    Map* map = Instantiate(original);
    for (FinishLine* line : map->GetComponentsInChildren<FinishLine>()) line->SetEnabled(false);
    return map;
}

// Reads the assets without placing them. The assertions on the number of maps and on the
// checkpoint container stop the test, because the checks after them would mean nothing or
// dereference null; the others let it report every fault of a map.
TEST_F(SampleMapsTest, EveryMapHasWhatTheGameNeeds) {
    std::vector<Map*> maps = Resources::LoadAll<Map>("Maps");
    ASSERT_GE(maps.size(), 3u);
    std::vector<std::string> names, numbered;
    for (size_t i = 0; i < maps.size(); ++i) {
        names.push_back(maps[i]->gameObject()->name());
        // With three maps the expected names are Map0, Map1 and Map2, so a skipped number or a
        // duplicate shows up as a difference between the lists.
        numbered.push_back("Map" + std::to_string(i));
    }
    // Both lists are sorted as text, which keeps the comparison right beyond ten maps: "Map10"
    // comes before "Map2" in each of them.
    std::sort(names.begin(), names.end());
    std::sort(numbered.begin(), numbered.end());
    EXPECT_EQ(names, numbered) << "numbered from 0";
    for (Map* map : maps) {
        SCOPED_TRACE(map->gameObject()->name());
        ASSERT_TRUE(map->_checkpointContainer);
        EXPECT_GE(map->_checkpointContainer->childCount(), 2);
        EXPECT_TRUE(map->samuraiParent);
        // Passing true includes inactive objects, so a finish line that starts switched off still
        // counts.
        EXPECT_NE(map->GetComponentInChildren<FinishLine>(true), nullptr);
        EXPECT_FALSE(map->_objectsToHide.empty());
        EXPECT_FALSE(map->_objectsToShow.empty());
        // A list can have entries and still hold empty references, so the entries are checked one
        // by one as well.
        for (const auto& go : map->_objectsToHide) EXPECT_TRUE(go);
        for (const auto& go : map->_objectsToShow) EXPECT_TRUE(go);
    }
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

// Every map has a gap in its normal form, and its easier form leaves none between the first checkpoint
// and the finish.
TEST_F(SampleMapsTest, TheEasierFormBridgesTheGaps) {
    // The same copy is measured before and after Easy(), with a frame after each change, so the
    // two results differ only by what the easier form does.
    for (Map* original : Resources::LoadAll<Map>("Maps")) {
        SCOPED_TRACE(original->gameObject()->name());
        Map* map = PlaceAlone(original);
        Frame();
        EXPECT_GT(GapsAlongTheCourse(map), 0);
        map->Easy();
        Frame();
        EXPECT_EQ(GapsAlongTheCourse(map), 0);
        Object::DestroyImmediate(map->gameObject());
    }
}

// The longest stretch without ground under x = 0, from the first checkpoint to the finish.
float LongestGap(Map* map) {
    const float from = map->_checkpointContainer->GetChild(0)->position().z;
    const float to = map->GetComponentInChildren<FinishLine>()->transform()->position().z;
    // A gap opens at the first sample without ground and is measured when ground returns. With
    // samples missing from z = 20.5 to 24.0 and ground again at 24.5, the result is 24.5 - 20.5 =
    // 4.0, which is within half a unit of the real width.
    float longest = 0.0f, start = from;
    bool inGap = false;
    for (float z = from; z <= to; z += 0.5f) {
        const bool ground = GroundAt(0.0f, z);
        if (!ground && !inGap) start = z;
        if (ground && inGap) longest = std::max(longest, z - start);
        inGap = !ground;
    }
    return longest;
}

// The project's gravity spaces the courses: a tap jump (17 units/s up) at the base run speed carries
// about 28 units and lasts about 1.1 s, and every gap is well inside that.
TEST_F(SampleMapsTest, EveryGapIsShorterThanATapJumpCarries) {
    // Gravity is read from the physics settings and pinned to 30 first, because the figures below
    // depend on it: 2 * 17 / 30 = 1.13 s in the air and 17 * 17 / 60 = 4.8 units of height.
    const float gravity = -Physics::gravity().y;
    EXPECT_NEAR(gravity, 30.0f, 1e-3f);
    const float airTime = 2.0f * 17.0f / gravity;
    EXPECT_NEAR(airTime, 1.13f, 0.01f);
    EXPECT_NEAR(17.0f * 17.0f / (2.0f * gravity), 4.8f, 0.1f) << "the height of the jump";
    // 25 is the run speed in units per second, so the jump carries 1.133 * 25 = 28.3 units.
    const float carry = airTime * 25.0f;
    for (Map* original : Resources::LoadAll<Map>("Maps")) {
        SCOPED_TRACE(original->gameObject()->name());
        Map* map = PlaceAlone(original);
        Frame();
        const float gap = LongestGap(map);
        // Also catches a course where no ground was found at all: no gap would ever be closed and
        // the length would stay 0, which the upper limit alone would accept.
        EXPECT_GT(gap, 0.0f);
        // The limit is three quarters of the carry, about 21.2 units, which leaves the player room
        // to take off early or land late.
        EXPECT_LT(gap, 0.75f * carry);
        Object::DestroyImmediate(map->gameObject());
    }
}

// Whether some component T in the map (inactive parts too) passes `is`.
template <typename T>
bool Holds(const Map* map, const std::function<bool(const T&)>& is = [](const T&) { return true; }) {
    // Works on a loaded asset as well as on a placed copy, since it only walks the object tree.
    // The search stops at the first match, and without a predicate any T will do.
    for (const T* c : map->gameObject()->GetComponentsInChildren<T>(true))
        if (is(*c)) return true;
    return false;
}

// Separates pieces that share the EventAnim component and differ only in the animation they name.
bool HoldsEventAnim(const Map* map, const char* animName) {
    return Holds<EventAnim>(map, [&](const EventAnim& e) { return e.animName == animName; });
}

// One row of the table below: the name printed on failure and the test for presence. Kinds that
// share a component are told apart by a field, as a Slider and a SlidingDoor are by
// oneMoveTrigger.
struct PieceKind {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing; one
    // with a capture would not convert.
    bool (*placedIn)(const Map*);
};

// Every kind of piece the game has, with how to find it in a map.
const PieceKind kPieceKinds[] = {
    {"Slider", [](const Map* m) { return Holds<MovingObject>(m, [](auto& o) { return !o.oneMoveTrigger; }); }},
    {"SlidingDoor", [](const Map* m) { return Holds<MovingObject>(m, [](auto& o) { return o.oneMoveTrigger; }); }},
    {"Crusher", [](const Map* m) { return Holds<ObstacleFall>(m); }},
    {"Shuttle", [](const Map* m) { return Holds<ObstacleMove>(m); }},
    {"Windmill", [](const Map* m) { return Holds<ObstacleRotate>(m); }},
    {"Pendulum", [](const Map* m) { return Holds<ObstacleSwing>(m); }},
    {"Paddle", [](const Map* m) { return Holds<HingeJoint>(m, [](auto& j) { return j.useMotor(); }); }},
    {"WallLever", [](const Map* m) { return Holds<ObstacleInteractif>(m, [](auto& l) { return l.type == 0; }); }},
    {"MoverLever", [](const Map* m) { return Holds<ObstacleInteractif>(m, [](auto& l) { return l.type == 1; }); }},
    {"RollZone", [](const Map* m) { return Holds<AutoRoll>(m); }},
    {"Spinner", [](const Map* m) { return Holds<AutoRotate>(m); }},
    {"TNT", [](const Map* m) { return Holds<TNT>(m); }},
    {"Crate", [](const Map* m) { return Holds<Box>(m); }},
    {"Spikes", [](const Map* m) { return Holds<AreaDamage>(m); }},
    {"FireJet", [](const Map* m) { return Holds<DamagingParticle>(m); }},
    {"FootSamurai", [](const Map* m) {
         // A samurai on foot is what remains once sumos and bomb carriers are excluded, so a map
         // with only those two does not count as having one. The template keyword is required
         // because the type of s depends on the generic lambda's parameter.
         return Holds<Samurai>(m, [](auto& s) { return !s.sumo && !s.gameObject()->template GetComponentInChildren<Bomb>(true); });
     }},
    {"Sumo", [](const Map* m) { return Holds<Samurai>(m, [](auto& s) { return s.sumo; }); }},
    {"Kamikaze", [](const Map* m) { return Holds<Bomb>(m); }},
    {"Water", [](const Map* m) { return Holds<Water>(m); }},
    {"Horse", [](const Map* m) { return Holds<Horse>(m); }},
    {"MountedSamurai", [](const Map* m) { return Holds<HorseAI>(m); }},
    {"Dog", [](const Map* m) { return Holds<Dog>(m); }},
    {"Cannon", [](const Map* m) { return Holds<Cannon>(m); }},
    {"EventAnimSlide", [](const Map* m) { return HoldsEventAnim(m, "Slide"); }},
    {"EventAnimRoll", [](const Map* m) { return HoldsEventAnim(m, "Roll"); }},
    {"EventAnimWin", [](const Map* m) { return HoldsEventAnim(m, "Win"); }},
    {"WallRunRoof", [](const Map* m) { return Holds<Roof>(m); }},
};

TEST_F(SampleMapsTest, EveryPieceKindIsPlacedInSomeMap) {
    const std::vector<Map*> maps = Resources::LoadAll<Map>("Maps");
    for (const PieceKind& kind : kPieceKinds) {
        // A kind needs to appear in just one of the maps. The expectation does not stop the loop,
        // so one run names every kind that is absent.
        const bool placed = std::any_of(maps.begin(), maps.end(), [&](const Map* m) { return kind.placedIn(m); });
        EXPECT_TRUE(placed) << kind.name;
    }
}

constexpr glm::vec3 kDown{0.0f, -1.0f, 0.0f};

// A pool of water fills a gap: from the roof before it to the roof after it and across the roofs' width,
// its surface below their top, so what misses the jump falls in.
TEST_F(SampleMapsTest, EveryPoolFillsAGap) {
    // Counted over all maps and checked at the end, since a loop that met no water would otherwise
    // pass without testing anything.
    int pools = 0;
    for (Map* original : Resources::LoadAll<Map>("Maps")) {
        SCOPED_TRACE(original->gameObject()->name());
        Map* map = PlaceAlone(original);
        Frame();
        for (const Water* water : map->GetComponentsInChildren<Water>()) {
            ++pools;
            const Collider* zone = water->GetComponent<Collider>();
            ASSERT_NE(zone, nullptr);
            EXPECT_TRUE(zone->isTrigger());
            // The pool's extent comes from its trigger's world bounds. For a pool from z = 40 to z
            // = 48 the ground is probed at 44, where there must be none, and at 39.5 and 48.5,
            // where there must be a roof.
            const Bounds b = zone->bounds();
            const float z = b.center.z;
            SCOPED_TRACE(z);
            EXPECT_FALSE(GroundAt(0.0f, z)) << "in a gap";
            EXPECT_TRUE(GroundAt(0.0f, b.min().z - 0.5f)) << "from the roof before";
            EXPECT_TRUE(GroundAt(0.0f, b.max().z + 0.5f)) << "to the roof after";
            // Starts 1 unit above the surface and ends 1 unit below it. Unlike GroundAt it leaves
            // layers and trigger handling at their defaults, so it would report the pool if
            // ordinary casts could hit it.
            EXPECT_FALSE(Physics::Raycast(glm::vec3(0.0f, b.max().y + 1.0f, z), kDown, 2.0f))
                << "out of the runner's ground checks, which see triggers: nothing holds it up on the water";
            RaycastHit roof;
            // Finds the roof just behind the pool; its top and its width are the measure for the
            // checks that follow, so a miss ends the test here.
            ASSERT_TRUE(Physics::Raycast(glm::vec3(0.0f, 30.0f, b.max().z + 0.5f), kDown, roof, 60.0f,
                                         Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore));
            // With a roof top at 3.0 the surface has to lie strictly between 2.0 and 3.0.
            EXPECT_LT(b.max().y, roof.point.y);
            EXPECT_GT(b.max().y, roof.point.y - 1.0f) << "just below the roof";
            // The pool must reach at least as far as the roof on both sides, or a runner could
            // fall past its edge.
            EXPECT_LE(b.min().x, roof.collider->bounds().min().x);
            EXPECT_GE(b.max().x, roof.collider->bounds().max().x);
        }
        Object::DestroyImmediate(map->gameObject());
    }
    EXPECT_GE(pools, 2);
}

// Every part of a map that is drawn has a colour of its own: none is left white.
TEST_F(SampleMapsTest, EveryDrawnPartHasAColour) {
    for (Map* map : Resources::LoadAll<Map>("Maps")) {
        for (const MeshRenderer* renderer : map->gameObject()->GetComponentsInChildren<MeshRenderer>(true)) {
            SCOPED_TRACE(map->gameObject()->name() + "/" + renderer->gameObject()->name());
            const Material* material = renderer->sharedMaterial();
            // Stops here on a missing material, because the next check reads its colour.
            ASSERT_NE(material, nullptr);
            EXPECT_NE(material->color(), Colors::white);
        }
    }
}

// The first map teaches the jump: a trigger across the roof, ahead of the first gap, shows the hint.
TEST_F(SampleMapsTest, TheFirstMapHoldsTheJumpHint) {
    Map* map = PlaceAlone(Resources::Load<Map>("Maps/Map0"));
    Frame();
    const GameObject* hint = nullptr;
    // The callback returns true while nothing has been found and false from the match on.
    map->gameObject()->VisitHierarchy(false, [&](const GameObject& go) {
        if (go.CompareTag("TutoJump")) hint = &go;
        return hint == nullptr;
    });
    ASSERT_NE(hint, nullptr);
    const Collider* zone = hint->GetComponent<Collider>();
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(zone->isTrigger());
    const glm::vec3 at = hint->transform()->position();
    // The trigger has to cover x from -3 to 3 at least, so that changing lanes does not carry a
    // runner around it.
    EXPECT_LE(zone->bounds().min().x, -3.0f);
    EXPECT_GE(zone->bounds().max().x, 3.0f);
    int gapsBefore = 0;
    // Samples from z = 0 up to the trigger's centre; each missing sample adds 1, because a bool
    // converts to 0 or 1.
    for (float z = 0.0f; z <= at.z; z += 0.5f)
        gapsBefore += !GroundAt(0.0f, z);
    EXPECT_EQ(gapsBefore, 0) << "on the first roof, before the gap it teaches";
    // The course must still have a gap, or the hint would teach a jump that is not needed.
    EXPECT_GT(GapsAlongTheCourse(map), 0);
}

// A point on a map's course and the height expected of the first surface below it.
struct HeightCase {
    const char* map;
    float x;
    float z;
    float top;
};

class SampleMapHeightTest : public kvtest::EngineTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(SampleMapHeightTest, GroundHeight) {
    const HeightCase& c = GetParam();
    PlaceAlone(Resources::Load<Map>(std::string("Maps/") + c.map));
    Frame();
    RaycastHit hit;
    // The hit point is read afterwards, so a ray that finds nothing ends the case. Heights may
    // differ by a hundredth of a unit.
    ASSERT_TRUE(Physics::Raycast(glm::vec3(c.x, 30.0f, c.z), glm::vec3(0.0f, -1.0f, 0.0f), hit, 60.0f));
    EXPECT_NEAR(hit.point.y, c.top, 0.01f);
}

// The points sample different levels of each course. The two on Map2 share z = 30 and differ in x,
// which pins a raised side at 3.0 next to a low side at 0.0.
INSTANTIATE_TEST_SUITE_P(
    Courses, SampleMapHeightTest,
    ::testing::Values(HeightCase{"Map0", 0.0f, 10.0f, 0.0f}, HeightCase{"Map0", 2.0f, 89.0f, 1.0f},
                      HeightCase{"Map1", 0.0f, 50.0f, 2.5f}, HeightCase{"Map1", 0.0f, 80.0f, 5.0f},
                      HeightCase{"Map1", 0.0f, 107.5f, 3.0f}, HeightCase{"Map1", 0.0f, 150.0f, 1.0f},
                      HeightCase{"Map2", -2.0f, 30.0f, 3.0f}, HeightCase{"Map2", 2.0f, 30.0f, 0.0f}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so 10 is added to x to avoid a
        // minus sign: x = -2 and z = 30 on Map2 give "Map2_8_30". Fractions are cut off, 107.5
        // becoming 107, so two points on one map must differ in whole units.
        const HeightCase& c = info.param;
        return std::string(c.map) + "_" + std::to_string(static_cast<int>(c.x + 10)) + "_" +
               std::to_string(static_cast<int>(c.z));
    });

}  // namespace

namespace {

// The copies kept for `original`'s template.
size_t Kept(Engine& engine, const Component* original) {
    return original ? engine.copyPool().CopiesFrom(original->gameObject()) : 0;
}

}  // namespace

// A map, once woken, has ready in the copy pool what its pieces copy during play: a hit burst for every
// particle a fire jet emits in a burst's 2 s (and one more for the frame that ends one), one explosion per
// TNT or bomb, the cannon's fireball and fire-stop.
TEST_F(SampleMapsTest, AMapReadiesTheCopiesItsPiecesMakeWhenItWakes) {
    for (Map* original : Resources::LoadAll<Map>("Maps")) {
        SCOPED_TRACE(original->gameObject()->name());
        engine().copyPool().Clear();  // what the maps before readied
        Map* map = PlaceAlone(original);
        Frame();
        size_t bursts = 0, explosions = 0, cannons = 0;
        const ParticleSystem* burst = nullptr;
        for (const DamagingParticle* jet : map->GetComponentsInChildren<DamagingParticle>(true)) {
            bursts +=
                static_cast<size_t>(jet->thisParticle->rateOverTime * DamagingParticle::EFFECT_LIFETIME) + 1;
            burst = jet->fxOnCollision.get();
        }
        const GameObject* explosion = nullptr;
        for (const TNT* tnt : map->GetComponentsInChildren<TNT>(true)) {
            ++explosions;
            explosion = tnt->_explosionFx.get();
        }
        cannons = map->GetComponentsInChildren<Cannon>(true).size();
        EXPECT_EQ(Kept(engine(), burst), std::min(bursts, CopyPlan::kMaxPerTemplate));
        if (explosion) {
            EXPECT_EQ(engine().copyPool().CopiesFrom(explosion), explosions);
        }
        if (cannons) {
            const GameObject* fireball = Resources::Load<GameObject>("Mounts/Fireball");
            ASSERT_TRUE(fireball);
            EXPECT_EQ(engine().copyPool().CopiesFrom(fireball), cannons);
        }
        Object::DestroyImmediate(map->gameObject());
    }
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

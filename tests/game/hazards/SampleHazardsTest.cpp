#include <string>

#include <gtest/gtest.h>
#include <glm/gtc/constants.hpp>

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/Character.h"
#include "game/enemies/Bomb.h"
#include "game/enemies/Samurai.h"
#include "game/flow/Game.h"
#include "game/hazards/AreaDamage.h"
#include "game/hazards/Box.h"
#include "game/hazards/DamagingParticle.h"
#include "game/hazards/ExplosionDamage.h"
#include "game/hazards/TNT.h"
#include "game/hazards/WaveDamageEffect.h"
#include "game/maps/Map.h"
#include "game/obstacles/ObstacleInteractif.h"
#include "support/CharacterTest.h"

using namespace engine;

namespace {

using SampleHazardsTest = kvtest::CharacterTest;

TEST_F(SampleHazardsTest, EveryHazardTemplateLoadsWithItsComponent) {
    struct Case {
        const char* name;
        bool (*has)(GameObject*);
    };
    const Case cases[] = {
        {"Explosion", [](GameObject* g) { return g->GetComponent<ExplosionDamage>() != nullptr; }},
        {"Wave", [](GameObject* g) { return g->GetComponent<WaveDamageEffect>() != nullptr; }},
        {"TNT", [](GameObject* g) { return g->GetComponent<TNT>() && g->GetComponent<TNT>()->_explosionFx; }},
        {"Crate",
         [](GameObject* g) { return g->GetComponent<::Box>() && g->GetComponent<::Box>()->fractures; }},
        {"Spikes", [](GameObject* g) { return g->GetComponent<AreaDamage>()->targetLayers.value != 0; }},
        {"FireJet",
         [](GameObject* g) {
             return g->GetComponent<DamagingParticle>() && g->GetComponent<DamagingParticle>()->thisParticle;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case name completes the path, so "TNT" loads "Hazards/TNT" and a name in the table
        // has to match a resource.
        GameObject* original = Resources::Load<GameObject>(std::string("Hazards/") + c.name);
        ASSERT_NE(original, nullptr);
        EXPECT_TRUE(c.has(Instantiate(original)));
    }
    // Counted once after the loop, so an error logged while loading or copying one of the
    // templates fails the test even if its component check passed.
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

// The shipped barrel and crate: the barrel's blast breaks the crate beside it and throws its pieces.
TEST_F(SampleHazardsTest, TheShippedBarrelsBlastBreaksTheShippedCrate) {
    GameObject* barrel = Instantiate(Resources::Load<GameObject>("Hazards/TNT"), glm::vec3(0.0f, 0.6f, 20.0f),
                                     glm::quat(1, 0, 0, 0), game->map->transform());
    // Same height and depth as the barrel and 2 units along x, so the blast has to cover that gap.
    GameObject* crate =
        Instantiate(Resources::Load<GameObject>("Hazards/Crate"), glm::vec3(2.0f, 0.6f, 20.0f),
                    glm::quat(1, 0, 0, 0), game->map->transform());
    Frame();
    // Held as a Ref and fetched before the blast, so the pieces can still be examined once the
    // crate itself is inactive.
    const Ref<GameObject> pieces = crate->GetComponent<::Box>()->fractures;
    barrel->GetComponent<TNT>()->Kill();
    Frames(3);
    EXPECT_FALSE(crate->activeSelf());
    ASSERT_TRUE(pieces && pieces->activeSelf());
    Frames(5);
    for (Rigidbody* body : pieces->GetComponentsInChildren<Rigidbody>())
        EXPECT_GT(glm::length(body->velocity()), 1.0f) << body->gameObject()->name();
}

// The shipped kamikaze runs at a runner standing just inside its bomb's trigger distance; the blast, from
// the bomb behind its back, reaches the runner and kills it, and kills the samurai and breaks the crate
// beside it.
TEST_F(SampleHazardsTest, TheShippedKamikazesBlastKillsTheRunnerWhereItsBombGoesOff) {
    ASSERT_TRUE(Ground()->AddComponent<NavMeshSurface>()->BuildNavMesh());
    Character* runner = Spawn("Characters/Ninja", glm::vec3(0.0f, 0.0f, 20.0f), /*freeze=*/true);
    const glm::quat facingRunner = glm::angleAxis(glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f));
    GameObject* kamikaze = Instantiate(Resources::Load<GameObject>("Samurai/Kamikaze"),
                                       glm::vec3(0.0f, 0.0f, 26.9f), facingRunner, game->map->transform());
    GameObject* samurai = Instantiate(Resources::Load<GameObject>("Samurai/Samurai"),
                                      glm::vec3(4.0f, 0.0f, 30.0f), facingRunner, game->map->transform());
    GameObject* crate =
        Instantiate(Resources::Load<GameObject>("Hazards/Crate"), glm::vec3(-4.0f, 0.6f, 29.0f),
                    glm::quat(1, 0, 0, 0), game->map->transform());
    Bomb* bomb = kamikaze->GetComponentInChildren<Bomb>();
    ASSERT_NE(bomb, nullptr);
    game->SetState(Game::States::Playing);  // the samurai's minds start with the level
    for (int i = 0; i < 120 && !bomb->hasExploded(); ++i) Frame();
    ASSERT_TRUE(bomb->hasExploded());
    Frames(2);
    EXPECT_FALSE(runner->isAlive());
    EXPECT_FALSE(samurai->GetComponent<Samurai>()->isAlive());
    EXPECT_FALSE(crate->activeSelf());
}

// The blast's reach: it kills a runner up to 9 units from it, not one further away.
TEST_F(SampleHazardsTest, TheKamikazesBlastKillsWhatIsWithinNineUnits) {
    Ground();
    Character* runner = Spawn("Characters/Ninja", glm::vec3(0.0f, 0.0f, 20.0f));
    Frame();
    for (float distance : {10.0f, 8.5f}) {
        SCOPED_TRACE(distance);
        Instantiate(Resources::Load<GameObject>("Fx/Explosion"), glm::vec3(distance, 1.0f, 20.0f),
                    glm::quat(1, 0, 0, 0), game->map->transform());
        Frames(2);
        EXPECT_EQ(runner->isAlive(), distance > 9.0f);
    }
}

// A dash hides the runner: a blast beside it while it is hidden does not find it.
TEST_F(SampleHazardsTest, TheKamikazesBlastMissesADashingRunner) {
    Ground();
    Character* runner = Spawn("Characters/Ninja", glm::vec3(0.0f, 0.0f, 20.0f));
    Frame();
    runner->gameObject()->SetActive(false);
    Instantiate(Resources::Load<GameObject>("Fx/Explosion"), glm::vec3(2.0f, 1.0f, 20.0f),
                glm::quat(1, 0, 0, 0), game->map->transform());
    Frames(2);
    runner->gameObject()->SetActive(true);
    Frame();
    EXPECT_TRUE(runner->isAlive());
}

// In the sample maps the jets of fire set off what they are aimed at: on the ramps map a barrel, whose
// blast breaks the crates beside it; on the walls map the lever that stops the movers.
TEST_F(SampleHazardsTest, TheSampleMapsJetsSetOffTheirBarrelAndTheirLever) {
    GameObject* ramps = Instantiate(Resources::Load<GameObject>("Maps/Map1"));
    // Set 100 units to the side so the two maps do not overlap while both run.
    GameObject* walls = Instantiate(Resources::Load<GameObject>("Maps/Map2"), glm::vec3(100.0f, 0.0f, 0.0f),
                                    glm::quat(1, 0, 0, 0));
    Seconds(2.0f);
    Transform* obstacles = ramps->transform()->Find("Obstacles");
    ASSERT_TRUE(obstacles);
    EXPECT_FALSE(obstacles->Find("TNT")->gameObject()->activeSelf());
    EXPECT_FALSE(obstacles->Find("Crate0")->gameObject()->activeSelf());
    EXPECT_FALSE(obstacles->Find("Crate1")->gameObject()->activeSelf());
    EXPECT_TRUE(walls->GetComponentInChildren<ObstacleInteractif>()->hasActivated);
}

}  // namespace

/*
 * Checks the content of loaded assets, not behaviour in play: samurai templates, the samurai
 * placed in two maps, and the playable characters. The tests belong together through the layer
 * constants: the first requires each detector to target the player layer, and the last requires
 * the characters to be on it. If either side changed alone, the detectors would no longer look for
 * the layer the characters use.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/character/Character.h"
#include "game/detectors/ATargetDetector.h"
#include "game/enemies/AISamurai.h"
#include "game/enemies/Bomb.h"
#include "game/enemies/Samurai.h"
#include "game/maps/Map.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

using SampleSamuraiTest = kvtest::EngineTest;

// A layer index, not a mask: the detector check shifts it, 1 << 8 = 256, while the character check
// compares it directly.
constexpr int kPlayerLayer = 8;
constexpr int kSamuraiLayer = 9;

TEST_F(SampleSamuraiTest, TemplatesCarryWhatTheSamuraiNeeds) {
    for (const char* kind : {"Samurai", "Sumo", "Kamikaze"}) {
        SCOPED_TRACE(kind);
        Samurai* samurai = Resources::Load<Samurai>(std::string("Samurai/") + kind);
        // A failed ASSERT leaves the whole test, so the kinds after a missing template are not
        // checked.
        ASSERT_NE(samurai, nullptr);
        GameObject* go = samurai->gameObject();
        EXPECT_EQ(go->layer(), kSamuraiLayer);
        EXPECT_TRUE(go->CompareTag("Obstacle")) << "the runner dies on it and steers around it";
        ASSERT_TRUE(samurai->targetDetector);
        EXPECT_EQ(samurai->targetDetector->gameObject(), go);
        // Compares the whole mask, so an extra targeted layer fails just as a missing player layer
        // does.
        EXPECT_EQ(samurai->targetDetector->targetedLayers, 1 << kPlayerLayer);
        EXPECT_TRUE(samurai->aimPos);
        ASSERT_FALSE(samurai->weapons.empty());
        for (const Ref<Collider>& weapon : samurai->weapons) EXPECT_TRUE(weapon);
        EXPECT_GT(samurai->baseHps, 0.0f);
        EXPECT_EQ(samurai->sumo, std::string(kind) == "Sumo");

        const Animator* animator = go->GetComponent<Animator>();
        ASSERT_TRUE(animator && animator->controller);
        // The check takes a parameter index of 0 or more as found; these are names the controller
        // must keep.
        for (const char* parameter : {"Run", "Attack", "Die"})
            EXPECT_GE(animator->controller->FindParameter(parameter), 0) << parameter;

        const AISamurai* ai = go->GetComponent<AISamurai>();
        ASSERT_NE(ai, nullptr);
        EXPECT_EQ(ai->navMeshAgent.get(), go->GetComponent<NavMeshAgent>());
        EXPECT_GT(ai->attackRange, 0.0f);
        const Bomb* bomb = go->GetComponentInChildren<Bomb>(true);
        // The flag and the bomb must agree in both directions: a kamikaze without a bomb fails,
        // and so does a bomb on a samurai that is not flagged.
        EXPECT_EQ(ai->_isKamikaze, bomb != nullptr);
        if (bomb) {
            EXPECT_TRUE(bomb->_explosionFx);
        }
    }
}

TEST_F(SampleSamuraiTest, EveryLevelFromTheSecondOnHasSamurai) {
    // A set of bool holds at most two entries, so size 2 means both values occurred. The sets are
    // filled across both maps, so a single map need not contain every kind.
    std::set<bool> sumoSeen, kamikazeSeen;
    for (const char* path : {"Maps/Map1", "Maps/Map2"}) {
        SCOPED_TRACE(path);
        const Map* map = Resources::Load<Map>(path);
        ASSERT_TRUE(map && map->samuraiParent);
        const auto samurais = map->samuraiParent->gameObject()->GetComponentsInChildren<Samurai>(true);
        EXPECT_FALSE(samurais.empty());
        for (const Samurai* samurai : samurais) {
            EXPECT_TRUE(samurai->targetDetector) << "references resolved inside the map";
            EXPECT_FALSE(samurai->weapons.empty());
            sumoSeen.insert(samurai->sumo);
            // The AI component is used without a null check, so each samurai placed in these maps
            // must carry one.
            kamikazeSeen.insert(samurai->GetComponent<AISamurai>()->_isKamikaze);
        }
    }
    EXPECT_EQ(sumoSeen.size(), 2u) << "sumo and others";
    EXPECT_EQ(kamikazeSeen.size(), 2u) << "kamikaze and others";
}

TEST_F(SampleSamuraiTest, CharactersAreOnThePlayerLayerTheDetectorsLookFor) {
    for (const char* path : {"Characters/Ninja", "Characters/Kunoichi"}) {
        const Character* character = Resources::Load<Character>(path);
        ASSERT_NE(character, nullptr) << path;
        EXPECT_EQ(character->gameObject()->layer(), kPlayerLayer) << path;
    }
}

}  // namespace

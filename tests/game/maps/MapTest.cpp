/*
 * Runs a small game world with course maps and checks three duties of a map: switching between its
 * normal and easier form, finding the nearest checkpoint and keeping a list of its living samurai.
 * Going Home after a loss replaces the current map with a new copy of its template, so the tests
 * look objects up again through the game's current map. Several of them depend on whether
 * something happens before or after the first frame of such a copy.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "game/enemies/Samurai.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;
using States = Game::States;

namespace {

class MapTest : public kvtest::EngineTest {
protected:
    void Build() { s.WithHub().WithPlayer().WithData().WithCourseMaps(2).Wake(); }
    // Follows the path from the current map one name at a time: "Easy/Helper" first finds the
    // child "Easy", then "Helper" below it. Inactive objects are found too, which the tests need
    // for hidden ones. A missing name gives null.
    GameObject* Find(const char* path) const {
        Transform* t = s.game->map->transform();
        std::string rest = path;
        while (!rest.empty() && t) {
            size_t slash = rest.find('/');
            std::string name = rest.substr(0, slash);
            rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
            Transform* next = nullptr;
            // There is no early exit, so among siblings of the same name the last one wins.
            for (Transform* c : t->children())
                if (c->gameObject()->name() == name) next = c;
            t = next;
        }
        return t ? t->gameObject() : nullptr;
    }
    /// Playing, lost, then Home again: a new copy of the same map, not yet at its first frame.
    void LoseAndGoHome() {
        s.game->SetState(States::Playing);
        s.game->Lose();
        s.game->SetState(States::Home);
    }

    kvtest::TestWorld s;
};

TEST_F(MapTest, APlainHomeHidesTheObjectsToShowFromTheFirstFrame) {
    Build();
    Frame();
    EXPECT_FALSE(Find("Easy/Helper")->activeSelf());
    EXPECT_TRUE(Find("Hard/Block")->activeSelf());

    LoseAndGoHome();
    EXPECT_TRUE(Find("Easy/Helper")->activeSelf()) << "before its first frame the copy is as the template";
    Frame();
    EXPECT_FALSE(Find("Easy/Helper")->activeSelf());
    EXPECT_TRUE(Find("Hard/Block")->activeSelf());
}

TEST_F(MapTest, ARetrysEasierFormSurvivesTheFirstFrame) {
    Build();
    Frame();
    LoseAndGoHome();
    // Called before the copy's first frame, the one that hides the helper on a plain Home. That
    // step must notice the easier form and leave it in place.
    s.game->map->Easy();  // the retry, in the frame the map is created
    Frames(3);
    EXPECT_TRUE(Find("Easy/Helper")->activeSelf());
    EXPECT_FALSE(Find("Hard/Block")->activeSelf());
}

TEST_F(MapTest, EasyAfterTheFirstFrameShowsAndHides) {
    Build();
    Frames(2);
    // By now the first frame has hidden the helper, so Easy() has to undo that and not merely
    // prevent it.
    s.game->map->Easy();
    Frame();
    EXPECT_TRUE(Find("Easy/Helper")->activeSelf());
    EXPECT_FALSE(Find("Hard/Block")->activeSelf());
}

struct CheckpointCase {
    const char* name;
    std::vector<glm::vec3> checkpoints;
    glm::vec3 position;
    int expected;  // child index, -1 for none
};

class MapCheckpointTest : public kvtest::EngineTest, public ::testing::WithParamInterface<CheckpointCase> {};

TEST_P(MapCheckpointTest, NearestCheckpoint) {
    const CheckpointCase& c = GetParam();
    GameObject* root = GameObject::Create("Map");
    GameObject* container = GameObject::Create("Checkpoints");
    container->transform()->SetParent(root->transform(), false);
    // Moves the root away so that local and world positions differ. In the Nearest case the local
    // z values are -1000, -950 and -900; comparing those with 60 would pick child 2, whereas world
    // positions pick child 1.
    root->transform()->SetPosition(glm::vec3(0.0f, 0.0f, 1000.0f));
    for (size_t i = 0; i < c.checkpoints.size(); ++i) {
        GameObject* cp = GameObject::Create("Checkpoint" + std::to_string(i));
        cp->transform()->SetParent(container->transform(), false);
        // Set after parenting and in world space, so the root's offset of 1000 is not added to the
        // table's values.
        cp->transform()->SetPosition(c.checkpoints[i]);
    }
    Map* map = root->AddComponent<Map>();
    // Assigned by hand, since the map is queried directly without running a frame.
    map->_checkpointContainer = container->transform();
    Transform* found = map->GetCheckpoint(c.position);
    if (c.expected < 0) {
        EXPECT_EQ(found, nullptr);
    } else {
        EXPECT_EQ(found, container->transform()->GetChild(c.expected));
    }
}

// On a tie the earlier child wins, whichever side it lies on. StraightLineIn3D tells true distance
// from a sum over the axes: (6,6,0) is about 8.5 away and beats (0,0,10), although its axes add up
// to 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, MapCheckpointTest,
    ::testing::Values(CheckpointCase{"Nearest", {{0, 0, 0}, {0, 0, 50}, {0, 0, 100}}, {0, 0, 60}, 1},
                      CheckpointCase{"TieGoesToTheEarlierChild", {{0, 0, 0}, {0, 0, 10}}, {0, 0, 5}, 0},
                      CheckpointCase{"TieInReverseOrder", {{0, 0, 10}, {0, 0, 0}}, {0, 0, 5}, 0},
                      CheckpointCase{"StraightLineIn3D", {{0, 0, 10}, {6, 6, 0}}, {0, 0, 0}, 1},
                      CheckpointCase{"WorldPositions", {{0, 0, 0}, {0, 0, 40}}, {0, 0, 35}, 1},
                      CheckpointCase{"NoCheckpoint", {}, {0, 0, 0}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// Adds samurai to the first template before the first frame, so that copies of the map carry them.
// S2a hangs below S2 to cover nesting, while Sleeping is inactive and Outside is not under the
// samurai parent, so neither may appear in the list.
class MapSamuraiTest : public MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        Build();
        GameObject* tpl = s.templates[0];
        Transform* parent = tpl->GetComponent<Map>()->samuraiParent;
        kvtest::AddSamurai(parent, "S1");
        kvtest::AddSamurai(kvtest::AddSamurai(parent, "S2")->transform(), "S2a");
        kvtest::AddSamurai(parent, "Sleeping")->gameObject()->SetActive(false);
        kvtest::AddSamurai(tpl->transform(), "Outside");
        Frame();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& sam : s.game->map->samurais)
            out.push_back(sam ? sam->gameObject()->name() : "<none>");
        return out;
    }
    // Searches the whole current map, inactive objects included, so it also finds samurai that the
    // list leaves out. One moved out of the hierarchy is not found.
    Samurai* Live(const char* name) const {
        for (auto* sam : s.game->map->GetComponentsInChildren<Samurai>(true))
            if (sam->gameObject()->name() == name) return sam;
        return nullptr;
    }
};

TEST_F(MapSamuraiTest, CollectsTheActiveSamuraiBelowItsParentInHierarchyOrder) {
    EXPECT_EQ(Names(), (std::vector<std::string>{"S1", "S2", "S2a"}));
}

TEST_F(MapSamuraiTest, DeathsDropSamuraiFromTheList) {
    Live("S2")->Kill();
    EXPECT_EQ(Names(), (std::vector<std::string>{"S1", "S2a"}));
    Live("Outside")->Kill();
    EXPECT_EQ(Names(), (std::vector<std::string>{"S1", "S2a"}))
        << "a samurai not in the list changes nothing";
    // Announces a second death for a samurai already dropped; the list must take this without
    // change.
    Samurai::onSamuraiKilled.Invoke(Live("S2"));
    EXPECT_EQ(Names(), (std::vector<std::string>{"S1", "S2a"}));
}

// Samurai of a replaced map die: one in the frame of the replacement (its map still exists until the
// end of the frame), one after its map was destroyed (it had left the map's hierarchy). The current
// map's list is unchanged and the destroyed map is not called.
TEST_F(MapSamuraiTest, ASamuraiOfAReplacedMapLeavesTheCurrentMapAlone) {
    Ref<Samurai> outlives = Live("S1");
    Ref<Samurai> sameFrame = Live("S2");
    // Detached from the map so that it survives the map's destruction, though it is still in the
    // old map's list.
    outlives->transform()->SetParent(nullptr);
    Ref<Map> old = s.game->map;

    LoseAndGoHome();
    ASSERT_NE(s.game->map, old);
    const std::vector<std::string> fresh = {"S1", "S2", "S2a"};
    EXPECT_EQ(Names(), fresh) << "the new copy collected its own samurai";
    sameFrame->Kill();
    EXPECT_EQ(Names(), fresh);
    // Three were collected and S2 has died, which leaves S1 and S2a.
    EXPECT_EQ(old->samurais.size(), 2u) << "the replaced map, still there, dropped its own";

    Frame();
    EXPECT_FALSE(old);
    EXPECT_EQ(Samurai::onSamuraiKilled.listenerCount(), 1u) << "the destroyed map removed its listener";
    ASSERT_TRUE(outlives);
    outlives->Kill();
    EXPECT_EQ(Names(), fresh);
}

}  // namespace

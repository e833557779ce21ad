#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/character/Character.h"
#include "game/flow/FinishLine.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;
using States = Game::States;

namespace {

class FinishLineTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        s.WithHub().WithPlayer().WithData().WithCourseMaps(2).Wake();
        // The state's numeric value is the index, so the array needs a slot for each state.
        s.game->onStateChange.Add([this](States st) { ++changes[static_cast<int>(st)]; });
        // The first frame takes the game to Home, which creates the map. Before it there is no
        // finish line to read.
        Frame();
        finishZ = s.game->map->GetComponentInChildren<FinishLine>()->transform()->position().z;
    }

    kvtest::TestWorld s;
    int changes[5] = {};
    float finishZ = 0.0f;
};

// The stand-in character walks over the line of the current map: the level is won at the first frame
// it is strictly past it, once, and its run stops.
TEST_F(FinishLineTest, CrossingTheLineWinsOnce) {
    // Starts one unit short of the line, so the frames that follow must not win.
    Character* character = s.SpawnStandInCharacter(glm::vec3(0.0f, 0.0f, finishZ - 1.0f));
    s.game->SetState(States::Playing);
    Frames(3);
    EXPECT_EQ(s.game->state(), States::Playing);

    character->transform()->SetPosition(glm::vec3(0.0f, 0.0f, finishZ));
    Frame();
    EXPECT_EQ(s.game->state(), States::Playing) << "on the line is not past it";

    character->transform()->SetPosition(glm::vec3(0.0f, 0.0f, finishZ + 0.01f));
    Frame();
    EXPECT_EQ(s.game->state(), States::Win);
    EXPECT_EQ(character->runSpeed, 0.0f);
    // The character stays past the line for these frames. A repeated win would show as a count
    // above 1 or a level above 2.
    Frames(5);
    EXPECT_EQ(changes[static_cast<int>(States::Win)], 1);
    EXPECT_EQ(s.data->GetLevel(), 2);
}

TEST_F(FinishLineTest, DoesNothingOutsidePlayingOrWithoutCharacter) {
    Frames(3);
    EXPECT_EQ(s.game->state(), States::Home) << "no character";
    s.game->SetState(States::Playing);
    Frames(3);
    EXPECT_EQ(s.game->state(), States::Playing) << "no character while Playing either";

    s.game->SetState(States::Home);
    // Five units past the line, so only the state keeps the win from happening.
    Character* character = s.SpawnStandInCharacter(glm::vec3(0.0f, 0.0f, finishZ + 5.0f));
    Frames(3);
    EXPECT_EQ(s.game->state(), States::Home) << "past the line at Home";
    EXPECT_NE(character->runSpeed, 0.0f);

    Object::Destroy(character->gameObject());
    // Destruction takes effect at the end of the frame. Without this frame the character would
    // still exist, past the line, when Playing begins.
    Frame();
    s.game->SetState(States::Playing);
    Frames(3);
    EXPECT_EQ(s.game->state(), States::Playing) << "a destroyed character is none";
}

}  // namespace

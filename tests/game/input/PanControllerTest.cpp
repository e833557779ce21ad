/*
 * Feeds simulated touches through the input system and checks which hooks a PanController calls,
 * on which objects and in what order. The player and an optional second movable write into one
 * shared log, so the order between objects shows as well as the order of hooks. Touches are queued
 * first and play out as frames are stepped. The controller gathers its movables in the first frame
 * after Build, so whatever should take part has to exist and be active before that frame.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Selectable.h"
#include "game/flow/Game.h"
#include "game/input/Movable.h"
#include "game/input/PanController.h"
#include "game/player/Player.h"
#include "support/EngineTest.h"
#include "support/InteractionHelpers.h"

using namespace engine;

namespace {

// The %g format drops trailing zeros, so 30.0f becomes "30" and -12.0f becomes "-12", which keeps
// the expected strings short.
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// Writes every hook call into a shared log.
class LoggingMovable : public Movable {
public:
    // Not owned: it points at the fixture's vector. While it is null, Note drops the entry.
    std::vector<std::string>* log = nullptr;
    // Prefix that tells the writers apart in the shared log: tag "m" and hook "Down" give
    // "m.Down".
    std::string tag = "m";
    // Recogniser passed to the latest DownPan or DeltaPan call; the other overloads leave it
    // alone.
    PanGestureRecognizer* lastPan = nullptr;

    void Note(const std::string& s) {
        if (log) log->push_back(tag + "." + s);
    }
    void GesturePanDelta(float x, float y) override { Note("Delta(" + Num(x) + "," + Num(y) + ")"); }
    // Overloads that receive the recogniser are logged with "Pan" added to the name, so the log
    // shows that both forms were called and which came first.
    void GesturePanDelta(float x, float y, PanGestureRecognizer* pan) override {
        lastPan = pan;
        Note("DeltaPan(" + Num(x) + "," + Num(y) + ")");
    }
    void GesturePanDeltaX(float x) override { Note("DeltaX(" + Num(x) + ")"); }
    void GesturePanDeltaX(float x, PanGestureRecognizer*) override { Note("DeltaXPan(" + Num(x) + ")"); }
    void GesturePanDeltaY(float y) override { Note("DeltaY(" + Num(y) + ")"); }
    void GesturePanDeltaY(float y, PanGestureRecognizer*) override { Note("DeltaYPan(" + Num(y) + ")"); }
    void GesturePanDown() override { Note("Down"); }
    void GesturePanDown(PanGestureRecognizer* pan) override {
        lastPan = pan;
        Note("DownPan(" + Num(pan->focusX()) + "," + Num(pan->focusY()) + ")");
    }
    void GesturePanUp() override { Note("Up"); }
    void GesturePanUp(PanGestureRecognizer* pan) override {
        Note("UpPan(" + Num(pan->focusX()) + "," + Num(pan->focusY()) + ")");
    }
    void GesturePanDistance(float x, float y) override { Note("Distance(" + Num(x) + "," + Num(y) + ")"); }
};

class CountingPlayer : public Player {
public:
    std::vector<std::string>* log = nullptr;
    // Replaces the base behaviour with a log entry. There is no null check here, so the log must
    // be set before a pan ends, as Build does.
    void WatchForward() override { log->push_back("WatchForward"); }
};

// Game (root) > Player (a Movable, with the PanController) and optionally a second Movable.
class PanControllerTest : public kvtest::EngineTest {
protected:
    void Build(bool secondMovable) {
        GameObject* game = GameObject::Create("Game");
        // Only the object is needed here: a running Game would need its screens, maps and hub.
        game->AddComponent<Game>()->SetEnabled(false);
        GameObject* playerObject = GameObject::Create("Player");
        // The player is attached before the second movable, which puts it first in hierarchy order
        // and so first in the controller's list.
        playerObject->transform()->SetParent(game->transform());
        player = playerObject->AddComponent<CountingPlayer>();
        player->log = &log;
        controller = playerObject->AddComponent<PanController>();
        if (secondMovable) {
            GameObject* other = GameObject::Create("Other");
            other->transform()->SetParent(game->transform());
            movable = other->AddComponent<LoggingMovable>();
            movable->log = &log;
        }
    }
    std::vector<std::string> log;
    CountingPlayer* player = nullptr;
    PanController* controller = nullptr;
    // Stays null after Build(false).
    LoggingMovable* movable = nullptr;
};

// Movement is scaled by 2688 divided by the screen height, while the width has no influence. At
// height 1344 the factor is 2, so a move of (30, -12) is reported as (60, -24) at width 1248 and
// at width 2000 alike. The focus points in DownPan and UpPan are not scaled: they read (100,100)
// and (130,88) in each case.
TEST_F(PanControllerTest, HooksRunInOrderWithReferencePixels) {
    struct Case {
        int width, height;
        const char* scaled;  // the executing hooks for a move of (30, -12) pixels
    };
    const Case cases[] = {
        {1248, 2688,
         "Distance(30,-12) Delta(30,-12) DeltaPan(30,-12) DeltaX(30) DeltaXPan(30) DeltaY(-12) "
         "DeltaYPan(-12)"},
        {1248, 1344,
         "Distance(60,-24) Delta(60,-24) DeltaPan(60,-24) DeltaX(60) DeltaXPan(60) DeltaY(-24) "
         "DeltaYPan(-24)"},
        {2000, 1344,
         "Distance(60,-24) Delta(60,-24) DeltaPan(60,-24) DeltaX(60) DeltaXPan(60) DeltaY(-24) "
         "DeltaYPan(-24)"},
    };
    Build(true);
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Screen::SetResolution(c.width, c.height);
        log.clear();
        // The waits put press, move and release in separate frames; the move from (100,100) to
        // (130,88) is the (30, -12) of the table.
        Input::Touch().Down(0, {100, 100}).Wait(1).Move(0, {130, 88}).Wait(1).Up(0);
        Frames(3);
        std::string expected = "m.Down m.DownPan(100,100) ";
        std::string scaled = c.scaled;
        // Puts "m." before each word of the table entry, turning "DeltaX(30) DeltaXPan(30)" into
        // "m.DeltaX(30) m.DeltaXPan(30) ". At the last word find returns npos, so substr takes the
        // rest and the loop ends.
        for (size_t pos = 0; pos != std::string::npos;) {
            size_t next = scaled.find(' ', pos);
            expected += "m." + scaled.substr(pos, next == std::string::npos ? next : next - pos) + " ";
            pos = next == std::string::npos ? next : next + 1;
        }
        // The player (first in the walk) logs no hooks but gets its own WatchForward call.
        expected += "WatchForward m.Up m.UpPan(130,88) WatchForward";
        std::string got;
        for (const std::string& line : log) got += (got.empty() ? "" : " ") + line;
        EXPECT_EQ(got, expected);
        EXPECT_EQ(movable->lastPan, controller->pan());
    }
}

TEST_F(PanControllerTest, DownAndUpWithoutMovementGivesNoDeltaHooks) {
    Build(true);
    Frame();
    Input::Touch().Tap({40, 50});
    Frames(3);
    EXPECT_EQ(log, (std::vector<std::string>{"m.Down", "m.DownPan(40,50)", "WatchForward", "m.Up",
                                             "m.UpPan(40,50)", "WatchForward"}));
}

TEST_F(PanControllerTest, TwoMovablesGiveTwoWatchForwardCallsPerPanEnd) {
    Build(true);
    Frame();
    ASSERT_EQ(controller->movables().size(), 2u);  // the player and the other one, in hierarchy order
    EXPECT_EQ(controller->movables()[0].get(), player);
    for (int pan = 0; pan < 2; ++pan) {
        // Cleared for each pan, so the expected 2 is per pan and not a running total.
        log.clear();
        Input::Touch().Drag({0, 0}, {10, 0}, 2);
        Frames(5);
        EXPECT_EQ(std::count(log.begin(), log.end(), "WatchForward"), 2);
    }
}

TEST_F(PanControllerTest, MovablesAddedAfterTheFirstFrameReceiveNothing) {
    Build(false);
    GameObject* hidden = GameObject::Create("Hidden");
    hidden->transform()->SetParent(player->transform()->parent());
    // Inactive while the movables are gathered and activated only afterwards, so it is left out
    // just like the object created late.
    hidden->SetActive(false);
    auto* inactive = hidden->AddComponent<LoggingMovable>();
    inactive->log = &log;
    inactive->tag = "inactive";
    Frame();  // the movables are collected here
    GameObject* late = GameObject::Create("Late");
    late->transform()->SetParent(player->transform()->parent());
    auto* lateMovable = late->AddComponent<LoggingMovable>();
    lateMovable->log = &log;
    lateMovable->tag = "late";
    hidden->SetActive(true);
    Input::Touch().Drag({0, 0}, {10, 0}, 2);
    Frames(5);
    // Only the player was gathered, which leaves its single call at the end of the pan.
    EXPECT_EQ(log, (std::vector<std::string>{"WatchForward"}));
}

TEST_F(PanControllerTest, TouchesOnAButtonDoNotReachTheMovables) {
    Build(true);
    Frame();
    engine::Canvas* canvas = kvtest::MakeCanvas();
    engine::Button* button = kvtest::MakeButton(canvas->gameObject(), "ability", {0, 0}, {200, 200});
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    Input::Touch().Tap({50, 50});
    Frames(3);
    EXPECT_EQ(clicks, 1);
    // The button takes the whole touch: not even the player's WatchForward is called.
    EXPECT_TRUE(log.empty());
}

TEST_F(PanControllerTest, TheRecogniserIsReplacedByInitPanAndRemovedOnDestroy) {
    Build(true);
    Frame();
    GestureService& service = GestureService::Current();
    EXPECT_EQ(service.gestureCount(), 1u);
    PanGestureRecognizer* first = controller->pan();
    controller->InitPan();
    // The count stays at 1 because InitPan takes the old recogniser out before registering its
    // own. With two registered, the tap below would run the hooks twice and give four WatchForward
    // calls.
    EXPECT_EQ(service.gestureCount(), 1u);
    EXPECT_NE(controller->pan(), first);
    Input::Touch().Tap({1, 1});
    Frames(3);
    EXPECT_EQ(std::count(log.begin(), log.end(), "WatchForward"), 2);

    Object::Destroy(controller);
    // Destruction is carried out during the frame, so the service is only asked afterwards.
    Frame();
    EXPECT_EQ(service.gestureCount(), 0u);
    log.clear();
    Input::Touch().Tap({1, 1});
    Frames(3);
    EXPECT_TRUE(log.empty());
}

}  // namespace

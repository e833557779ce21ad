/*
 * Drives Game through its states and checks what each change does to the listeners, the hub, the
 * menus, the map and the level, and in which order. The fixture writes its event lines into the
 * same log that receives the menus' Hide and Display lines, so comparing one list proves the order
 * across both. Most tests run the first frame to reach Home, clear the records, then call
 * SetState, Win or Lose and look at the result at once. Further frames are needed only where a
 * test counts sounds or waits for an old map to be destroyed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "game/maps/ResourcesManager.h"
#include "game/progress/DataManager.h"
#include "services/KVManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;
using States = Game::States;

namespace {

// Counts since the recorder was last cleared. The tests run a frame between the state change and
// this count.
int Played(const char* clip) {
    return AudioMixer::Recorder()->CountPlayed(clip);
}

// The order matters, as the logs are compared line by line. The menu about to be shown is hidden
// along with the others.
const std::vector<std::string> kHideAll = {"MenuHome.Hide", "MenuGame.Hide", "MenuLose.Hide", "MenuWin.Hide"};

// For "MenuWin.Display" this gives five lines: the four hides, MenuWin.Hide among them, and then
// the display.
std::vector<std::string> HideAllThen(const std::string& shown) {
    std::vector<std::string> v = kHideAll;
    v.push_back(shown);
    return v;
}

class GameTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Waking the world runs no frame, so the state is still None when the listener below is
        // added, and the listener hears the first change to Home.
        s.WithHub().WithPlayer().WithData().WithCourseMaps(3).Wake();
        game().onStateChange.Add([this](States state) {
            events.push_back(state);
            s.log.push_back(std::string("event ") + ToString(state));
        });
    }

    Game& game() { return *s.game; }
    /// Runs the first frame (Home) and clears the records.
    void StartAtHome() {
        Frame();
        ASSERT_EQ(game().state(), States::Home);
        events.clear();
        s.log.clear();
    }

    kvtest::TestWorld s;
    std::vector<States> events;
};

// A component of a map template that records the state changes it hears from its wake-up on.
class StateProbe : public KVBehaviour {
public:
    // Static because the test puts the probe on a template, while the one that listens sits on the
    // map copied from it. All probes share the list, so a test has to clear it first.
    static inline std::vector<States> heard;
    void Awake() override {
        KVBehaviour::Awake();
        GAME->onStateChange.Add(this, [](States st) { heard.push_back(st); });
    }
};

// Built during static initialisation, so the type is registered with its base before a test adds
// it to a template.
const TypeRegistration<StateProbe, KVBehaviour> kStateProbeType{"StateProbe"};

TEST_F(GameTest, FirstFrameRunsTheWholeHomeChange) {
    // Starts as true, the opposite of what is expected, so that the test also fails if the event
    // never comes.
    bool mapExistedAtEvent = true;
    game().onStateChange.Add([&](States) { mapExistedAtEvent = static_cast<bool>(game().map); });
    EXPECT_EQ(game().state(), States::None);
    EXPECT_FALSE(game().map);

    Frame();

    EXPECT_EQ(game().state(), States::Home);
    EXPECT_EQ(events, std::vector<States>{States::Home});
    EXPECT_FALSE(mapExistedAtEvent) << "the map is created after the event";
    std::vector<std::string> expected = {"event Home"};
    for (const auto& line : HideAllThen("MenuHome.Display")) expected.push_back(line);
    EXPECT_EQ(s.log, expected);
    EXPECT_TRUE(s.menuHome->gameObject()->activeSelf());
    EXPECT_FALSE(s.menuGame->gameObject()->activeSelf());
    EXPECT_FALSE(s.menuLose->gameObject()->activeSelf());
    EXPECT_FALSE(s.menuWin->gameObject()->activeSelf());
    ASSERT_TRUE(game().map);
    EXPECT_EQ(game().map->transform()->parent(), game().transform()) << "the map is a child of the game";
    // Levels count from 1 and templates from 0.
    EXPECT_EQ(s.CurrentTemplate(), 0) << "level 1 plays the first map";
    EXPECT_EQ(kvtest::HubGameStarts(), 0);
}

TEST_F(GameTest, MapComponentsFirstHearTheEventAtPlaying) {
    StateProbe::heard.clear();
    // Has to happen before the first frame, which copies template 0 for level 1; a probe added
    // later would not be on the map.
    s.templates[0]->AddComponent<StateProbe>();
    Frame();
    EXPECT_TRUE(StateProbe::heard.empty()) << "Home was announced before the map existed";
    game().SetState(States::Playing);
    EXPECT_EQ(StateProbe::heard, std::vector<States>{States::Playing});
}

// Each change: the event first, then the hub, then the screens; Win clears the remembered map and raises
// the level after the listeners ran and before the win screen shows.
TEST_F(GameTest, EachStateChangeRunsItsStepsInOrder) {
    StartAtHome();
    KVManager* hub = KVManager::instance.get();

    // Both flags start opposite to the expected values, so a callback that never runs fails the
    // test. Between them they place the hub's start after the event and before the game screen.
    bool startedAtEvent = true, startedAtDisplay = false;
    game().onStateChange.Add([&](States st) {
        if (st == States::Playing) startedAtEvent = hub->HasGameStarted();
    });
    s.menuGame->onDisplay = [&] { startedAtDisplay = hub->HasGameStarted(); };
    game().SetState(States::Playing);
    EXPECT_FALSE(startedAtEvent);
    EXPECT_TRUE(startedAtDisplay);
    EXPECT_EQ(hub->currentLevel(), 1);
    std::vector<std::string> expected = {"event Playing"};
    for (const auto& line : HideAllThen("MenuGame.Display")) expected.push_back(line);
    EXPECT_EQ(s.log, expected);

    // The same scheme for Win: the listener and the win screen each take a snapshot, and the level
    // must go from 1 in the first to 2 in the second.
    int levelAtEvent = 0, levelAtDisplay = 0;
    bool mapLastAtEvent = false, mapLastAtDisplay = true, startedAtWinDisplay = true;
    game().onStateChange.Add([&](States st) {
        if (st != States::Win) return;
        levelAtEvent = s.data->GetLevel();
        mapLastAtEvent = static_cast<bool>(s.resources->mapLast);
    });
    s.menuWin->onDisplay = [&] {
        levelAtDisplay = s.data->GetLevel();
        mapLastAtDisplay = static_cast<bool>(s.resources->mapLast);
        startedAtWinDisplay = hub->HasGameStarted();
    };
    // Drops the lines of the change to Playing, so that the list below holds those of Win alone.
    s.log.clear();
    game().Win();
    EXPECT_EQ(levelAtEvent, 1) << "listeners see the old level";
    EXPECT_TRUE(mapLastAtEvent);
    EXPECT_EQ(levelAtDisplay, 2) << "the win screen sees the new level";
    EXPECT_FALSE(mapLastAtDisplay);
    EXPECT_FALSE(startedAtWinDisplay) << "the hub heard the finish";
    expected = {"event Win"};
    for (const auto& line : HideAllThen("MenuWin.Display")) expected.push_back(line);
    EXPECT_EQ(s.log, expected);
}

TEST_F(GameTest, LoseReportsTheFinishBeforeItsScreen) {
    StartAtHome();
    KVManager* hub = KVManager::instance.get();
    game().SetState(States::Playing);
    bool startedAtEvent = false, startedAtDisplay = true;
    // Needs no test of the state: it is added after the change to Playing, so the loss is the one
    // change it hears.
    game().onStateChange.Add([&](States) { startedAtEvent = hub->HasGameStarted(); });
    s.menuLose->onDisplay = [&] { startedAtDisplay = hub->HasGameStarted(); };
    s.log.clear();
    game().Lose();
    EXPECT_EQ(game().state(), States::Lose);
    EXPECT_TRUE(startedAtEvent);
    EXPECT_FALSE(startedAtDisplay);
    // Level and remembered map both stay as they were, which is what lets the next Home bring the
    // same map back.
    EXPECT_EQ(s.data->GetLevel(), 1);
    EXPECT_TRUE(s.resources->mapLast) << "a loss keeps the map";
    std::vector<std::string> expected = {"event Lose"};
    for (const auto& line : HideAllThen("MenuLose.Display")) expected.push_back(line);
    EXPECT_EQ(s.log, expected);
}

// The events keep the first change and the log is cleared after it, so a second announcement would
// show up in both.
TEST_F(GameTest, WritingTheCurrentStateAgainDoesNothing) {
    StartAtHome();
    game().SetState(States::Playing);
    s.log.clear();
    game().SetState(States::Playing);
    EXPECT_EQ(events, std::vector<States>{States::Playing});
    EXPECT_TRUE(s.log.empty()) << "no screen change";
    EXPECT_EQ(kvtest::HubGameStarts(), 1) << "the hub hears one start";
}

TEST_F(GameTest, NoneIsStoredAndAnnouncedWithoutScreensOrHub) {
    StartAtHome();
    // Kept for the comparison at the end: None must neither remove the map nor put a fresh copy in
    // its place.
    Ref<Map> map = game().map;
    game().SetState(States::None);
    EXPECT_EQ(game().state(), States::None);
    EXPECT_EQ(events, std::vector<States>{States::None});
    EXPECT_EQ(s.log, std::vector<std::string>{"event None"});
    EXPECT_EQ(kvtest::HubGameStarts(), 0);
    EXPECT_FALSE(KVManager::instance->HasGameStarted());
    EXPECT_EQ(game().map, map) << "the map stays";
}

// The finish and the death on the same frame: whichever call comes first decides; the other finds the
// state no longer Playing and does nothing, not even its sound.
struct SameFrameCase {
    // Becomes the suffix of the test's name, so it must be unique among the cases and made of
    // letters and digits.
    const char* name;
    bool winFirst;
    States expected;
    // 2 when the win counts, 1 when the loss came first, as the world starts at level 1.
    int expectedLevel;
    const char* sound;
    const char* silentSound;
};

class GameSameFrameTest : public GameTest, public ::testing::WithParamInterface<SameFrameCase> {};

TEST_P(GameSameFrameTest, FirstCallWins) {
    const SameFrameCase& c = GetParam();
    StartAtHome();
    game().SetState(States::Playing);
    events.clear();
    // Cleared after the change to Playing, so that only sounds from the two calls below are
    // counted.
    AudioMixer::Recorder()->Clear();
    if (c.winFirst) {
        game().Win();
        game().Lose();
    } else {
        game().Lose();
        game().Win();
    }
    EXPECT_EQ(game().state(), c.expected);
    EXPECT_EQ(events, std::vector<States>{c.expected});
    EXPECT_EQ(s.data->GetLevel(), c.expectedLevel);
    Frame();
    EXPECT_EQ(Played(c.sound), 1);
    EXPECT_EQ(Played(c.silentSound), 0);
}

// In FinishFirst, Win changes the state, raises the level from 1 to 2 and plays "Win"; Lose then
// finds Win instead of Playing and returns. In DeathFirst the loss is stored, the level stays 1
// and the later Win is the call that returns.
INSTANTIATE_TEST_SUITE_P(Cases, GameSameFrameTest,
                         ::testing::Values(SameFrameCase{"FinishFirst", true, States::Win, 2, "Win", "Lose"},
                                           SameFrameCase{"DeathFirst", false, States::Lose, 1, "Lose",
                                                         "Win"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Home stands for the states other than Playing: neither call may change the state, announce
// anything, raise the level or make a sound.
TEST_F(GameTest, WinAndLoseOutsidePlayingDoNothing) {
    StartAtHome();
    AudioMixer::Recorder()->Clear();
    game().Win();
    game().Lose();
    Frame();
    EXPECT_EQ(game().state(), States::Home);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(s.data->GetLevel(), 1);
    // Counts cannot be negative, so a sum of 0 means that neither clip was played.
    EXPECT_EQ(Played("Win") + Played("Lose"), 0);
}

TEST_F(GameTest, AGameFinishedTwiceIsRecordedOnce) {
    StartAtHome();
    // Held by reference, so the checks at the end read what the session has gathered by then.
    AnalyticsManager::SessionData& session = KVManager::instance->analyticsManager()->GetSession();
    game().SetState(States::Playing);
    Frame();
    game().Win();
    game().Lose();                  // the character dies past the finish line
    // SetState does accept the change from Win to Lose, so the state really becomes Lose; the game
    // already recorded must keep its "WIN" and no loss may be added.
    game().SetState(States::Lose);  // and straight to the lose screen, past the guard of Lose
    EXPECT_EQ(game().state(), States::Lose);
    // Asserted, because the next line reads the first entry.
    ASSERT_EQ(session.games.size(), 1u);
    EXPECT_EQ(session.games[0]->status, "WIN");
    EXPECT_EQ(session.nb_win, 1);
    EXPECT_EQ(session.nb_lose, 0);
    EXPECT_EQ(session.nb_start, 0);
    EXPECT_EQ(s.data->GetLevel(), 2) << "the level moved on once";
}

TEST_F(GameTest, HomeAfterALossReplaysTheMapAndAfterAWinPlaysTheNextLevel) {
    StartAtHome();
    // The reference turns false once its map is destroyed, which the checks below use to see when
    // the old map goes.
    Ref<Map> first = game().map;
    game().SetState(States::Playing);
    game().Lose();
    game().SetState(States::Home);
    EXPECT_EQ(s.CurrentTemplate(), 0) << "the remembered map";
    EXPECT_NE(game().map, first) << "a fresh copy";
    EXPECT_TRUE(first) << "the old map lives until the end of the frame";
    Frame();
    EXPECT_FALSE(first);

    game().SetState(States::Playing);
    // Win forgets the remembered map and raises the level to 2, so the next Home picks by level
    // and takes template 1, where the loss above had kept template 0.
    game().Win();
    game().SetState(States::Home);
    EXPECT_EQ(s.data->GetLevel(), 2);
    EXPECT_EQ(s.CurrentTemplate(), 1) << "the next level's map";
}

}  // namespace

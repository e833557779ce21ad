#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "app/HeadlessRun.h"
#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"
#include "engine/sdk/AdMediation.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/character/Character.h"
#include "game/core/KVBehaviour.h"
#include "game/enemies/Bomb.h"
#include "game/enemies/Samurai.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "game/maps/ResourcesManager.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "game/projectiles/Kunai.h"
#include "services/KVBootstrapper.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class HeadlessRunTest : public kvtest::EngineTest {
protected:
    // The engine comes up first, then the manager, then the scene. The file is opened last, so
    // `out` is still null when the assertion on the game ends the setup early.
    void SetUp() override {
        EngineTest::SetUp();
        KVBootstrapper::ExecuteKVManager();
        SceneManager::LoadScene("Game");
        ASSERT_TRUE(KVBehaviour::GAME);
        out = std::tmpfile();
    }
    void TearDown() override {
        // A setup that ended early leaves no file to close. The base teardown comes last,
        // mirroring the setup order.
        if (out) std::fclose(out);
        EngineTest::TearDown();
    }
    // May be called repeatedly, since it rewinds first; the rewind also allows the switch from
    // writing to reading. Lines longer than the buffer arrive in pieces and are joined again. In
    // an assertion's message it runs only when that assertion fails.
    std::string Output() const {
        std::rewind(out);
        std::string text;
        char buf[512];
        while (std::fgets(buf, sizeof buf, out)) text += buf;
        return text;
    }

    std::FILE* out = nullptr;
};

TEST_F(HeadlessRunTest, FirstLevelEndsAndAWinRaisesTheSavedLevel) {
    HeadlessOptions options;
    const std::vector<LevelResult> results = PlayLevels(engine(), options, out);
    // Stops the test here when the count is wrong, because the first element is read next.
    ASSERT_EQ(results.size(), 1u);
    const LevelResult& r = results[0];
    EXPECT_EQ(r.level, 1);
    ASSERT_EQ(r.result, Game::States::Win) << Output();
    EXPECT_GT(r.time, 0.0f);
    EXPECT_GT(r.distance, 10.0f);
    // The default of 1 is what a missing key would give, so 2 shows that the win was really
    // stored.
    EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1", 1), 2);

    const std::string text = Output();
    EXPECT_NE(text.find("Home"), std::string::npos);
    EXPECT_NE(text.find("Playing"), std::string::npos);
    EXPECT_NE(text.find("level 1: Win on Map0 after"), std::string::npos) << text;
    EXPECT_NE(text.find("samurai killed 0"), std::string::npos) << text;
    EXPECT_EQ(r.map, "Map0");
}

// Every sample map, played in level order, is won by the autopilot.
TEST_F(HeadlessRunTest, EverySampleMapIsWon) {
    ASSERT_TRUE(KVBehaviour::RESOURCESMANAGER);
    HeadlessOptions options;
    options.levels = static_cast<int>(KVBehaviour::RESOURCESMANAGER->mapOrder.size());
    const std::vector<LevelResult> results = PlayLevels(engine(), options, out);
    ASSERT_EQ(static_cast<int>(results.size()), options.levels) << Output();
    for (const LevelResult& r : results)
        EXPECT_EQ(r.result, Game::States::Win) << "level " << r.level << "\n" << Output();
    // Each win raises the level by one from a start at 1, so twelve maps won leave level 13.
    EXPECT_EQ(KVBehaviour::DATAMANAGER->GetLevel(), options.levels + 1);
}

// The first home screen equips the kunai; on the second map, the ramps, the kunai thrown at the samurai
// stick into the ramps ahead, and the runner then runs up them: none ends up riding on the runner.
TEST_F(HeadlessRunTest, OnTheRampsMapNoThrownKunaiEndsUpOnTheRunner) {
    HeadlessOptions options;
    options.levels = 2;
    int thrown = 0, onRunner = 0;
    options.afterFrame = [&] {
        const Game* game = KVBehaviour::GAME.get();
        const Character* runner = KVBehaviour::PLAYER ? KVBehaviour::PLAYER->character.get() : nullptr;
        if (!game->map || !runner || game->map->gameObject()->name() != "Map1(Clone)") return;
        thrown = std::max(
            thrown, static_cast<int>(game->map->gameObject()->GetComponentsInChildren<Kunai>(true).size()));
        onRunner = std::max(onRunner, static_cast<int>(runner->GetComponentsInChildren<Kunai>(true).size()));
    };
    const std::vector<LevelResult> results = PlayLevels(engine(), options, out);
    ASSERT_EQ(results.size(), 2u) << Output();
    EXPECT_EQ(results[1].map, "Map1");
    EXPECT_EQ(results[1].result, Game::States::Win) << Output();
    EXPECT_GT(thrown, 0) << "kunai were thrown";
    EXPECT_EQ(onRunner, 0);
}

// How many kamikazes of the map just played ran at the runner, and never came near enough to set their
// bomb off; one that did not counts -100.
int KamikazesThatRanInAndMissed(const Map* map) {
    std::string name = map->gameObject()->name();
    name = name.substr(0, name.find("(Clone)"));
    const Map* original = Resources::Load<Map>("Maps/" + name);
    const auto live = map->samuraiParent->gameObject()->GetComponentsInChildren<Samurai>(true);
    const auto placed = original->samuraiParent->gameObject()->GetComponentsInChildren<Samurai>(true);
    int count = 0;
    for (size_t i = 0; i < live.size() && i < placed.size(); ++i) {
        const Bomb* bomb = live[i]->GetComponentInChildren<Bomb>(true);
        if (!bomb) continue;
        const glm::vec3 a = live[i]->transform()->position(), b = placed[i]->transform()->position();
        const bool ranIn = glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)) > 1.0f;
        count += ranIn && !bomb->hasExploded() ? 1 : -100;
    }
    return count;
}

// The samurai of a later level go after the runner, and it gets past them.
TEST_F(HeadlessRunTest, TheSamuraiOfALaterLevelAreMetAndPassed) {
    HeadlessOptions options;
    options.levels = 3;
    const std::vector<LevelResult> results = PlayLevels(engine(), options, out);
    ASSERT_EQ(results.size(), 3u) << Output();
    EXPECT_EQ(results.back().result, Game::States::Win) << Output();

    const Map* map = KVBehaviour::GAME->map.get();
    ASSERT_TRUE(map && map->samuraiParent);
    std::string name = map->gameObject()->name();
    name = name.substr(0, name.find("(Clone)"));
    const Map* original = Resources::Load<Map>("Maps/" + name);
    ASSERT_NE(original, nullptr) << name;
    const auto live = map->samuraiParent->gameObject()->GetComponentsInChildren<Samurai>(true);
    const auto placed = original->samuraiParent->gameObject()->GetComponentsInChildren<Samurai>(true);
    ASSERT_EQ(live.size(), placed.size());
    ASSERT_FALSE(live.empty());
    int moved = 0;
    for (size_t i = 0; i < live.size(); ++i) {
        const glm::vec3 a = live[i]->transform()->position(), b = placed[i]->transform()->position();
        if (glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)) > 1.0f) ++moved;
    }
    EXPECT_GT(moved, 0) << "a samurai went after the runner";
    EXPECT_EQ(KamikazesThatRanInAndMissed(map), 1) << "its kamikaze";
    EXPECT_EQ(results.back().deaths, 0) << Output();
    EXPECT_EQ(results.back().samuraiKilled, static_cast<int>(placed.size() - map->samurais.size()))
        << "the samurai that died are the ones reported";
}

// One case per map of the course, in level order.
struct CourseMapCase {
    // Counted from 1, so it is one more than the map's index in the level order.
    int level;
    const char* map;
};

// Found by GoogleTest through the argument's namespace, so a failure shows the map's name and not
// the raw bytes of the struct.
void PrintTo(const CourseMapCase& c, std::ostream* os) {
    *os << c.map;
}

// Adds only the parameter interface, because the fixture already derives from the GoogleTest base
// class and TestWithParam would bring in a second one.
class CourseMapTest : public HeadlessRunTest, public ::testing::WithParamInterface<CourseMapCase> {
protected:
    // The first level played is the case's.
    void SetUp() override {
        // The data manager exists only after the base setup. From a saved level of 1, the case for
        // level 5 then advances four times.
        HeadlessRunTest::SetUp();
        while (KVBehaviour::DATAMANAGER->GetLevel() < GetParam().level) KVBehaviour::DATAMANAGER->NextLevel();
    }
};

TEST_P(CourseMapTest, TheAutopilotWinsIt) {
    const std::vector<LevelResult> results = PlayLevels(engine(), HeadlessOptions{}, out);
    ASSERT_EQ(results.size(), 1u) << Output();
    EXPECT_EQ(results[0].map, GetParam().map);
    EXPECT_EQ(results[0].result, Game::States::Win) << Output();
    EXPECT_EQ(results[0].deaths, 0) << Output();
    const bool hasKamikaze = Resources::Load<Map>(std::string("Maps/") + GetParam().map)
                                 ->gameObject()
                                 ->GetComponentInChildren<Bomb>(true) != nullptr;
    EXPECT_EQ(KamikazesThatRanInAndMissed(KVBehaviour::GAME->map.get()), hasKamikaze ? 1 : 0)
        << "its kamikaze ran at the runner, which kept out of its reach";
}

// Nobody steering or jumping: the map still ends, won or lost, well before the give-up time; no wall face
// or mover holds a runner up forever.
TEST_P(CourseMapTest, AHandsOffRunEndsWithinAMinute) {
    HeadlessOptions options;
    options.handsOff = true;
    // A level that reaches this limit is reported as still Playing, so the check for Win or Lose
    // below also proves that it ended by itself.
    options.maxLevelSeconds = 60.0f;
    const std::vector<LevelResult> results = PlayLevels(engine(), options, out);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].map, GetParam().map);
    EXPECT_TRUE(results[0].result == Game::States::Win || results[0].result == Game::States::Lose) << Output();
    EXPECT_LT(results[0].time, 60.0f);
}

const CourseMapCase kCourse[] = {{1, "Map0"}, {2, "Map1"},  {3, "Map2"},   {4, "Map3"},
                                 {5, "Map4"}, {6, "Map5"},  {7, "Map6"},   {8, "Map7"},
                                 {9, "Map8"}, {10, "Map9"}, {11, "Map10"}, {12, "Map11"}};

INSTANTIATE_TEST_SUITE_P(Course, CourseMapTest, ::testing::ValuesIn(kCourse),
                         [](const ::testing::TestParamInfo<CourseMapCase>& info) {
                             // Becomes part of the test's name, so it must be unique and hold only
                             // letters, digits and underscores.
                             return std::string(info.param.map);
                         });

// The table above is the whole course: every map of the level order, each once.
TEST_F(HeadlessRunTest, TheCourseTableCoversTheLevelOrder) {
    const auto& order = KVBehaviour::RESOURCESMANAGER->mapOrder;
    // The equal sizes rule out a map missing from the table, and the loop then ties each row to
    // its place in the order.
    ASSERT_EQ(order.size(), std::size(kCourse));
    for (const CourseMapCase& c : kCourse) {
        ASSERT_TRUE(order[static_cast<size_t>(c.level - 1)]);
        EXPECT_EQ(order[static_cast<size_t>(c.level - 1)]->gameObject()->name(), c.map);
    }
}

// With mistakes the autopilot loses levels and leaves the lose screen as a player would: a revive while an
// advert is ready (the first adverts of the run fail to load, so early on there is none) and a retry
// otherwise; every level is won in the end.
TEST_F(HeadlessRunTest, MistakesLeadToRevivesAndRetries) {
    // Must be set before the run starts, so that the first two loads are the ones that fail and an
    // early loss finds no advert ready.
    AdMediationSdk::Get().settings.loadFailures = 2;
    HeadlessOptions options;
    options.levels = 12;
    options.mistakes = 0.6f;
    // The seed is pinned because the checks below need at least one loss and one revive among the
    // mistakes that are drawn; another seed or rate may give a different mix.
    options.seed = 7;
    const std::vector<LevelResult> results = PlayLevels(engine(), options, out);
    // A lost level has its own entry, so the twelve results count plays and not twelve different
    // maps.
    ASSERT_EQ(static_cast<int>(results.size()), options.levels) << Output();
    int lost = 0, revived = 0, deaths = 0;
    for (const LevelResult& r : results) {
        lost += r.result == Game::States::Lose;
        revived += r.revives;
        deaths += r.deaths;
    }
    const std::string text = Output();
    EXPECT_GT(lost, 0) << text;
    EXPECT_GT(revived, 0) << text;
    // Every loss and every revive follows a death: a level revived twice and then lost accounts
    // for three.
    EXPECT_GE(deaths, lost + revived);
    EXPECT_NE(text.find("autopilot: retry"), std::string::npos) << text;
    EXPECT_NE(text.find("autopilot: revive"), std::string::npos) << text;
    EXPECT_NE(text.find("autopilot: mistake"), std::string::npos) << text;
    EXPECT_EQ(results.back().result, Game::States::Win) << text;
}

TEST_F(HeadlessRunTest, ALevelOutOfTimeEndsTheRunIncomplete) {
    HeadlessOptions options;
    // Half a second is too short to reach the end of the map, so the level is cut off; its result
    // is still returned, with the state it was in.
    options.maxLevelSeconds = 0.5f;
    const std::vector<LevelResult> results = PlayLevels(engine(), options, out);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].result, Game::States::Playing);
}

// ---- The executable -----------------------------------------------------------------------------------

// A fresh folder for one test, removed with it.
class TempDir {
public:
    // The random number in the name keeps tests that run at the same time out of each other's
    // folders.
    TempDir()
        : path(std::filesystem::temp_directory_path() /
               ("kvtest-game-" + std::to_string(std::random_device{}()))) {
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        // The overload with an error code reports failure without throwing, which matters in a
        // destructor; a folder that can't be removed doesn't fail the test.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    const std::filesystem::path path;
};

struct RunResult {
    // Stays -1 when the command didn't exit normally, a value that matches none of the codes the
    // tests expect.
    int exitCode = -1;
    std::string output;
};

// Runs the built game with `arguments` (after `prefix`, a command such as a time-out), its output (both
// streams) captured in `dir`.
RunResult RunGame(const std::string& arguments, const std::filesystem::path& dir,
                  const std::string& prefix = "") {
    const std::filesystem::path output = dir / "out.txt";
    const std::string command =
        prefix + std::string(KV_GAME_EXE) + " " + arguments + " > '" + output.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    RunResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(output);
    result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return result;
}

// Only names the folder and doesn't create it, which lets a test check that a refused command line
// left nothing behind.
std::string DataDir(const TempDir& dir) {
    return "--data-dir '" + (dir.path / "data").string() + "'";
}

// The built game, run as `make run` runs it, on a fresh data folder.
TEST(GameExecutable, PlaysTheFirstLevelAndAWinRaisesTheSavedLevel) {
    TempDir dir;
    const RunResult run = RunGame(DataDir(dir), dir.path);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("level 1: Win"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("summary: 1 of 1 levels played, 1 won, 0 lost; saved level 2"), std::string::npos)
        << run.output;

    // Checked before an engine is opened on the folder in this process, so the file can only come
    // from the game that just ran.
    ASSERT_TRUE(std::filesystem::exists(dir.path / "data" / "prefs.sqlite"));
    EngineSettings settings;
    settings.dataDir = dir.path / "data";
    // A second engine on the same data folder stands for the next start of the game, and the saved
    // level is read through it.
    engine::Engine next(settings);
    EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1", 1), 2);
}

// The data folder keeps the progress: a second run on it plays on from the saved level.
TEST(GameExecutable, LevelsAndDataDirCarryTheProgressAcrossRuns) {
    TempDir dir;
    const RunResult first = RunGame("--levels 2 " + DataDir(dir), dir.path);
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("level 2: Win"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("summary: 2 of 2 levels played, 2 won, 0 lost; saved level 3; "),
              std::string::npos)
        << first.output;
    EXPECT_NE(first.output.find(" units, deaths 0, revives 0, samurai killed "), std::string::npos) << first.output;

    // Runs on the same folder, where level 3 is saved, so one more win must print level 3 and save
    // 4. The options are also given in the other order than in the first run.
    const RunResult second = RunGame(DataDir(dir) + " --levels 1", dir.path);
    EXPECT_EQ(second.exitCode, 0) << second.output;
    EXPECT_NE(second.output.find("level 3: Win"), std::string::npos) << second.output;
    // The colon keeps this from matching levels 10 and up; its absence shows that the run didn't
    // begin again at the first level.
    EXPECT_EQ(second.output.find("level 1:"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("saved level 4"), std::string::npos) << second.output;
}

// A long run with mistakes goes through every map many times, with revives and wins of the last map
// (whose samurai still chase when the next map comes): nothing in it is worth an error line.
TEST(GameExecutable, ALongRunWithMistakesLogsNoError) {
    TempDir dir;
    const RunResult run = RunGame("--headless --levels 40 --mistakes 0.5 " + DataDir(dir), dir.path);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("summary: 40 of 40 levels played"), std::string::npos) << run.output;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.find("[error]"), std::string::npos) << line;
}

TEST(GameExecutable, ALevelOutOfTimeExitsWithOne) {
    TempDir dir;
    const RunResult run = RunGame("--max-level-seconds 0.5 " + DataDir(dir), dir.path);
    // Exit code 1 means a run that started but wasn't completed, while 2 is kept for a command
    // line that was refused.
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("summary: 0 of 1 levels played"), std::string::npos) << run.output;
}

// Adverts that fail, never end or never display: the autopilot goes on as a player would, and the run
// ends within its bound (a hang would meet the shell's time-out, status 124).
TEST(GameExecutable, ARunWithAdvertsThatMisbehaveStillEnds) {
    struct Case {
        const char* adMediation;
        const char* arguments;
        int exitCode;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {R"({"displayFails": true})",
         "",
         0,
         {"autopilot: revive", "autopilot: no revive came of the advert", "autopilot: retry",
          "summary: 1 of 1 levels played, 0 won, 1 lost"}},
        {R"({"autoClose": false})",
         "",
         0,
         {"autopilot: close the advert", "revives 1", "summary: 1 of 1 levels played, 1 won"}},
        {R"({"adDuration": 1000000})",
         "",
         0,
         {"autopilot: give up on the advert", "autopilot: retry",
          "summary: 1 of 1 levels played, 0 won, 1 lost"}},
        {R"({"displayLatency": 1000000})",
         "",
         0,
         {"autopilot: give up on the advert", "autopilot: retry",
          "summary: 1 of 1 levels played, 0 won, 1 lost"}},
        {R"({"displayLatency": 1000000})",
         "--max-level-seconds 20",
         1,
         {"autopilot: revive", "level 1: still playing after 20 s", "summary: 0 of 1 levels played"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.adMediation) + " " + c.arguments);
        TempDir dir;
        const std::filesystem::path settings = dir.path / "sdk.json";
        std::ofstream(settings) << R"({"adMediation": )" << c.adMediation << "}";
        const RunResult run = RunGame("--headless --mistakes 1 --sdk-settings '" + settings.string() + "' " +
                                          c.arguments + " " + DataDir(dir),
                                      dir.path, "timeout 60 ");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        for (const char* line : c.lines)
            EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
    }
}

// The name serves both as the suffix of the test's name and as the printed form of the parameter,
// so it must be a plain identifier.
struct BadOptionsCase {
    const char* name;
    const char* arguments;
};

void PrintTo(const BadOptionsCase& c, std::ostream* os) {
    *os << c.name;
}

class GameExecutableBadOptions : public ::testing::TestWithParam<BadOptionsCase> {};

// A bad command line prints the usage and exits with 2 before anything runs.
TEST_P(GameExecutableBadOptions, PrintUsageAndExitWithTwo) {
    TempDir dir;
    // The bad option comes first, so in the case of "--levels" without a value the next word is
    // "--data-dir", which isn't a number.
    const RunResult run = RunGame(std::string(GetParam().arguments) + " " + DataDir(dir), dir.path);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("usage: game"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("summary:"), std::string::npos) << run.output;
    // The data folder is passed in each case, so a game that had started would have had a place to
    // save.
    EXPECT_FALSE(std::filesystem::exists(dir.path / "data" / "prefs.sqlite")) << "nothing ran";
}

// The rows cover an unknown option, values at or beyond the limits, text instead of a number, and
// a number followed by text. 99999999999 doesn't fit a 32-bit int, whose largest value is
// 2147483647, so it must be refused and not wrapped.
INSTANTIATE_TEST_SUITE_P(
    Table, GameExecutableBadOptions,
    ::testing::Values(BadOptionsCase{"UnknownOption", "--fast"}, BadOptionsCase{"LevelsZero", "--levels 0"},
                      BadOptionsCase{"LevelsNegative", "--levels -2"},
                      BadOptionsCase{"LevelsNotANumber", "--levels many"},
                      BadOptionsCase{"LevelsTrailingText", "--levels 3x"},
                      BadOptionsCase{"LevelsTooLarge", "--levels 99999999999"},
                      BadOptionsCase{"SecondsZero", "--max-level-seconds 0"},
                      BadOptionsCase{"SecondsNotANumber", "--max-level-seconds soon"},
                      BadOptionsCase{"LevelsWithoutValue", "--levels"},
                      BadOptionsCase{"AssetsDirNotAFolder", "--assets-dir /nonexistent/kvrunner-assets"},
                      BadOptionsCase{"MistakesAboveOne", "--mistakes 1.5"},
                      BadOptionsCase{"MistakesNegative", "--mistakes -0.1"}),
    [](const ::testing::TestParamInfo<BadOptionsCase>& info) { return std::string(info.param.name); });

}  // namespace

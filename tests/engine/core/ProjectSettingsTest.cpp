/*
 * Checks how project settings get from JSON into a running engine, and what stands when the file
 * is absent or wrong. The engine tests read the outcome through the static calls of LayerMask,
 * Physics and Time. OwnProjectFileTest writes its own file whenever its settings are made, so a
 * test first sets the text or the step and then restarts the engine. The ProjectSettingsJson tests
 * call the parser directly and need no engine.
 */
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/EngineTest.h"

using namespace engine;
using Json = nlohmann::json;

namespace {

using ProjectSettingsTest = kvtest::EngineTest;

TEST_F(ProjectSettingsTest, TheGameLayersAreNamedFromTheProjectFile) {
    const struct {
        const char* name;
        int layer;
    } cases[] = {
        {"Default", 0},  {"TransparentFX", 1},          {"Ignore Raycast", 2}, {"Water", 4},
        {"UI", 5},       {"Player", 8},                 {"Samurai", 9},        {"IgnoreThemself&Player", 10},
        {"Mount", 11},   {"Projectile", 12},            {"Prop", 13},          {"Ragdoll", 14},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
        EXPECT_EQ(LayerMask::LayerToName(c.layer), c.name);
    }
    // Layers without a name hold an empty string, so a plain search would return the first of them
    // instead of -1.
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

TEST_F(ProjectSettingsTest, GravityFixedStepAndMatrixComeFromTheProjectFile) {
    EXPECT_NEAR(Physics::gravity().y, -30.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    const int player = LayerMask::NameToLayer("Player"), mount = LayerMask::NameToLayer("Mount");
    const int dead = LayerMask::NameToLayer("IgnoreThemself&Player");
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(player, mount)) << "a rider and its horse never push";
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(mount, 0));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(player, player));
    // Layer 10 ignores every layer but 0, its own included, so two of the dead pass through each
    // other while two on the Player layer collide.
    for (int layer = 0; layer < 32; ++layer)
        EXPECT_EQ(Physics::GetIgnoreLayerCollision(dead, layer), layer != 0) << "a dead samurai rests on the roofs only";
}

// Without a project file an engine has the host's defaults, and the game's names are gone.
TEST(ProjectSettingsDefaults, AnEngineWithoutTheFileHasTheHostDefaults) {
    EngineSettings settings;
    settings.dataDir = std::filesystem::temp_directory_path();
    // Zero asks for no step of its own, which leaves the choice to the project file or, as here,
    // to the default of 0.02.
    settings.fixedDeltaTime = 0.0f;
    Engine engine(settings);
    EXPECT_EQ(LayerMask::NameToLayer("Player"), -1);
    EXPECT_EQ(LayerMask::NameToLayer("Water"), 4);
    EXPECT_NEAR(Physics::gravity().y, -9.81f, 1e-5f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    for (int layer = 0; layer < 32; ++layer) EXPECT_FALSE(Physics::GetIgnoreLayerCollision(layer, 8));
}

class OwnProjectFileTest : public kvtest::EngineTest {
protected:
    EngineSettings MakeSettings() override {
        EngineSettings s = EngineTest::MakeSettings();
        s.projectSettingsFile = dataDir() / "ProjectSettings.json";
        // The temporary stream is closed at the end of this statement, so the whole text is on
        // disk before the settings reach the engine.
        std::ofstream(s.projectSettingsFile) << text;
        s.fixedDeltaTime = fixedStep;
        return s;
    }
    // A valid file that sets nothing, used by the engine that starts before the test body can
    // assign its own text.
    std::string text = "{}";
    float fixedStep = 0.0f;
};

TEST_F(OwnProjectFileTest, TheFileSetsTheFixedStepUnlessTheEngineSettingsAskForAnother) {
    text = R"({"fixedTimestep": 0.01})";
    RestartEngine();
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f);
    // The settings report the step in use, not the 0 that was passed in.
    EXPECT_FLOAT_EQ(engine().settings().fixedDeltaTime, 0.01f);
    // The file still says 0.01, so the 0.05 read below shows that the engine settings win.
    fixedStep = 0.05f;
    RestartEngine();
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.05f);
}

TEST_F(OwnProjectFileTest, AFixedStepBelowTheShortestIsRefusedNamingTheFileAndTheField) {
    text = R"({"fixedTimestep": 1e-9})";
    // Drops what the first engine logged, so the counts below belong to the restart.
    logs().Clear();
    RestartEngine();
    EXPECT_EQ(logs().Count(LogLevel::Error), 1);
    // Together with the total of 1 above, this shows that the refusal is the only error and that
    // it is logged once.
    EXPECT_EQ(
        logs().Count(LogLevel::Error, (dataDir() / "ProjectSettings.json").string() +
                                          ": \"fixedTimestep\" must be a number of seconds, at least 0.0001"),
        1);
    EXPECT_FALSE(engine().projectSettingsRead());
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f) << "the default stands";

    text = R"({"fixedTimestep": 0.0001})";
    RestartEngine();
    EXPECT_TRUE(engine().projectSettingsRead());
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.0001f) << "the shortest step is allowed";
}

/// Counts its fixed steps.
class StepCounter : public Behaviour {
public:
    int steps = 0;
    void FixedUpdate() override { ++steps; }
};

// However fast time runs or however short the step, one frame runs the steps of at most the maximum
// delta (1/3 s), and what it could not run is not owed to the next frames.
TEST_F(OwnProjectFileTest, TheFixedStepsOfAFrameCoverAtMostTheMaximumDelta) {
    struct Case {
        const char* name;
        float fixedStep;
        float timeScale;
        int stepsPerFrame;
    };
    // A frame is 0.1 s. At normal speed that is 0.1 / 0.02 = 5 steps. Ten times faster it is 1 s,
    // cut to 1/3 s, and 0.333 / 0.02 gives 16 or 17. With the shortest step it is 0.1 / 0.0001 =
    // 1000, and at a hundred times the speed the cut leaves about 3333.
    const Case cases[] = {{"normal", 0.02f, 1.0f, 5},
                          {"ten times faster", 0.02f, 10.0f, 17},
                          {"the shortest step", 0.0001f, 1.0f, 1000},
                          {"the shortest step, fast", 0.0001f, 100.0f, 3334}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixedStep = c.fixedStep;
        RestartEngine();
        auto* counter = GameObject::Create("counter")->AddComponent<StepCounter>();
        Time::SetTimeScale(c.timeScale);
        // Several frames show that no debt builds up: at ten times the speed each leaves 2/3 s
        // unrun, and the next must still run about 17 steps.
        for (int frame = 0; frame < 3; ++frame) {
            counter->steps = 0;
            Frame(0.1f);
            // One step of tolerance, for the part of a step left over from frame to frame and for
            // rounding.
            EXPECT_NEAR(counter->steps, c.stepsPerFrame, 1) << "frame " << frame;
        }
    }
}

TEST_F(OwnProjectFileTest, ABrokenFileIsReportedAndTheDefaultsStand) {
    // The layer list is well formed and gravity lacks a number. Hero must stay unknown all the
    // same, as one bad field refuses the whole file.
    text = R"({"layers": ["Default", "Hero"], "gravity": [0, -30]})";
    logs().Clear();
    RestartEngine();
    EXPECT_TRUE(logs().Contains("ProjectSettings.json")) << "the error names the file";
    EXPECT_TRUE(logs().Contains("gravity"));
    EXPECT_EQ(LayerMask::NameToLayer("Hero"), -1);
    EXPECT_NEAR(Physics::gravity().y, -9.81f, 1e-5f);
}

TEST(ProjectSettingsJson, RowsNameTheLayersALayerCollidesWithAndStaySymmetric) {
    ProjectSettings s;
    std::string error;
    ASSERT_TRUE(ProjectSettingsFromJson(Json::parse(R"({
        "layers": ["Default", "", "", "", "", "", "", "", "A", "B"],
        "layerCollisionMatrix": {"A": ["Default", "A"], "B": 4294967295}})"),
                                        s, error))
        << error;
    // A is layer 8 and its row names Default and itself: bit 0 plus bit 8, or 1 + 256 = 257.
    EXPECT_EQ(s.layerCollisionMatrix[8], 0b1'0000'0001u);
    // 4294967295 has all 32 bits set, so B's row does ask for A. A pair collides only when neither
    // row leaves the other out.
    EXPECT_EQ(s.layerCollisionMatrix[9] & (1u << 8), 0u) << "B's row loses A because A's row leaves B out";
    // Default has no row in the file and keeps its bit for A because A's row names it. Layer 1,
    // which that row leaves out, loses the bit.
    EXPECT_EQ(s.layerCollisionMatrix[0] & (1u << 8), 1u << 8);
    EXPECT_EQ(s.layerCollisionMatrix[1] & (1u << 8), 0u);
    EXPECT_TRUE(s.layers[1].empty());
}

TEST(ProjectSettingsJson, ErrorsNameWhatIsWrongAndChangeNothing) {
    // The steps cover both ends: 0.00009 lies just under the limit, and 1e39 fits a double but is
    // beyond the largest float, about 3.4e38.
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {R"([])", "JSON object"},
        {R"({"gravityy": [0, -30, 0]})", "unknown project setting \"gravityy\""},
        {R"({"layerCollisionMatrix": {"Nowhere": ["Default"]}})", "unknown layer \"Nowhere\""},
        {R"({"layerCollisionMatrix": {"Default": ["Nowhere"]}})", "unknown layer \"Nowhere\""},
        {R"({"layerCollisionMatrix": {"Default": "Water"}})", "list of layer names"},
        {R"({"layers": [1]})", "layer 0 must be a name"},
        {R"({"gravity": [0, "down", 0]})", "three numbers"},
        {R"({"fixedTimestep": 0})", "\"fixedTimestep\" must be a number of seconds, at least 0.0001, not 0"},
        {R"({"fixedTimestep": 1e-9})", "at least 0.0001, not 1e-09"},
        {R"({"fixedTimestep": 0.00009})", "at least 0.0001"},
        {R"({"fixedTimestep": -0.02})", "at least 0.0001"},
        {R"({"fixedTimestep": 1e39})", "at least 0.0001"},
        {R"({"queriesHitTriggers": 1})", "true or false"},
    };
    for (const auto& c : cases) {
        ProjectSettings s;
        std::string error;
        EXPECT_FALSE(ProjectSettingsFromJson(Json::parse(c.json), s, error)) << c.json;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << ": " << error;
        // A refused document leaves the output as constructed, even where the fault comes late in
        // it.
        EXPECT_EQ(s.layers[8], "");
        EXPECT_NEAR(s.gravity.y, -9.81f, 1e-6f);
    }
}

}  // namespace

/*
 * Checks the animator's state machine and the look-at constraint by changing inputs, stepping
 * whole frames and reading the result. Frames(100) covers 2 s, so one frame is 0.02 s, and the
 * frame counts in the tests follow from that. AnimatorTest parses one controller text, hands it to
 * the library and puts an Animator beside a StepSounds component, whose counters show which clip
 * events arrived. The remaining tests cover refused controller texts, loading through the library
 * and aiming at weighted sources.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/LookAtConstraint.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Receives the clip events and counts them. onFootstep lets a test run code from inside an event
// call, while the animator is still in the middle of its update.
class StepSounds : public Behaviour {
public:
    int footsteps = 0;
    int landings = 0;
    std::function<void()> onFootstep;
    void SoundFootstep() {
        // Counted before the callback runs, so a step still shows up when the callback deactivates
        // the object or switches the state.
        ++footsteps;
        if (onFootstep) onFootstep();
    }
    void Land() { ++landings; }
};
// Clip events name their function as text, so these strings must match the "function" values in
// kController.
const TypeRegistration<StepSounds> kStepSoundsType{
    "AnimatorTestStepSounds", {{"SoundFootstep", &StepSounds::SoundFootstep}, {"Land", &StepSounds::Land}}};

// Event and exit times are fractions of a state's length: Run's event at 0.5 falls 0.25 s into its
// 0.5 s loop, and Jump's at 1.0 falls at the end of its 0.4 s. Every transition here has duration
// 0, so a met condition switches states without a fade. Hurt has no transition leading out, so it
// holds until a test plays another state or rebinds.
const char* kController = R"({
  "parameters": [
    {"name": "Jump", "type": "Trigger"},
    {"name": "Run", "type": "Bool"},
    {"name": "Speed", "type": "Float", "default": 1.0},
    {"name": "Hits", "type": "Int"}
  ],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 1.0},
    {"name": "Run", "length": 0.5, "speedParameter": "Speed",
     "events": [{"time": 0.5, "function": "SoundFootstep"}]},
    {"name": "Jump", "length": 0.4, "loop": false, "events": [{"time": 1.0, "function": "Land"}]},
    {"name": "Hurt", "length": 0.2}
  ],
  "transitions": [
    {"from": "Any", "to": "Hurt", "conditions": [{"parameter": "Hits", "mode": "Greater", "threshold": 2}],
     "duration": 0, "canTransitionToSelf": false},
    {"from": "Idle", "to": "Jump", "conditions": [{"parameter": "Jump", "mode": "If"}], "duration": 0},
    {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Run", "mode": "If"}], "duration": 0},
    {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Run", "mode": "IfNot"}], "duration": 0},
    {"from": "Jump", "to": "Idle", "hasExitTime": true, "exitTime": 1.0, "duration": 0}
  ]
})";

class AnimatorTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        // Must come first, because engine() is used below to reach the library module.
        EngineTest::SetUp();
        std::string error;
        auto parsed = AnimatorController::FromText(kController, "Test/Character", error);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with the
        // pointers below still null.
        ASSERT_TRUE(parsed) << error;
        controller = engine().Module<AnimatorControllerLibrary>().Add("Test/Character", std::move(parsed));
        GameObject* go = GameObject::Create("character");
        // Sits on the same object as the Animator, which is where the clip events look for their
        // function.
        sounds = go->AddComponent<StepSounds>();
        animator = go->AddComponent<Animator>();
        animator->SetController(controller);
    }

    // The library took over the parsed controller, and the two components belong to the
    // "character" object. These are plain observers that SetUp fills again for each test.
    AnimatorController* controller = nullptr;
    StepSounds* sounds = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TriggerFiresOneTransitionAndIsConsumed) {
    EXPECT_TRUE(animator->IsInState("Idle"));
    animator->SetTrigger("Jump");
    EXPECT_TRUE(animator->GetTrigger("Jump"));
    Frame();
    EXPECT_TRUE(animator->IsInState("Jump"));
    EXPECT_FALSE(animator->GetTrigger("Jump")) << "used up by the transition";
    // 21 frames are 0.42 s, just past the 0.4 s clip, so both the event at its end and the exit
    // transition have had their turn.
    Frames(21);  // the 0.4 s clip ends, its exit time leads back to Idle
    EXPECT_TRUE(animator->IsInState("Idle"));
    EXPECT_EQ(sounds->landings, 1) << "a clip that does not loop fires its events once";
    Frames(50);
    EXPECT_TRUE(animator->IsInState("Idle")) << "no second jump";

    // Setting and resetting within the same frame leaves nothing for the next update to see, so
    // Idle's transition to Jump does not fire.
    animator->SetTrigger("Jump");
    animator->ResetTrigger("Jump");
    Frame();
    EXPECT_TRUE(animator->IsInState("Idle"));
}

// The expected count is 2 s × animator speed × Speed parameter ÷ 0.5 s per loop. With the
// parameter at 0.5 that gives 2 loops and 2 steps. Since the event sits mid-loop, the run ends
// half a loop away from the nearest event and small rounding errors cannot change the count.
TEST_F(AnimatorTest, ClipEventCallsTheOperationOncePerLoop) {
    struct Case {
        const char* name;
        float animatorSpeed;
        float speedParameter;
        bool enabled;
        int footsteps;  // in 2 s of Run (0.5 s per loop at speed 1)
    };
    const std::vector<Case> cases = {
        {"normal", 1.0f, 1.0f, true, 4},
        {"animator speed 2", 2.0f, 1.0f, true, 8},
        {"speed parameter 0.5", 1.0f, 0.5f, true, 2},
        {"speed 0", 0.0f, 1.0f, true, 0},
        {"disabled", 1.0f, 1.0f, false, 0},
    };
    for (const Case& c : cases) {
        // Rebind returns to Idle and resets the parameters, so it has to precede Play and the
        // setters or it would undo them.
        animator->Rebind();
        animator->Play("Run");
        // Run leaves for Idle as soon as this is false, which would stop the footsteps after the
        // first update.
        animator->SetBool("Run", true);
        animator->speed = c.animatorSpeed;
        animator->SetFloat("Speed", c.speedParameter);
        animator->keepAnimatorStateOnDisable = true;
        animator->SetEnabled(c.enabled);
        sounds->footsteps = 0;
        Frames(100);
        EXPECT_EQ(sounds->footsteps, c.footsteps) << c.name;
        animator->SetEnabled(true);
        animator->speed = 1.0f;
    }
    EXPECT_EQ(logs().Count(LogLevel::Warning), 0);
}

// One second of Run would give two footsteps, at 0.25 s and 0.75 s. A count of one shows that the
// deactivation inside the first event stopped playback.
TEST_F(AnimatorTest, EventMayDeactivateItsObject) {
    animator->Play("Run");
    animator->SetBool("Run", true);
    sounds->onFootstep = [this] { animator->gameObject()->SetActive(false); };
    Frames(50);
    EXPECT_EQ(sounds->footsteps, 1);
    sounds->onFootstep = nullptr;
    animator->gameObject()->SetActive(true);
    EXPECT_TRUE(animator->IsInState("Idle")) << "reactivation starts from the default state";
    EXPECT_FALSE(animator->GetBool("Run")) << "and the default parameters";
}

TEST_F(AnimatorTest, EventMaySwitchTheState) {
    animator->Play("Run");
    animator->SetBool("Run", true);
    animator->speed = 10.0f;  // several loops in one frame
    // Hurt has no events and no transition out, so after this switch a second footstep could only
    // come from leftover events of Run.
    sounds->onFootstep = [this] { animator->Play("Hurt"); };
    Frames(10);
    EXPECT_EQ(sounds->footsteps, 1) << "the rest of the old state's events are dropped";
    EXPECT_TRUE(animator->IsInState("Hurt") || animator->IsInState("Idle"));
}

TEST_F(AnimatorTest, CrossFadeLandsInTheState) {
    // The fade length is a fraction of the source state: 0.25 of Idle's 1 s is 0.25 s. It is still
    // running after 5 frames (0.1 s) and over after 13 (0.26 s).
    animator->CrossFade("Run", 0.25f);  // a quarter of Idle's 1 s
    // Keeps Run from falling back to Idle once the fade lands. It also meets the condition of
    // Idle's own instant transition to Run, and the checks below show that this does not cut the
    // fade short.
    animator->SetBool("Run", true);
    Frames(5);
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_TRUE(animator->IsInState("Idle")) << "the source stays current during the fade";
    EXPECT_EQ(animator->nextStateName(), "Run");
    Frames(8);  // 0.26 s
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_TRUE(animator->IsInState("Run"));
    EXPECT_NEAR(animator->normalizedTime(), 0.26f / 0.5f, 1e-4f) << "the target played during the fade";
}

TEST_F(AnimatorTest, ConditionsOnNumbersAndAnyState) {
    animator->SetInteger("Hits", 2);
    Frame();
    EXPECT_TRUE(animator->IsInState("Idle")) << "2 is not greater than 2";
    animator->SetInteger("Hits", 3);
    Frame();
    EXPECT_TRUE(animator->IsInState("Hurt"));
    float t = animator->normalizedTime();
    // Hits is still 3, so the any-state condition holds on each of these frames. Were Hurt allowed
    // to re-enter itself, its time would keep jumping back instead of growing by 0.06 s / 0.2 s =
    // 0.3.
    Frames(3);
    EXPECT_GT(animator->normalizedTime(), t)
        << "an any-state transition that may not restart its state waits";
}

TEST_F(AnimatorTest, PlayRebindAndUnknownNames) {
    // The second argument is the normalized start time. Both Play and Rebind take effect at once,
    // so the checks here need no frame in between.
    animator->Play("Jump", 0.5f);
    EXPECT_TRUE(animator->IsInState("Jump"));
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.5f);
    animator->SetBool("Run", true);
    animator->Rebind();
    EXPECT_TRUE(animator->IsInState("Idle"));
    EXPECT_FALSE(animator->GetBool("Run"));
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 1.0f) << "back to the declared default";

    animator->SetTrigger("Nope");
    animator->SetTrigger("Nope");
    animator->SetBool("Jump", true);  // a trigger is not a bool
    animator->Play("Nowhere");
    EXPECT_TRUE(animator->IsInState("Idle"));
    EXPECT_EQ(logs().Count(LogLevel::Warning, "'Nope'"), 1) << "reported once per name";
    EXPECT_EQ(logs().Count(LogLevel::Warning, "'Jump'"), 1);
    EXPECT_EQ(logs().Count(LogLevel::Warning, "'Nowhere'"), 1);

    Animator* bare = GameObject::Create("bare")->AddComponent<Animator>();
    bare->SetTrigger("Jump");
    Frame();
    EXPECT_EQ(bare->currentStateName(), "") << "an animator without controller does nothing";
}

// 60 frames are 1.2 s, or 2.4 loops of Run, so the event time is passed twice, yet the missing
// function is reported once.
TEST_F(AnimatorTest, EventWithoutReceiverIsReported) {
    Object::DestroyImmediate(sounds);
    animator->Play("Run");
    animator->SetBool("Run", true);
    Frames(60);
    EXPECT_EQ(logs().Count(LogLevel::Warning, "'SoundFootstep'"), 1);
}

TEST_F(AnimatorTest, BadControllersAreRefusedWithTheirPlace) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each text is meant to trip one check. The transition to the absent 'B' has an exit time, for
    // example, so that it is not refused for lacking a condition instead.
    const std::vector<Case> cases = {
        {"{", "not valid JSON"},
        {R"({"states": []})", "no state"},
        {R"({"states": [{"name": "A", "length": 0}]})", "states[0]: state 'A' needs a length above 0"},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "declared twice"},
        {R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "hasExitTime": true}]})",
         "transitions[0]: state 'B' does not exist"},
        {R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "x"}]}]})",
         "transitions[0].conditions[0]: parameter 'x' does not exist"},
        {R"({"parameters": [{"name": "x", "type": "Float"}], "states": [{"name": "A"}],
             "transitions": [{"to": "A", "conditions": [{"parameter": "x", "mode": "If"}]}]})",
         "mode does not fit parameter 'x'"},
        {R"({"states": [{"name": "A"}], "transitions": [{"to": "A"}]})", "needs a condition or an exit time"},
        {R"({"parameters": [{"name": "x", "type": "Colour"}], "states": [{"name": "A"}]})",
         "unknown parameter type"},
        {R"({"states": [{"name": "A", "events": [{"time": 2, "function": "F"}]}]})",
         "events[0]: time must be within"},
        {R"({"states": [{"name": "A", "length": "long"}]})", "'length' has the wrong type"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(AnimatorController::FromText(c.json, "Anim/Bad", error)) << c.json;
        // The message must carry the name passed to FromText, so that a bad file can be found from
        // the log alone.
        EXPECT_NE(error.find("Anim/Bad"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

class AnimatorLibraryTest : public kvtest::EngineTest {
protected:
    // Points the engine's asset folder at the test's data directory, so Load finds the file the
    // test writes there.
    EngineSettings MakeSettings() override {
        EngineSettings s = EngineTest::MakeSettings();
        s.assetsDir = dataDir();
        return s;
    }
};

TEST_F(AnimatorLibraryTest, LoadsByResourcePathOnce) {
    std::filesystem::create_directories(dataDir() / "Resources" / "Anim");
    // The temporary stream closes at the end of this statement, which puts the text on disk before
    // Load reads it. Load's path leaves out the "Resources" folder and the ".json" ending.
    std::ofstream(dataDir() / "Resources" / "Anim" / "Spin.json") << R"({"states": [{"name": "Spin"}]})";
    AnimatorController* c = AnimatorControllerLibrary::Load("Anim/Spin");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->states.front().name, "Spin");
    EXPECT_EQ(AnimatorControllerLibrary::Load("Anim/Spin"), c);
    EXPECT_FALSE(AnimatorControllerLibrary::Load("Anim/Missing"));
    EXPECT_EQ(logs().Count(LogLevel::Error, "Anim/Missing"), 1);
}

using LookAtConstraintTest = kvtest::EngineTest;

// The looker stays at the origin. Equal weights on (10, 0, 10) and (-10, 0, 10) average to (0, 0,
// 10), which is straight ahead.
TEST_F(LookAtConstraintTest, FacesTheWeightedSources) {
    Transform* a = GameObject::Create("a")->transform();
    Transform* b = GameObject::Create("b")->transform();
    a->SetPosition({10, 0, 10});
    b->SetPosition({-10, 0, 10});
    LookAtConstraint* look = GameObject::Create("looker")->AddComponent<LookAtConstraint>();
    look->AddSource({a, 1.0f});
    look->AddSource({b, 1.0f});
    Frame();
    EXPECT_NEAR(glm::distance(look->transform()->forward(), Vector3::forward), 0.0f, 1e-5f)
        << "the mean point";
    // The source is edited as a local value and takes effect through SetSource. Both entries then
    // name b, so the mean is b's own position.
    ConstraintSource first = look->GetSource(0);
    first.sourceTransform = b;
    look->SetSource(0, first);
    Frame();
    EXPECT_NEAR(glm::distance(look->transform()->forward(), glm::normalize(glm::vec3(-1, 0, 1))), 0.0f,
                1e-5f);

    // Disabled before the sources change, so the frame that follows would expose a constraint that
    // still turns its object.
    look->SetEnabled(false);
    a->SetPosition({0, 0, -10});
    look->SetSource(0, {a, 1.0f});
    look->SetSource(1, {b, 0.0f});
    Frame();
    EXPECT_NEAR(glm::distance(look->transform()->forward(), glm::normalize(glm::vec3(-1, 0, 1))), 0.0f, 1e-5f)
        << "disabled: untouched";
    look->SetEnabled(true);
    Frame();
    EXPECT_NEAR(glm::distance(look->transform()->forward(), Vector3::back), 0.0f, 1e-5f)
        << "weight 0 ignored";
    // Only b remains, with weight 0. The object keeps its last rotation rather than turning
    // towards b or resetting.
    Object::DestroyImmediate(a->gameObject());
    Frame();
    EXPECT_NEAR(glm::distance(look->transform()->forward(), Vector3::back), 0.0f, 1e-5f) << "no source left";
}

}  // namespace

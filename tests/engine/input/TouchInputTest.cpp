/*
 * Feeds scripted touches and simulated keys through the engine frame by frame and checks what game
 * code and gesture recognizers see. Touch scripts are queued on Input and played back as frames
 * advance, with at most one phase per finger in a frame. Pan recognizers registered with
 * GestureService turn those touches into state changes, which PanLog writes down as text. Small
 * probe behaviours confirm that keys and gestures are up to date before Update runs.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/input/Gestures.h"
#include "engine/input/Input.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

using TouchInputTest = kvtest::EngineTest;

// One letter per frame: the phase of finger 0 (B, M, S, E) or '-' when it is not on the screen.
std::string PhasesOverFrames(engine::Engine& e, int frames) {
    std::string out;
    for (int i = 0; i < frames; ++i) {
        e.Frame(0.02f);
        char c = '-';
        for (const Touch& touch : Input::touches()) {
            if (touch.fingerId != 0) continue;
            // The phase's number picks the letter, so the letters must stand in the order in which
            // TouchPhase declares its values.
            c = "BMSEC"[static_cast<int>(touch.phase)];
        }
        out += c;
    }
    return out;
}

TEST_F(TouchInputTest, ScriptedEventsBecomeOnePhasePerFrame) {
    struct Case {
        const char* name;
        void (*script)(TouchScript&);
        const char* phases;
    };
    // The first expected letter is the frame right after queueing. Wait(3) after a down puts the
    // lift in the fourth frame, giving B, S, S, E; trailing dashes prove that nothing lingers.
    const Case cases[] = {
        {"down and up queued together span two frames",
         [](TouchScript& s) {
             s.Down(0, {10, 10}).Up(0);
         },
         "BE--"},
        {"tap",
         [](TouchScript& s) {
             s.Tap({10, 10});
         },
         "BE--"},
        {"held, then lifted later",
         [](TouchScript& s) {
             s.Down(0, {10, 10}).Wait(3).Up(0);
         },
         "BSSE-"},
        {"moves due in one frame merge",
         [](TouchScript& s) {
             s.Down(0, {0, 0}).Wait(1).Move(0, {5, 0}).Move(0, {9, 0}).Wait(1).Up(0);
         },
         "BME-"},
        {"drag moves once per frame",
         [](TouchScript& s) {
             s.Drag({0, 0}, {30, 0}, 3);
         },
         "BMMME-"},
        {"move or up without a down is ignored",
         [](TouchScript& s) {
             s.Move(0, {1, 1}).Up(0);
         },
         "---"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script(Input::Touch());
        EXPECT_EQ(PhasesOverFrames(engine(), static_cast<int>(std::string(c.phases).size())), c.phases);
        // The cases share one script queue, so leftovers here would spill into the next case.
        EXPECT_TRUE(Input::Touch().idle());
    }
}

TEST_F(TouchInputTest, MovesCarryPositionAndDeltaInPixels) {
    Input::Touch().Down(3, {100, 200}).Wait(1).Move(3, {110, 205}).Move(3, {130, 190});
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    Frame();
    // The last of the merged moves gives the position, and the delta counts from the previous
    // frame: (130, 190) - (100, 200) = (30, -10). The stop at (110, 205) leaves no trace.
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    EXPECT_EQ(t.position, glm::vec2(130, 190));
    EXPECT_EQ(t.deltaPosition, glm::vec2(30, -10));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(0, 0));
}

TEST_F(TouchInputTest, TwoFingersAreIndependent) {
    // Finger 1 goes down and up in the same queue step, yet its lift waits for the second frame so
    // that its beginning can be seen. Finger 0 is not held up by this.
    Input::Touch().Down(0, {0, 0}).Down(1, {50, 50}).Up(1);
    Frame();
    EXPECT_EQ(Input::touchCount(), 2);
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 1);
}

// Records what an Update sees of the keys.
class KeyProbe : public Behaviour {
public:
    std::string seen;
    void Update() override {
        // Down and up are asked before held, so the frame of a press is written as D even if the
        // key also counts as held in it.
        seen += Input::GetKeyDown(KeyCode::Space) ? 'D'
                : Input::GetKeyUp(KeyCode::Space) ? 'U'
                : Input::GetKey(KeyCode::Space)   ? 'H'
                                                  : '.';
    }
};

TEST_F(TouchInputTest, KeysChangeOncePerFrameAndAreSeenInUpdate) {
    auto* probe = GameObject::Create("probe")->AddComponent<KeyProbe>();
    // The tap gives D, U and then a dot. The press that follows gives D and H, and the release U
    // and a dot.
    Input::TapKey(KeyCode::Space);
    Frames(3);
    Input::PressKey(KeyCode::Space);
    Frames(2);
    Input::ReleaseKey(KeyCode::Space);
    Frames(2);
    EXPECT_EQ(probe->seen, "DU.DHU.");
    EXPECT_FALSE(Input::GetKey(KeyCode::Return));
}

// Writes one line per state report: d is the movement since the last frame, D the distance from
// the start and f the finger's position. Values are cut to whole numbers.
struct PanLog {
    std::vector<std::string> lines;
    void Attach(PanGestureRecognizer& pan) {
        // The callback keeps pointers to this log and to the recognizer, so both must be alive
        // whenever a state is reported.
        pan.onStateUpdated.Add([this, &pan](GestureRecognizer* g) {
            // Indexed by the state's number, so the order must match GestureRecognizerState.
            const char* names[] = {"possible", "began", "executing", "ended", "failed"};
            lines.push_back(
                std::string(names[static_cast<int>(g->state())]) + " d=" + std::to_string(int(pan.deltaX())) +
                "," + std::to_string(int(pan.deltaY())) + " D=" + std::to_string(int(pan.distanceX())) + "," +
                std::to_string(int(pan.distanceY())) + " f=" + std::to_string(int(pan.focusX())) + "," +
                std::to_string(int(pan.focusY())));
        });
    }
};

TEST_F(TouchInputTest, PanReportsDeltaDistanceAndFocus) {
    auto pan = std::make_shared<PanGestureRecognizer>(0.0f);
    PanLog log;
    log.Attach(*pan);
    GestureService::Current().AddGesture(pan);
    // Two steps of (30, -15) each. Of the five frames the first begins, two move, the fourth ends
    // and the last adds no line.
    Input::Touch().Drag({100, 100}, {160, 70}, 2);
    Frames(5);
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "began d=0,0 D=0,0 f=100,100", "executing d=30,-15 D=30,-15 f=130,85",
                             "executing d=30,-15 D=60,-30 f=160,70", "ended d=0,0 D=60,-30 f=160,70"}));
}

TEST_F(TouchInputTest, PanWithoutMovementGivesBeganThenEnded) {
    auto pan = std::make_shared<PanGestureRecognizer>(0.0f);
    PanLog log;
    log.Attach(*pan);
    GestureService::Current().AddGesture(pan);
    Input::Touch().Tap({40, 50});
    Frames(3);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"began d=0,0 D=0,0 f=40,50", "ended d=0,0 D=0,0 f=40,50"}));
}

TEST_F(TouchInputTest, PanThresholdDelaysTheBeginningAndShortTouchesFail) {
    // With a threshold of 20 the tap never travels far enough, so it goes straight to failed
    // without a began.
    auto pan = std::make_shared<PanGestureRecognizer>(20.0f);
    PanLog log;
    log.Attach(*pan);
    GestureService::Current().AddGesture(pan);
    Input::Touch().Tap({0, 0});
    Frames(3);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"failed d=0,0 D=0,0 f=0,0"}));
    log.lines.clear();
    // Three steps of 10: at 10 the pan is still undecided and logs nothing, at 20 it begins. The
    // distance then already counts from the touch-down point, while the delta starts at 0.
    Input::Touch().Drag({0, 0}, {30, 0}, 3);
    Frames(6);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"began d=0,0 D=20,0 f=20,0", "executing d=10,0 D=30,0 f=30,0",
                                        "ended d=0,0 D=30,0 f=30,0"}));
}

TEST_F(TouchInputTest, PanFollowsOneFingerAndStopsWhenRemoved) {
    auto pan = std::make_shared<PanGestureRecognizer>(0.0f);
    PanLog log;
    log.Attach(*pan);
    GestureService& service = GestureService::Current();
    service.AddGesture(pan);
    // Adding the same recognizer again is ignored, so it is still registered only once.
    service.AddGesture(pan);
    EXPECT_EQ(service.gestureCount(), 1u);
    // Finger 1 moves by 100 in the same frame in which finger 0 moves by 10, so a delta of 10
    // proves that only the first finger is followed.
    Input::Touch().Down(0, {0, 0}).Down(1, {500, 500}).Wait(1).Move(1, {600, 500}).Move(0, {10, 0});
    Frames(2);
    EXPECT_EQ(log.lines.size(), 2u);  // began, executing of finger 0 only
    EXPECT_EQ(pan->deltaX(), 10.0f);
    // Removal in the middle of a pan resets it to possible without a report: the log stays at two
    // lines, even after both fingers lift.
    service.RemoveGesture(pan);
    EXPECT_FALSE(pan->registered());
    EXPECT_EQ(pan->state(), GestureRecognizerState::Possible);
    Input::Touch().Up(0).Up(1);
    Frames(2);
    EXPECT_EQ(log.lines.size(), 2u);
}

// The gesture is delivered in the input step, before Update of the same frame.
class PanStateProbe : public Behaviour {
public:
    std::shared_ptr<PanGestureRecognizer> pan;
    std::vector<GestureRecognizerState> seen;
    void Update() override { seen.push_back(pan->state()); }
};

TEST_F(TouchInputTest, PanStateChangesBeforeUpdate) {
    auto pan = std::make_shared<PanGestureRecognizer>(0.0f);
    GestureService::Current().AddGesture(pan);
    auto* probe = GameObject::Create("probe")->AddComponent<PanStateProbe>();
    // Must be set before the first frame, since Update uses the recognizer without checking for
    // null.
    probe->pan = pan;
    Input::Touch().Tap({1, 1});
    // Were gestures handled after Update, the first entry would be possible instead of began.
    Frames(2);
    EXPECT_EQ(probe->seen, (std::vector<GestureRecognizerState>{GestureRecognizerState::Began,
                                                                GestureRecognizerState::Ended}));
}

}  // namespace

/*
 * Tests routines, which are coroutines run by a component, and delayed calls made by method name.
 * A Host's routines note in its log when they resume, and the tests advance frames of a known
 * length and compare that log. Stopping, deactivating and destroying are checked through the log
 * and the scheduler's count of active routines. A table of operations then runs against the same
 * pair of waiting routines.
 */
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Schedulers.h"
#include "engine/core/TypeRegistry.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class Host : public Behaviour {
public:
    std::vector<std::string> log;
    int ticks = 0;
    void Tick() { ++ticks; }
    void Update() override {}

    // Notes the frame number after each wait, so a test can tell the exact frame of a resume and
    // not just the order.
    Routine Steps() {
        log.push_back("first");
        co_await NextFrame();
        log.push_back("second@" + std::to_string(Time::frameCount()));
        co_await WaitForSeconds(0.1f);
        log.push_back("third@" + std::to_string(Time::frameCount()));
    }
    Routine WaitScaled(float s) {
        co_await WaitForSeconds(s);
        log.push_back("scaled");
    }
    Routine WaitReal(float s) {
        co_await WaitForSecondsRealtime(s);
        log.push_back("real");
    }
    // The name is taken by value: it lives in the coroutine's frame, so a temporary passed by the
    // caller is still there to log after the wait.
    Routine Mark(std::string name, float seconds) {
        co_await WaitForSeconds(seconds);
        log.push_back(name);
    }
    Routine Until(std::function<bool()> predicate) {
        // The condition is moved into the awaited object, which lives until the routine resumes.
        // What the condition captures by reference must live as long.
        co_await WaitUntil{std::move(predicate)};
        log.push_back("until@" + std::to_string(Time::frameCount()));
    }
    Routine FixedAndEnd() {
        co_await NextFixedStep();
        log.push_back("fixed");
        co_await EndOfFrame();
        log.push_back("end");
    }
};

// Binds the text "Tick" to the method. Invoke and InvokeRepeating look their target up by name,
// and a name not registered is refused with a warning.
const TypeRegistration<Host> kHostType{"RoutineTestHost", {{"Tick", &Host::Tick}}};

class RoutineTest : public kvtest::EngineTest {
protected:
    Host* host = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        host = GameObject::Create("host")->AddComponent<Host>();
    }
};

TEST_F(RoutineTest, FirstStepRunsInsideStartThenResumesByFrame) {
    host->StartRoutine(host->Steps());
    EXPECT_EQ(host->log, (std::vector<std::string>{"first"}));
    // The wait of 0.1 s begins in frame 1. Frames 2 to 5 add 0.08 s, and frame 6 completes it,
    // hence "third@6".
    Frame();  // frame 1
    EXPECT_EQ(host->log.back(), "second@1");
    Frames(4);  // 0.08 s
    EXPECT_EQ(host->log.size(), 2u);
    Frame();  // 0.10 s
    EXPECT_EQ(host->log.back(), "third@6");
}

TEST_F(RoutineTest, ScaledWaitHoldsAtTimeScaleZeroRealWaitDoesNot) {
    host->StartRoutine(host->WaitScaled(0.1f));
    host->StartRoutine(host->WaitReal(0.1f));
    Time::SetTimeScale(0.0f);
    Frames(10);
    // Ten frames of 0.02 s cover the 0.1 s of the realtime wait, while the scaled wait has not
    // advanced at all.
    EXPECT_EQ(host->log, (std::vector<std::string>{"real"}));
    Time::SetTimeScale(1.0f);
    // Five frames at scale 1 give the scaled wait its full 0.1 s; nothing was credited for the
    // stopped time.
    Frames(5);
    EXPECT_EQ(host->log, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(RoutineTest, ZeroWaitNeverResumesInTheSameFrame) {
    // The wait suspends even for 0 seconds, so code after it does not run inside StartRoutine.
    host->StartRoutine(host->WaitScaled(0.0f));
    EXPECT_TRUE(host->log.empty());
    Frame();
    EXPECT_EQ(host->log, (std::vector<std::string>{"scaled"}));
}

TEST_F(RoutineTest, FixedStepAndEndOfFrameWaits) {
    host->StartRoutine(host->FixedAndEnd());
    Time::SetTimeScale(0.0f);
    Frame();
    EXPECT_TRUE(host->log.empty()) << "no fixed step at time scale 0";
    Time::SetTimeScale(1.0f);
    Frame();
    // Both waits end within one frame, because the end of the frame comes after its fixed steps.
    EXPECT_EQ(host->log, (std::vector<std::string>{"fixed", "end"}));
}

TEST_F(RoutineTest, DeactivationStopsRoutinesDisablingDoesNot) {
    host->StartRoutine(host->WaitScaled(0.05f));
    // Only the component is disabled and its object stays active, so the wait of 0.05 s still
    // completes.
    host->SetEnabled(false);
    Frames(5);
    EXPECT_EQ(host->log, (std::vector<std::string>{"scaled"}));

    host->SetEnabled(true);
    host->StartRoutine(host->WaitScaled(0.05f));
    host->gameObject()->SetActive(false);
    // Activating again does not bring the stopped routine back, so the log keeps its single entry
    // from above.
    host->gameObject()->SetActive(true);
    Frames(5);
    EXPECT_EQ(host->log.size(), 1u);
}

TEST_F(RoutineTest, StartOnInactiveObjectLogsAndDoesNothing) {
    host->gameObject()->SetActive(false);
    // The object is inactive, so not even the first step runs, although it would normally run
    // inside this call. The caller gets an empty handle.
    RoutineHandle h = host->StartRoutine(host->Steps());
    EXPECT_FALSE(h);
    EXPECT_TRUE(host->log.empty());
    EXPECT_EQ(logs().Count(LogLevel::Error, "inactive"), 1);
}

TEST_F(RoutineTest, StopRoutineAndDestroyEndTheRoutine) {
    RoutineHandle h = host->StartRoutine(host->WaitScaled(0.05f));
    host->StopRoutine(h);
    host->StartRoutine(host->WaitScaled(0.05f));
    Object::Destroy(host->gameObject());
    Frames(5);
    EXPECT_TRUE(engine().routines().activeCount() == 0);
}

TEST_F(RoutineTest, InvokeRepeatingKeepsItsPeriodAndSurvivesDeactivation) {
    host->InvokeRepeating("Tick", 0.1f, 0.1f);
    EXPECT_TRUE(host->IsInvoking("Tick"));
    Seconds(1.0f, 1.0f / 30.0f);  // a frame time that is not a divisor of the period
    // Due at 0.1 s and every 0.1 s after that, which makes 10 calls by 1.0 s.
    EXPECT_EQ(host->ticks, 10);
    host->gameObject()->SetActive(false);
    // Unlike a routine, the repeating call goes on while its object is inactive: 0.5 s adds five
    // ticks. It does follow the time scale, so the next half second adds none.
    Seconds(0.5f);
    EXPECT_EQ(host->ticks, 15);
    Time::SetTimeScale(0.0f);
    Seconds(0.5f);
    EXPECT_EQ(host->ticks, 15);
    Time::SetTimeScale(1.0f);
    host->CancelInvoke("Tick");
    EXPECT_FALSE(host->IsInvoking("Tick"));
    Seconds(0.5f);
    EXPECT_EQ(host->ticks, 15);
}

TEST_F(RoutineTest, InvokeEndsWithItsComponent) {
    host->Invoke("Tick", 0.1f);
    // Destroys the component and not its object, before the call is due at 0.1 s.
    Object::Destroy(host);
    Seconds(0.5f);
    // The component is gone; nothing ran on freed memory and nothing is pending.
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

// ---- The routine operations, on two routines "a" and "b" that each wait 0.05 s ------------------------

struct RoutineOperationCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // characters GoogleTest accepts there.
    const char* name;
    /// Runs once "a" and "b" have started; `a` is the handle of "a".
    std::function<void(Host&, RoutineHandle a)> operation;
    /// The log after five frames of 0.02 s.
    std::vector<std::string> log;
    /// Routines still running after those frames.
    int stillRunning;
};

// GoogleTest finds this by its name and parameters and prints a case by its name; a struct without
// a printer is shown as raw bytes.
void PrintTo(const RoutineOperationCase& c, std::ostream* os) {
    *os << c.name;
}

class RoutineOperation : public RoutineTest, public ::testing::WithParamInterface<RoutineOperationCase> {};

// Left alone, both routines resume in the third frame, at 0.06 s, in the order they were started.
// Five frames therefore leave time for a routine that an operation starts, and one still active
// afterwards is waiting for good.
TEST_P(RoutineOperation, EndsOrResumesTheRightRoutines) {
    const RoutineOperationCase& c = GetParam();
    RoutineHandle a = host->StartRoutine(host->Mark("a", 0.05f));
    host->StartRoutine(host->Mark("b", 0.05f));
    ASSERT_TRUE(a);
    c.operation(*host, a);
    Frames(5);
    EXPECT_EQ(host->log, c.log);
    EXPECT_EQ(engine().routines().activeCount(), static_cast<size_t>(c.stillRunning));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RoutineOperation,
    ::testing::Values(
        RoutineOperationCase{"NoneBothEnd", [](Host&, RoutineHandle) {}, {"a", "b"}, 0},
        RoutineOperationCase{"StopRoutineEndsOnlyThatOne",
                             [](Host& h, RoutineHandle a) { h.StopRoutine(a); }, {"b"}, 0},
        RoutineOperationCase{"StopRoutineTwiceIsHarmless",
                             [](Host& h, RoutineHandle a) {
                                 h.StopRoutine(a);
                                 // The handle is stale by now; the second stop must not touch "b".
                                 h.StopRoutine(a);
                             },
                             {"b"}, 0},
        RoutineOperationCase{"StopRoutineOfAnEmptyHandleDoesNothing",
                             [](Host& h, RoutineHandle) { h.StopRoutine(RoutineHandle{}); }, {"a", "b"}, 0},
        RoutineOperationCase{"StopAllRoutinesEndsEveryOne", [](Host& h, RoutineHandle) { h.StopAllRoutines(); },
                             {}, 0},
        RoutineOperationCase{"StartAfterStopAllRoutinesRuns",
                             [](Host& h, RoutineHandle) {
                                 // The stop ends what is running at that moment and does not bar
                                 // later starts, so "c" completes.
                                 h.StopAllRoutines();
                                 h.StartRoutine(h.Mark("c", 0.05f));
                             },
                             {"c"}, 0},
        RoutineOperationCase{"WaitUntilResumesAtTheFrameItsConditionHolds",
                             [](Host& h, RoutineHandle) {
                                 // Holds from frame 2, one frame before "a" and "b" are due, so
                                 // its entry comes first although it was started last.
                                 h.StartRoutine(h.Until([] { return Time::frameCount() >= 2; }));
                             },
                             {"until@2", "a", "b"}, 0},
        RoutineOperationCase{"WaitUntilAlreadyTrueStillWaitsForTheNextFrame",
                             [](Host& h, RoutineHandle) {
                                 h.StartRoutine(h.Until([] { return true; }));
                                 EXPECT_TRUE(h.log.empty()) << "never inside the start";
                             },
                             {"until@1", "a", "b"}, 0},
        RoutineOperationCase{"WaitUntilNeverTrueKeepsWaiting",
                             [](Host& h, RoutineHandle) { h.StartRoutine(h.Until([] { return false; })); },
                             {"a", "b"}, 1},
        RoutineOperationCase{"StopAllRoutinesEndsAWaitUntil",
                             [](Host& h, RoutineHandle) {
                                 // This routine could never end by itself, so a count of 0 shows
                                 // that the stop also reaches a routine waiting on a condition.
                                 h.StartRoutine(h.Until([] { return false; }));
                                 h.StopAllRoutines();
                             },
                             {}, 0}),
    [](const ::testing::TestParamInfo<RoutineOperationCase>& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, UnknownOperationIsReported) {
    // The warning comes from the call itself, with no frame run, and nothing is left pending under
    // that name.
    host->Invoke("Missing", 0.0f);
    EXPECT_EQ(logs().Count(LogLevel::Warning, "Missing"), 1);
    EXPECT_FALSE(host->IsInvoking("Missing"));
}

}  // namespace

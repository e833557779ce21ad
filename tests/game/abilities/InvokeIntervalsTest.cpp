/*
 * Checks how often and when the repeating routine shared by abilities calls its callback. A table
 * varies delay, interval, duration and frame step and compares totals; two further tests pin the
 * exact frames and show that the routine ends with the object that runs it. The routine needs a
 * live component to run on, so each test creates a host first.
 */
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "game/abilities/AnAbilitySO.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Adds no behaviour of its own; it exists to own the routine.
class Host : public Behaviour {};

struct IntervalCase {
    const char* name;
    float delay;
    float interval;
    float duration;
    float dt;
    int calls;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const IntervalCase& c, std::ostream* os) {
    *os << c.name;
}

class InvokeIntervalsTest : public kvtest::EngineTest, public ::testing::WithParamInterface<IntervalCase> {};

TEST_P(InvokeIntervalsTest, Counts) {
    const IntervalCase& c = GetParam();
    Host* host = GameObject::Create("Host")->AddComponent<Host>();
    int calls = 0;
    host->StartRoutine(AnAbilitySO::InvokeIntervals(c.delay, c.interval, c.duration, [&] { ++calls; }));
    // Starting the routine makes no call yet, even with a delay of zero.
    EXPECT_EQ(calls, 0);
    // The extra second lets a surplus call show up in the total.
    Seconds(c.delay + c.duration + 1.0f, c.dt);
    EXPECT_EQ(calls, c.calls);
}

// Each pass adds a frame on top of the interval, so short intervals lose calls.
INSTANTIATE_TEST_SUITE_P(Table, InvokeIntervalsTest,
                         ::testing::Values(IntervalCase{"HalfSecondSteps", 0.0f, 0.5f, 1.5f, 0.02f, 3},
                                           IntervalCase{"ShortStepsLoseCalls", 0.0f, 0.05f, 0.5f, 1.0f / 60,
                                                        8},
                                           IntervalCase{"LongStepsKeepThem", 0.0f, 0.2f, 0.6f, 1.0f / 60, 3},
                                           IntervalCase{"Delayed", 1.0f, 0.5f, 1.5f, 0.02f, 3},
                                           IntervalCase{"NoDuration", 0.0f, 0.5f, 0.0f, 0.02f, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

class InvokeIntervalsTiming : public kvtest::EngineTest {};

TEST_F(InvokeIntervalsTiming, CallsAfterOneFrameThenEveryInterval) {
    Host* host = GameObject::Create("Host")->AddComponent<Host>();
    std::vector<int> frames;
    host->StartRoutine(
        AnAbilitySO::InvokeIntervals(0.0f, 0.5f, 1.5f, [&] { frames.push_back(Time::frameCount()); }));
    // Still the frame in which the routine started, so a first call one frame later gives a
    // difference of 1.
    const int start = Time::frameCount();
    Seconds(3.0f, 0.02f);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0] - start, 1);
    // 0.5 s at 0.02 s per frame is 25 frames.
    EXPECT_EQ(frames[1] - frames[0], 25);
    EXPECT_EQ(frames[2] - frames[1], 25);
}

TEST_F(InvokeIntervalsTiming, StopsWithItsComponent) {
    GameObject* go = GameObject::Create("Host");
    Host* host = go->AddComponent<Host>();
    int calls = 0;
    host->StartRoutine(AnAbilitySO::InvokeIntervals(0.0f, 0.5f, 5.0f, [&] { ++calls; }));
    Seconds(0.6f);
    // One call after the first frame and one about 0.5 s later; a duration of 5 s would leave more
    // to come.
    EXPECT_EQ(calls, 2);
    Object::Destroy(go);
    Seconds(2.0f);
    EXPECT_EQ(calls, 2);
}

}  // namespace

/*
 * Throws exceptions out of the callbacks that game code hands to the engine (frame hooks,
 * routines, calls by name, event listeners, posted calls, tweens and trigger hooks) and checks
 * that the engine carries on. Each test sets a throwing callback beside a well-behaved one, lets
 * the engine run, then compares counters with the logged errors. The counters show that the
 * neighbour still ran, and the log text shows that the error was pinned on the right callback.
 * Frames last 0.02 s, and the expected counts depend on that step.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Schedulers.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

/// Counts its frame hooks; throws from the one named in `throwIn`.
class Fuse : public Behaviour {
public:
    std::string throwIn;
    int order = 0;
    int starts = 0, fixedUpdates = 0, updates = 0, lateUpdates = 0, ticks = 0;

    int ExecutionOrder() const override { return order; }
    void Start() override { Count("Start", starts); }
    void FixedUpdate() override { Count("FixedUpdate", fixedUpdates); }
    void Update() override { Count("Update", updates); }
    void LateUpdate() override { Count("LateUpdate", lateUpdates); }
    void Tick() { Count("Tick", ticks); }

    // Holds `steps` by reference across the wait, so the caller's vector must outlive the routine.
    Routine Burn(std::vector<std::string>& steps) {
        steps.push_back("lit");
        co_await NextFrame();
        steps.push_back("burnt");
        throw std::runtime_error("routine boom");
        steps.push_back("never");
    }

private:
    // Counts before throwing, so a call that throws is still counted and a thrower can be held to
    // the same totals as its neighbours.
    void Count(const char* hook, int& counter) {
        ++counter;
        if (throwIn == hook) throw std::runtime_error(std::string(hook) + " boom");
    }
};

// Ties the string "Tick" to the method, the name that Invoke and InvokeRepeating are given below.
const TypeRegistration<Fuse> kFuseType{"Fuse", {{"Tick", &Fuse::Tick}}};

class CallbackGuardTest : public kvtest::EngineTest {
protected:
    Fuse* AddFuse(const char* name, int order, std::string throwIn = "") {
        // The fields are set only after the component is added, so the tests rely on Start running
        // later, in a frame, when `throwIn` is already in place.
        Fuse* fuse = GameObject::Create(name)->AddComponent<Fuse>();
        fuse->order = order;
        fuse->throwIn = std::move(throwIn);
        return fuse;
    }
};

// A component whose frame hook throws: the error names the object, the class and the hook; every other
// callback of the frame runs, the thrower's own other hooks included, and so do the next frames.
TEST_F(CallbackGuardTest, AThrowingFrameHookIsLoggedAndTheFrameGoesOn) {
    struct Case {
        const char* hook;
        int timesCalled;  // in three frames of 0.02 s: one fixed step each
    };
    const Case cases[] = {{"Start", 1}, {"FixedUpdate", 3}, {"Update", 3}, {"LateUpdate", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hook);
        // A fresh engine and an empty log keep the previous case's throwing fuse out of this
        // case's counts.
        RestartEngine();
        logs().Clear();
        // Orders -1, 0 and 1 give the thrower a neighbour on both sides in execution order.
        Fuse* before = AddFuse("Before", -1);
        Fuse* bomb = AddFuse("Bomb", 0, c.hook);
        Fuse* after = AddFuse("After", 1);
        Frames(3);

        const std::string line =
            std::string("Exception in ") + c.hook + " of Fuse on 'Bomb': " + c.hook + " boom";
        EXPECT_EQ(logs().Count(LogLevel::Error, line), c.timesCalled);
        // Counts errors of whatever text; equal to the count above, it leaves no room for a
        // second, different error.
        EXPECT_EQ(logs().Count(LogLevel::Error), c.timesCalled) << "one line per throw, nothing else";
        // The thrower is held to the same numbers: `starts` at 1 also shows that a Start that
        // threw is not tried again.
        for (const Fuse* fuse : {before, bomb, after}) {
            SCOPED_TRACE(fuse->name());
            EXPECT_EQ(fuse->starts, 1);
            EXPECT_EQ(fuse->fixedUpdates, 3);
            EXPECT_EQ(fuse->updates, 3);
            EXPECT_EQ(fuse->lateUpdates, 3);
        }
    }
}

TEST_F(CallbackGuardTest, AThrowingRoutineEndsAloneAndOthersGoOn) {
    Fuse* bomb = AddFuse("Bomb", 0);
    Fuse* other = AddFuse("Other", 0);
    std::vector<std::string> bombSteps, otherSteps;
    bomb->StartRoutine(bomb->Burn(bombSteps));
    // The vector is a parameter, not a capture: the lambda object dies at the end of this
    // statement and its captures with it, while the reference parameter is kept in the coroutine's
    // own frame.
    other->StartRoutine([](std::vector<std::string>& steps) -> Routine {
        for (int i = 0; i < 3; ++i) {
            co_await NextFrame();
            steps.push_back("tick");
        }
    }(otherSteps));
    Frames(4);
    EXPECT_EQ(bombSteps, (std::vector<std::string>{"lit", "burnt"}));
    EXPECT_EQ(otherSteps.size(), 3u);
    EXPECT_EQ(logs().Count(LogLevel::Error, "Exception in a routine of Fuse on 'Bomb': routine boom"), 1);
    // Zero covers both routines, as the other one has finished its three ticks by now.
    EXPECT_EQ(engine().routines().activeCount(), 0u) << "the thrown routine is over";
    EXPECT_EQ(bomb->updates, 4);
}

TEST_F(CallbackGuardTest, AThrowingCallByNameRepeatsAndTheNextCallRuns) {
    Fuse* bomb = AddFuse("Bomb", 0, "Tick");
    Fuse* other = AddFuse("Other", 0);
    bomb->InvokeRepeating("Tick", 0.0f, 0.02f);
    other->Invoke("Tick", 0.0f);
    Frames(3);
    // Three frames end at 0.06 s and the call due at that very moment counts, hence 3 + 1 calls; a
    // throw does not cancel the repeat.
    EXPECT_EQ(bomb->ticks, 4) << "due at 0, 0.02, 0.04 and 0.06 s";
    EXPECT_EQ(other->ticks, 1);
    EXPECT_EQ(logs().Count(LogLevel::Error, "Exception in Tick of Fuse on 'Bomb': Tick boom"), 4);
}

TEST_F(CallbackGuardTest, AThrowingListenerOrQueuedCallLetsTheNextOneRun) {
    Fuse* owner = AddFuse("Owner", 0);
    Event<int> event;
    std::vector<int> heard;
    // The throwing listener is added first and with an owner, whose class and object the error
    // then names.
    event.Add(owner, [](int) { throw std::runtime_error("listener boom"); });
    event.Add([&heard](int v) { heard.push_back(v); });
    event.Invoke(7);
    EXPECT_EQ(heard, std::vector<int>{7});
    EXPECT_EQ(
        logs().Count(LogLevel::Error, "Exception in an event listener of Fuse on 'Owner': listener boom"), 1);

    int ran = 0;
    // An int carries no what() text, so the log line can only speak of an unknown type.
    engine().Post([] { throw 42; });
    engine().Post([&ran] { ++ran; });
    Frame();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(
        logs().Count(LogLevel::Error, "Exception in a main-thread callback: an exception of unknown type"),
        1);
}

/// Counts trigger entries; throws from each when `throws`.
class Sensor : public Behaviour {
public:
    bool throws = false;
    int entries = 0;
    void OnTriggerEnter(Collider*) override {
        ++entries;
        if (throws) throw std::runtime_error("trigger boom");
    }
};

TEST_F(CallbackGuardTest, AThrowingTweenCallbackLetsTheOtherTweensRun) {
    Fuse* owner = AddFuse("Mover", 0);
    float value = 0.0f;
    int completions = 0;
    Tweens::Move(owner->transform(), {1, 0, 0}, 0.1f).OnComplete([] {
        throw std::runtime_error("tween boom");
    });
    Tweens::To<float>([] { return 0.0f; }, [](float) { throw std::runtime_error("setter boom"); }, 1.0f,
                      0.1f);
    Tweens::To<float>([] { return 0.0f; }, [&value](float v) { value = v; }, 1.0f, 0.1f).OnComplete([&] {
        ++completions;
    });
    // Ten frames make 0.2 s, twice the tweens' 0.1 s, so the healthy one has time to finish.
    Frames(10);
    EXPECT_EQ(completions, 1);
    EXPECT_FLOAT_EQ(value, 1.0f);
    EXPECT_EQ(logs().Count(LogLevel::Error,
                           "Exception in a tween's OnComplete of Transform on 'Mover': tween boom"),
              1);
    // Only a lower bound: the test leaves open whether a tween is called again after its setter
    // throws.
    EXPECT_GT(logs().Count(LogLevel::Error, "Exception in a tween's setter: setter boom"), 0);
    EXPECT_EQ(owner->updates, 10);
}

// A throwing contact hook stops neither the next component's hook nor the frame.
TEST_F(CallbackGuardTest, AThrowingTriggerHookLetsTheNextReceiverRun) {
    GameObject* zone = kvtest::MakeBox("Zone", {0, 0, 0}, {4, 4, 4}, kvtest::BodyKind::None, true);
    // Both sensors sit on one object, so a single contact has to reach the second after the first
    // has thrown.
    zone->AddComponent<Sensor>()->throws = true;
    Sensor* next = zone->AddComponent<Sensor>();
    Fuse* after = AddFuse("After", 0);
    // Placed at the zone's centre, the ball overlaps it from the start and stays, so three frames
    // bring one entry, not three.
    kvtest::MakeSphere("Ball", {0, 0, 0}, 0.5f, kvtest::BodyKind::Kinematic);
    Frames(3);
    EXPECT_EQ(next->entries, 1);
    EXPECT_EQ(logs().Count(LogLevel::Error, "Exception in OnTriggerEnter of Sensor on 'Zone': trigger boom"),
              1);
    EXPECT_EQ(after->updates, 3);
}

}  // namespace

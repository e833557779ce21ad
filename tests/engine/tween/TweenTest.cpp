/*
 * Runs tweens on the fixture's fixed clock of 0.02 s per frame and compares the values they write
 * with results worked out by hand or by separate formulas. A test creates a tween, steps whole
 * frames and reads the target, so 25 frames are half of a one-second tween. Beyond easing, the
 * tests pin down loops, delays, early ends, destroyed targets, update order and callbacks. Many
 * setters and callbacks capture locals by reference, so those locals must outlive the tween's last
 * update.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/fx/Material.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

using TweenTest = kvtest::EngineTest;

constexpr float kPi = 3.14159265358979f;
// c1 sets how far the back eases overshoot: InBack dips to about -0.1 near t = 0.42. c3 = c1 + 1
// makes the cubic end on c3 - c1 = 1, and c2 is the enlarged overshoot for the InOut form, where
// each half covers half the range.
constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1.0f;

// Four parabolas of equal steepness, each shifted so that neighbours meet at 1. The second starts
// at t = 1/2.75 with 0.25 + 0.75 = 1 and dips to 0.75 in its middle; the last gives 0.015625 +
// 0.984375 = 1 at t = 1.
float OutBounce(float t) {
    const float n = 7.5625f, d = 2.75f;
    auto at = [&](float offset, float add) { return n * (t - offset / d) * (t - offset / d) + add; };
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) return at(1.5f, 0.75f);
    if (t < 2.5f / d) return at(2.25f, 0.9375f);
    return at(2.625f, 0.984375f);
}

// One row of the ease table: the engine's enumerator, a label for failure messages and the
// expected curve from progress 0..1 to eased value.
struct EaseCase {
    Ease ease;
    const char* name;
    std::function<float(float)> formula;
};

// The closed forms of the standard eases, written out independently of the engine.
const std::vector<EaseCase>& EaseCases() {
    static const std::vector<EaseCase> cases = {
        {Ease::Linear, "Linear", [](float t) { return t; }},
        {Ease::InSine, "InSine", [](float t) { return 1 - std::cos(t * kPi / 2); }},
        {Ease::OutSine, "OutSine", [](float t) { return std::sin(t * kPi / 2); }},
        {Ease::InOutSine, "InOutSine", [](float t) { return -(std::cos(kPi * t) - 1) / 2; }},
        {Ease::InQuad, "InQuad", [](float t) { return t * t; }},
        {Ease::OutQuad, "OutQuad", [](float t) { return 1 - (1 - t) * (1 - t); }},
        {Ease::InOutQuad, "InOutQuad",
         [](float t) { return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2; }},
        {Ease::InCubic, "InCubic", [](float t) { return t * t * t; }},
        {Ease::OutCubic, "OutCubic", [](float t) { return 1 - std::pow(1 - t, 3.0f); }},
        {Ease::InOutCubic, "InOutCubic",
         [](float t) { return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2; }},
        {Ease::InQuart, "InQuart", [](float t) { return std::pow(t, 4.0f); }},
        {Ease::OutQuart, "OutQuart", [](float t) { return 1 - std::pow(1 - t, 4.0f); }},
        {Ease::InOutQuart, "InOutQuart",
         [](float t) { return t < 0.5f ? 8 * std::pow(t, 4.0f) : 1 - std::pow(-2 * t + 2, 4.0f) / 2; }},
        {Ease::InQuint, "InQuint", [](float t) { return std::pow(t, 5.0f); }},
        {Ease::OutQuint, "OutQuint", [](float t) { return 1 - std::pow(1 - t, 5.0f); }},
        {Ease::InOutQuint, "InOutQuint",
         [](float t) { return t < 0.5f ? 16 * std::pow(t, 5.0f) : 1 - std::pow(-2 * t + 2, 5.0f) / 2; }},
        {Ease::InExpo, "InExpo", [](float t) { return std::pow(2.0f, 10 * t - 10); }},
        {Ease::OutExpo, "OutExpo", [](float t) { return 1 - std::pow(2.0f, -10 * t); }},
        {Ease::InOutExpo, "InOutExpo",
         [](float t) {
             // Both branches give 0.5 at t = 0.5, since 2^0 / 2 = (2 - 2^0) / 2, so the curve has
             // no jump where the halves meet.
             return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
         }},
        {Ease::InCirc, "InCirc", [](float t) { return 1 - std::sqrt(1 - t * t); }},
        {Ease::OutCirc, "OutCirc", [](float t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
        {Ease::InOutCirc, "InOutCirc",
         [](float t) {
             // Each half is a quarter circle scaled to half size; the root reaches 0 at t = 0.5,
             // where both branches give 0.5.
             return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                             : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
         }},
        {Ease::InElastic, "InElastic",
         [](float t) { return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * kPi / 3)); }},
        {Ease::OutElastic, "OutElastic",
         [](float t) { return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1; }},
        {Ease::InOutElastic, "InOutElastic",
         [](float t) {
             // With this factor the sine is -1 at t = 0.5, because (10 - 11.125) * k = -pi / 2.
             // The first half then gives 1/2 and the second -1/2 + 1, so they join.
             const float k = 2 * kPi / 4.5f;
             return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * k)) / 2
                             : std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * k) / 2 + 1;
         }},
        {Ease::InBack, "InBack", [](float t) { return c3 * t * t * t - c1 * t * t; }},
        {Ease::OutBack, "OutBack",
         [](float t) { return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f); }},
        {Ease::InOutBack, "InOutBack",
         [](float t) {
             // At t = 0.5 the first branch is ((c2 + 1) - c2) / 2 = 0.5 whatever c2 is, so
             // changing the overshoot does not break the join.
             return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((c2 + 1) * 2 * t - c2)) / 2
                             : (std::pow(2 * t - 2, 2.0f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
         }},
        {Ease::InBounce, "InBounce", [](float t) { return 1 - OutBounce(1 - t); }},
        {Ease::OutBounce, "OutBounce", [](float t) { return OutBounce(t); }},
        {Ease::InOutBounce, "InOutBounce",
         [](float t) { return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2; }},
    };
    return cases;
}

// The tests take a new object's position to be the origin and its scale to be 1; several expected
// values are worked out from that.
Transform* NewTransform(const char* name = "t") {
    return GameObject::Create(name)->transform();
}

// A float tween of 1 s from 0 to 1 on the fixed 0.02 s clock, sampled at whole frames.
TEST_F(TweenTest, EaseTableMatchesTheFormulasOnAFixedClock) {
    // Linear plus ten families with In, Out and InOut forms make 31. A new ease has to get a row
    // and a new count here.
    ASSERT_EQ(EaseCases().size(), 31u) << "every ease but Unset has a row";
    for (const EaseCase& c : EaseCases()) {
        // Starts outside the tween's end values, so a setter that never ran cannot pass for a
        // correct early sample.
        float value = -1.0f;
        Tween t =
            Tweens::To<float>([] { return 0.0f; }, [&](float v) { value = v; }, 1.0f, 1.0f).SetEase(c.ease);
        int frame = 0;
        // The samples are at 0.1, 0.48, 0.8 and 0.98 s, two on each side of the switch at 0.5 in
        // the InOut forms. They must ascend, because only the difference to the previous sample is
        // stepped.
        for (int sample : {5, 24, 40, 49}) {
            Frames(sample - frame);
            frame = sample;
            float at = 0.02f * static_cast<float>(sample);
            EXPECT_NEAR(value, c.formula(at), 2e-4f) << c.name << " at " << at;
        }
        // Frame 50 completes the second. The tween has to be over before the next row, since its
        // setter writes to this iteration's local.
        Frame();
        EXPECT_FLOAT_EQ(value, 1.0f) << c.name << " ends on its value";
        EXPECT_FALSE(t.IsActive()) << c.name;
    }
    // Checked apart from the table because the closed form gives 2^-10, about 0.001, at t = 0,
    // while the engine must give exactly 0.
    EXPECT_FLOAT_EQ(EaseEvaluate(Ease::InExpo, 0.0f), 0.0f) << "exactly 0 at the start";
    EXPECT_FLOAT_EQ(EaseEvaluate(Ease::Unset, 0.3f), EaseEvaluate(Ease::OutQuad, 0.3f)) << "default ease";
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    Transform* t = NewTransform();
    Tweens::Move(t, {10, 0, 0}, 1.0f);
    Frames(25);
    // Frame 25 is t = 0.5, where OutQuad gives 1 - 0.5 * 0.5 = 0.75; a linear default would give 5
    // instead of 7.5.
    EXPECT_NEAR(t->position().x, 10.0f * 0.75f, 1e-4f);
}

// One looped move from x = 0 to x = 10 with cycles of one second, or 50 frames. Samples must be in
// ascending frame order, and endX is compared only when the loop count is finite.
struct LoopCase {
    const char* name;
    int loops;
    LoopType type;
    Ease ease;
    std::vector<std::pair<int, float>> samples;  // frame (of 0.02 s), expected x
    int completeFrame;                           // the frame OnComplete runs in, -1 never
    float endX;
};

TEST_F(TweenTest, LoopsFollowTheirTypeAndCompleteOnce) {
    // Frame 55 of the restart row is 1.1 s, 0.1 s into the second cycle, hence x = 1. Frame 75 of
    // the incremental row is halfway through a second cycle that runs from 10 to 20, hence 15.
    const std::vector<LoopCase> cases = {
        {"restart x3", 3, LoopType::Restart, Ease::Linear, {{25, 5}, {55, 1}, {75, 5}, {125, 5}}, 150, 10},
        {"yoyo x2", 2, LoopType::Yoyo, Ease::Linear, {{25, 5}, {50, 10}, {75, 5}, {90, 2}}, 100, 0},
        // 1.26 s is 0.26 s into the way back: OutQuad(1 - 0.26) = 0.9324.
        {"yoyo runs the ease backwards",
         2,
         LoopType::Yoyo,
         Ease::OutQuad,
         {{25, 7.5f}, {63, 9.324f}},
         100,
         0},
        {"incremental x2", 2, LoopType::Incremental, Ease::Linear, {{25, 5}, {75, 15}}, 100, 20},
        {"infinite restart", -1, LoopType::Restart, Ease::Linear, {{25, 5}, {525, 5}}, -1, 0},
        {"infinite yoyo", -1, LoopType::Yoyo, Ease::Linear, {{125, 5}, {150, 10}, {175, 5}}, -1, 0},
    };
    for (const LoopCase& c : cases) {
        Transform* t = NewTransform();
        int completions = 0, completedAt = -1, frame = 0;
        Tween tween =
            Tweens::Move(t, {10, 0, 0}, 1.0f).SetEase(c.ease).SetLoops(c.loops, c.type).OnComplete([&] {
                ++completions;
                completedAt = Time::frameCount();
            });
        // Taken before any frame is stepped, so the difference to completedAt counts the frames
        // since the tween was made.
        int start = Time::frameCount();
        for (auto [at, x] : c.samples) {
            Frames(at - frame);
            frame = at;
            EXPECT_NEAR(t->position().x, x, 1e-3f) << c.name << " frame " << at;
        }
        // Endless loops have no end value for Complete to apply, so Kill is needed to stop the
        // tween before its callback's captured locals go away.
        if (c.completeFrame < 0) {
            EXPECT_TRUE(tween.IsActive()) << c.name;
            tween.Complete();
            EXPECT_TRUE(tween.IsActive()) << c.name << ": Complete does nothing on endless loops";
            tween.Kill();
        } else {
            // Runs five frames past the expected end, so a callback that fired again or a late
            // write would show up.
            Frames(c.completeFrame - frame + 5);
            EXPECT_EQ(completions, 1) << c.name;
            EXPECT_EQ(completedAt - start, c.completeFrame) << c.name;
            EXPECT_NEAR(t->position().x, c.endX, 1e-4f) << c.name;
        }
        EXPECT_FALSE(tween.IsActive()) << c.name;
        Object::DestroyImmediate(t->gameObject());
    }
}

TEST_F(TweenTest, DelayWaitsAndReadsTheStartWhenItEnds) {
    Transform* t = NewTransform();
    // The 0.5 s delay takes 25 frames. The position changes after 20 of them, which tells a start
    // value read at creation from one read when the delay ends.
    Tween tween = Tweens::Move(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f);
    Frames(20);
    EXPECT_FLOAT_EQ(t->position().x, 0.0f);
    EXPECT_FALSE(tween.IsPlaying()) << "still waiting";
    t->SetPosition({4, 0, 0});  // moved by someone else before the tween begins
    Frames(5);                  // 0.5 s: the delay ends, nothing played yet
    EXPECT_FLOAT_EQ(t->position().x, 4.0f);
    Frames(25);
    // Halfway from 4 to 10 is 7; had the start been read at creation, the result would be 5.
    EXPECT_NEAR(t->position().x, 7.0f, 1e-4f) << "halfway from where it was when the delay ended";
    Frames(25);
    EXPECT_FLOAT_EQ(t->position().x, 10.0f);
    EXPECT_FALSE(tween.IsActive());
}

// Each row ends a linear move at its halfway point, x = 5, in a different way. Plain kills leave 5
// and run no callback; the completing forms jump to 10 and run it once.
TEST_F(TweenTest, KillAndCompleteDecideValueAndCallback) {
    struct Case {
        const char* name;
        std::function<void(Tween&, Transform*)> end;
        float x;
        int callbacks;
    };
    const std::vector<Case> cases = {
        {"Kill(false) leaves the value", [](Tween& t, Transform*) { t.Kill(false); }, 5.0f, 0},
        {"Kill(true) completes", [](Tween& t, Transform*) { t.Kill(true); }, 10.0f, 1},
        {"Complete applies the end", [](Tween& t, Transform*) { t.Complete(); }, 10.0f, 1},
        {"Tweens::Kill of the target", [](Tween&, Transform* tr) { EXPECT_EQ(Tweens::Kill(tr), 1); }, 5.0f,
         0},
        {"Tweens::Kill completing", [](Tween&, Transform* tr) { Tweens::Kill(tr, true); }, 10.0f, 1},
        {"Tweens::Complete of the target", [](Tween&, Transform* tr) { EXPECT_EQ(Tweens::Complete(tr), 1); },
         10.0f, 1},
    };
    for (const Case& c : cases) {
        Transform* t = NewTransform();
        int callbacks = 0;
        Tween tween =
            Tweens::Move(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++callbacks; });
        Frames(25);
        c.end(tween, t);
        EXPECT_FALSE(tween.IsActive()) << c.name;
        EXPECT_FALSE(Tweens::IsTweening(t)) << c.name;
        // The move had 25 frames left, so 30 more would carry a tween that was not really ended to
        // 10.
        Frames(30);
        EXPECT_NEAR(t->position().x, c.x, 1e-4f) << c.name;
        EXPECT_EQ(callbacks, c.callbacks) << c.name;
        // The handle stays safe after the end: every call does nothing.
        tween.Complete();
        tween.Kill(true);
        tween.SetEase(Ease::InQuad).SetLoops(3).OnComplete([&] { ++callbacks; });
        // OnComplete was set again on the ended tween just above, so an unchanged count shows that
        // a late callback is neither stored for later nor run at once.
        EXPECT_EQ(callbacks, c.callbacks) << c.name;
    }
}

TEST_F(TweenTest, CompleteBeforeTheStartReadsTheStartFirst) {
    Transform* t = NewTransform();
    t->SetPosition({3, 0, 0});
    // The tween is still in its two-second delay when Complete is called and has not read its
    // start. An even number of yoyo cycles ends on the start value, so a start that was not read
    // first would not give 3.
    Tween tween = Tweens::Move(t, {10, 0, 0}, 1.0f).SetDelay(2.0f).SetLoops(2, LoopType::Yoyo);
    tween.Complete();
    EXPECT_FLOAT_EQ(t->position().x, 3.0f) << "a yoyo of two cycles ends where it started";
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensOnly) {
    Transform* scaled = NewTransform("scaled");
    Transform* unscaled = NewTransform("unscaled");
    Tweens::Move(scaled, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Tweens::Move(unscaled, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).SetUnscaled();
    Frames(10);
    Time::SetTimeScale(0.0f);
    // Both were at 2 after ten frames. In these 25 frames the unscaled tween gains 5 and the
    // scaled one stays put.
    Frames(25);
    EXPECT_NEAR(scaled->position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(unscaled->position().x, 7.0f, 1e-4f);
    Time::SetTimeScale(0.5f);
    Frames(10);
    // Ten frames at half speed are 0.1 s of scaled time, which adds 1 to the frozen 2.
    EXPECT_NEAR(scaled->position().x, 3.0f, 1e-4f) << "half speed";
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenSilently) {
    GameObject* go = GameObject::Create("doomed");
    int callbacks = 0;
    Tween tween = Tweens::Move(go->transform(), {10, 0, 0}, 1.0f).OnComplete([&] { ++callbacks; });
    float value = 0.0f;
    // This tween writes to a local through lambdas and has no target of its own; SetTarget ties
    // its life to the object. The move above covers the other case, a target that is a component
    // of the destroyed object.
    Tween tied =
        Tweens::To<float>([] { return 0.0f; }, [&](float v) { value = v; }, 1.0f, 1.0f).SetTarget(go);
    Frames(10);
    Object::Destroy(go);
    EXPECT_TRUE(tween.IsActive()) << "the target lives until the end of the frame";
    Frame();
    // Read after the frame in which the object goes away, so the comparison below covers only
    // later frames. The 60 frames that follow exceed the tweens' remaining time.
    float last = value;
    Frames(60);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(tied.IsActive());
    EXPECT_EQ(callbacks, 0);
    EXPECT_FLOAT_EQ(value, last) << "no write after the target is gone";
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
    // Ended tweens must also leave the engine's list, not merely report themselves as inactive.
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, TweensOfOnePropertyUpdateInCreationOrder) {
    Transform* t = NewTransform();
    Tweens::Move(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Tween later = Tweens::Move(t, {-10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Frames(25);
    // The later one reads its start after the first one's first write (0.2) and writes last.
    EXPECT_NEAR(t->position().x, 0.2f + (-10.0f - 0.2f) * 0.5f, 1e-4f);
    // After 25 frames x is -4.9, written by the later tween. With that one gone, the first writes
    // 10 * 0.52 = 5.2 on frame 26, since it works from its stored start and not from the current
    // position.
    later.Kill();
    Frame();
    EXPECT_NEAR(t->position().x, 5.2f, 1e-4f) << "the first one goes on from its own start";
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
    Transform* t = NewTransform();
    // Declared before the first tween because the callback assigns it; both handles are captured
    // by reference and must outlive the callback.
    Tween second;
    Tween first = Tweens::Move(t, {1, 0, 0}, 0.1f).SetEase(Ease::Linear).OnComplete([&] {
        first.Kill();  // already ending: nothing happens
        second = Tweens::Move(t, {1, 5, 0}, 0.1f).SetEase(Ease::Linear);
        EXPECT_FLOAT_EQ(t->position().y, 0.0f) << "a tween made in a callback waits for the next update";
    });
    // 0.1 s is five frames, so the callback runs in the last of these. The second tween then needs
    // five full frames of its own.
    Frames(5);
    EXPECT_TRUE(second.IsActive());
    EXPECT_FLOAT_EQ(t->position().y, 0.0f);
    Frames(5);
    EXPECT_NEAR(t->position().y, 5.0f, 1e-4f);
    EXPECT_FALSE(second.IsActive());
}

TEST_F(TweenTest, RotationsTakeTheShortestWayOrTheGivenAxis) {
    Transform* euler = NewTransform("euler");
    euler->SetEulerAngles({0, 350, 0});
    Tweens::Rotate(euler, {0, 10, 0}, 1.0f).SetEase(Ease::Linear);
    Frames(25);
    // The short way is 20 degrees, so its midpoint is 0. Interpolating the raw angles from 350
    // down to 10 would be at 180 here.
    EXPECT_NEAR(Quaternion::Angle(euler->rotation(), Quaternion::Euler(0, 0, 0)), 0.0f, 0.05f)
        << "350 -> 10 via 0";

    Transform* half = NewTransform("half");
    // Half a turn has two equally short ways, so the end rotations alone cannot decide the
    // direction; the given axis does.
    Tween spin = Tweens::RotateBy(half, Vector3::forward, 180.0f, 1.0f).SetEase(Ease::Linear).SetLoops(-1);
    // Stored before the first frame as the reference direction. The signed angle against it shows
    // both how far and which way the object turned.
    glm::vec3 right0 = half->right();
    Frames(25);
    EXPECT_NEAR(Vector3::SignedAngle(right0, half->right(), Vector3::forward), 90.0f, 0.05f);
    Frames(12);  // 0.74 s: keeps turning the same way past 90
    EXPECT_NEAR(Vector3::SignedAngle(right0, half->right(), Vector3::forward), 133.2f, 0.05f);
    Frames(30);  // 1.34 s: restarted from the start rotation
    // 1.34 s is 0.34 s into the second cycle, and 0.34 * 180 = 61.2 degrees.
    EXPECT_NEAR(Vector3::SignedAngle(right0, half->right(), Vector3::forward), 61.2f, 0.05f);
    spin.Kill();

    Transform* local = NewTransform("local");
    // The parent has finished at 10 degrees about y, so a tween that set the world rotation
    // instead of the local one would miss the local angle checked below.
    local->SetParent(euler);
    Tweens::LocalRotate(local, {60, 0, 0}, 0.5f);
    Frames(30);
    EXPECT_NEAR(local->localEulerAngles().x, 60.0f, 0.01f);
}

TEST_F(TweenTest, PathMovesAtConstantSpeedAlongItsSegments) {
    Transform* t = NewTransform();
    // The path starts at the object's own position, the origin, so the segments are 10 and 5 units
    // long and 1.5 s gives 10 units per second. With equal time per segment, the first check would
    // find z near 6.67 instead of 5.
    Tweens::Path(t, {{0, 0, 10}, {0, 5, 10}}, 1.5f).SetEase(Ease::Linear);
    Frames(25);  // 0.5 s of 1.5: 5 of 15 units
    EXPECT_NEAR(glm::distance(t->position(), glm::vec3(0, 0, 5)), 0.0f, 1e-3f);
    Frames(35);  // 1.2 s: 12 units, 2 up the second segment
    EXPECT_NEAR(glm::distance(t->position(), glm::vec3(0, 2, 10)), 0.0f, 1e-3f);
    Frames(20);
    EXPECT_NEAR(glm::distance(t->position(), glm::vec3(0, 5, 10)), 0.0f, 1e-5f);
}

TEST_F(TweenTest, ShakeMovesAboutTheStartAndReturnsToIt) {
    Transform* t = NewTransform();
    // A start away from the origin shows that the offsets are added to the starting position and
    // do not replace it.
    t->SetLocalPosition({1, 2, 3});
    Tween shake = Tweens::ShakePosition(t, 0.5f, 0.4f, 10, 90.0f, true).SetEase(Ease::Linear);
    float farthest = 0.0f;
    // Covers 24 of the 25 frames, all before the end, so the final return to the start is not part
    // of the measurement.
    for (int i = 0; i < 24; ++i) {
        Frame();
        farthest = std::max(farthest, glm::distance(t->localPosition(), glm::vec3(1, 2, 3)));
    }
    EXPECT_GT(farthest, 0.1f) << "visible";
    EXPECT_LE(farthest, 0.4f + 1e-4f) << "never beyond the strength";
    Frames(2);
    EXPECT_FALSE(shake.IsActive());
    // Compared exactly: the end must restore the stored start, not a sum with a tiny offset left
    // in it.
    EXPECT_EQ(t->localPosition(), glm::vec3(1, 2, 3));
}

TEST_F(TweenTest, ColourScaleAndFloatTweens) {
    Material* m = Material::Create("m", Colors::white);
    Transform* t = NewTransform();
    // Captured by reference by both lambdas below, so the tween must be gone before this goes out
    // of scope; KillAll at the end sees to that.
    glm::vec3 v{0.0f};
    Tweens::MaterialColor(m, Colors::black, 1.0f).SetEase(Ease::Linear);
    Tweens::Scale(t, 3.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::To<glm::vec3>([&] { return v; }, [&](glm::vec3 x) { v = x; }, {2, 4, 6}, 1.0f)
        .SetEase(Ease::Linear);
    Image* image = GameObject::Create("fill")->AddComponent<Image>();
    Tweens::Fill(image, 0.0f, 1.0f).SetEase(Ease::Linear);
    Tweens::GraphicColor(image, Colors::clear, 1.0f).SetEase(Ease::Linear);
    // Stops halfway so that each tween is still active and each expected value is the mean of
    // start and end: the scale goes from 1 to 3 and gives 2, and v.z goes from 0 to 6 and gives 3.
    Frames(25);
    EXPECT_NEAR(image->fillAmount(), 0.5f, 1e-4f);
    EXPECT_NEAR(image->color.w, 0.5f, 1e-4f);
    EXPECT_NEAR(m->color().x, 0.5f, 1e-4f);
    // White and black are both opaque, so the material's alpha must stay at 1 while its colour
    // channels fade.
    EXPECT_FLOAT_EQ(m->color().w, 1.0f);
    EXPECT_NEAR(t->localScale().y, 2.0f, 1e-4f);
    EXPECT_NEAR(v.z, 3.0f, 1e-4f);
    // The count matches the five tweens started above, the two on the same image being counted
    // separately.
    EXPECT_EQ(Tweens::KillAll(), 5);
}

}  // namespace

/*
 * Checks the helper functions of the foundation and core folders: closest-target searches, values
 * moved over time, jumps, turning, material tinting, formatting, rect edges, array helpers and
 * JSON arrays. Helpers that run over several frames are started from a Starter component inside
 * its Update, and the tests then step frames of a chosen length and compare the recorded results.
 * The searches in the physics world need objects with colliders, while the plain transform tests
 * use bare objects. Most expected values are exact, because frame lengths and distances are picked
 * to divide evenly.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/fx/Material.h"
#include "engine/fx/Renderer.h"
#include "engine/physics/Collider.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Vector3Helper.h"
#include "game/foundation/JsonUtilityArray.h"
#include "game/foundation/KVTool.h"
#include "game/foundation/KVTransformExtensions.h"
#include "game/foundation/KvArrayExtensions.h"
#include "game/foundation/KvFloatExtensions.h"
#include "game/foundation/KvRectTransformExtensions.h"
#include "game/foundation/LayerMaskHelper.h"
#include "game/foundation/TransformHelper.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// Runs `action` in its first Update, so that a routine starts inside a frame of known length.
class Starter : public Behaviour {
public:
    std::function<void(Starter&)> action;
    std::function<void()> everyUpdate;
    void Update() override {
        if (action) {
            // The function is moved to a local and the member cleared before the call, so it runs
            // once and stays alive even if the action assigns a new one. The explicit nullptr is
            // needed because a moved-from std::function is left in an unspecified state.
            auto a = std::move(action);
            action = nullptr;
            a(*this);
        }
        // Runs after the action, so in the first frame a routine is started before this callback
        // changes the scene.
        if (everyUpdate) everyUpdate();
    }
};

class KVToolTest : public kvtest::EngineTest {
protected:
    engine::EngineSettings MakeSettings() override {
        auto s = EngineTest::MakeSettings();
        s.maximumDeltaTime = 1.0f;  // frames of a whole second in the tables below
        return s;
    }
    Starter* MakeStarter() { return GameObject::Create("starter")->AddComponent<Starter>(); }
};

// An empty component that serves as a marker for the component search and as something to disable
// in the array test.
class Target : public Behaviour {};

// Makes an object with nothing but a transform at world position p; having no collider, it can't
// be found by a physics search.
Transform* At(const std::string& name, const glm::vec3& p) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(p);
    return go->transform();
}

TEST_F(KVToolTest, GetClosestTransformKeepsTheFirstOfEquals) {
    Transform* a = At("a", {2, 0, 0});
    Transform* b = At("b", {-2, 0, 0});
    Transform* c = At("c", {0, 3, 0});
    Transform* gone = At("gone", {0, 0, 0.5f});
    Ref<Transform> goneRef(gone);
    // The Ref was taken before the object is destroyed and reads as empty afterwards. At distance
    // 0.5 this entry would win if it were still counted.
    Object::DestroyImmediate(gone->gameObject());
    struct Case {
        const char* what;
        std::vector<Ref<Transform>> list;
        Transform* expected;
    };
    // Here a and b are both at distance 2 and c is at 3, so list order decides between a and b.
    const Case cases[] = {
        {"empty", {}, nullptr},
        {"equal distances: the first", {Ref<Transform>(a), Ref<Transform>(b), Ref<Transform>(c)}, a},
        {"equal distances, other order", {Ref<Transform>(b), Ref<Transform>(a)}, b},
        {"strictly nearest", {Ref<Transform>(c), Ref<Transform>(b)}, b},
        {"destroyed entries are passed over", {goneRef, Ref<Transform>(c)}, c},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        EXPECT_EQ(KVTool::GetClosestTransform(cs.list, glm::vec3(0.0f)), cs.expected);
    }
    // The same search must also accept a list of raw pointers.
    std::vector<Transform*> raw{c, a};
    EXPECT_EQ(KVTool::GetClosestTransform(raw, glm::vec3(0.0f)), a);
}

TEST_F(KVToolTest, IsInRangeIsInclusive) {
    struct Case {
        glm::vec3 position;
        float range;
        bool expected;
    };
    // The offset (3, 4, 0) has a length of exactly 5, so a range of 5 includes it and 4.999
    // doesn't. A range of 0 still holds the point itself.
    const Case cases[] = {{{3, 4, 0}, 5.0f, true}, {{3, 4, 0}, 4.999f, false}, {{0, 0, 0}, 0.0f, true}};
    for (const Case& c : cases)
        EXPECT_EQ(Vector3Helper::IsInRange({0, 0, 0}, c.position, c.range), c.expected);
}

TEST_F(KVToolTest, MoveValueFrameTables) {
    struct Case {
        const char* what;
        float start, target, duration, frame;
        std::vector<float> calls;
    };
    // Each call reports start plus the covered share of the way. Going from 0.5 to 2.5 in 0.5 s, a
    // frame of 0.125 s covers a quarter, or 0.5, which gives 1, 1.5, 2 and 2.5. A frame longer
    // than the duration is cut to one call with the target. Without a duration there is no call at
    // all, so the target isn't reported either.
    const Case cases[] = {
        {"quarter-second frames", 1, 0, 0.5f, 0.25f, {0.5f, 0.0f}},
        {"one-second frames", 1, 0, 0.5f, 1.0f, {0.0f}},
        {"upwards", 0.5f, 2.5f, 0.5f, 0.125f, {1.0f, 1.5f, 2.0f, 2.5f}},
        {"no duration", 1, 0, 0.0f, 0.25f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> calls;
        Starter* s = MakeStarter();
        // The lambdas capture locals by reference, which holds because the frames run, and the
        // starter is destroyed, before those locals go out of scope.
        s->action = [&](Starter& self) {
            self.StartRoutine(
                KVTool::MoveValue([&](float v) { calls.push_back(v); }, c.start, c.target, c.duration));
        };
        // The longest row needs four calls; the remaining frames show that none follow after the
        // end.
        Frames(8, c.frame);
        ASSERT_EQ(calls.size(), c.calls.size());
        for (size_t i = 0; i < calls.size(); ++i) EXPECT_NEAR(calls[i], c.calls[i], 1e-5f);
        // Removes this row's starter, so that its routine can't run on into the next row.
        Object::DestroyImmediate(s->gameObject());
    }
}

TEST_F(KVToolTest, MoveValueWithACurve) {
    std::vector<float> calls;
    Starter* s = MakeStarter();
    // Progress p is handed on as p²: 0.25 of the way at half time.
    AnimationCurve square({{0, 0, 0, 0}, {1, 1, 2, 2}});
    s->action = [&](Starter& self) {
        self.StartRoutine(KVTool::MoveValue([&](float v) { calls.push_back(v); }, square, 2.0f, 6.0f, 1.0f));
    };
    Frames(4, 0.5f);
    // One second in half-second frames gives two calls. At half time the curve is at 0.25, so the
    // first value is 2 + 4 * 0.25 = 3, and the second is the target 6.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NEAR(calls[0], 2.0f + 4.0f * square.Evaluate(0.5f), 1e-5f);
    EXPECT_NEAR(calls[1], 6.0f, 1e-5f);
}

TEST_F(KVToolTest, DynamicDoJumpFollowsAMovingTarget) {
    Transform* hopper = At("hopper", {0, 0, 0});
    Transform* target = At("target", {10, 0, 0});
    // The arc is 0 at both ends and 1 in the middle, so it adds no height at take-off or landing.
    AnimationCurve arc({{0, 0, 4, 4}, {0.5f, 1, 0, 0}, {1, 0, -4, -4}});
    int completed = 0;
    Starter* s = MakeStarter();
    int frame = 0;
    s->everyUpdate = [&] {
        // The target moves one unit along z in each of the first four frames, which is the whole
        // flight of 1 s at 0.25 s a frame.
        if (++frame <= 4) target->SetPosition(target->position() + glm::vec3(0, 0, 1));
    };
    s->action = [&](Starter& self) {
        self.StartRoutine(
            TransformHelper::DynamicDoJump(hopper, target, {0, 1, 0}, arc, 2.0f, 1.0f, [&] { ++completed; }));
    };
    Frames(2, 0.25f);
    EXPECT_EQ(completed, 0);
    EXPECT_GT(hopper->position().y, 1.0f);  // in the air
    Frames(2, 0.25f);
    EXPECT_EQ(completed, 0);
    // After the fourth frame the second is over and the hopper is at the target plus the offset,
    // yet the callback hasn't run; it follows in a later frame. Code that waits for the callback
    // must allow for that gap.
    EXPECT_EQ(hopper->position(), target->position() + glm::vec3(0, 1, 0));
    Frames(3, 0.25f);
    EXPECT_EQ(completed, 1);
    // The target ended at (10, 0, 4), and the offset adds 1 to y.
    EXPECT_EQ(hopper->position(), glm::vec3(10, 1, 4));
}

TEST_F(KVToolTest, DynamicDoJumpWithoutDurationLandsAtOnce) {
    Transform* hopper = At("hopper", {0, 0, 0});
    Transform* target = At("target", {0, 0, 5});
    int completed = 0;
    Starter* s = MakeStarter();
    s->action = [&](Starter& self) {
        self.StartRoutine(
            TransformHelper::DynamicDoJump(hopper, target, {0, 0, 0}, {}, 1.0f, 0.0f, [&] { ++completed; }));
        // Checked inside the action: without a duration the jump and its callback are finished
        // before StartRoutine returns, so a caller's callback must cope with running that early.
        EXPECT_EQ(completed, 1);
    };
    Frame();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(hopper->position(), glm::vec3(0, 0, 5));
    EXPECT_NEAR(hopper->forward().z, 1.0f, 1e-5f);
}

TEST_F(KVToolTest, DynamicDoJumpStopsWhenTheTargetIsDestroyed) {
    Transform* hopper = At("hopper", {0, 0, 0});
    Transform* target = At("target", {0, 0, 5});
    int completed = 0;
    Starter* s = MakeStarter();
    s->action = [&](Starter& self) {
        self.StartRoutine(
            TransformHelper::DynamicDoJump(hopper, target, {0, 0, 0}, {}, 1.0f, 1.0f, [&] { ++completed; }));
    };
    Frame(0.25f);
    Object::DestroyImmediate(target->gameObject());
    // Two seconds pass, twice the duration, so a callback that was still due would have come by
    // now.
    Frames(8, 0.25f);
    EXPECT_EQ(completed, 0);
    // Exactly one warning shows that the routine ends at the lost target and doesn't go on to
    // report it each frame.
    EXPECT_EQ(logs().Count(LogLevel::Warning, "DynamicDoJump"), 1);
}

TEST_F(KVToolTest, SearchesThroughThePhysicsWorld) {
    GameObject* near = kvtest::MakeSphere("near", {2, 0, 0}, 0.5f);
    GameObject* twin = kvtest::MakeSphere("twin", {-2, 0, 0}, 0.5f);
    GameObject* plain = kvtest::MakeSphere("plain", {1, 0, 0}, 0.5f);
    GameObject* behind = kvtest::MakeSphere("behind", {0, 0, -3}, 0.5f);
    // Lies 30 units away, outside the search radius of 10, and carries neither tag nor Target.
    kvtest::MakeSphere("far", {0, 0, 30}, 0.5f);
    for (GameObject* go : {near, twin, behind}) {
        go->AddComponent<Target>();
        go->SetTag("Enemy");
    }
    plain->SetTag("Player");
    // `plain` is nearer but has no Target; `near` and `twin` tie and `near` came first.
    EXPECT_EQ(KVTool::FindClosestComponent<Target>({0, 0, 0}, 10.0f), near->GetComponent<Target>());
    // The closest sphere surface is 0.5 from the origin, so a radius of 0.1 touches nothing and
    // the result is null.
    EXPECT_EQ(KVTool::FindClosestComponent<Target>({0, 0, 0}, 0.1f), nullptr);
    EXPECT_EQ(KVTool::FindClosestTransform("Enemy", {0, 0, 0}, 10.0f), near->transform());
    EXPECT_EQ(KVTool::FindClosestTransform("Player", {0, 0, 0}, 10.0f), plain->transform());
    // From z = -5 the sphere at z = -3 is 2 away, while the other enemies are more than 5 away and
    // out of range.
    EXPECT_EQ(KVTool::FindClosestTransform("Enemy", {0, 0, -5}, 3.0f), behind->transform());
    Transform* eye = At("eye", {0, 0, 0});
    // Facing +z: `near` and `twin` are beside it (a dot product of zero counts as ahead), `behind` behind.
    EXPECT_EQ(KVTool::FindNearestForwardTarget("Enemy", eye, 10.0f), near->transform());
    eye->SetRotation(Quaternion::Euler(0, -90, 0));  // facing -x
    // Facing -x, twin is ahead and near is behind. The sphere called behind is now at the side,
    // but at distance 3 it loses to twin at 2 in any case.
    EXPECT_EQ(KVTool::FindNearestForwardTarget("Enemy", eye, 10.0f), twin->transform());
    eye->SetRotation(Quaternion::identity);
    // Seen from z = 0.5, near and twin lie 0.5 back along the view direction, so their dot
    // products turn negative.
    eye->SetPosition({0, 0, 0.5f});  // now all three are behind it
    EXPECT_EQ(KVTool::FindNearestForwardTarget("Enemy", eye, 10.0f), nullptr);
}

TEST_F(KVToolTest, TurnIsLimitedBySpeedTimesFrameTime) {
    Transform* origin = At("origin", {0, 0, 0});
    Transform* target = At("target", {10, 0, 0});
    Starter* s = MakeStarter();
    s->everyUpdate = [&] { KVTool::Turn(origin, target, 90.0f); };
    // 90 degrees a second over half a second allows 45 degrees.
    Frame(0.5f);
    EXPECT_NEAR(origin->eulerAngles().y, 45.0f, 1e-3f);
    // Three more frames would allow another 135 degrees, but the turn stops at 90, where the
    // origin faces the target on +x.
    Frames(3, 0.5f);
    EXPECT_NEAR(origin->eulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(KVToolTest, SetRendererColorTintsTheRenderersOwnMaterials) {
    GameObject* go = GameObject::Create("crate");
    auto* renderer = go->AddComponent<MeshRenderer>();
    Material* shared = Material::Create("Wood");
    // One material fills both slots, so the test can see that each slot ends up with a tinted
    // material other than the shared one.
    renderer->SetSharedMaterials({Ref<Material>(shared), Ref<Material>(shared)});
    Color tint{1, 0, 0, 0.5f};
    KVTool::SetRendererColor(renderer, tint);
    std::vector<Material*> own = renderer->materials();
    ASSERT_EQ(own.size(), 2u);
    for (Material* m : own) {
        EXPECT_NE(m, shared);
        EXPECT_EQ(m->GetFloat("_Mode"), 2.0f);
        EXPECT_EQ(m->GetFloat("_SrcBlend"), 5.0f);
        EXPECT_EQ(m->GetFloat("_DstBlend"), 10.0f);
        EXPECT_EQ(m->GetFloat("_ZWrite"), 0.0f);
        EXPECT_FALSE(m->IsKeywordEnabled("_ALPHATEST_ON"));
        EXPECT_TRUE(m->IsKeywordEnabled("_ALPHABLEND_ON"));
        EXPECT_FALSE(m->IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"));
        EXPECT_EQ(m->renderQueue(), 3000);
        EXPECT_EQ(m->color(), tint);
    }
    // The shared material must keep its colour, or every other renderer using it would be tinted
    // as well.
    EXPECT_EQ(shared->color(), Colors::white);
}

TEST_F(KVToolTest, SmallHelpers) {
    struct TimeCase {
        float seconds;
        const char* text;
    };
    // Fractions are cut off, not rounded: 75.9 gives 1 minute 15. Minutes don't roll over into
    // hours, so 6000 s is 100:00. For negative input both parts are cut towards zero and keep
    // their own sign, hence -01:-15.
    for (const TimeCase& c :
         {TimeCase{75.9f, "01:15"}, TimeCase{0.0f, "00:00"}, TimeCase{59.99f, "00:59"},
          TimeCase{3599.0f, "59:59"}, TimeCase{6000.0f, "100:00"}, TimeCase{-75.9f, "-01:-15"}})
        EXPECT_EQ(KvFloatExtensions::ToStringTime(c.seconds), c.text) << c.seconds;

    struct MaskCase {
        int layer, mask;
        bool expected;
    };
    // Layer 31 uses the sign bit of the mask, hence the cast. Layers 32 and -1 must give false
    // even though the mask -1 has all bits set, since shifting a 32-bit value by such amounts is
    // undefined in C++.
    for (const MaskCase& c : {MaskCase{0, 1, true}, MaskCase{3, 0b1000, true}, MaskCase{3, 0b0111, false},
                              MaskCase{31, static_cast<int>(0x80000000u), true}, MaskCase{32, -1, false},
                              MaskCase{-1, -1, false}})
        EXPECT_EQ(LayerMaskHelper::IsInLayerMask(c.layer, c.mask), c.expected) << c.layer;

    Transform* t = At("t", {1, 2, 3});
    Transform* parent = At("parent", {5, 0, 0});
    t->SetParent(parent);
    t->SetLocalScale({2, 2, 2});
    t->SetLocalEulerAngles({0, 30, 0});
    // Returns the transform it was given, so that calls can be chained.
    EXPECT_EQ(KVTransformExtensions::ResetLocalTransform(t), t);
    // A local position of zero under a parent at x = 5 is x = 5 in the world.
    EXPECT_EQ(t->position(), glm::vec3(5, 0, 0));
    EXPECT_EQ(t->localScale(), glm::vec3(1, 1, 1));
    t->SetLocalPosition({1, 1, 1});
    // This reset works in world space: the transform lands on the world origin although its parent
    // stays at x = 5.
    KVTransformExtensions::ResetWorldTransform(t);
    EXPECT_NEAR(glm::length(t->position()), 0.0f, 1e-6f);
}

TEST_F(KVToolTest, RectTransformEdges) {
    GameObject* go = GameObject::Create("panel");
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    KvRectTransformExtensions::SetLeft(rt, 10);
    KvRectTransformExtensions::SetRight(rt, 20);
    KvRectTransformExtensions::SetTop(rt, 30);
    KvRectTransformExtensions::SetBottom(rt, 40);
    // With the anchors stretched to the parent's corners, offsetMin holds left and bottom as
    // given, while offsetMax holds right and top negated, because those insets point inwards. Each
    // setter must change one component and leave the other edges alone.
    EXPECT_EQ(rt->offsetMin(), glm::vec2(10, 40));
    EXPECT_EQ(rt->offsetMax(), glm::vec2(-20, -30));
}

TEST_F(KVToolTest, ArrayExtensions) {
    std::vector<int> a{1, 2, 3, 4, 5, 6};
    // Returns a copy without the element; the source keeps all six, as the next calls rely on. An
    // index past the end, such as 9, gives back the full list.
    EXPECT_EQ(KvArrayExtensions::RemoveAt(a, 0), (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(KvArrayExtensions::RemoveAt(a, 5), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(KvArrayExtensions::RemoveAt(a, 9), a);
    std::vector<int> shuffled = KvArrayExtensions::Random(a);
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), a.begin()));
    EXPECT_EQ(a, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // Both vectors are plain test data and survive the restart, so the second shuffle can be
    // compared with the first.
    RestartEngine();  // the same seed gives the same shuffle
    EXPECT_EQ(KvArrayExtensions::Random(a), shuffled);

    GameObject* go = GameObject::Create("holder");
    auto* on = go->AddComponent<Target>();
    auto* off = go->AddComponent<Target>();
    off->SetEnabled(false);
    // The result keeps the order and the duplicates; just the disabled component drops out.
    EXPECT_EQ(KvArrayExtensions::RemoveDisable(std::vector<Target*>{on, off, on}),
              (std::vector<Target*>{on, on}));
}

// The order of the calls in Fields sets the order of the members in the written JSON, and a member
// missing from the text keeps its default.
struct Score {
    int score = 0;
    bool isUnlock = false;
    void Fields(FieldVisitor& f) {
        f("score", score);
        f("isUnlock", isUnlock);
    }
};

TEST_F(KVToolTest, JsonUtilityArray) {
    EXPECT_EQ(JsonUtilityArray::FromJson<int>("[1,2,3]"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(JsonUtilityArray::ToJson(std::vector<int>{1, 2, 3}), "[1,2,3]");
    EXPECT_EQ(JsonUtilityArray::ToJson(std::vector<int>{}), "[]");
    std::vector<Score> scores =
        JsonUtilityArray::FromJson<Score>(R"([{"score":3,"isUnlock":true},{"score":7}])");
    ASSERT_EQ(scores.size(), 2u);
    EXPECT_EQ(scores[1].score, 7);
    EXPECT_TRUE(scores[0].isUnlock);
    // The second entry had no isUnlock in the input, so it is written with the default false.
    EXPECT_EQ(JsonUtilityArray::ToJson(scores),
              R"([{"score":3,"isUnlock":true},{"score":7,"isUnlock":false}])");
    // Text that doesn't parse gives an empty list and one logged error, not an exception.
    EXPECT_TRUE(JsonUtilityArray::FromJson<int>("not json").empty());
    EXPECT_EQ(logs().Count(LogLevel::Error, "JsonUtilityArray"), 1);
}

}  // namespace

/*
 * Checks how object templates load from resource files and how Instantiate copies them. The
 * fixture writes four JSON files that refer to each other, and loading the guard resolves the
 * whole chain. The tests then follow references through the copies: those pointing inside the
 * copied hierarchy must lead to the copy's own objects, while those pointing outside must stay as
 * they were. They also check when components wake, which fields carry over, where a copy is placed
 * and what a null original gives.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "TestTypes.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/Scene.h"
#include "support/AssetFiles.h"

using namespace engine;
using namespace attest;

namespace {

class InstantiateTest : public kvtest::AssetTest {
protected:
    void SetUp() override {
        // The base set-up comes first, then all four files before any load: the guard names
        // Configs/Fast and Fx/Spark, and Fast in turn names Configs/Slow.
        AssetTest::SetUp();
        WriteResource("Enemies/Guard.json", kGuardTemplate);
        WriteResource("Configs/Fast.json", kFastConfig);
        WriteResource("Configs/Slow.json", kSlowConfig);
        WriteResource("Fx/Spark.json", kSparkTemplate);
    }
    // Gives the same template on each call within a test, so changing it would also affect later
    // copies.
    GameObject* Guard() { return Resources::Load<GameObject>("Enemies/Guard"); }
};

// The path is relative to go and leaves out its own name. It must exist, since the result of Find
// is used directly. Inactive children such as "Hips/Hand" are found too.
GameObject* Child(GameObject* go, const char* path) {
    return go->transform()->Find(path)->gameObject();
}

TEST_F(InstantiateTest, TemplateIsLoadedDetachedWithItsReferences) {
    GameObject* guard = Guard();
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(Resources::Load<GameObject>("Enemies/Guard"), guard) << "loaded once per run";
    EXPECT_EQ(guard->name(), "Guard") << "a template's root takes its file's name";
    // A template belongs to no scene. Its transforms still combine as usual: Hips at local (0, 1,
    // 0) under a root at (1, 0, 0) gives the world position (1, 1, 0) checked below.
    EXPECT_EQ(guard->scene(), nullptr);
    EXPECT_EQ(guard->tag(), "Killer");
    EXPECT_EQ(guard->layer(), 3);
    auto* mover = Resources::Load<AtMover>("Enemies/Guard");
    ASSERT_EQ(mover, guard->GetComponent<AtMover>()) << "a component type gives the root's component";
    EXPECT_EQ(mover->awakeCount, 0) << "templates never wake";
    EXPECT_TRUE(WakeLog().empty());

    GameObject* hips = Child(guard, "Hips");
    GameObject* hand = Child(guard, "Hips/Hand");
    EXPECT_EQ(mover->speed, 2.5f);
    EXPECT_EQ(mover->mode, Mode::Run);
    EXPECT_EQ(mover->targetObject.get(), hips);
    EXPECT_EQ(mover->targetTransform.get(), hand->transform());
    EXPECT_EQ(mover->body.get(), hips->GetComponent<AtBody>())
        << "a plain path picks a component the field holds";
    // The null entry in the file keeps its place in the list, so later indexes would not shift.
    ASSERT_EQ(mover->bodies.size(), 3u);
    EXPECT_EQ(mover->bodies[0].get(), hips->GetComponent<AtBody>());
    EXPECT_EQ(mover->bodies[1].get(), hand->GetComponent<AtBody>());
    EXPECT_EQ(mover->bodies[2].get(), nullptr);
    EXPECT_EQ(hips->GetComponent<AtBody>()->mass, 70.0f);
    EXPECT_FALSE(hand->activeSelf());
    EXPECT_FALSE(hand->GetComponent<AtBody>()->enabled());
    EXPECT_EQ(hips->transform()->position(), glm::vec3(1, 1, 0));

    ASSERT_TRUE(mover->config);
    EXPECT_EQ(mover->config.get(), Resources::Load<AtConfig>("Configs/Fast")) << "data assets are shared";
    // Fast refers to Slow, whose speed is 1, so this shows that references inside data assets are
    // resolved as well.
    EXPECT_EQ(mover->config->next->speed, 1.0f);
    EXPECT_EQ(mover->prefab.get(), Resources::Load<GameObject>("Fx/Spark"));
}

TEST_F(InstantiateTest, TwoCopiesOfATemplateEachPointIntoThemselves) {
    GameObject* guard = Guard();
    // Both copies are made before either is checked, so making the second must not redirect the
    // references of the first.
    GameObject* copies[2] = {Instantiate(guard), Instantiate(guard)};
    for (GameObject* copy : copies) {
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->name(), "Guard(Clone)");
        EXPECT_EQ(copy->scene(), &SceneManager::GetActiveScene());
        EXPECT_EQ(copy->tag(), "Killer");
        auto* mover = copy->GetComponent<AtMover>();
        GameObject* hips = Child(copy, "Hips");
        GameObject* hand = Child(copy, "Hips/Hand");
        EXPECT_EQ(mover->targetObject.get(), hips);
        EXPECT_EQ(mover->targetTransform.get(), hand->transform());
        EXPECT_EQ(mover->body.get(), hips->GetComponent<AtBody>());
        EXPECT_EQ(mover->bodies[1].get(), hand->GetComponent<AtBody>());
        EXPECT_EQ(mover->bodies[2].get(), nullptr);
        // References to other assets stay on them.
        EXPECT_EQ(mover->config.get(), guard->GetComponent<AtMover>()->config.get());
        EXPECT_EQ(mover->prefab.get(), guard->GetComponent<AtMover>()->prefab.get());
        EXPECT_EQ(mover->awakeCount, 1) << "woken inside Instantiate";
        EXPECT_FALSE(hand->activeSelf());
        EXPECT_FALSE(hand->GetComponent<AtBody>()->enabled());
    }
    EXPECT_NE(copies[0]->GetComponent<AtMover>()->targetObject.get(),
              copies[1]->GetComponent<AtMover>()->targetObject.get());
    // The template adds nothing to the log, so it holds only the two copies, one finished before
    // the next begins. Within a copy the root wakes before its child.
    EXPECT_EQ(WakeLog(), (std::vector<std::string>{"Guard(Clone):AtMover", "Hips:AtBody",
                                                   "Guard(Clone):AtMover", "Hips:AtBody"}))
        << "the inactive hand does not wake";
}

// The original here is a live object built in code. The boss refers to its own child's body and to
// the arena outside it, so both kinds of reference are tested in one copy.
TEST_F(InstantiateTest, LiveCopyKeepsOutsideReferencesAndStartsRunTimeStateFresh) {
    GameObject* arena = GameObject::Create("Arena");
    GameObject* boss = GameObject::Create("Boss");
    GameObject* shield = GameObject::Create("Shield");
    shield->transform()->SetParent(boss->transform());
    auto* body = shield->AddComponent<AtBody>();
    auto* mover = boss->AddComponent<AtMover>();
    mover->speed = 4.0f;
    mover->steps = {1, 2};
    mover->parts = {Part{2, glm::vec4(0.5f)}};
    mover->curve = AnimationCurve::Linear(0, 0, 1, 1);
    mover->targetObject = arena;
    mover->body = body;
    // Hits and the listener below are run-time state and must not reach the copy, unlike speed,
    // steps, parts and curve.
    mover->hits = 5;
    mover->onHit.Add([] {});
    mover->SetEnabled(false);

    // Passing a component copies its whole object, children included, and returns the matching
    // component on the new object.
    auto* copy = Instantiate(mover);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, mover);
    EXPECT_EQ(copy->gameObject()->name(), "Boss(Clone)");
    EXPECT_EQ(copy->targetObject.get(), arena) << "outside the copied hierarchy: kept";
    EXPECT_EQ(copy->body.get(),
              copy->gameObject()->transform()->GetChild(0)->gameObject()->GetComponent<AtBody>());
    EXPECT_NE(copy->body.get(), body);
    EXPECT_EQ(copy->speed, 4.0f);
    EXPECT_EQ(copy->steps, mover->steps);
    EXPECT_EQ(copy->parts[0].tint, glm::vec4(0.5f));
    EXPECT_EQ(copy->curve.length(), 2);
    EXPECT_EQ(copy->hits, 0) << "run-time fields start at their defaults";
    EXPECT_EQ(copy->onHit.listenerCount(), 0u) << "listeners are not copied";
    EXPECT_FALSE(copy->enabled());
    EXPECT_EQ(mover->onHit.listenerCount(), 1u);
}

// Each overload must have the copy in its final place before Awake runs. The position is therefore
// checked twice: on the finished copy and as the mover recorded it while waking.
TEST_F(InstantiateTest, PoseVariantsAreInPlaceBeforeTheWakeUp) {
    GameObject* guard = Guard();  // root at (1, 0, 0)
    GameObject* parent = GameObject::Create("Parent");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetEulerAngles({0, 90, 0});
    const glm::vec3 spot{3, 4, 5};
    const glm::quat turn = Quaternion::Euler({0, 45, 0});
    struct Case {
        const char* name;
        // One signature for all overloads: the lambdas capture nothing, so they convert to this
        // pointer, and each passes on just the arguments its overload takes.
        GameObject* (*make)(GameObject*, Transform*, glm::vec3, glm::quat);
        bool parented;
        glm::vec3 worldPosition;
    };
    // The template's own position read as local to the parent. The 90 degree turn about y takes
    // (1, 0, 0) to (0, 0, -1), so the copy is expected near (10, 0, -1). With the world pose kept,
    // it stays at (1, 0, 0) instead.
    const glm::vec3 underParent = parent->transform()->TransformPoint({1, 0, 0});
    const Case cases[] = {
        {"plain",
         [](GameObject* o, Transform*, glm::vec3, glm::quat) { return Instantiate(o); },
         false,
         {1, 0, 0}},
        {"position", [](GameObject* o, Transform*, glm::vec3 p, glm::quat r) { return Instantiate(o, p, r); },
         false, spot},
        {"position under parent",
         [](GameObject* o, Transform* t, glm::vec3 p, glm::quat r) { return Instantiate(o, p, r, t); }, true,
         spot},
        {"parent, local pose",
         [](GameObject* o, Transform* t, glm::vec3, glm::quat) { return Instantiate(o, t); }, true,
         underParent},
        {"parent, world pose",
         [](GameObject* o, Transform* t, glm::vec3, glm::quat) { return Instantiate(o, t, true); },
         true,
         {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* copy = c.make(guard, parent->transform(), spot, turn);
        auto* mover = copy->GetComponent<AtMover>();
        EXPECT_EQ(copy->transform()->parent(), c.parented ? parent->transform() : nullptr);
        // Compared with a tolerance because converting between world and local space under a
        // rotated parent leaves small rounding errors.
        EXPECT_NEAR(glm::distance(copy->transform()->position(), c.worldPosition), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::distance(mover->positionAtAwake, c.worldPosition), 0.0f, 1e-4f);
    }
}

TEST_F(InstantiateTest, NullOriginalGivesNullWithAnError) {
    // The cast gives nullptr a type, so that the call can choose an overload.
    EXPECT_EQ(Instantiate(static_cast<GameObject*>(nullptr)), nullptr);
    // The Ref outlives its component. Once the object is destroyed it counts as null, so this call
    // must end in the same error as the plain null above, making two in total.
    Ref<AtMover> gone(GameObject::Create("x")->AddComponent<AtMover>());
    Object::DestroyImmediate(gone->gameObject());
    EXPECT_EQ(Instantiate(gone), nullptr);
    EXPECT_EQ(logs().Count(LogLevel::Error, "The Object you want to instantiate is null."), 2);
}

}  // namespace

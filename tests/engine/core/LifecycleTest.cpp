/*
 * Checks when component hooks run: waking on attach or activation, the phases of a frame,
 * disabling, and the ways an object is destroyed. Recorders append their label and the hook's name
 * to one shared log, which the tests compare with the exact sequence expected. Callbacks on a
 * Recorder let a test deactivate, destroy or add objects from inside a hook. The log is cleared
 * before a test, and often in its middle, so that a comparison covers only the steps since.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

std::vector<std::string> g_calls;

class Recorder : public Behaviour {
public:
    // On an active object Awake and OnEnable run inside AddComponent, so a label assigned
    // afterwards is missing from those two entries. Pass it here when a test compares them.
    explicit Recorder(std::string l = "") : label(std::move(l)) {}
    std::string label;
    int order = 0;
    // Called after the hook has logged itself, so the log shows the hook first and the effects of
    // its callback behind it, as in "first.OnEnable" then "first.OnDisable".
    std::function<void(Recorder&)> onAwake, onEnable, onUpdate;

    int ExecutionOrder() const override { return order; }
    void Awake() override {
        g_calls.push_back(label + ".Awake");
        if (onAwake) onAwake(*this);
    }
    void OnEnable() override {
        g_calls.push_back(label + ".OnEnable");
        if (onEnable) onEnable(*this);
    }
    void Start() override { g_calls.push_back(label + ".Start"); }
    void FixedUpdate() override { g_calls.push_back(label + ".FixedUpdate"); }
    void Update() override {
        g_calls.push_back(label + ".Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { g_calls.push_back(label + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(label + ".OnDestroy"); }
};

// Builds a detached hierarchy and attaches it at once, so that it wakes as one batch.
struct Built {
    GameObject* root;
    GameObject* child;
    Recorder* rootLate;   // order 10
    Recorder* childEarly; // order -5
    Recorder* childDefault;
};

// Labels and orders can be set after AddComponent because nothing wakes while the hierarchy is
// detached. Attaching the root then sorts all three by ExecutionOrder: -5, 0, 10, so a child's
// component can wake before its parent's.
Built BuildBatch() {
    Built b;
    b.root = GameObject::CreateDetached("root");
    b.child = GameObject::CreateDetached("child");
    b.child->transform()->SetParent(b.root->transform());
    b.rootLate = b.root->AddComponent<Recorder>();
    b.rootLate->label = "rootLate";
    b.rootLate->order = 10;
    b.childEarly = b.child->AddComponent<Recorder>();
    b.childEarly->label = "childEarly";
    b.childEarly->order = -5;
    b.childDefault = b.child->AddComponent<Recorder>();
    b.childDefault->label = "childDefault";
    return b;
}

class LifecycleTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The log is a global that outlives a test, so whatever an earlier test left in it must go
        // before the first comparison.
        g_calls.clear();
    }
};

TEST_F(LifecycleTest, BatchWakesInExecutionOrderThenStartsBeforeFirstUpdate) {
    Built b = BuildBatch();
    EXPECT_TRUE(g_calls.empty()) << "a detached template never wakes";
    b.root->AttachToScene(SceneManager::GetActiveScene());
    // Awake and OnEnable come as a pair for one component before the next component wakes; they
    // are not two passes over the batch.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"childEarly.Awake", "childEarly.OnEnable", "childDefault.Awake",
                                                 "childDefault.OnEnable", "rootLate.Awake", "rootLate.OnEnable"}));
    g_calls.clear();
    Frame(0.02f);
    // Here each phase does pass over all three before the next begins. A frame of 0.02 s holds
    // exactly one fixed step, hence a single round of FixedUpdate, and Start comes before even
    // that.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"childEarly.Start", "childDefault.Start", "rootLate.Start",
                                                 "childEarly.FixedUpdate", "childDefault.FixedUpdate",
                                                 "rootLate.FixedUpdate", "childEarly.Update", "childDefault.Update",
                                                 "rootLate.Update", "childEarly.LateUpdate",
                                                 "childDefault.LateUpdate", "rootLate.LateUpdate"}));
}

TEST_F(LifecycleTest, DisabledOrInactiveGetNoFrameHooks) {
    Built b = BuildBatch();
    b.root->AttachToScene(SceneManager::GetActiveScene());
    Frame();
    g_calls.clear();

    b.childDefault->SetEnabled(false);
    b.root->SetActive(false);
    // SetEnabled reports at once. The deactivation then goes down the hierarchy, parent first, and
    // not by execution order: rootLate (10) is told before childEarly (-5). childDefault is
    // already disabled and hears nothing more.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"childDefault.OnDisable", "rootLate.OnDisable", "childEarly.OnDisable"}));
    g_calls.clear();
    Frames(3);
    EXPECT_TRUE(g_calls.empty());

    b.root->SetActive(true);  // the disabled one stays out
    // Reactivation does follow execution order again, -5 before 10, and repeats neither Awake nor
    // Start.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"childEarly.OnEnable", "rootLate.OnEnable"}));
    g_calls.clear();
    Frame(0.0f);  // no fixed step at dt 0
    EXPECT_EQ(g_calls, (std::vector<std::string>{"childEarly.Update", "rootLate.Update", "childEarly.LateUpdate",
                                                 "rootLate.LateUpdate"}));
}

TEST_F(LifecycleTest, AwakeRunsOnceAndStartWaitsForEnable) {
    GameObject* go = GameObject::Create("a");
    go->SetActive(false);
    auto* r = go->AddComponent<Recorder>();
    r->label = "r";
    EXPECT_TRUE(g_calls.empty()) << "no wake-up on an inactive object";
    go->SetActive(true);
    go->SetActive(false);
    go->SetActive(true);
    // The component wakes at the first activation; the second one brings only OnEnable. No Start
    // appears although the object was active twice, since no frame has run yet.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnEnable"}));
    g_calls.clear();
    r->SetEnabled(false);
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnDisable"})) << "Start waits until enabled";
    g_calls.clear();
    r->SetEnabled(true);
    Frame(0.0f);
    // The pending Start was kept while the component was disabled and runs in the first frame
    // after enabling, ahead of Update. A frame time of 0 leaves FixedUpdate out.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(LifecycleTest, ObjectDeactivatingItselfInOnEnable) {
    GameObject* go = GameObject::CreateDetached("self");
    auto* first = go->AddComponent<Recorder>();
    first->label = "first";
    // Deactivates the object while its batch is still waking: `first` gets its OnDisable at once,
    // and `second` is passed over before its Awake.
    first->onEnable = [](Recorder& r) { r.gameObject()->SetActive(false); };
    auto* second = go->AddComponent<Recorder>();
    second->label = "second";
    go->AttachToScene(SceneManager::GetActiveScene());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"first.Awake", "first.OnEnable", "first.OnDisable"}))
        << "the rest of the batch is skipped once the object is inactive";
    EXPECT_FALSE(go->activeInHierarchy());
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrame) {
    GameObject* go = GameObject::Create("doomed");
    auto* r = go->AddComponent<Recorder>();
    r->label = "r";
    Ref<GameObject> objRef(go);
    Ref<Recorder> compRef(r);
    Frame();
    g_calls.clear();

    r->onUpdate = [](Recorder& self) { Object::Destroy(self.gameObject()); };
    Frame(0.0f);
    // Destroy only marks the object, so LateUpdate still runs after the Update that asked for it.
    // OnDisable and OnDestroy follow when the frame ends.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Update", "r.LateUpdate", "r.OnDisable", "r.OnDestroy"}))
        << "still alive for the rest of the frame";
    EXPECT_FALSE(objRef);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(GameObject::Find("doomed"), nullptr);
    EXPECT_TRUE(SceneManager::GetActiveScene().GetRootGameObjects().empty());
}

// Destroying a parent takes its children with it: every component hears OnDisable then OnDestroy once,
// at the end of the frame, and none runs again.
TEST_F(LifecycleTest, DestroyingAParentDestroysItsChildren) {
    Built b = BuildBatch();
    b.root->AttachToScene(SceneManager::GetActiveScene());
    // The raw pointers in `b` dangle once the frame has ended, so the later checks go through
    // Refs, which turn false when their target is destroyed.
    Ref<GameObject> child(b.child);
    Ref<Recorder> early(b.childEarly), late(b.rootLate);
    Frame();
    g_calls.clear();

    Object::Destroy(b.root);
    EXPECT_TRUE(child) << "deferred to the end of the frame";
    Frame(0.0f);
    EXPECT_FALSE(child);
    EXPECT_FALSE(early);
    EXPECT_FALSE(late);
    EXPECT_EQ(GameObject::Find("child"), nullptr);
    // The order between the three components is left open; what must hold for each is one
    // OnDisable, one OnDestroy, and the first before the second.
    for (const char* label : {"rootLate", "childEarly", "childDefault"}) {
        SCOPED_TRACE(label);
        const std::string disable = std::string(label) + ".OnDisable", destroy = std::string(label) + ".OnDestroy";
        EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), disable), 1);
        EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), destroy), 1);
        EXPECT_LT(std::find(g_calls.begin(), g_calls.end(), disable) - g_calls.begin(),
                  std::find(g_calls.begin(), g_calls.end(), destroy) - g_calls.begin());
    }
    g_calls.clear();
    Frames(2);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(SceneManager::GetActiveScene().GetRootGameObjects().empty());
}

TEST_F(LifecycleTest, DestroyedObjectStillFoundUntilFrameEnd) {
    GameObject* go = GameObject::Create("doomed");
    Ref<GameObject> ref(go);
    Object::Destroy(go);
    EXPECT_TRUE(ref);
    EXPECT_TRUE(go->IsPendingDestroy());
    // A pending object keeps answering to its name, so code that must not pick up a doomed object
    // has to ask IsPendingDestroy.
    EXPECT_EQ(GameObject::Find("doomed"), go);
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(GameObject::Find("doomed"), nullptr);
}

TEST_F(LifecycleTest, DelayedDestroyUsesScaledTime) {
    GameObject* go = GameObject::Create("later");
    Ref<GameObject> ref(go);
    Object::Destroy(go, 0.1f);
    // Four frames of 0.02 s reach 0.08 s of the 0.1 s delay. The ten frames at time scale 0 add
    // nothing, and one more frame at scale 1 brings it to 0.10 s.
    Frames(4);
    EXPECT_TRUE(ref);
    Time::SetTimeScale(0.0f);
    Frames(10);
    EXPECT_TRUE(ref);
    Time::SetTimeScale(1.0f);
    Frames(1);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyImmediateInsideAwakeCancelsPendingWakeUps) {
    GameObject* root = GameObject::CreateDetached("dup");
    auto* a = root->AddComponent<Recorder>();
    a->label = "a";
    // Destroys the whole hierarchy while the attach below is still waking it.
    a->onAwake = [](Recorder& r) { Object::DestroyImmediate(r.gameObject()); };
    GameObject* child = GameObject::CreateDetached("child");
    child->transform()->SetParent(root->transform());
    auto* c = child->AddComponent<Recorder>();
    c->label = "c";
    Ref<GameObject> ref(root);
    root->AttachToScene(SceneManager::GetActiveScene());
    // There is no OnDisable because `a` was never enabled, and `c` gets no OnDestroy because it
    // never woke.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "a.OnDestroy"}));
    EXPECT_FALSE(ref);
    Frame();
    // Still the same two entries: neither component was left queued for a wake-up or a Start in
    // the next frame.
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(LifecycleTest, DestroyingAComponentKeepsTheObject) {
    GameObject* go = GameObject::Create("host");
    auto* r = go->AddComponent<Recorder>();
    r->label = "r";
    Object::Destroy(r);
    // Destroying a component is deferred like destroying an object, so GetComponent finds it until
    // the frame ends.
    EXPECT_EQ(go->GetComponent<Recorder>(), r);
    Frame();
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(GameObject::Find("host"), go);
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    GameObject* go = GameObject::Create("spawner");
    auto* r = go->AddComponent<Recorder>("spawner");
    bool spawned = false;
    r->onUpdate = [&](Recorder& self) {
        // Spawns once only; without the flag the second frame would add another Recorder and the
        // sequence below would not hold.
        if (spawned) return;
        spawned = true;
        self.gameObject()->AddComponent<Recorder>("new");
    };
    Frame(0.0f);
    // The new component wakes in the middle of the Update pass but joins neither that pass nor the
    // LateUpdate after it. Its Start opens the next frame, before any Update.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"spawner.Awake", "spawner.OnEnable", "spawner.Start",
                                                 "spawner.Update", "new.Awake", "new.OnEnable", "spawner.LateUpdate"}));
    g_calls.clear();
    Frame(0.0f);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"new.Start", "spawner.Update", "new.Update", "spawner.LateUpdate",
                                                 "new.LateUpdate"}));
}

TEST_F(LifecycleTest, QuitCallsQuitHooksThenDestroysEverything) {
    // Logs without a label, so the comparison shows just that the quit hook comes before the
    // destruction.
    struct Quitter : Behaviour {
        void OnApplicationQuit() override { g_calls.push_back("quit"); }
        void OnDestroy() override { g_calls.push_back("destroy"); }
    };
    GameObject::Create("q")->AddComponent<Quitter>();
    engine().Quit();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"quit", "destroy"}));
    EXPECT_TRUE(engine().quitRequested());
}

}  // namespace

/*
 * Exercises the base class of the game's behaviours: its static slots for shared objects, delayed
 * callbacks, screen scale, destruction hook, singleton variant and keyboard helper. The slot tests
 * attach two prepared object trees to the active scene and then read the static slots, which later
 * wake-ups and a scene reload must keep or refill. The other tests add a small probe behaviour,
 * call one helper on it and step frames, because callbacks, deferred destruction and keyboard
 * results arrive after the call that asked for them.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/camera/Cam.h"
#include "game/core/KVBehaviour.h"
#include "game/core/KVSingleton.h"
#include "game/flow/Game.h"
#include "game/maps/ResourcesManager.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "services/KVManager.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Adds nothing to the base but a hook count, so that the helpers can be called on a plain
// behaviour.
class Probe : public KVBehaviour {
public:
    int destroyedNotQuitting = 0;
    void OnDestroyNotQuitting() override { ++destroyedNotQuitting; }
};

// Passing itself as the template argument gives this class an instance of its own, apart from that
// of any other singleton type.
class Solo : public KVSingleton<Solo> {};

using KVBehaviourTest = kvtest::EngineTest;

// Roots [A, B]: Game, DataManager and ResourcesManager under A; Player, Cam and a second Game under B.
struct TwoRoots {
    Game* game;
    DataManager* data;
    ResourcesManager* resources;
    Player* player;
    Cam* cam;
    Game* secondGame;
};

// Both trees are built detached, so every component is in place before the first one wakes in the
// scene. Attaching A before B makes A the first root, which is why its Game and not Game2 has to
// end up in the slot.
TwoRoots BuildTwoRoots() {
    GameObject* a = GameObject::CreateDetached("A");
    GameObject* b = GameObject::CreateDetached("B");
    auto child = [](GameObject* root, const char* name) {
        GameObject* go = GameObject::CreateDetached(name);
        go->transform()->SetParent(root->transform());
        return go;
    };
    TwoRoots r;
    r.game = child(a, "Game")->AddComponent<Game>();
    r.data = child(a, "Data")->AddComponent<DataManager>();
    GameObject* inactive = child(a, "Resources");
    // Deactivated before the tree is attached, so the slot can be filled only by a search that
    // includes inactive objects.
    inactive->SetActive(false);
    r.resources = inactive->AddComponent<ResourcesManager>();
    r.secondGame = child(b, "Game2")->AddComponent<Game>();
    r.player = child(b, "Player")->AddComponent<Player>();
    r.cam = child(b, "Cam")->AddComponent<Cam>();
    Scene& scene = SceneManager::GetActiveScene();
    a->AttachToScene(scene);
    b->AttachToScene(scene);
    return r;
}

TEST_F(KVBehaviourTest, FirstWakeUpFillsSlotsFromRootsInOrder) {
    TwoRoots r = BuildTwoRoots();
    EXPECT_EQ(KVBehaviour::GAME.get(), r.game);
    EXPECT_EQ(KVBehaviour::DATAMANAGER.get(), r.data);
    EXPECT_EQ(KVBehaviour::RESOURCESMANAGER.get(), r.resources) << "inactive objects are searched too";
    EXPECT_EQ(KVBehaviour::PLAYER.get(), r.player);
    EXPECT_EQ(KVBehaviour::CAM.get(), r.cam);
    EXPECT_FALSE(KVBehaviour::KVMANAGER) << "no hub: the slot holds none";
}

TEST_F(KVBehaviourTest, LaterWakeUpCopiesTheHubAndKeepsLiveSlots) {
    TwoRoots r = BuildTwoRoots();
    GameObject* hubObject = GameObject::Create("hub");
    // The hub has to be set before the probe wakes, since that wake-up is expected to copy it into
    // KVMANAGER, which holds nothing while there is no hub.
    KVManager::instance = hubObject->AddComponent<KVManager>();
    // Offers the GAME slot a second live candidate, which must not displace the first.
    GameObject::Create("extra")->AddComponent<Game>();
    GameObject::Create("probe")->AddComponent<Probe>();
    EXPECT_EQ(KVBehaviour::KVMANAGER.get(), KVManager::instance.get());
    EXPECT_EQ(KVBehaviour::GAME.get(), r.game) << "a live slot is never replaced";
}

TEST_F(KVBehaviourTest, SlotsAreRefilledAfterASceneReload) {
    BuildTwoRoots();
    // The loader ignores the scene name and rebuilds the same trees; returning true reports the
    // load as done.
    SceneManager::SetSceneLoader([](Scene&, std::string_view) {
        BuildTwoRoots();
        return true;
    });
    // A second reference to the old Game, which must read as empty once the reload has destroyed
    // it, while the slot itself moves on to the new one.
    Ref<Game> old = KVBehaviour::GAME;
    SceneManager::LoadScene("again");
    EXPECT_FALSE(old);
    ASSERT_TRUE(KVBehaviour::GAME);
    EXPECT_TRUE(KVBehaviour::CAM);
    // The name tells the Game under the first root from "Game2" under the second.
    EXPECT_EQ(KVBehaviour::GAME->gameObject()->name(), "Game");
}

TEST_F(KVBehaviourTest, InvokeCallbackRunsAtALaterFrameInScaledTime) {
    auto* probe = GameObject::Create("p")->AddComponent<Probe>();
    int zero = 0, scaled = 0, real = 0, cancelled = 0;
    probe->InvokeCallback(0.0f, [&] { ++zero; });
    EXPECT_EQ(zero, 0) << "never inside the call";
    Frame();
    EXPECT_EQ(zero, 1);

    probe->InvokeCallback(0.1f, [&] { ++scaled; });
    // Same delay as the line above, but the last argument selects real time. With the time scale
    // at 0, waiting 0.2 s fires this one and leaves the other pending until scaled time runs
    // again.
    probe->InvokeCallback(0.1f, [&] { ++real; }, true);
    Time::SetTimeScale(0.0f);
    Seconds(0.2f);
    EXPECT_EQ(scaled, 0);
    EXPECT_EQ(real, 1);
    Time::SetTimeScale(1.0f);
    Seconds(0.1f);
    EXPECT_EQ(scaled, 1);

    probe->InvokeCallback(0.1f, [&] { ++cancelled; });
    // Deactivating the object drops its pending callbacks. Reactivating does not bring them back:
    // after 0.2 s, twice the delay, the count is still 0.
    probe->gameObject()->SetActive(false);
    probe->gameObject()->SetActive(true);
    Seconds(0.2f);
    EXPECT_EQ(cancelled, 0);
}

TEST_F(KVBehaviourTest, ScreenScaleAgainstTheReference) {
    auto* probe = GameObject::Create("p")->AddComponent<Probe>();
    // Half the reference on both axes: 624 / 0.5 = 1248 wide and 1344 / 0.5 = 2688 high.
    Screen::SetResolution(624, 1344);
    EXPECT_FLOAT_EQ(probe->ScreenScaleW(), 0.5f);
    EXPECT_FLOAT_EQ(probe->ScreenScaleH(), 0.5f);
}

TEST_F(KVBehaviourTest, OnDestroyNotQuittingRunsOnPlayDestructionOnly) {
    int seen = 0;
    struct Watch : Probe {
        // The count lives outside the object because a member could not be read after the object
        // is destroyed.
        int* out = nullptr;
        void OnDestroyNotQuitting() override { ++*out; }
    };
    auto* w = GameObject::Create("b")->AddComponent<Watch>();
    w->out = &seen;
    Object::DestroyImmediate(w->gameObject());
    EXPECT_EQ(seen, 1);

    auto* q = GameObject::Create("c")->AddComponent<Watch>();
    int atQuit = 0;
    q->out = &atQuit;
    // This object is still alive when the engine quits, so its end is part of the shutdown and
    // must not reach the hook.
    engine().Quit();
    EXPECT_EQ(atQuit, 0);
}

TEST_F(KVBehaviourTest, DuplicateSingletonDestroysItsObjectAtFrameEnd) {
    Solo* first = GameObject::Create("first")->AddComponent<Solo>();
    // Held through a Ref, which turns false on destruction; a raw pointer could not show that.
    Ref<GameObject> second(GameObject::Create("second"));
    second->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), first);
    EXPECT_TRUE(second) << "still there until the end of the frame";
    Frame();
    EXPECT_FALSE(second);
    EXPECT_EQ(Solo::Instance(), first);

    // Frees the place held by the first instance, so the third is accepted and not treated as a
    // duplicate.
    Object::DestroyImmediate(first->gameObject());
    Solo* third = GameObject::Create("third")->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), third) << "a destroyed instance counts as none";
}

TEST_F(KVBehaviourTest, OpenKeyboardCallsBackOnDoneOnly) {
    auto* probe = GameObject::Create("p")->AddComponent<Probe>();
    std::vector<std::string> typed;
    probe->OpenKeyboard([&](const std::string& t) { typed.push_back(t); }, "hi");
    Frame();
    Keyboard::Current()->Close("hello", KeyboardStatus::Done);
    Frame();
    probe->OpenKeyboard([&](const std::string& t) { typed.push_back(t); });
    Keyboard::Current()->Close("nope", KeyboardStatus::Canceled);
    Frames(2);
    // Checked once for both keyboards: a single entry means that Done delivered its text exactly
    // once and Canceled delivered nothing.
    EXPECT_EQ(typed, (std::vector<std::string>{"hello"}));
}

}  // namespace

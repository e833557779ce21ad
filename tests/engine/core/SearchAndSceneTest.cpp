/*
 * Exercises component search through a hierarchy, typed references to destroyed objects, the order
 * of root objects and scene loading, on small scenes built inside each test. The fixture supplies
 * the running engine, and objects are found again through the active scene or by name. No test
 * advances a frame, so the results checked here have to take effect within the call itself.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Has no tie to Behaviour, so finding it on a component takes a cast across Derived's two bases
// rather than up a single chain.
class IMarker {
public:
    virtual ~IMarker() = default;
    virtual int id() const = 0;
};
class Base : public Behaviour {};
class Derived : public Base, public IMarker {
public:
    int value = 0;
    int id() const override { return value; }
};

using SearchTest = kvtest::EngineTest;

TEST_F(SearchTest, ChildrenSearchIsPreOrderAndSkipsInactiveUnlessAsked) {
    GameObject* root = GameObject::Create("root");
    GameObject* a = GameObject::Create("a");
    GameObject* a1 = GameObject::Create("a1");
    GameObject* b = GameObject::Create("b");
    a->transform()->SetParent(root->transform());
    a1->transform()->SetParent(a->transform());
    b->transform()->SetParent(root->transform());
    // Components are added in the order a1, b, a. The expected 3, 1, 2 can therefore come only
    // from walking the hierarchy, not from creation order or from sorted values.
    for (auto [go, v] : {std::pair{a1, 1}, std::pair{b, 2}, std::pair{a, 3}}) go->AddComponent<Derived>()->value = v;

    std::vector<int> order;
    for (Derived* d : root->GetComponentsInChildren<Derived>()) order.push_back(d->value);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));

    // Switching off a also hides its child a1, so the first match left is b with 2. Passing true
    // brings a back in front with 3.
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Derived>()->value, 2);
    EXPECT_EQ(root->GetComponentInChildren<Derived>(true)->value, 3);
    EXPECT_EQ(root->GetComponentsInChildren<IMarker>(true).size(), 3u) << "by interface";
    EXPECT_NE(root->GetComponentInChildren<Base>(true), nullptr) << "by base class";
    // The upward search starts at the object itself: a1 answers with its own 1 before its parent's
    // 3 is reached.
    EXPECT_EQ(a1->GetComponentInParent<Derived>(true)->value, 1);
}

TEST_F(SearchTest, RefToInterfaceReadsEmptyAfterDestroy) {
    GameObject* go = GameObject::Create("x");
    auto* d = go->AddComponent<Derived>();
    d->value = 7;
    // IMarker is the second base of Derived, so this pointer may differ in address from d. The
    // reference still has to notice the destruction of the object behind it.
    Ref<IMarker> marker(static_cast<IMarker*>(d));
    EXPECT_EQ(marker->id(), 7);
    Object::DestroyImmediate(go);
    EXPECT_FALSE(marker);
    EXPECT_EQ(marker.get(), nullptr);
}

TEST_F(SearchTest, RootOrderFollowsCreationAndReparenting) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    GameObject* c = GameObject::Create("c");
    auto names = [] {
        std::vector<std::string> out;
        for (GameObject* r : SceneManager::GetActiveScene().GetRootGameObjects()) out.push_back(r->name());
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
    b->transform()->SetParent(c->transform());
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"}));
    // An object that becomes a root again goes to the end of the list; its old place between a and
    // c is not restored.
    b->transform()->SetParent(nullptr);
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "c", "b"}));
    // With three roots, index 2 is the last place, and the other two move forward.
    a->transform()->SetSiblingIndex(2);
    EXPECT_EQ(names(), (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(SearchTest, SceneLoadKeepsDontDestroyOnLoadObjects) {
    GameObject* kept = GameObject::Create("kept");
    SceneManager::DontDestroyOnLoad(kept);
    // Held through a Ref because the load destroys the object; a raw pointer could not be tested
    // afterwards.
    Ref<GameObject> lost(GameObject::Create("lost"));
    int loads = 0;
    SceneManager::SetSceneLoader([&](Scene& scene, std::string_view name) {
        ++loads;
        EXPECT_EQ(scene.name(), name);
        GameObject::Create("fresh");
        return true;
    });
    // The loader runs inside this call, which is why loads is already 1 on the next line without a
    // frame in between.
    SceneManager::LoadScene("Level");
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(lost);
    EXPECT_EQ(GameObject::Find("kept"), kept);
    EXPECT_NE(GameObject::Find("fresh"), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Level");
}

}  // namespace

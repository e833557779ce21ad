#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Selectable.h"
#include "menus/screens/AMenu.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// A screen that binds a button at its first frame and starts a delayed call on each display.
class TestMenu : public AMenu {
public:
    Ref<Button> button;
    int clicks = 0;
    int displays = 0;
    int delayedCalls = 0;
    void Start() override {
        button->onClick.Add([this] { ++clicks; });
    }
    void Display() override {
        AMenu::Display();
        ++displays;
        InvokeCallback(1.0f, [this] { ++delayedCalls; });
    }
};

// A screen with the base operations only.
using PlainMenu = AMenu;

class AMenuTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        kvtest::EngineTest::SetUp();
        button = GameObject::Create("button")->AddComponent<Button>();
        GameObject* go = GameObject::Create("screen");
        go->SetActive(false);
        menu = go->AddComponent<TestMenu>();
        menu->button = button;
    }
    Button* button = nullptr;
    TestMenu* menu = nullptr;
};

TEST_F(AMenuTest, ButtonsAreBoundAtTheFirstFrameAfterTheFirstDisplay) {
    Frames(3);
    button->Click();
    EXPECT_EQ(menu->clicks, 0);  // never shown: nothing bound

    AMenu* screen = menu;  // callers go through the base type
    screen->Display();
    EXPECT_TRUE(menu->gameObject()->activeSelf());
    EXPECT_EQ(menu->displays, 1);
    button->Click();
    EXPECT_EQ(menu->clicks, 0);  // the first frame has not come yet
    Frame();
    button->Click();
    EXPECT_EQ(menu->clicks, 1);

    screen->Hide();
    screen->Display();
    Frame();
    button->Click();
    EXPECT_EQ(menu->clicks, 2);  // bound once, not again at the second display
}

TEST_F(AMenuTest, RepeatedDisplayOrHideChangesNothingVisibleButOverridesStillRun) {
    menu->Display();
    menu->Display();
    EXPECT_TRUE(menu->gameObject()->activeSelf());
    EXPECT_EQ(menu->displays, 2);

    auto* plain = GameObject::Create("plain")->AddComponent<PlainMenu>();
    plain->Hide();
    plain->Hide();
    EXPECT_FALSE(plain->gameObject()->activeSelf());
    plain->Display();
    EXPECT_TRUE(plain->gameObject()->activeSelf());
}

TEST_F(AMenuTest, HidingStopsTheScreensOwnTimedRoutines) {
    auto* other = GameObject::Create("other")->AddComponent<PlainMenu>();
    int otherCalls = 0;
    other->InvokeCallback(1.0f, [&] { ++otherCalls; });
    menu->Display();
    Seconds(0.5f);
    menu->Hide();
    Seconds(1.0f);
    EXPECT_EQ(menu->delayedCalls, 0);
    EXPECT_EQ(otherCalls, 1);
    menu->Display();
    Seconds(1.1f);
    EXPECT_EQ(menu->delayedCalls, 1);
}

}  // namespace

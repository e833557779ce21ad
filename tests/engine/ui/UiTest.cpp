/*
 * Checks the UI layer, from canvas scaling and rectangle placement through clicks, touch routing
 * and layout groups to sprite loading. The UI tests build their controls in code and compare
 * rectangles in screen pixels, with y growing upwards. Click tests call Click directly, while
 * touch tests script input and must run frames before the counters move. The touch fixture puts a
 * button and a pan gesture on one screen, and its two counters show which of them received a
 * touch. Layout tests force a rebuild or let a frame pass before they read positions.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/input/Gestures.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "support/EngineTest.h"
#include "support/InteractionHelpers.h"

using namespace engine;
using kvtest::MakeButton;
using kvtest::MakeCanvas;
using kvtest::MakeRect;

namespace {

using UiTest = kvtest::EngineTest;

TEST_F(UiTest, CanvasScalerBlendsWidthAndHeightRatios) {
    struct Case {
        int w, h;
        float match, factor;
    };
    // The ratios are taken against 1248 x 2688 and blended as powers, not linearly. For 2688 x
    // 1248 they are 2.1538 and 0.4643, and a match of 0.5 gives the square root of their product,
    // 1.0, where a plain average would give 1.309. Likewise 0.5 to the power 0.69 is 0.6198.
    const Case cases[] = {
        {1248, 2688, 0.0f, 1.0f},    {624, 1344, 0.0f, 0.5f},     {624, 1344, 1.0f, 0.5f},
        {2688, 1248, 0.0f, 2.1538f}, {2688, 1248, 1.0f, 0.4643f}, {2688, 1248, 0.5f, 1.0f},
        {1248, 1344, 0.0f, 1.0f},    {1248, 1344, 1.0f, 0.5f},    {1248, 1344, 0.69f, 0.6198f},
        {1248, 1344, 7.0f, 0.5f},  // the match is clamped to 0..1
    };
    Canvas* canvas = MakeCanvas();
    auto* scaler = canvas->GetComponent<CanvasScaler>();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " match " + std::to_string(c.match));
        Screen::SetResolution(c.w, c.h);
        scaler->SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(canvas->scaleFactor(), c.factor, 1e-3f);
    }
    // In constant pixel size the screen no longer matters: the last case left a factor of 0.5, and
    // the scaler's own 3.0 replaces it.
    scaler->uiScaleMode = ScaleMode::ConstantPixelSize;
    scaler->scaleFactor = 3.0f;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 3.0f);
}

TEST_F(UiTest, RectTransformPlacesRectanglesOnTheScreen) {
    Screen::SetResolution(624, 1344);  // canvas scale 0.5
    Canvas* canvas = MakeCanvas();
    EXPECT_EQ(RectTransform::Of(canvas->gameObject())->GetWorldRect(), (Rect{0, 0, 624, 1344}));

    // Stretched over the lower half with a 100-unit margin on each side.
    GameObject* panel = MakeRect(canvas->gameObject(), "panel", {0, 0}, {0, 0});
    // Offsets are measured in canvas units from the anchors. The anchored area is 624 x 672
    // pixels, and 100 units at scale 0.5 take 50 pixels off each side, leaving 524 x 572 from (50,
    // 50). The rect in units is twice that, 1048 x 1144.
    auto* rt = RectTransform::Of(panel);
    rt->anchorMin = {0.0f, 0.0f};
    rt->anchorMax = {1.0f, 0.5f};
    rt->SetOffsetMin({100, 100});
    rt->SetOffsetMax({-100, -100});
    EXPECT_EQ(rt->offsetMin(), glm::vec2(100, 100));
    EXPECT_EQ(rt->offsetMax(), glm::vec2(-100, -100));
    EXPECT_EQ(rt->GetWorldRect(), (Rect{50, 50, 524, 572}));
    EXPECT_EQ(rt->rect().size(), glm::vec2(1048, 1144));

    // A centred child of 200 x 100 units, scaled twice about its centre pivot.
    GameObject* child = GameObject::Create("child");
    child->transform()->SetParent(panel->transform(), false);
    // The panel's centre is at pixel (312, 336), and 40 units move the child 20 pixels right, to
    // (332, 336). Its 100 x 50 pixels therefore start at (282, 311).
    auto* c = child->AddComponent<RectTransform>();
    c->sizeDelta = {200, 100};
    c->anchoredPosition = {40, 0};
    EXPECT_EQ(c->GetWorldRect(), (Rect{282, 311, 100, 50}));
    // Scaling keeps the centre at (332, 336) and doubles the size, so the corner moves to (232,
    // 286). The pixel scale is the canvas factor times the local scale, 0.5 * 2 = 1.
    child->transform()->SetLocalScale({2, 2, 1});
    EXPECT_EQ(c->GetWorldRect(), (Rect{232, 286, 200, 100}));
    EXPECT_EQ(c->pixelScale(), glm::vec2(1.0f, 1.0f));
}

TEST_F(UiTest, ImageFillAmountIsClampedAndNaNReadsZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN needs its own case because it fails every ordered comparison, so an ordinary min and max
    // clamp can let it through. A stored NaN would also fail the equality check below.
    const std::pair<float, float> cases[] = {
        {0.25f, 0.25f}, {-1.0f, 0.0f}, {1.5f, 1.0f}, {nan, 0.0f}, {1.0f, 1.0f}};
    auto* image = GameObject::Create("img")->AddComponent<Image>();
    EXPECT_EQ(image->fillAmount(), 1.0f);
    for (auto [in, out] : cases) {
        image->SetFillAmount(in);
        EXPECT_EQ(image->fillAmount(), out) << in;
    }
}

TEST_F(UiTest, ClickReachesOnlyActiveInteractableButtons) {
    Canvas* canvas = MakeCanvas();
    Button* button = MakeButton(canvas->gameObject(), "b", {0, 0}, {100, 100});
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });

    // The lambdas capture nothing, which is what lets them be stored as plain function pointers.
    // The button is shared by all cases, so each undo must fully reverse its setup or the next
    // case starts from a changed button.
    struct Case {
        const char* name;
        void (*setup)(Button*);
        void (*undo)(Button*);
        int clicks;
    };
    const Case cases[] = {
        {"plain", [](Button*) {}, [](Button*) {}, 1},
        {"hidden", [](Button* b) { b->gameObject()->SetActive(false); },
         [](Button* b) { b->gameObject()->SetActive(true); }, 0},
        {"parent hidden", [](Button* b) { b->transform()->parent()->gameObject()->SetActive(false); },
         [](Button* b) { b->transform()->parent()->gameObject()->SetActive(true); }, 0},
        {"disabled", [](Button* b) { b->SetEnabled(false); }, [](Button* b) { b->SetEnabled(true); }, 0},
        {"not interactable", [](Button* b) { b->interactable = false; },
         [](Button* b) { b->interactable = true; }, 0},
        {"group not interactable",
         [](Button* b) {
             // The group sits on the button's parent, so this case also shows that a group's
             // interactable flag reaches the controls below it while the button's own flag stays
             // true.
             b->transform()->parent()->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
         },
         [](Button* b) {
             // Immediate destruction takes the group off before the undo returns, rather than
             // leaving it for later in the frame.
             Object::DestroyImmediate(b->transform()->parent()->gameObject()->GetComponent<CanvasGroup>());
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks = 0;
        c.setup(button);
        button->Click();
        EXPECT_EQ(clicks, c.clicks);
        c.undo(button);
    }
}

TEST_F(UiTest, ListenersCanRemoveThemselvesDuringAClick) {
    auto* button = GameObject::Create("b")->AddComponent<Button>();
    std::vector<int> calls;
    // The token must be declared before the listener and captured by reference, because Add
    // returns its value only after the lambda has been built.
    ListenerToken self;
    self = button->onClick.Add([&] {
        calls.push_back(1);
        button->onClick.Remove(self);
    });
    button->onClick.Add([&] { calls.push_back(2); });
    // The first click still reaches the second listener although the first one removes itself in
    // the middle of the dispatch, giving 1, 2. The second click adds only 2.
    button->Click();
    button->Click();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
    button->onClick.RemoveAll();
    button->Click();
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(UiTest, ToggleFlipsOnClickAndReportsChanges) {
    auto* toggle = GameObject::Create("t")->AddComponent<Toggle>();
    std::vector<bool> changes;
    toggle->onValueChanged.Add([&](bool v) { changes.push_back(v); });
    // A new toggle is on, so the first click turns it off and reports false. The later silent
    // change must leave no entry, and the final click is refused, which keeps the toggle off.
    toggle->Click();
    toggle->SetIsOn(false);  // unchanged: no event
    toggle->SetIsOn(true);
    toggle->SetIsOnWithoutNotify(false);
    toggle->interactable = false;
    toggle->Click();
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

// A touch begun on a control is the control's; others go to the gestures.
class TouchRoutingTest : public UiTest {
protected:
    // The base setup has to run first, since the canvas, the button and the gesture service all
    // belong to the engine it prepares.
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas();
        button = MakeButton(canvas->gameObject(), "b", {100, 100}, {200, 200});  // pixels 100..300
        button->onClick.Add([this] { ++clicks; });
        // With 0 as its argument the recognizer reacts even to a tap that does not move. The tests
        // below rely on this to see touches that miss the button.
        pan = std::make_shared<PanGestureRecognizer>(0.0f);
        pan->onStateUpdated.Add([this](GestureRecognizer*) { ++panEvents; });
        GestureService::Current().AddGesture(pan);
    }
    Canvas* canvas = nullptr;
    Button* button = nullptr;
    std::shared_ptr<PanGestureRecognizer> pan;
    int clicks = 0;
    int panEvents = 0;
};

TEST_F(TouchRoutingTest, TapOnAButtonClicksItAndNotTheGesture) {
    Input::Touch().Tap({150, 150});
    Frames(3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(panEvents, 0);
    // The same tap away from the button is the counterpart: the click count stays at 1 and the pan
    // is updated twice.
    Input::Touch().Tap({500, 500});
    Frames(3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(panEvents, 2);
}

TEST_F(TouchRoutingTest, TouchesThatDoNotQualifyForTheButton) {
    // The two counts together tell three outcomes apart: the button clicked, the gestures got the
    // touch, or the button kept a touch that did not become a click. The first case is the last
    // kind, with 0 and 0, as a drag that leaves the button is still not handed to the pan.
    struct Case {
        const char* name;
        void (*script)(TouchScript&);
        void (*setup)(Button*);
        int clicks, panEvents;
    };
    const Case cases[] = {
        {"dragged off the button before release",
         [](TouchScript& s) {
             s.Drag({150, 150}, {600, 600}, 2);
         },
         [](Button*) {}, 0, 0},
        {"began beside it and ended on it",
         [](TouchScript& s) {
             s.Drag({600, 600}, {150, 150}, 2);
         },
         [](Button*) {}, 0, 4},
        {"hidden button",
         [](TouchScript& s) {
             s.Tap({150, 150});
         },
         [](Button* b) { b->gameObject()->SetActive(false); }, 0, 2},
        {"not interactable",
         [](TouchScript& s) {
             s.Tap({150, 150});
         },
         [](Button* b) { b->interactable = false; }, 0, 2},
        {"group lets touches through",
         [](TouchScript& s) {
             s.Tap({150, 150});
         },
         [](Button* b) { b->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, 0, 2},
        {"image is not a raycast target",
         [](TouchScript& s) {
             s.Tap({150, 150});
         },
         [](Button* b) { b->GetComponent<Image>()->raycastTarget = false; }, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh button and destroys it at the end, so the setups need no undo and
        // a CanvasGroup added by one case cannot affect the next.
        Button* b = MakeButton(canvas->gameObject(), c.name, {100, 100}, {200, 200});
        int caseClicks = 0;
        b->onClick.Add([&] { ++caseClicks; });
        // The fixture's button covers the same square and would take the touches that the case's
        // button lets through, so it is hidden.
        button->gameObject()->SetActive(false);
        c.setup(b);
        panEvents = 0;
        c.script(Input::Touch());
        // The script only describes the touch. The frames play it out, and the counters are read
        // after the release has been handled.
        Frames(6);
        EXPECT_EQ(caseClicks, c.clicks);
        EXPECT_EQ(panEvents, c.panEvents);
        Object::DestroyImmediate(b->gameObject());
    }
}

TEST_F(TouchRoutingTest, TheTopMostButtonTakesTheTouch) {
    // The new button covers pixels 200 to 400 and the fixture's covers 100 to 300, so the tap at
    // 250 lies inside both.
    Button* later = MakeButton(canvas->gameObject(), "later", {200, 200}, {200, 200});
    int laterClicks = 0;
    later->onClick.Add([&] { ++laterClicks; });
    Input::Touch().Tap({250, 250});  // over both: the later sibling is drawn on top
    Frames(3);
    EXPECT_EQ(laterClicks, 1);
    EXPECT_EQ(clicks, 0);

    // Order between canvases comes before order among siblings: the overlay covers everything on
    // the first canvas, and the tap no longer reaches the button that won above.
    Canvas* front = MakeCanvas("front", 0.0f, 5);
    Button* overlay = MakeButton(front->gameObject(), "overlay", {0, 0}, {1248, 2688});
    int overlayClicks = 0;
    overlay->onClick.Add([&] { ++overlayClicks; });
    Input::Touch().Tap({250, 250});
    Frames(3);
    EXPECT_EQ(overlayClicks, 1);
    EXPECT_EQ(laterClicks, 1);
    // The lookup by point follows the same order as touches and skips hidden canvases. At (1000,
    // 1000) only the hidden overlay would match, so nothing is found.
    EXPECT_EQ(EventSystem::SelectableAt({250, 250}), overlay);
    front->gameObject()->SetActive(false);
    EXPECT_EQ(EventSystem::SelectableAt({250, 250}), later);
    EXPECT_EQ(EventSystem::SelectableAt({1000, 1000}), nullptr);
}

TEST_F(TouchRoutingTest, ButtonHiddenWhilePressedDoesNotClick) {
    Input::Touch().Down(0, {150, 150});
    // This frame lets the button take the press before it is hidden. Without it, the touch would
    // meet an already hidden button and go to the pan, as in the hidden case above.
    Frame();
    button->gameObject()->SetActive(false);
    Input::Touch().Up(0);
    Frames(2);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(panEvents, 0);
}

// The position is left at zero because the layout group under test is expected to set it.
GameObject* Row(GameObject* parent, const std::string& name, glm::vec2 size) {
    return MakeRect(parent, name, {0, 0}, size);
}

TEST_F(UiTest, VerticalLayoutStacksActiveChildrenFromTheTop) {
    Canvas* canvas = MakeCanvas();
    GameObject* list = MakeRect(canvas->gameObject(), "list", {0, 0}, {400, 1000});
    auto* group = list->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    group->padding.top = 20;
    group->padding.left = 5;
    // Without forced expansion the children keep their own sizes and are packed from the top,
    // which makes the positions below simple sums.
    group->childForceExpandHeight = false;
    group->childForceExpandWidth = false;
    GameObject* a = Row(list, "a", {100, 50});
    GameObject* hidden = Row(list, "hidden", {100, 50});
    hidden->SetActive(false);
    GameObject* b = Row(list, "b", {200, 80});
    // The list's top is at 1000. The first row starts 20 below it and is 50 high, so its bottom is
    // at 930. After a gap of 10, the row of 80 ends at 840. The hidden child takes neither height
    // nor a gap.
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(list));
    EXPECT_EQ(RectTransform::Of(a)->GetWorldRect(), (Rect{5, 930, 100, 50}));
    EXPECT_EQ(RectTransform::Of(b)->GetWorldRect(), (Rect{5, 840, 200, 80}));
    group->CalculateLayoutInputVertical();
    EXPECT_EQ(group->preferredHeight(), 20 + 50 + 10 + 80);

    // Activating a child marks the group; it is rearranged at the end of the frame.
    hidden->SetActive(true);
    // The shown child takes its place by sibling order, between the other two: 930 - 10 - 50 =
    // 870, which pushes the last row down to 870 - 10 - 80 = 780.
    Frame();
    EXPECT_EQ(RectTransform::Of(hidden)->GetWorldRect(), (Rect{5, 870, 100, 50}));
    EXPECT_EQ(RectTransform::Of(b)->GetWorldRect(), (Rect{5, 780, 200, 80}));

    // A disabled group leaves its children where they are, even when asked to rebuild.
    group->SetEnabled(false);
    hidden->SetActive(false);
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(list));
    Frame();
    EXPECT_EQ(RectTransform::Of(b)->GetWorldRect(), (Rect{5, 780, 200, 80}));
    // Enabling the group is enough to have it arranged again in the next frame. With the middle
    // child hidden, the last row returns to 840.
    group->SetEnabled(true);
    Frame();
    EXPECT_EQ(RectTransform::Of(b)->GetWorldRect(), (Rect{5, 840, 200, 80}));
}

TEST_F(UiTest, HorizontalLayoutExpandsControlledChildren) {
    Canvas* canvas = MakeCanvas();
    GameObject* bar = MakeRect(canvas->gameObject(), "bar", {0, 0}, {300, 100});
    auto* group = bar->AddComponent<HorizontalLayoutGroup>();
    // With width and height controlled, the children's 50 x 10 is overridden. The bar's 300 less
    // one gap of 20 is shared equally, 140 each, so the second child starts at 160, and both fill
    // the height of 100.
    group->childControlWidth = true;
    group->childControlHeight = true;
    group->spacing = 20;
    GameObject* a = Row(bar, "a", {50, 10});
    GameObject* b = Row(bar, "b", {50, 10});
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(bar));
    EXPECT_EQ(RectTransform::Of(a)->GetWorldRect(), (Rect{0, 0, 140, 100}));
    EXPECT_EQ(RectTransform::Of(b)->GetWorldRect(), (Rect{160, 0, 140, 100}));
}

TEST_F(UiTest, GridLayoutFillsRowsOfCells) {
    Canvas* canvas = MakeCanvas();
    GameObject* grid = MakeRect(canvas->gameObject(), "grid", {0, 0}, {330, 1000});
    auto* group = grid->AddComponent<GridLayoutGroup>();
    // The cell size replaces the children's 1 x 1. Three columns need 3 * 100 + 2 * 10 = 320 of
    // the 330 available, and a fourth would need 430. The second row's bottom is at 1000 - 50 - 5
    // - 50 = 895.
    group->cellSize = {100, 50};
    group->spacing = {10, 5};
    std::vector<GameObject*> cells;
    for (int i = 0; i < 4; ++i) cells.push_back(Row(grid, "c" + std::to_string(i), {1, 1}));
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(grid));
    EXPECT_EQ(RectTransform::Of(cells[2])->GetWorldRect(), (Rect{220, 950, 100, 50}));  // three columns fit
    EXPECT_EQ(RectTransform::Of(cells[3])->GetWorldRect(), (Rect{0, 895, 100, 50}));
    group->constraint = GridConstraint::FixedColumnCount;
    // Two columns are now forced although three would fit, so the third cell opens the second row.
    // Two rows and one gap give a preferred height of 2 * 50 + 5 = 105.
    group->constraintCount = 2;
    LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform::Of(grid));
    EXPECT_EQ(RectTransform::Of(cells[2])->GetWorldRect(), (Rect{0, 895, 100, 50}));
    group->CalculateLayoutInputVertical();
    EXPECT_EQ(group->preferredHeight(), 105.0f);
}

}  // namespace

namespace {

class SpriteTest : public kvtest::EngineTest {
protected:
    // Points the asset directory into the test's data directory, so that the resource paths below
    // resolve to files the test writes itself.
    engine::EngineSettings MakeSettings() override {
        auto s = kvtest::EngineTest::MakeSettings();
        s.assetsDir = dataDir() / "assets";
        return s;
    }
};

TEST_F(SpriteTest, SpritesLoadByResourcePathWithTheirPixelSize) {
    // The data ends right after the header's width and height and holds no pixels, so a sprite's
    // size must be available without decoding the picture.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                'I',  'H', 'D', 'R', 0,    0,    1,    0,    0, 0, 0, 64};
    auto root = dataDir() / "assets" / "Resources" / "Sprites" / "I18n";
    kvtest::WriteFile(root / "EN.png", png);
    // Index 13 is the H of IHDR. Changing it spoils the chunk name while the file still exists,
    // which separates a broken picture from a missing one.
    png[13] = 'X';
    kvtest::WriteFile(root / "FR.png", png);

    Sprite* en = Sprite::Load("Sprites/I18n/EN");
    ASSERT_TRUE(en);
    EXPECT_EQ(en->name(), "EN");
    EXPECT_EQ(en->size, glm::vec2(256, 64));
    // A second load returns the same object, so callers may compare sprites by pointer.
    EXPECT_EQ(Sprite::Load("Sprites/I18n/EN"), en);
    EXPECT_EQ(Sprite::Load("Sprites/I18n/TH"), nullptr);  // a missing picture is no error
    EXPECT_EQ(Sprite::Load("Sprites/I18n/FR"), nullptr);
    EXPECT_EQ(logs().Count(LogLevel::Error, "Sprites/I18n/FR.png"), 1);
    // One entry in the whole log proves that the missing picture was not reported at any level.
    EXPECT_TRUE(logs().entries().size() == 1);
}

}  // namespace

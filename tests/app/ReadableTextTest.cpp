// Every text of every screen is readable on what is drawn behind it: its colour against the nearest image
// drawn before it whose rectangle covers it, measured as the accessibility guidelines do (relative
// luminance, contrast (L1 + 0.05) / (L2 + 0.05), at least 4.5:1).
//
// Translucent layers are blended over what is drawn behind them; what is behind the lowest one is the
// level, which can be anything, so it is judged over black and over white and the worse counts. Screens
// are checked as their files describe them, with every screen shown: an inactive object is an alternative
// state (another screen, another step of a dialog), so it hides nothing from the objects after it, but an
// inactive ancestor of a text is shown whenever the text is.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/assets/SceneFiles.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "menus/items/UI_Weapon.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

constexpr float kMinimumContrast = 4.5f;

float Linear(float channel) {
    return channel <= 0.04045f ? channel / 12.92f : std::pow((channel + 0.055f) / 1.055f, 2.4f);
}
float RelativeLuminance(const glm::vec3& rgb) {
    return 0.2126f * Linear(rgb.x) + 0.7152f * Linear(rgb.y) + 0.0722f * Linear(rgb.z);
}
float ContrastRatio(const glm::vec3& a, const glm::vec3& b) {
    const float la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}
glm::vec3 Over(const Color& top, const glm::vec3& below) {
    return glm::vec3(top) * top.w + below * (1.0f - top.w);
}

struct Layer {
    Rect rect;
    Color color;
    std::string path;
};

struct Reading {
    std::string path;
    std::string text;
    std::string panel;  // the nearest image behind the text; empty when the level is behind it
    float contrast = std::numeric_limits<float>::quiet_NaN();
};

// Whether `outer` covers `inner` (to half a pixel).
bool Covers(const Rect& outer, const Rect& inner) {
    constexpr float slack = 0.5f;
    return outer.xMin() <= inner.xMin() + slack && outer.yMin() <= inner.yMin() + slack &&
           outer.xMax() >= inner.xMax() - slack && outer.yMax() >= inner.yMax() - slack;
}

// The worse contrast of `text` over the covering layers of `behind` (nearest last), over a black and a
// white level; the nearest covering layer's path goes to `panel`.
float Contrast(const Color& text, const Rect& rect, const std::vector<Layer>& behind, std::string& panel) {
    std::vector<const Layer*> stack;  // nearest first, down to the first opaque one
    for (auto it = behind.rbegin(); it != behind.rend(); ++it) {
        if (!Covers(it->rect, rect)) continue;
        stack.push_back(&*it);
        if (it->color.w >= 1.0f) break;
    }
    if (stack.empty()) return std::numeric_limits<float>::quiet_NaN();
    panel = stack.front()->path;
    float worst = std::numeric_limits<float>::infinity();
    for (const glm::vec3 level : {glm::vec3(0.0f), glm::vec3(1.0f)}) {
        glm::vec3 background = level;
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) background = Over((*it)->color, background);
        worst = std::min(worst, ContrastRatio(Over(text, background), background));
    }
    return worst;
}

void Read(const GameObject& go, const std::string& parentPath, std::vector<Layer>& behind,
          std::vector<Reading>& readings) {
    const std::string path = parentPath.empty() ? go.name() : parentPath + "/" + go.name();
    const RectTransform* rt = go.GetComponent<RectTransform>();
    for (const auto& c : go.components()) {
        if (!rt) break;
        if (const auto* image = dynamic_cast<const Image*>(c.get())) {
            behind.push_back({rt->GetWorldRect(), image->color, path});
        } else if (const auto* text = dynamic_cast<const Text*>(c.get())) {
            Reading r{path, text->text, "", 0.0f};
            r.contrast = Contrast(text->color, rt->GetWorldRect(), behind, r.panel);
            readings.push_back(r);
        } else if (const auto* meshText = dynamic_cast<const MeshText*>(c.get())) {
            Reading r{path, meshText->text, "", 0.0f};
            r.contrast = Contrast(meshText->color, rt->GetWorldRect(), behind, r.panel);
            readings.push_back(r);
        }
    }
    for (const Transform* child : go.transform()->children()) {
        const size_t mark = behind.size();
        Read(*child->gameObject(), path, behind, readings);
        if (!child->gameObject()->activeSelf()) behind.resize(mark);
    }
}

// Every text under `root`, in draw order, with what it is read against.
std::vector<Reading> ReadTexts(const GameObject& root) {
    std::vector<Layer> behind;
    std::vector<Reading> readings;
    Read(root, "", behind, readings);
    return readings;
}

std::vector<Reading> OverPanels(const std::vector<Reading>& readings) {
    std::vector<Reading> over;
    for (const Reading& r : readings)
        if (!r.panel.empty()) over.push_back(r);
    return over;
}

// One line per text below the minimum: what a failure shows.
std::string Unreadable(const std::vector<Reading>& readings) {
    std::ostringstream out;
    for (const Reading& r : readings)
        if (r.contrast < kMinimumContrast)
            out << "  " << r.path << " \"" << r.text << "\": " << r.contrast << ":1 on " << r.panel << "\n";
    return out.str();
}

class ReadableTextTest : public kvtest::EngineTest {
protected:
    void TearDown() override {
        for (GameObject* go : _built) Object::DestroyImmediate(go);
        EngineTest::TearDown();
    }
    /// The game scene's objects, built but not woken, under one detached root.
    GameObject* GameScene() {
        std::ifstream in(SceneFiles::ScenePath("Game"));
        Json scene = Json::parse(in);
        Json doc = {{"object", {{"name", "Scene"}, {"children", scene["objects"]}}}};
        GameObject* root = SceneFiles::TemplateFromJson(doc, "Scenes/Game.json", "Scene");
        if (root) _built.push_back(root);
        return root;
    }
    /// A user-interface object on a canvas covering the screen, detached.
    GameObject* Element(const char* name, GameObject* parent, const Color& image) {
        GameObject* go = GameObject::CreateDetached(name);
        if (parent)
            go->transform()->SetParent(parent->transform(), false);
        else
            _built.push_back(go);
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = glm::vec2(0.0f);
        rt->anchorMax = glm::vec2(1.0f);
        rt->sizeDelta = glm::vec2(0.0f);
        if (image.w > 0.0f) go->AddComponent<Image>()->color = image;
        return go;
    }

    std::vector<GameObject*> _built;
};

TEST(ContrastRatioTest, MeasuresAsTheGuidelinesDo) {
    struct Case {
        glm::vec3 a, b;
        float ratio;
    };
    const Case cases[] = {
        {glm::vec3(1.0f), glm::vec3(0.0f), 21.0f},
        {glm::vec3(0.0f), glm::vec3(1.0f), 21.0f},  // either order
        {glm::vec3(0.5f), glm::vec3(0.5f), 1.0f},
        {glm::vec3(1.0f), glm::vec3(0.95f, 0.75f, 0.2f), 1.71f},  // white on the yellow buttons
        {glm::vec3(1.0f), glm::vec3(0.4653f), 4.5f},              // the lightest grey white text may sit on
    };
    for (const Case& c : cases) EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01f);
}

TEST_F(ReadableTextTest, TheNearestCoveringImageDrawnBeforeATextIsWhatItIsReadOn) {
    const Color yellow{0.95f, 0.75f, 0.2f, 1.0f}, navy{0.08f, 0.1f, 0.16f, 1.0f};
    GameObject* canvas = Element("Canvas", nullptr, Colors::clear);
    canvas->AddComponent<Canvas>();
    Element("Backdrop", canvas, navy);
    Element("OtherScreen", canvas, yellow)->SetActive(false);  // shown instead of what follows, not under it
    GameObject* panel = Element("Panel", canvas, Colors::clear);
    GameObject* button = Element("Button", panel, yellow);
    button->GetComponent<RectTransform>()->sizeDelta = glm::vec2(-600.0f);  // smaller than the panel
    Element("Label", button, Colors::clear)->AddComponent<Text>()->color = navy;
    Element("Caption", panel, Colors::clear)->AddComponent<Text>()->color = Colors::white;  // beside it
    GameObject* later = Element("Later", canvas, Colors::clear);
    later->AddComponent<Text>()->color = Colors::white;
    Element("Cover", canvas, yellow);  // drawn after every text: over none of them

    const std::vector<Reading> readings = ReadTexts(*canvas);
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_EQ(readings[0].panel, "Canvas/Panel/Button") << "its own button";
    EXPECT_NEAR(readings[0].contrast, 10.2f, 0.1f);
    EXPECT_EQ(readings[1].panel, "Canvas/Backdrop")
        << "the button does not cover it; the hidden screen is not there";
    EXPECT_NEAR(readings[1].contrast, 17.4f, 0.1f);
    EXPECT_EQ(readings[2].panel, "Canvas/Backdrop");
}

TEST_F(ReadableTextTest, TranslucentLayersAreJudgedOverADarkAndALightLevel) {
    struct Case {
        const char* what;
        Color panel, text;
        float contrast;
    };
    const Case cases[] = {
        // White at 0.9 over the level: about white over white, whatever is behind it.
        {"white text on a near-white hint panel", {1.0f, 1.0f, 1.0f, 0.9f}, Colors::white, 1.0f},
        // Over black it reads 5.8:1, over a white level the panel turns pale: 4.18:1.
        {"white text on a translucent green", {0.1f, 0.5f, 0.25f, 0.9f}, Colors::white, 4.18f},
        {"half-transparent text on an opaque panel",
         {0.08f, 0.1f, 0.16f, 1.0f},
         {1.0f, 1.0f, 1.0f, 0.5f},
         5.2f},
        {"nothing to read it on", Colors::clear, Colors::white, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* canvas = Element("Canvas", nullptr, Colors::clear);
        canvas->AddComponent<Canvas>();
        GameObject* panel = Element("Panel", canvas, c.panel);
        Element("Label", panel, Colors::clear)->AddComponent<Text>()->color = c.text;
        const std::vector<Reading> readings = ReadTexts(*canvas);
        ASSERT_EQ(readings.size(), 1u);
        if (std::isnan(c.contrast))
            EXPECT_TRUE(std::isnan(readings[0].contrast));
        else
            EXPECT_NEAR(readings[0].contrast, c.contrast, 0.02f);
    }
}

TEST_F(ReadableTextTest, EveryTextOfTheGameScreensIsReadable) {
    GameObject* scene = GameScene();
    ASSERT_TRUE(scene);
    const std::vector<Reading> readings = ReadTexts(*scene);
    const std::vector<Reading> over = OverPanels(readings);
    EXPECT_GE(over.size(), 30u) << "the screens' texts are found";
    EXPECT_EQ(Unreadable(over), "");
    auto hint =
        std::find_if(over.begin(), over.end(), [](const Reading& r) { return r.text == "TAP TO JUMP"; });
    ASSERT_NE(hint, over.end());
    EXPECT_EQ(hint->panel, "Scene/Game/Screens/MenuGame/AnimJump");
}

TEST_F(ReadableTextTest, EveryTextOfTheServicesScreensIsReadable) {
    const GameObject* hub = Resources::Load<GameObject>("KVManager");
    ASSERT_TRUE(hub);
    const std::vector<Reading> over = OverPanels(ReadTexts(*hub));
    EXPECT_GE(over.size(), 20u) << "the consent, settings and rating screens' texts are found";
    EXPECT_EQ(Unreadable(over), "");
}

TEST_F(ReadableTextTest, EveryTextOfTheRowTemplatesIsReadable) {
    for (const char* path : {"UI/WeaponRow", "UI/SkinButton"}) {
        SCOPED_TRACE(path);
        const GameObject* row = Resources::Load<GameObject>(path);
        ASSERT_TRUE(row);
        EXPECT_EQ(Unreadable(OverPanels(ReadTexts(*row))), "");
    }
}

TEST_F(ReadableTextTest, AWeaponRowIsReadableEquippedOrNot) {
    // The row tints its own image with one of its two colours.
    GameObject* row = Resources::Load<GameObject>("UI/WeaponRow");
    ASSERT_TRUE(row);
    auto* weapon = row->GetComponent<UI_Weapon>();
    Image* image = row->GetComponent<Image>();
    ASSERT_TRUE(weapon && image);
    const Color fileColor = image->color;
    for (const Color& tint : {weapon->_defaultColor, weapon->_selectColor}) {
        image->color = tint;
        const std::vector<Reading> over = OverPanels(ReadTexts(*row));
        EXPECT_EQ(Unreadable(over), "") << "tint " << tint.x << " " << tint.y << " " << tint.z;
    }
    image->color = fileColor;
}

}  // namespace

/*
 * Checks the skin button: its lock image, its selection outline and its three colour swatches.
 * SetUp builds the button from bare objects, wires the fields of UI_Skin and then attaches the
 * tree to the active scene. The lock decides whether Select and UnSelect may touch the outline,
 * and SetColors fills the swatches from a Skin asset.
 */
#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/fx/Material.h"
#include "engine/ui/Graphic.h"
#include "game/character/Skin.h"
#include "menus/items/UI_Skin.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

class UI_SkinTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* root = GameObject::CreateDetached("SkinButton");
        row = root->AddComponent<UI_Skin>();
        row->_outLine = kvtest::DetachedChild(root, "Outline");
        row->_lockedImage = kvtest::DetachedChild(root, "Locked");
        row->_colorSkin1 = kvtest::DetachedChild(root, "Color1")->AddComponent<Image>();
        row->_colorSkin2 = kvtest::DetachedChild(root, "Color2")->AddComponent<Image>();
        row->_colorSkin3 = kvtest::DetachedChild(root, "Color3")->AddComponent<Image>();
        // Attached last, so whatever the row does on entering the scene finds its parts already
        // wired.
        GameObject::AttachToScene(SceneManager::GetActiveScene(), {root});
    }
    bool Outlined() const { return row->_outLine->activeSelf(); }

    UI_Skin* row = nullptr;
};

TEST_F(UI_SkinTest, ALockedRowKeepsItsOutlineAsItWas) {
    EXPECT_TRUE(row->isLocked()) << "locked from the start";
    struct Case {
        bool outlinedBefore;
        bool locked;
        bool select;
        bool outlinedAfter;
    };
    // Unlocked, the call decides: Select turns an outline of false into true, and UnSelect turns
    // true into false. Locked, the earlier value stays, even against the call.
    for (const Case& c : {Case{false, false, true, true}, Case{true, false, false, false},
                          Case{false, true, true, false}, Case{true, true, false, true}}) {
        // All cases share one row, so each sets the outline itself and does not depend on what the
        // previous case left.
        row->_outLine->SetActive(c.outlinedBefore);
        row->Lock(c.locked);
        EXPECT_EQ(row->isLocked(), c.locked);
        EXPECT_EQ(row->_lockedImage->activeSelf(), c.locked);
        if (c.select)
            row->Select();
        else
            row->UnSelect();
        EXPECT_EQ(Outlined(), c.outlinedAfter) << c.outlinedBefore << c.locked;
    }
}

TEST_F(UI_SkinTest, TheSwatchesTakeTheMainColoursOfTheSkinsMaterials) {
    const Skin* skin = Resources::Load<Skin>("Skins/Ninja/Skin1");
    ASSERT_TRUE(skin);
    const Color red = skin->first->color(), green = skin->second->color(), blue = skin->third->color();
    // If the first two colours were equal, swapping their swatches would go unnoticed.
    ASSERT_NE(red, green);
    row->SetColors(skin);
    EXPECT_EQ(row->_colorSkin1->color, red);
    EXPECT_EQ(row->_colorSkin2->color, green);
    EXPECT_EQ(row->_colorSkin3->color, blue);
}

}  // namespace

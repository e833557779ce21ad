/*
 * Loads the game scene and checks the panel where the player picks a character and its colour.
 * Home reads the saved character number; each selection replaces the live character with a new
 * copy, rebuilds the colour rows and applies the colour saved under that character's nickname.
 * Clicking a row recolours the live character in place and saves the choice. Tests that need other
 * saved data write it before Open, because the first frame enters Home and reads it.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/fx/Material.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/Renderer.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/abilities/AbilityHolder.h"
#include "game/abilities/AnAbilitySO.h"
#include "game/character/Character.h"
#include "game/character/CharacterSkin.h"
#include "game/flow/Game.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "menus/items/UI_Skin.h"
#include "menus/screens/MenuHome.h"
#include "menus/selection/BRewardedAction.h"
#include "menus/selection/MenuCharacterSelection.h"
#include "services/KVBootstrapper.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// The shipped game scene after the services start-up: four characters, two to four colours each.
class MenuCharacterSelectionTest : public kvtest::EngineTest {
protected:
    // The services are started before the scene is loaded. No frame runs here, so a test can still
    // change the saved data or the list of characters before the first Home.
    void SetUp() override {
        EngineTest::SetUp();
        KVBootstrapper::ExecuteKVManager();
        SceneManager::LoadScene("Game");
        game = KVBehaviour::GAME.get();
        ASSERT_TRUE(game && game->menuHome);
        panel = game->menuHome->menuCharacterSelection.get();
        ASSERT_TRUE(panel);
        ASSERT_EQ(panel->characters.size(), 4u);
    }
    /// The first Home: the panel is enabled with the home screen.
    void Open() {
        Frame();
        ASSERT_EQ(game->state(), Game::States::Home);
    }
    void ReenterHome() {
        game->SetState(Game::States::Playing);
        game->SetState(Game::States::Home);
        Frame();
    }
    // Fetch it again after each selection, because the character it returned before is replaced.
    static Character* Live() { return KVBehaviour::PLAYER->character.get(); }
    static DataManager& Data() { return *KVBehaviour::DATAMANAGER; }
    /// The material in the first slot that a skin's `first` material goes to.
    static Material* Cloth(const Character* c) {
        // Follows the slot to its renderer and takes the material at the slot's index there, so
        // index 1 means the renderer's second material. The character needs at least one slot.
        const MaterialInRenderer& slot = c->GetComponent<CharacterSkin>()->_materialInRendererPart1.front();
        return slot.renderer->sharedMaterials()[static_cast<size_t>(slot.materialIndex)].get();
    }
    // Compared with Cloth by pointer: a recoloured character must use the very material listed in
    // its skin, not an equal copy.
    static Material* SkinCloth(const Character* c, int skin) {
        return c->GetComponent<CharacterSkin>()->_skins[static_cast<size_t>(skin)]->first.get();
    }
    static int SelectMoves() { return AudioMixer::Recorder()->CountPlayed("SelectMove"); }
    // A list entry is the row's UI_Skin; the button to click sits on the same object.
    Button* Row(int i) const { return panel->skinButtonList[static_cast<size_t>(i)]->GetComponent<Button>(); }
    static bool Outlined(const UI_Skin* row) { return row->_outLine->activeSelf(); }
    int OutlinedRows() const {
        int n = 0;
        for (const auto& row : panel->skinButtonList) n += Outlined(row.get()) ? 1 : 0;
        return n;
    }

    Game* game = nullptr;
    MenuCharacterSelection* panel = nullptr;
};

TEST_F(MenuCharacterSelectionTest, EveryHomeSpawnsTheSavedCharacterWithItsNameIconsAndRows) {
    // Saved before Open, so the very first Home already has to bring up the third character.
    Data().SetNumCharacter(2);
    Open();
    Character* live = Live();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->nickname, "Ronin");
    EXPECT_EQ(KVBehaviour::PLAYER->CurrentCharacterPrefab.get(), panel->characters[2].get());
    // Compared by distance with a small tolerance, so rounding in the transforms does not fail the
    // check.
    EXPECT_LT(glm::distance(live->transform()->position(), panel->tCharacterSpawn->position()), 0.01f);
    EXPECT_EQ(panel->tNickname->text, "Ronin");
    EXPECT_EQ(panel->ability1->sprite.get(), live->PrimaryAbility()->ability->icon.get());
    EXPECT_EQ(panel->ability2->sprite.get(), live->SecondaryAbility()->ability->icon.get());
    EXPECT_EQ(panel->skinButtonList.size(), live->GetComponent<CharacterSkin>()->_skins.size());
    EXPECT_TRUE(game->menuHome->bPlay->gameObject()->activeSelf());
    EXPECT_FALSE(panel->bRewardedAction->gameObject()->activeSelf());
    EXPECT_FALSE(panel->bLeftClone->gameObject()->activeSelf());

    // Killed or changed during play, it comes back fresh at the next Home.
    Ref<Character> played = live;
    ReenterHome();
    // The reference turns false because the character that was played is destroyed, not reused.
    EXPECT_FALSE(played);
    ASSERT_TRUE(Live());
    EXPECT_EQ(Live()->nickname, "Ronin");
}

TEST_F(MenuCharacterSelectionTest, BrowsingWrapsBothWays) {
    Open();
    ASSERT_EQ(panel->cursor(), 0);
    // With four characters, one step left of 0 gives 3, and one step right of 3 gives 0. Each step
    // also saves the new number.
    panel->btLeft->Click();
    EXPECT_EQ(panel->cursor(), 3) << "left of the first is the last";
    EXPECT_EQ(Live()->nickname, "Monk");
    EXPECT_EQ(Data().GetNumCharacter(), 3);
    panel->btRight->Click();
    EXPECT_EQ(panel->cursor(), 0) << "right of the last is the first";
    EXPECT_EQ(Live()->nickname, "Ninja");
    panel->btRight->Click();
    EXPECT_EQ(Live()->nickname, "Kunoichi");
    EXPECT_EQ(KVBehaviour::PLAYER->CurrentCharacterPrefab.get(), panel->characters[1].get());

    // A saved index past the list wraps to the remainder.
    Data().SetNumCharacter(6);
    // Four characters and a saved 6 leave a remainder of 2, so the third one is selected.
    ReenterHome();
    EXPECT_EQ(panel->cursor(), 2);
}

TEST_F(MenuCharacterSelectionTest, WithOneCharacterBothArrowsReselectIt) {
    // Shortened before the first Home. With one character, a step either way wraps back to 0, and
    // that must still count as a full selection with a new copy, the sound and the effect.
    panel->characters.resize(1);
    Open();
    for (Button* arrow : {panel->btLeft.get(), panel->btRight.get()}) {
        Seconds(1.0f);  // the spawn effect and the sound's interval are over
        ASSERT_FALSE(panel->fxCharacterSpawn->isPlaying());
        const Ref<Character> before = Live();
        // The recorder keeps counting through the test, so the check compares against the number
        // before the click.
        const int sounds = SelectMoves();
        arrow->Click();
        EXPECT_EQ(panel->cursor(), 0);
        EXPECT_NE(Live(), before.get()) << "respawned";
        EXPECT_EQ(Live()->nickname, "Ninja");
        EXPECT_EQ(SelectMoves(), sounds + 1);
        EXPECT_TRUE(panel->fxCharacterSpawn->isPlaying());
    }
}

TEST_F(MenuCharacterSelectionTest, AClickOnAnotherColourRecoloursTheCharacterAndItsTemplate) {
    Open();
    Character* ninja = Live();
    const Character* pfNinja = panel->characters[0].get();
    ASSERT_EQ(Cloth(ninja), SkinCloth(ninja, 0));
    ASSERT_TRUE(Outlined(panel->skinButtonList[0].get()));

    Row(1)->Click();
    // The same pointer is still good here: a change of colour repaints the live character and does
    // not respawn it.
    EXPECT_EQ(Cloth(ninja), SkinCloth(ninja, 1));
    EXPECT_EQ(Cloth(pfNinja), SkinCloth(ninja, 1)) << "later copies carry it too";
    EXPECT_EQ(Data().GetNumCharacterSkinSelected("Ninja"), 1);
    EXPECT_FALSE(Outlined(panel->skinButtonList[0].get()));
    EXPECT_TRUE(Outlined(panel->skinButtonList[1].get()));

    // The selected colour again does nothing, not even reapplying it.
    Material* painted = SkinCloth(ninja, 2);
    // The material is given twice so that the slot finds it at index 0 or 1.
    ninja->GetComponent<CharacterSkin>()->_materialInRendererPart1.front().renderer->SetSharedMaterials(
        {painted, painted});
    Row(1)->Click();
    EXPECT_EQ(Cloth(ninja), painted);
    EXPECT_EQ(Data().GetNumCharacterSkinSelected("Ninja"), 1);

    // Another character keeps its own colour; coming back shows the saved one.
    panel->btRight->Click();
    EXPECT_EQ(Live()->nickname, "Kunoichi");
    // Each character's colour is saved under its own nickname, so the Ninja's second colour must
    // not carry over.
    EXPECT_EQ(Cloth(Live()), SkinCloth(Live(), 0));
    EXPECT_EQ(Data().GetNumCharacterSkinSelected("Kunoichi"), 0);
    panel->btLeft->Click();
    EXPECT_EQ(Cloth(Live()), SkinCloth(Live(), 1));
}

TEST_F(MenuCharacterSelectionTest, RowsAreRebuiltAtEverySelection) {
    Open();
    Frame();
    const Transform* container = panel->SkinButtonContainer.get();
    ASSERT_EQ(container->childCount(), 3);  // the Ninja's colours
    // Kept as a reference so that the test can tell when the old row is really destroyed.
    const Ref<UI_Skin> oldRow = panel->skinButtonList[0];
    panel->btLeft->Click();  // the Monk: four colours
    EXPECT_EQ(panel->skinButtonList.size(), 4u) << "the list holds only the new rows";
    // Three old rows and four new ones share the container until the frame ends. Code that walks
    // the container's children in that frame would meet both, so the list is the one to use.
    EXPECT_EQ(container->childCount(), 7) << "the old ones go at the end of the frame";
    Frame();
    EXPECT_FALSE(oldRow);
    EXPECT_EQ(container->childCount(), 4);
    for (const auto& row : panel->skinButtonList) EXPECT_TRUE(row);
    EXPECT_EQ(OutlinedRows(), 1);
}

TEST_F(MenuCharacterSelectionTest, ASavedColourPastTheListSelectsNothing) {
    // The Ninja has three colours, numbered 0 to 2, so 7 matches no row. Nothing is outlined, the
    // character keeps its template's look and the saved 7 is not corrected.
    Data().SetNumCharacterSkinSelected("Ninja", 7);
    Open();
    Character* ninja = Live();
    ASSERT_EQ(panel->skinButtonList.size(), 3u);
    EXPECT_EQ(OutlinedRows(), 0);
    EXPECT_EQ(Cloth(ninja), Cloth(panel->characters[0].get())) << "as the template has it";
    EXPECT_EQ(Data().GetNumCharacterSkinSelected("Ninja"), 7) << "nothing saved";

    // Fewer rows than colours: the walk stops at the shorter list.
    panel->skinButtonList.pop_back();
    Row(1)->Click();
    EXPECT_EQ(Cloth(ninja), SkinCloth(ninja, 1));
    EXPECT_EQ(Data().GetNumCharacterSkinSelected("Ninja"), 1);
}

TEST_F(MenuCharacterSelectionTest, TheRatingRewardKeepsTheCharacterAndSelectsItsFirstColour) {
    // Starting on the second character lets the test tell the selected character, whose colour is
    // reset, from the first one, whose skins are unlocked.
    Data().SetNumCharacter(1);
    Data().SetNumCharacterSkinSelected("Kunoichi", 2);
    PlayerPrefs::SetInt("NUMCHARACTERSKINUNLOCKEDNinja1", 0);
    Open();
    // Lets the interval of the sound played by the first spawn run out, so that the next one can
    // be heard.
    Seconds(0.5f);
    ASSERT_EQ(Live()->nickname, "Kunoichi");
    const int sounds = SelectMoves();

    // The call browses twice and ends where it began, so the character is respawned with its first
    // colour while the saved number stays 1.
    panel->UncockCharacterSkins();
    EXPECT_EQ(panel->cursor(), 1);
    EXPECT_EQ(Live()->nickname, "Kunoichi");
    EXPECT_EQ(Data().GetNumCharacter(), 1);
    EXPECT_EQ(Data().GetNumCharacterSkinSelected("Kunoichi"), 0);
    EXPECT_EQ(Cloth(Live()), SkinCloth(Live(), 0));
    EXPECT_EQ(Data().GetNumCharacterSkinUnlocked("Ninja"), DataManager::MAX_SKIN_INDEX)
        << "the skins of the first character are the ones unlocked";
    // Two browses add one sound and not two, because the second comes too soon after the first.
    EXPECT_EQ(SelectMoves(), sounds + 1) << "the second browse falls within the first one's interval";
}

}  // namespace

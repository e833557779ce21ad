/*
 * Drives the character and skin panel from a single cursor into the list of characters.
 * SelectCharacter respawns the player's character from the chosen template, then reads name,
 * abilities and skins from that live copy, rebuilds the skin rows and applies the saved colour.
 * SelectCharacterSkin paints both the live copy and its template and saves the choice. The order
 * matters: respawn first, rows next, colour last. The layout is rebuilt by a routine that waits
 * for the end of the frame.
 */
#include "menus/selection/MenuCharacterSelection.h"

#include <algorithm>

#include "engine/assets/Instantiate.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/abilities/AbilityHolder.h"
#include "game/abilities/AnAbilitySO.h"
#include "game/character/Character.h"
#include "game/character/CharacterSkin.h"
#include "game/flow/Game.h"
#include "game/foundation/SetActive.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "game/sound/Sounds.h"
#include "menus/items/UI_Skin.h"
#include "menus/screens/MenuHome.h"
#include "menus/selection/BRewardedAction.h"
#include "services/KVManager.h"
#include "services/i18n/I18nManager.h"

using namespace engine;

namespace {
const TypeRegistration<MenuCharacterSelection, KVBehaviour> kType{"MenuCharacterSelection"};

// Gives null for a missing holder or an empty one, which clears the icon left by the previous
// character.
Sprite* IconOf(const AbilityHolder* holder) {
    return holder && holder->ability ? holder->ability->icon.get() : nullptr;
}

// A character without a skin component counts as having no colours, so the loops over skins do
// nothing for it.
int SkinCount(const CharacterSkin* skin) {
    return skin ? static_cast<int>(skin->_skins.size()) : 0;
}
}  // namespace

void MenuCharacterSelection::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("characters", characters);
    f("tCharacterSpawn", tCharacterSpawn);
    f("fxCharacterSpawn", fxCharacterSpawn);
    f("bRewardedAction", bRewardedAction);
    f("SkinButtonPrefab", SkinButtonPrefab);
    f("SkinLayoutContainer", SkinLayoutContainer);
    f("SkinButtonContainer", SkinButtonContainer);
    f("marginContainer", marginContainer);
    f("btLeft", btLeft);
    f("btRight", btRight);
    f("tNickname", tNickname);
    f("ability1", ability1);
    f("ability2", ability2);
    f("bLeftV2", bLeftV2);
    f("bRightV2", bRightV2);
    f("bLeftClone", bLeftClone);
    f("bRightClone", bRightClone);
    f("characterCloneSpawn", characterCloneSpawn);
}

void MenuCharacterSelection::Awake() {
    KVBehaviour::Awake();
    // At the first character this passes -1, and at the last one the right arrow passes the list's
    // size; SelectCharacter wraps both.
    if (btLeft) btLeft->onClick.Add(this, [this] { SelectCharacter(_cursor - 1, false); });
    if (btRight) btRight->onClick.Add(this, [this] { SelectCharacter(_cursor + 1, true); });
    // The play button is shown only for an unlocked character, so this guarantees one that can be
    // played.
    DATAMANAGER->UnlockNumCharacter(0);
    skinButtonList.clear();
    SetActive(bLeftV2, false);
    SetActive(bRightV2, false);
    SetActive(bLeftClone, false);
    SetActive(bRightClone, false);
}

void MenuCharacterSelection::OnEnable() {
    SelectCharacter(DATAMANAGER->GetNumCharacter(), true);
    if (PLAYER->character)
        SelectCharacterSkin(DATAMANAGER->GetNumCharacterSkinSelected(PLAYER->character->nickname), true);
    UpdateRewardButtonState();
}

// With 4 characters, -1 becomes 3, 4 becomes 0 and a saved number of 6 becomes 2. Only -1 is
// wrapped from below, so callers must not pass anything lower. An empty list leaves everything as
// it was.
void MenuCharacterSelection::SelectCharacter(int index, bool /*next*/) {
    const int count = static_cast<int>(characters.size());
    if (count == 0) return;
    if (index == -1) index = count - 1;
    index %= count;
    // Set before the calls below, because the skin container's visibility and the choice of
    // template both read the cursor.
    _cursor = index;
    if (SoundManager* sounds = Sounds()) sounds->PlayEffect("SelectMove", 1.0f, Random::Range(0.8f, 1.2f));

    Character* pfCharacter = characters[static_cast<size_t>(index)].get();
    PLAYER->ReSpawnCharacter(pfCharacter, tCharacterSpawn.get(), false);
    PLAYER->CurrentCharacterPrefab = pfCharacter;
    OnCharacterSelected(index);
    if (fxCharacterSpawn) fxCharacterSpawn->Play(true);

    Character* live = PLAYER->character.get();
    // Read after the respawn so that it is the new character. Without one, the method stops before
    // the saved character number is changed.
    if (!live) return;
    if (tNickname) tNickname->SetText(KVMANAGER->i18nManager()->GetString(live->nickname, nullptr));
    if (ability1) ability1->sprite = IconOf(live->PrimaryAbility());
    if (ability2) ability2->sprite = IconOf(live->SecondaryAbility());
    UpdateSkinContainerState();
    UpdateRewardButtonState();
    SetSkinButtonList(DATAMANAGER->GetNumCharacterSkinSelected(live->nickname),
                      DATAMANAGER->GetNumCharacterSkinUnlocked(live->nickname));
    // Needs the rows just built, since it walks no further than their count. It is forced because
    // the index is the saved one, and an unforced call would return without painting the fresh
    // copy.
    SelectCharacterSkin(DATAMANAGER->GetNumCharacterSkinSelected(live->nickname), true);
    DATAMANAGER->SetNumCharacter(index);
}

void MenuCharacterSelection::OnCharacterSelected(int indexCharacter) {
    MenuHome* home = GAME ? GAME->menuHome.get() : nullptr;
    if (home) SetActive(home->bPlay, DATAMANAGER->IsUnlockNumCharacter(indexCharacter));
    SetActive(bRewardedAction, false);
    StartRoutine(RebuildSkinLayout());
}

Routine MenuCharacterSelection::RebuildSkinLayout() {
    // SelectCharacter starts this routine before it replaces the skin rows, so measuring at once
    // would size the container for the previous character's rows.
    co_await EndOfFrame{};
    RectTransform* container = SkinLayoutContainer.get();
    if (!container) co_return;
    LayoutGroup* group = container->gameObject()->GetComponent<LayoutGroup>();
    if (group) {
        group->SetEnabled(false);
        group->CalculateLayoutInputVertical();
    }
    LayoutRebuilder::ForceRebuildLayoutImmediate(container);
    if (group) group->SetEnabled(true);
}

void MenuCharacterSelection::UpdateSkinContainerState() {
    SetActive(SkinLayoutContainer, DATAMANAGER->IsUnlockNumCharacter(_cursor));
}

void MenuCharacterSelection::UpdateRewardButtonState() {
    SetActive(marginContainer, true);
}

void MenuCharacterSelection::SetSkinButtonList(int indexSkinSelected, int indexSkinUnlocked) {
    skinButtonList.clear();
    if (!SkinButtonContainer || !SkinButtonPrefab) return;
    for (Transform* child : SkinButtonContainer->children()) Object::Destroy(child->gameObject());
    Character* live = PLAYER->character.get();
    const CharacterSkin* skins = live ? live->GetComponent<CharacterSkin>() : nullptr;
    const int count = SkinCount(skins);
    for (int i = 0; i < count; ++i) {
        GameObject* row = Instantiate(SkinButtonPrefab.get(), SkinButtonContainer.get());
        UI_Skin* skin = row->GetComponent<UI_Skin>();
        // All rows come from one prefab, so either each has a UI_Skin or none has. That keeps a
        // row's place in the list equal to its skin index.
        if (!skin) continue;
        skin->SetColors(skins->_skins[static_cast<size_t>(i)].get());
        // The unlocked value is the highest open index, not a count: with 5 skins and a value of
        // 2, rows 0 to 2 are open and rows 3 and 4 are locked.
        skin->Lock(i > indexSkinUnlocked);
        if (i == indexSkinSelected)
            skin->Select();
        else
            skin->UnSelect();
        skinButtonList.emplace_back(skin);
        // Locked rows get a listener too; SelectCharacterSkin is what refuses their clicks.
        if (Button* button = row->GetComponent<Button>())
            button->onClick.Add(this, [this, i] { SelectCharacterSkin(i, false); });
    }
}

// A click comes in unforced and is ignored on the colour already selected or on a locked row. A
// forced call skips both tests, so it can reapply a saved colour to a new copy.
void MenuCharacterSelection::SelectCharacterSkin(int indexSkin, bool forceReload) {
    Character* live = PLAYER->character.get();
    if (!live) return;
    const int rows = static_cast<int>(skinButtonList.size());
    if (!forceReload) {
        if (indexSkin == DATAMANAGER->GetNumCharacterSkinSelected(live->nickname)) return;
        if (indexSkin >= 0 && indexSkin < rows && skinButtonList[static_cast<size_t>(indexSkin)]->isLocked())
            return;
    }
    CharacterSkin* liveSkin = live->GetComponent<CharacterSkin>();
    const Character* pfCharacter = characters[static_cast<size_t>(_cursor)].get();
    CharacterSkin* templateSkin = pfCharacter ? pfCharacter->GetComponent<CharacterSkin>() : nullptr;
    // Never past either list: a saved index beyond the colours selects no row.
    const int walk = std::min(SkinCount(liveSkin), rows);
    for (int k = 0; k < walk; ++k) {
        UI_Skin* row = skinButtonList[static_cast<size_t>(k)].get();
        if (k != indexSkin) {
            if (row) row->UnSelect();
            continue;
        }
        if (row) row->Select();
        // The live skin cannot be null here, as a missing one makes the walk zero steps long.
        liveSkin->SetMaterials(liveSkin->_skins[static_cast<size_t>(k)].get());
        // The template is painted as well because later copies, such as the one a revive makes,
        // come from it and should wear the same colour.
        if (templateSkin && k < SkinCount(templateSkin))
            templateSkin->SetMaterials(templateSkin->_skins[static_cast<size_t>(k)].get());
        DATAMANAGER->SetNumCharacterSkinSelected(live->nickname, indexSkin);
    }
}

void MenuCharacterSelection::UncockCharacterSkins() {
    if (characters.empty() || !characters.front()) return;
    DATAMANAGER->UnlockAllSkins(characters.front()->nickname);
    UpdateSkinContainerState();
    UpdateRewardButtonState();
    // These rows are temporary, with only the first one open, so that colour 0 can be selected and
    // saved.
    SetSkinButtonList(0, 0);
    SelectCharacterSkin(0, false);
    // Stepping forward and back lands on the same character and rebuilds its rows from the saved
    // unlocks. With 4 characters and the cursor at 3, it goes to 0, then -1 wraps to 3. With a
    // single character both steps select it again.
    SelectCharacter(_cursor + 1, true);
    SelectCharacter(_cursor - 1, false);
}

void MenuCharacterSelection::SelectCharacterClone(int index) {
    std::vector<Character*> unlocked;
    for (size_t n = 0; n < characters.size(); ++n)
        if (DATAMANAGER->IsUnlockNumCharacter(static_cast<int>(n))) unlocked.push_back(characters[n].get());
    if (unlocked.empty()) return;
    const int count = static_cast<int>(unlocked.size());
    if (index == -1) index = count - 1;
    index %= count;
    _cursorClone = index;
    PLAYER->CurrentCharacterClonePrefab = unlocked[static_cast<size_t>(index)];
    if (characterClone) Object::Destroy(characterClone->gameObject());
    characterClone = Instantiate(unlocked[static_cast<size_t>(index)], characterCloneSpawn.get());
    DATAMANAGER->SetNumCharacterClone(index);
}

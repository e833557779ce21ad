#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "game/core/KVBehaviour.h"

namespace engine {
class Button;
class GameObject;
class Image;
class ParticleSystem;
class RectTransform;
class Text;
class Transform;
}  // namespace engine
class BRewardedAction;
class Character;
class UI_Skin;

/// The character and skin-colour panel of the home screen: browses the characters with two arrows
/// (wrapping both ways), shows the selected one live at a spawn point with its localised name, its two
/// ability icons and one row per skin colour, and saves the selected character and each character's
/// selected colour. Every enabling respawns the saved character with its saved colour, so the character
/// shown here is the one that runs the next level.
class MenuCharacterSelection : public KVBehaviour {
public:
    /// The characters in browsing order; a character's position is its number for the saved keys.
    std::vector<engine::Ref<Character>> characters;
    engine::Ref<engine::Transform> tCharacterSpawn;
    engine::Ref<engine::ParticleSystem> fxCharacterSpawn;
    engine::Ref<BRewardedAction> bRewardedAction;
    /// One skin row: a `UI_Skin` and a button.
    engine::Ref<engine::GameObject> SkinButtonPrefab;
    engine::Ref<engine::RectTransform> SkinLayoutContainer;
    engine::Ref<engine::Transform> SkinButtonContainer;
    engine::Ref<engine::GameObject> marginContainer;
    engine::Ref<engine::Button> btLeft;
    engine::Ref<engine::Button> btRight;
    engine::Ref<engine::Text> tNickname;
    engine::Ref<engine::Image> ability1;
    engine::Ref<engine::Image> ability2;
    engine::Ref<engine::Button> bLeftV2;
    engine::Ref<engine::Button> bRightV2;
    engine::Ref<engine::Button> bLeftClone;
    engine::Ref<engine::Button> bRightClone;
    engine::Ref<engine::Transform> characterCloneSpawn;
    /// The clone choice's spawned copy.
    engine::Ref<Character> characterClone;
    /// The current skin rows, in skin order.
    std::vector<engine::Ref<UI_Skin>> skinButtonList;

    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;
    void OnEnable() override;

    const std::vector<engine::Ref<Character>>& Characters() const { return characters; }
    int cursor() const { return _cursor; }

    /// The reward of a submitted store rating: unlocks the skins and brings the shown character back to
    /// its first colour.
    void UncockCharacterSkins();

private:
    void SelectCharacter(int index, bool next);
    void SelectCharacterSkin(int indexSkin, bool forceReload);
    void SetSkinButtonList(int indexSkinSelected, int indexSkinUnlocked);
    void OnCharacterSelected(int indexCharacter);
    void UpdateSkinContainerState();
    void UpdateRewardButtonState();
    void SelectCharacterClone(int index);
    engine::Routine RebuildSkinLayout();

    int _cursor = 0;
    int _cursorClone = 0;
};

#pragma once

#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "game/core/KVBehaviour.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine
class Achievement;
class MenuWeapon;

/// One row of the weapons screen: the weapon's icon, the challenge's description and progress, and the
/// buttons to claim it, to equip its weapon again or (rewarded-advert challenge) to earn a point. The
/// row of the equipped weapon is tinted.
class UI_Weapon : public KVBehaviour {
public:
    engine::Ref<engine::Image> _iWeapon;
    engine::Ref<engine::Text> _tAchievement;
    engine::Ref<engine::Text> _tScore;
    engine::Ref<engine::Button> bGet;
    engine::Ref<engine::Button> bEquip;
    engine::Ref<engine::Button> bReward;
    /// The progress content, shown while the challenge is neither complete nor claimed.
    engine::Ref<engine::GameObject> achievementContainer;
    engine::Color _defaultColor{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color _selectColor{1.0f, 1.0f, 1.0f, 1.0f};

    void Fields(engine::FieldVisitor& f) override;

    /// Binds the row to its challenge (once for the row's life) and refreshes it.
    void Init(Achievement* achievement);
    /// Shows the challenge's state: progress, get, equip, the reward button and the tint.
    void UpdateWeapon();

    Achievement* achievement() const { return _achievement.get(); }

private:
    void Unlock();
    void Equip();
    void UpdateRewardButton();
    void WatchReward();
    MenuWeapon* WeaponScreen() const;

    engine::Ref<Achievement> _achievement;
    engine::Ref<engine::Image> _iPanel;
};

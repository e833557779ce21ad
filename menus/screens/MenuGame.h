#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "menus/screens/AMenu.h"

namespace engine {
class Button;
class GameObject;
class Image;
}  // namespace engine
class AbilityHud;

/// The in-game display, shown exactly while the state is Playing: the back button, the jump button
/// (hidden: the player jumps by a tap or the space key), the skip button paid for with a rewarded advert
/// that pops in 5 s after each display, the tutorial jump hint, the second-chance banner, the ability
/// buttons, the action buttons and the dismount button that a ridden horse binds.
class MenuGame : public AMenu {
public:
    /// Seconds after each display before the skip button pops in, and the pop-in's length.
    static constexpr float SKIP_DELAY = 5.0f;
    static constexpr float SKIP_POP_TIME = 0.5f;
    /// Seconds the jump hint and the second-chance banner stay up.
    static constexpr float HINT_TIME = 3.0f;
    static constexpr float JUMP_FORCE = 17.0f;

    engine::Ref<engine::Button> bBack;
    engine::Ref<engine::Button> bJUmp;
    engine::Ref<engine::Button> bSkip;
    engine::Ref<engine::GameObject> animJump;
    engine::Ref<engine::Image> iJump;
    engine::Ref<AbilityHud> abilityHud;
    engine::Ref<engine::GameObject> secondChanceFeedback;
    std::vector<engine::Ref<engine::Button>> actionButtons;
    engine::Ref<engine::Button> bHorse;

    void Fields(engine::FieldVisitor& f) override;

    void Display() override;
    void Hide() override;
    /// Shows the jump hint for 3 s (the character crossed a tutorial trigger).
    void TutoJump();
    /// Asks for a rewarded advert and wins the level when it was watched to its reward.
    void Skip();
    /// Shows the second-chance banner for 3 s; its delay belongs to the game, as this screen is still
    /// hidden when a revive calls it.
    void SecondChance();
    /// Shows the action buttons again once no horse is ridden; the weapon button only while the live
    /// character has a weapon holder.
    void ShowActionButtons();

protected:
    void Start() override;
    void Update() override;

private:
    void Back();
    void Jump();
    void PopInSkip();
};

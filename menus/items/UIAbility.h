#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/core/KVBehaviour.h"

namespace engine {
class Button;
class Image;
class Sprite;
}  // namespace engine
class AbilityHolder;

/// One ability button: a click uses the bound holder's ability; after every frame the button shows the
/// holder's cooldown or active phase as a filled overlay and is clickable only while the holder is Ready.
class UIAbility : public KVBehaviour {
public:
    engine::Ref<engine::Button> bAbility;
    engine::Ref<engine::Image> iCooldown;
    engine::Ref<engine::Image> iActive;
    engine::Ref<engine::Image> iAbilityIcon;

    void Fields(engine::FieldVisitor& f) override;

    /// Shows the holder's icon and makes the button fire that holder (and only it).
    void DisplayAbilityHolder(AbilityHolder* abilityHolder);
    void SetCustomSprite(engine::Sprite* sprite);
    /// Shows or hides the overlay; its fill changes only while it is shown.
    void UpdateFillImage(engine::Image* image, bool enable, float fill);

    AbilityHolder* abilityHolder() const { return _abilityHolderListener.get(); }

protected:
    void LateUpdate() override;

private:
    engine::Ref<AbilityHolder> _abilityHolderListener;
    engine::ListenerToken _clickToken{};
};

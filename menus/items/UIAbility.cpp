/*
 * Connects an ability holder to a button and its overlays. DisplayAbilityHolder sets the icon and
 * the click action and remembers the holder; from then on LateUpdate polls that holder and pushes
 * its state and timers to the images. Until a holder with an ability is bound, LateUpdate changes
 * nothing.
 */
#include "menus/items/UIAbility.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/abilities/AbilityHolder.h"
#include "game/abilities/AnAbilitySO.h"

using namespace engine;

namespace {
const TypeRegistration<UIAbility, KVBehaviour> kType{"UIAbility"};

// A phase of length 0 (an ability without cooldown or active time) shows as empty, not as 0/0.
float Remaining(float timer, float length) {
    return length > 0.0f ? timer / length : 0.0f;
}
}  // namespace

void UIAbility::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("bAbility", bAbility);
    f("iCooldown", iCooldown);
    f("iActive", iActive);
    f("iAbilityIcon", iAbilityIcon);
}

void UIAbility::DisplayAbilityHolder(AbilityHolder* abilityHolder) {
    // A null holder does not clear the button: the earlier binding stays.
    if (!abilityHolder) return;
    if (iAbilityIcon && abilityHolder->ability) iAbilityIcon->sprite = abilityHolder->ability->icon;
    if (bAbility) {
        // Drops the listener of the previous binding; otherwise one click would use every holder
        // bound so far. Other listeners on the button are untouched.
        bAbility->onClick.Remove(_clickToken);
        _clickToken = bAbility->onClick.Add(this, [holder = Ref<AbilityHolder>(abilityHolder)] {
            // Tested at click time, as the holder may be gone by then.
            if (holder) holder->UseAbility();
        });
    }
    _abilityHolderListener = abilityHolder;
}

// Call this after DisplayAbilityHolder, which sets the icon to the ability's own.
void UIAbility::SetCustomSprite(Sprite* sprite) {
    if (iAbilityIcon) iAbilityIcon->sprite = sprite;
}

void UIAbility::UpdateFillImage(Image* image, bool enable, float fill) {
    if (!image) return;
    image->gameObject()->SetActive(enable);
    if (enable) image->SetFillAmount(fill);
}

void UIAbility::LateUpdate() {
    const AbilityHolder* holder = _abilityHolderListener.get();
    if (!holder || !holder->ability) return;
    const AnAbilitySO& ability = *holder->ability;
    const auto state = holder->abilityState;
    // A timer of 2 against a cooldownTime of 8 fills the overlay to 0.25.
    UpdateFillImage(iCooldown.get(), state == AbilityHolder::AbilityState::InCooldown,
                    Remaining(holder->cooldownTimer(), ability.cooldownTime));
    UpdateFillImage(iActive.get(), state == AbilityHolder::AbilityState::Active,
                    Remaining(holder->activeTimer, ability.activeTime));
    if (bAbility) bAbility->interactable = state == AbilityHolder::AbilityState::Ready;
}

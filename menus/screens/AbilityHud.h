#pragma once

#include "engine/core/Object.h"
#include "game/core/KVBehaviour.h"

class AbilityHolder;
class UIAbility;

/// The three ability buttons of the in-game display: the live character's primary and secondary
/// abilities and the equipped weapon's. They are bound again at every spawn and 0.2 s after the HUD
/// is enabled.
class AbilityHud : public KVBehaviour {
public:
    static constexpr float REFRESH_DELAY = 0.2f;

    engine::Ref<UIAbility> bPrimaryAbility;
    engine::Ref<UIAbility> bSecondaryAbility;
    /// Hidden while the live character has no weapon ability.
    engine::Ref<UIAbility> bWeaponAbility;

    void Fields(engine::FieldVisitor& f) override;

    /// Binds the buttons to the live character's holders (nothing while there is none).
    void UpdateHUD();
    /// The live character's weapon holder, or nullptr while there is no live character or it has none:
    /// the weapon button is shown only while there is one.
    static AbilityHolder* LiveWeaponHolder();

protected:
    void OnEnable() override;
};

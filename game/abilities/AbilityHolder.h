#pragma once

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/abilities/AnAbilitySO.h"
#include "game/core/KVBehaviour.h"

/// Runs one ability for the character on its object: keeps the ability's state (ready, active, cooling
/// down) with its timers, counted down in scaled time while the object is active, and calls the asset's
/// hooks when the state changes.
class AbilityHolder : public KVBehaviour {
public:
    enum class AbilityState : int { InCooldown = 0, Active = 1, Ready = 2 };

    engine::Ref<AnAbilitySO> ability;
    /// Written directly, it runs no hook.
    AbilityState abilityState = AbilityState::Ready;
    /// Seconds of active phase left; may end slightly below 0.
    float activeTimer = 0.0f;
    /// Fired after every accepted use.
    engine::Event<> onAbilityUsed;

    void Fields(engine::FieldVisitor& f) override;
    bool ResetForReuse() override;

    /// Seconds of cooldown left; may end slightly below 0.
    float cooldownTimer() const { return _cooldownTimer; }
    /// Stores half of `value` while the player has the half-cooldown perk, `value` otherwise.
    void SetCooldownTimer(float value);

    /// Uses the ability when Ready (and only then): the asset's use with this object's character, then
    /// the active phase, else the cooldown, else Ready again at once; `onAbilityUsed` follows.
    void UseAbility();

protected:
    void Update() override;

private:
    void SetAbilityState(AbilityState state);
    void StartCooldown();

    float _cooldownTimer = 0.0f;
};

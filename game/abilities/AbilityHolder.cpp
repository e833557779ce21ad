/*
 * Steps one ability through its states: UseAbility leaves Ready, and Update counts the timers down
 * and moves on. SetAbilityState runs the asset's hooks for cooldown and ready, while UseAbility
 * writes Active directly, without a hook. In one call Update either counts or switches, so a phase
 * ends on the update after its timer has run out.
 */
#include "game/abilities/AbilityHolder.h"

#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "game/character/Character.h"
#include "game/player/Player.h"

using namespace engine;

namespace {
const TypeRegistration<AbilityHolder, KVBehaviour> kType{"AbilityHolder"};
}  // namespace

void AbilityHolder::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("ability", ability);
}

bool AbilityHolder::ResetForReuse() {
    if (!KVBehaviour::ResetForReuse()) return false;
    abilityState = AbilityState::Ready;
    activeTimer = _cooldownTimer = 0.0f;
    // Listeners do not survive reuse; whoever takes the object again has to subscribe again.
    onAbilityUsed.RemoveAll();
    return true;
}

void AbilityHolder::SetCooldownTimer(float value) {
    // The perk is read when the timer is set, so gaining or losing it later leaves a running
    // cooldown as it is. With the perk, 8 seconds are stored as 4.
    const bool halved = PLAYER && PLAYER->hasHalfCd;
    _cooldownTimer = halved ? value / 2.0f : value;
}

void AbilityHolder::UseAbility() {
    if (abilityState != AbilityState::Ready) return;
    // A holder without an ability (a weapon missing from the list) has nothing to use.
    if (!ability) return;
    ability->UseAbility(GetComponent<Character>());
    if (ability->activeTime > 0.0f) {
        abilityState = AbilityState::Active;
        activeTimer = ability->activeTime;
    } else if (ability->cooldownTime > 0.0f) {
        StartCooldown();
    }
    onAbilityUsed.Invoke();
}

void AbilityHolder::Update() {
    if (!ability) return;
    switch (abilityState) {
        case AbilityState::Active:
            if (activeTimer > 0.0f) {
                activeTimer -= Time::deltaTime();
            } else {
                StartCooldown();
            }
            break;
        case AbilityState::InCooldown:
            if (_cooldownTimer > 0.0f) {
                _cooldownTimer -= Time::deltaTime();
            } else {
                SetAbilityState(AbilityState::Ready);
            }
            break;
        case AbilityState::Ready:
            break;
    }
}

void AbilityHolder::StartCooldown() {
    // The state goes first, so OnEnterCooldown runs before the timer is set and a timer written by
    // that hook would be overwritten.
    SetAbilityState(AbilityState::InCooldown);
    SetCooldownTimer(ability->cooldownTime);
}

void AbilityHolder::SetAbilityState(AbilityState state) {
    // Staying in the same state runs no hook. The hooks below need a set ability, which UseAbility
    // and Update check before they get here.
    if (state == abilityState) return;
    abilityState = state;
    if (state == AbilityState::InCooldown) {
        ability->OnEnterCooldown();
    } else if (state == AbilityState::Ready) {
        ability->OnAbilityReady();
    }
}

/*
 * Ties the ability classes to their names in the type registry, each with AnAbilitySO as its base.
 * Nothing refers to the constants: they exist for the effect of their construction at namespace
 * scope, so there is no function here to call.
 */
#include "game/abilities/AbilityKinds.h"

#include "engine/core/TypeRegistry.h"

using engine::TypeRegistration;

namespace {
const TypeRegistration<DashAbility, AnAbilitySO> kDashAbilityType{"DashAbility"};
const TypeRegistration<DeltaPlane, AnAbilitySO> kDeltaPlaneType{"DeltaPlane"};
const TypeRegistration<FlyAbility, AnAbilitySO> kFlyAbilityType{"FlyAbility"};
const TypeRegistration<JumpAbility, AnAbilitySO> kJumpAbilityType{"JumpAbility"};
const TypeRegistration<SpeedBoost, AnAbilitySO> kSpeedBoostType{"SpeedBoost"};
const TypeRegistration<ShieldAbility, AnAbilitySO> kShieldAbilityType{"ShieldAbility"};
const TypeRegistration<AxeAbility, AnAbilitySO> kAxeAbilityType{"AxeAbility"};
const TypeRegistration<MeleeAbility, AnAbilitySO> kMeleeAbilityType{"MeleeAbility"};
const TypeRegistration<CloneAbility, AnAbilitySO> kCloneAbilityType{"CloneAbility"};
const TypeRegistration<ItemsThrow, AnAbilitySO> kItemsThrowType{"ItemsThrow"};
}  // namespace

#pragma once

#include "game/abilities/AnAbilitySO.h"

// The ability kinds. Each carries the common ability fields for now; their own settings and behaviour
// come with their own files.

class DashAbility : public AnAbilitySO {};
class DeltaPlane : public AnAbilitySO {};
class FlyAbility : public AnAbilitySO {};
class JumpAbility : public AnAbilitySO {};
class SpeedBoost : public AnAbilitySO {};
class ShieldAbility : public AnAbilitySO {};
class AxeAbility : public AnAbilitySO {};
class MeleeAbility : public AnAbilitySO {};
class CloneAbility : public AnAbilitySO {};
class ItemsThrow : public AnAbilitySO {};

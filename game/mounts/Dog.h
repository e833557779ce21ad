#pragma once

#include "game/mounts/Animal.h"

/// The companion of the sample levels.
class Dog : public Animal {};

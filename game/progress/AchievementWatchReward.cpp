/*
 * Registers the type by name; its counting is inline in the header and saves through the base.
 */
#include "game/progress/AchievementWatchReward.h"

#include "engine/core/TypeRegistry.h"

using namespace engine;

namespace {
const TypeRegistration<AchievementWatchReward, Achievement> kType{"AchievementWatchReward"};
}  // namespace

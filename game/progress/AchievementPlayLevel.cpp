/*
 * Adds a saved point on each change to the Win state, subscribing only after the base has loaded
 * the record.
 */
#include "game/progress/AchievementPlayLevel.h"

#include "engine/core/TypeRegistry.h"
#include "game/flow/Game.h"

using namespace engine;

namespace {
const TypeRegistration<AchievementPlayLevel, Achievement> kType{"AchievementPlayLevel"};
}  // namespace

void AchievementPlayLevel::Init() {
    Achievement::Init();
    GAME->onStateChange.Add(this, [this](Game::States state) {
        if (state == Game::States::Win) AddPointAndSave();
    });
}

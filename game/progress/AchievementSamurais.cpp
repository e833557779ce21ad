#include "game/progress/AchievementSamurais.h"

#include "engine/core/TypeRegistry.h"
#include "game/enemies/Samurai.h"

using namespace engine;

namespace {
const TypeRegistration<AchievementSamurais, Achievement> kType{"AchievementSamurais"};
}  // namespace

void AchievementSamurais::Init() {
    Achievement::Init();
    // Bound to this challenge, so the run-long event drops it when the scene goes.
    Samurai::onSamuraiKilled.Add(this, [this](Samurai*) { AddPointAndSave(); });
}

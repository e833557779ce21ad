#include "game/progress/AchievementPlayCharacter.h"

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/player/Player.h"

using namespace engine;

namespace {
const TypeRegistration<AchievementPlayCharacter, Achievement> kType{"AchievementPlayCharacter"};
}  // namespace

void AchievementPlayCharacter::Fields(FieldVisitor& f) {
    Achievement::Fields(f);
    f("characterId", characterId);
}

void AchievementPlayCharacter::Init() {
    Achievement::Init();
    // The state is stored before the event fires and the level moves on after, so the live character
    // is the one that has just won.
    GAME->onStateChange.Add(this, [this](Game::States state) {
        if (state == Game::States::Win && PLAYER->character->id == characterId) AddPointAndSave();
    });
}

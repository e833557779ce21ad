/*
 * Checks the character's position each frame while the game is Playing; winning leaves that state,
 * so the check stops by itself. GAME and PLAYER must exist before the first Update.
 */
#include "game/flow/FinishLine.h"

#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/player/Player.h"

using namespace engine;

namespace {
const TypeRegistration<FinishLine, KVBehaviour> kType{"FinishLine"};
}

void FinishLine::Update() {
    if (GAME->state() != Game::States::Playing) return;
    Character* character = PLAYER->character.get();
    if (!character) return;
    if (!(character->transform()->position().z > transform()->position().z)) return;
    character->runSpeed = 0.0f;
    GAME->Win();
}

/*
 * Starts the services, loads the real game scene and runs its first frame, both for SetUp and for
 * a test that boots again after restarting the engine.
 */
#include "support/GameSceneTest.h"

#include "engine/core/Scene.h"
#include "game/character/Character.h"
#include "game/player/Player.h"
#include "services/KVBootstrapper.h"

using namespace engine;

namespace kvtest {

void GameSceneTest::SetUp() {
    EngineTest::SetUp();
    Boot();
}

void GameSceneTest::Boot() {
    KVBootstrapper::ExecuteKVManager();
    SceneManager::LoadScene("Game");
    game = KVBehaviour::GAME.get();
    // A failure returns from Boot before the frame runs.
    ASSERT_TRUE(game);
    Frame();
}

Character* GameSceneTest::SpawnSelected() {
    Player* player = KVBehaviour::PLAYER.get();
    player->ReSpawnCharacter(player->CurrentCharacterPrefab.get(), player->transform(), false);
    return player->character.get();
}

}  // namespace kvtest

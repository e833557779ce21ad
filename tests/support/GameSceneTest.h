#pragma once

#include "game/flow/Game.h"
#include "support/EngineTest.h"

class Character;

namespace kvtest {

/// The shipped game scene as the game starts it: the services start-up, then the scene. After `SetUp`
/// the first frame has run: the game is at Home, no character yet.
class GameSceneTest : public EngineTest {
protected:
    void SetUp() override;
    /// The start-up and the scene again (after `RestartEngine`).
    void Boot();
    /// The player's selected character spawned at the player, as the home screen's selection does.
    Character* SpawnSelected();

    Game* game = nullptr;
};

}  // namespace kvtest

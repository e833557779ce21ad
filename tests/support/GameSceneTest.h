#pragma once

#include "game/flow/Game.h"
#include "support/EngineTest.h"

class Character;

namespace kvtest {

/// The shipped game scene as the game starts it: the services start-up, then the scene. After `SetUp`
/// the first frame has run: the game is at Home with the character that the home screen's selection
/// spawned.
class GameSceneTest : public EngineTest {
protected:
    void SetUp() override;
    /// The start-up and the scene again (after `RestartEngine`).
    void Boot();
    /// The player's selected character spawned again at the player.
    Character* SpawnSelected();

    Game* game = nullptr;
};

}  // namespace kvtest

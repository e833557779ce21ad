#pragma once

#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "game/flow/Game.h"
#include "support/EngineTest.h"

class Cam;
class Character;
class DataManager;
class PanController;
class Player;
class WeaponManager;

namespace kvtest {

/// The game scene built in code, its roots woken as one batch as a scene load does: the services hub;
/// Game with placeholder screens and the Player (with its PanController, the smoke effect and the
/// sample "Characters/Ninja" as the selected template); DataManager; ResourcesManager with one map of
/// flat ground (checkpoints at z 0 and 60); Cam; WeaponManager listing every sample weapon. `SetUp` runs
/// the first frame, of 1/8 s: the game is at Home, no character yet.
class PlayerTest : public EngineTest {
protected:
    void SetUp() override;

    /// Builds and wakes the scene; the first frame has not run. Called by `SetUp` unless `buildInSetUp`
    /// is false (to prepare the store first).
    void BuildScene();
    bool buildInSetUp = true;

    /// Points checkpoint0/1 at the current map's checkpoints.
    void FindCheckpoints();
    /// The player's selected template spawned at `spawnPoint` as the selection screen does.
    Character* SpawnSelected();
    /// Runs frames of `dt` until the next frame would reach game time `t`.
    void RunUntilBefore(float t, float dt);

    Game* game = nullptr;
    Player* player = nullptr;
    PanController* pan = nullptr;
    Cam* cam = nullptr;
    DataManager* data = nullptr;
    WeaponManager* weapons = nullptr;
    engine::ParticleSystem* smoke = nullptr;
    engine::Transform* spawnPoint = nullptr;
    /// The current map's checkpoints: at (0, 0, 0) and (3, 4, 60).
    engine::Transform* checkpoint0 = nullptr;
    engine::Transform* checkpoint1 = nullptr;
};

}  // namespace kvtest

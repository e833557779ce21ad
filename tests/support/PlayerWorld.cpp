/*
 * Builds a playable scene in code for player tests, with a flat map, two checkpoints, the camera
 * rig, smoke and the loaded weapons. SetUp normally builds the scene, runs one frame and then
 * looks up the checkpoints. SpawnSelected respawns the chosen character at the spawn point, and
 * RunUntilBefore advances the clock to just short of a given time.
 */
#include "support/PlayerWorld.h"

#include "support/SceneBuilders.h"

#include <cmath>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/camera/Camera.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "game/camera/Cam.h"
#include "game/character/Character.h"
#include "game/input/PanController.h"
#include "game/maps/Map.h"
#include "game/maps/ResourcesManager.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponManager.h"
#include "menus/screens/AMenu.h"
#include "services/KVBootstrapper.h"

using namespace engine;

namespace kvtest {

void PlayerTest::SetUp() {
    EngineTest::SetUp();
    // With the flag off only the engine starts, and building the scene is left to the test.
    if (buildInSetUp) {
        BuildScene();
        Frame(0.125f);
        // Must follow the frame, since it reads game->map and BuildScene itself assigns only the
        // template.
        FindCheckpoints();
    }
}

void PlayerTest::BuildScene() {
    KVBootstrapper::ExecuteKVManager();

    GameObject* gameRoot = GameObject::CreateDetached("Game");
    game = gameRoot->AddComponent<Game>();
    AddPlaceholderScreens(game, gameRoot);
    GameObject* playerObject = DetachedChild(gameRoot, "Player");
    player = playerObject->AddComponent<Player>();
    pan = playerObject->AddComponent<PanController>();
    GameObject* smokeObject = DetachedChild(playerObject, "Smoke");
    smoke = smokeObject->AddComponent<ParticleSystem>();
    // Switched off while still detached, so the smoke does not start by itself.
    smoke->playOnAwake = false;
    player->fxSmoke = smoke;
    player->CurrentCharacterPrefab = Resources::Load<Character>("Characters/Ninja");
    spawnPoint = DetachedChild(gameRoot, "CharacterSpawn")->transform();

    GameObject* dataRoot = GameObject::CreateDetached("DataManager");
    data = dataRoot->AddComponent<DataManager>();

    GameObject* mapTemplate = GameObject::CreateDetached("FlatMap");
    Map* map = mapTemplate->AddComponent<Map>();
    GameObject* checkpoints = DetachedChild(mapTemplate, "Checkpoints");
    map->_checkpointContainer = checkpoints->transform();
    DetachedChild(checkpoints, "Checkpoint0", glm::vec3(0.0f));
    // Differs from the first checkpoint on all three axes, so a mix-up on any one shows.
    DetachedChild(checkpoints, "Checkpoint1", glm::vec3(3.0f, 4.0f, 60.0f));
    map->samuraiParent = DetachedChild(mapTemplate, "Samurais")->transform();
    // Centred at y -1 and 2 high, the ground has its top at 0. It spans z -50 to 350 and x -20 to
    // 20.
    GameObject* ground = DetachedChild(mapTemplate, "Ground", glm::vec3(0.0f, -1.0f, 150.0f));
    ground->AddComponent<BoxCollider>()->SetSize(glm::vec3(40.0f, 2.0f, 400.0f));
    GameObject* resourcesRoot = GameObject::CreateDetached("ResourcesManager");
    resourcesRoot->AddComponent<ResourcesManager>()->mapOrder.emplace_back(map);

    GameObject* camRoot = BuildCamRig(cam, glm::vec3(0.0f, 1.0f, -2.0f));

    GameObject* weaponsRoot = GameObject::CreateDetached("WeaponManager");
    weapons = weaponsRoot->AddComponent<WeaponManager>();
    for (Weapon* w : Resources::LoadAll<Weapon>("Weapons")) weapons->weapons.emplace_back(w);

    // The map template is not among these roots and stays detached.
    GameObject::AttachToScene(
        SceneManager::GetActiveScene(),
        std::vector<GameObject*>{gameRoot, dataRoot, resourcesRoot, camRoot, weaponsRoot});
}

void PlayerTest::FindCheckpoints() {
    // Without a map the checkpoint pointers keep their values.
    if (!game->map) return;
    checkpoint0 = game->map->transform()->Find("Checkpoints/Checkpoint0");
    checkpoint1 = game->map->transform()->Find("Checkpoints/Checkpoint1");
}

Character* PlayerTest::SpawnSelected() {
    player->ReSpawnCharacter(player->CurrentCharacterPrefab.get(), spawnPoint, false);
    return player->character.get();
}

// Stops when one more frame would reach `t`; the small margin absorbs float rounding. If time
// advances by dt, going from 0.125 towards 0.5 in steps of 0.125 runs two frames and ends at
// 0.375.
void PlayerTest::RunUntilBefore(float t, float dt) {
    while (Time::time() + dt < t - 1e-4f) Frame(dt);
}

}  // namespace kvtest

#include "support/PlayerWorld.h"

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
#include "menus/AMenu.h"
#include "services/KVBootstrapper.h"

using namespace engine;

namespace kvtest {

namespace {
GameObject* Child(GameObject* parent, const std::string& name, const glm::vec3& position = glm::vec3(0.0f)) {
    GameObject* go = GameObject::CreateDetached(name);
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalPosition(position);
    return go;
}
}  // namespace

void PlayerTest::SetUp() {
    EngineTest::SetUp();
    if (buildInSetUp) {
        BuildScene();
        Frame(0.125f);
        FindCheckpoints();
    }
}

void PlayerTest::BuildScene() {
    KVBootstrapper::ExecuteKVManager();

    GameObject* gameRoot = GameObject::CreateDetached("Game");
    game = gameRoot->AddComponent<Game>();
    GameObject* screens = Child(gameRoot, "Screens");
    game->menuHome = Child(screens, "MenuHome")->AddComponent<AMenu>();
    game->menuGame = Child(screens, "MenuGame")->AddComponent<AMenu>();
    game->menuLose = Child(screens, "MenuLose")->AddComponent<AMenu>();
    game->menuWin = Child(screens, "MenuWin")->AddComponent<AMenu>();
    GameObject* playerObject = Child(gameRoot, "Player");
    player = playerObject->AddComponent<Player>();
    pan = playerObject->AddComponent<PanController>();
    GameObject* smokeObject = Child(playerObject, "Smoke");
    smoke = smokeObject->AddComponent<ParticleSystem>();
    smoke->playOnAwake = false;
    player->fxSmoke = smoke;
    player->CurrentCharacterPrefab = Resources::Load<Character>("Characters/Ninja");
    spawnPoint = Child(gameRoot, "CharacterSpawn")->transform();

    GameObject* dataRoot = GameObject::CreateDetached("DataManager");
    data = dataRoot->AddComponent<DataManager>();

    GameObject* mapTemplate = GameObject::CreateDetached("FlatMap");
    Map* map = mapTemplate->AddComponent<Map>();
    GameObject* checkpoints = Child(mapTemplate, "Checkpoints");
    map->_checkpointContainer = checkpoints->transform();
    Child(checkpoints, "Checkpoint0", glm::vec3(0.0f));
    Child(checkpoints, "Checkpoint1", glm::vec3(3.0f, 4.0f, 60.0f));
    map->samuraiParent = Child(mapTemplate, "Samurais")->transform();
    GameObject* ground = Child(mapTemplate, "Ground", glm::vec3(0.0f, -1.0f, 150.0f));
    ground->AddComponent<BoxCollider>()->SetSize(glm::vec3(40.0f, 2.0f, 400.0f));
    GameObject* resourcesRoot = GameObject::CreateDetached("ResourcesManager");
    resourcesRoot->AddComponent<ResourcesManager>()->mapOrder.emplace_back(map);

    GameObject* camRoot = GameObject::CreateDetached("Cam");
    cam = camRoot->AddComponent<Cam>();
    GameObject* cameraObject = Child(camRoot, "Main Camera");
    cam->kvCamera = cameraObject->AddComponent<Camera>();
    cameraObject->AddComponent<CameraBrain>();
    cam->vcam = Child(camRoot, "VCam")->AddComponent<VirtualCamera>();
    cam->deadCam = Child(camRoot, "DeadCam")->AddComponent<VirtualCamera>();
    cam->camTarget = Child(camRoot, "CamTarget", glm::vec3(0.0f, 1.0f, -2.0f))->transform();

    GameObject* weaponsRoot = GameObject::CreateDetached("WeaponManager");
    weapons = weaponsRoot->AddComponent<WeaponManager>();
    for (Weapon* w : Resources::LoadAll<Weapon>("Weapons")) weapons->weapons.emplace_back(w);

    GameObject::AttachToScene(
        SceneManager::GetActiveScene(),
        std::vector<GameObject*>{gameRoot, dataRoot, resourcesRoot, camRoot, weaponsRoot});
}

void PlayerTest::FindCheckpoints() {
    if (!game->map) return;
    checkpoint0 = game->map->transform()->Find("Checkpoints/Checkpoint0");
    checkpoint1 = game->map->transform()->Find("Checkpoints/Checkpoint1");
}

Character* PlayerTest::SpawnSelected() {
    player->ReSpawnCharacter(player->CurrentCharacterPrefab.get(), spawnPoint, false);
    return player->character.get();
}

void PlayerTest::RunUntilBefore(float t, float dt) {
    while (Time::time() + dt < t - 1e-4f) Frame(dt);
}

}  // namespace kvtest

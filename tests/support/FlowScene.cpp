#include "support/FlowScene.h"

#include "support/SceneBuilders.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/character/Character.h"
#include "game/flow/FinishLine.h"
#include "game/maps/Map.h"
#include "game/maps/ResourcesManager.h"
#include "game/enemies/Samurai.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "services/KVBootstrapper.h"
#include "services/KVManager.h"
#include "services/data/KVDataManager.h"

using namespace engine;

namespace kvtest {

void RecordingMenu::Display() {
    MenuGame::Display();
    if (log) log->push_back(gameObject()->name() + ".Display");
    // The log entry is written first, so the callback already finds this Display in the log.
    if (onDisplay) onDisplay();
}

void RecordingMenu::Hide() {
    MenuGame::Hide();
    if (log) log->push_back(gameObject()->name() + ".Hide");
}

GameObject* MakeMapTemplate(const std::string& name, const std::vector<float>& checkpointZ) {
    GameObject* root = GameObject::CreateDetached(name);
    Map* map = root->AddComponent<Map>();
    GameObject* checkpoints = DetachedChild(root, "Checkpoints");
    // The list index names the child and its value sets z: {0, 50} gives Checkpoint0 at z 0 and
    // Checkpoint1 at z 50.
    for (size_t i = 0; i < checkpointZ.size(); ++i)
        DetachedChild(checkpoints, "Checkpoint" + std::to_string(i), glm::vec3(0.0f, 0.0f, checkpointZ[i]));
    GameObject* samurais = DetachedChild(root, "Samurais");
    GameObject* block = DetachedChild(DetachedChild(root, "Hard"), "Block");
    GameObject* helper = DetachedChild(DetachedChild(root, "Easy"), "Helper");
    DetachedChild(root, "FinishLine", glm::vec3(0.0f, 0.0f, 100.0f))->AddComponent<FinishLine>();
    map->_checkpointContainer = checkpoints->transform();
    map->samuraiParent = samurais->transform();
    // Each list pairs a real object with an empty reference, here last and in the next list first,
    // so code that walks them meets an empty entry at either end.
    map->_objectsToHide = {Ref<GameObject>(block), Ref<GameObject>()};
    map->_objectsToShow = {Ref<GameObject>(), Ref<GameObject>(helper)};
    return root;
}

int FlowScene::CurrentTemplate() const {
    // The front entry holds the template's number, so a copy of Map1 gives 1. No map or an empty
    // list gives -1.
    if (!game->map || game->map->coinPosIndex.empty()) return -1;
    return game->map->coinPosIndex.front();
}

void BuildFlowScene(FlowScene& scene, int mapCount, int ignoreFirstMapRandom) {
    if (!KVManager::instance) KVBootstrapper::ExecuteKVManager();

    GameObject* gameRoot = GameObject::CreateDetached("Game");
    scene.game = gameRoot->AddComponent<Game>();
    GameObject* screens = DetachedChild(gameRoot, "Screens");
    auto screen = [&](const char* name) {
        auto* menu = DetachedChild(screens, name)->AddComponent<RecordingMenu>();
        // The screens keep a pointer into the caller's FlowScene, so it must stay at the same
        // address and outlive them.
        menu->log = &scene.log;
        return menu;
    };
    scene.menuHome = screen("MenuHome");
    scene.menuGame = screen("MenuGame");
    scene.menuLose = screen("MenuLose");
    scene.menuWin = screen("MenuWin");
    scene.game->menuHome = scene.menuHome;
    scene.game->menuGame = scene.menuGame;
    scene.game->menuLose = scene.menuLose;
    scene.game->menuWin = scene.menuWin;
    scene.player = DetachedChild(gameRoot, "Player")->AddComponent<Player>();

    GameObject* dataRoot = GameObject::CreateDetached("DataManager");
    scene.data = dataRoot->AddComponent<DataManager>();

    GameObject* resourcesRoot = GameObject::CreateDetached("ResourcesManager");
    scene.resources = resourcesRoot->AddComponent<ResourcesManager>();
    scene.resources->ignoreFirstMapRandom = ignoreFirstMapRandom;
    for (int i = 0; i < mapCount; ++i) {
        GameObject* tpl = MakeMapTemplate("Map" + std::to_string(i));
        tpl->GetComponent<Map>()->coinPosIndex = {i};  // tells the copies apart
        scene.templates.emplace_back(tpl);
        scene.resources->mapOrder.emplace_back(tpl->GetComponent<Map>());
    }

    Scene& active = SceneManager::GetActiveScene();
    // Only these three roots join the scene. The map templates stay detached.
    gameRoot->AttachToScene(active);
    dataRoot->AttachToScene(active);
    resourcesRoot->AttachToScene(active);
}

Character* SpawnStandInCharacter(Player* player, const glm::vec3& position) {
    GameObject* go = GameObject::Create("Character");
    go->transform()->SetParent(player->transform(), false);
    // Set after parenting, so this call decides the final position.
    go->transform()->SetPosition(position);
    auto* character = go->AddComponent<Character>();
    // Only its position and run speed are used: it has no body or animator to run with.
    character->SetEnabled(false);
    player->character = character;
    return character;
}

Samurai* AddSamurai(Transform* parent, const std::string& name) {
    return DetachedChild(parent->gameObject(), name)->AddComponent<Samurai>();
}

int HubGameStarts() {
    // Reads the hub without a null check, so the services must have been started first.
    return KVManager::instance->dataManager()->GetPlayerGameCount();
}

}  // namespace kvtest

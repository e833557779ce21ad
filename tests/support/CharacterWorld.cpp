/*
 * Builds a small game world in code for character tests and lets them place characters, boxes and
 * ground in it. SetUp starts the engine and the services, assembles detached object trees,
 * attaches them to the active scene and runs one frame. Spawning needs the player that SetUp made,
 * and the sound counts come from the mixer's recorder.
 */
#include "support/CharacterWorld.h"

#include "support/SceneBuilders.h"

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioMixer.h"
#include "engine/camera/Camera.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/camera/Cam.h"
#include "game/character/Character.h"
#include "game/maps/Map.h"
#include "game/maps/ResourcesManager.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "menus/screens/AMenu.h"
#include "services/KVBootstrapper.h"
#include "services/KVManager.h"

using namespace engine;

namespace kvtest {

void CharacterTest::SetUp() {
    EngineTest::SetUp();
    KVBootstrapper::ExecuteKVManager();

    // The trees stay detached while they are wired up, so the references set below are in place
    // before the scene holds the objects.
    GameObject* gameRoot = GameObject::CreateDetached("Game");
    game = gameRoot->AddComponent<Game>();
    AddPlaceholderScreens(game, gameRoot);
    player = DetachedChild(gameRoot, "Player")->AddComponent<Player>();

    GameObject* dataRoot = GameObject::CreateDetached("DataManager");
    dataRoot->AddComponent<DataManager>();

    GameObject* mapTemplate = GameObject::CreateDetached("EmptyMap");
    Map* map = mapTemplate->AddComponent<Map>();
    map->_checkpointContainer = DetachedChild(mapTemplate, "Checkpoints")->transform();
    map->samuraiParent = DetachedChild(mapTemplate, "Samurais")->transform();
    GameObject* resourcesRoot = GameObject::CreateDetached("ResourcesManager");
    // The map's own root is left out of the attach loop below, so it stays a detached template
    // that is reached through mapOrder.
    resourcesRoot->AddComponent<ResourcesManager>()->mapOrder.emplace_back(map);

    GameObject* camRoot = BuildCamRig(cam);

    Scene& scene = SceneManager::GetActiveScene();
    for (GameObject* root : {gameRoot, dataRoot, resourcesRoot, camRoot}) root->AttachToScene(scene);
    Frame();
    // Drops the sounds started during set-up and the first frame, so a test counts from zero.
    ClearSounds();
}

Character* CharacterTest::Spawn(std::string_view templatePath, const glm::vec3& position, bool freeze) {
    Character* original = Resources::Load<Character>(templatePath);
    // Returns before the player is touched, so a template that fails to load leaves the previous
    // character in place.
    if (!original) return nullptr;
    Character* character = Instantiate(original, position, Quaternion::identity, player->transform());
    player->character = character;
    character->Freeze = freeze;
    if (freeze) {
        character->SetInvincible(2.0f, false);
        character->playerState = PlayerState::Idle;
    }
    return character;
}

GameObject* CharacterTest::Box(const std::string& name, const glm::vec3& center, const glm::vec3& size,
                               const std::string& tag) {
    GameObject* go = GameObject::Create(name);
    go->SetTag(tag);
    go->transform()->SetPosition(center);
    go->AddComponent<BoxCollider>()->SetSize(size);
    return go;
}

GameObject* CharacterTest::Ground(float zFrom, float zTo, float top, float width) {
    // The box is 2 units high, so its centre lies 1 below `top`. The defaults give centre (0, -1,
    // 190) and a length of 420.
    return Box("Ground", glm::vec3(0.0f, top - 1.0f, (zFrom + zTo) / 2.0f),
               glm::vec3(width, 2.0f, zTo - zFrom));
}

int CharacterTest::Played(std::string_view name, bool prefix) const {
    int count = 0;
    for (const AudioPlayRecord& record : AudioMixer::Recorder()->played()) {
        if (prefix ? std::string_view(record.clip).starts_with(name) : record.clip == name) ++count;
    }
    return count;
}

void CharacterTest::ClearSounds() {
    AudioMixer::Recorder()->Clear();
}

}  // namespace kvtest

#include "app/ContentChecks.h"

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "game/maps/ResourcesManager.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "services/KVManager.h"

namespace ContentChecks {

namespace {

constexpr const char* kScene = "Scenes/Game.json";

void CheckScreens(std::vector<std::string>& faults) {
    Game* game = KVBehaviour::GAME.get();
    const std::pair<const char*, bool> screens[] = {{"menuHome", bool(game->menuHome)},
                                                    {"menuGame", bool(game->menuGame)},
                                                    {"menuLose", bool(game->menuLose)},
                                                    {"menuWin", bool(game->menuWin)}};
    for (const auto& [field, present] : screens)
        if (!present)
            faults.push_back(fmt::format("{}: object '{}', component 'Game', field '{}': no screen", kScene,
                                         game->gameObject()->name(), field));
}

void CheckMaps(std::vector<std::string>& faults) {
    ResourcesManager* maps = KVBehaviour::RESOURCESMANAGER.get();
    const std::string where = fmt::format("{}: object '{}', component 'ResourcesManager', field 'mapOrder'",
                                          kScene, maps->gameObject()->name());
    if (maps->mapOrder.empty()) faults.push_back(where + ": no map");
    for (size_t i = 0; i < maps->mapOrder.size(); ++i)
        if (!maps->mapOrder[i]) faults.push_back(fmt::format("{}, entry {}: no map", where, i));
}

void CheckCharacter(const engine::GameObject& original, std::vector<std::string>& faults) {
    if (!original.GetComponent<Character>() || original.GetComponent<engine::Animator>()) return;
    faults.push_back(fmt::format("Resources/{}.json: object '{}', component 'Character': no Animator",
                                 engine::Resources::PathOf(&original), original.name()));
}

}  // namespace

std::vector<std::string> Services() {
    if (KVManager::instance) return {};
    return {"Resources/KVManager.json: the services hub didn't start (see the error above)"};
}

std::vector<std::string> GameScene() {
    // A scene file that failed to load has said why; what it lacks then says nothing more.
    if (engine::SceneManager::GetActiveScene().rootCount() == 0)
        return {fmt::format("{}: the game scene couldn't be loaded (see the errors above)", kScene)};
    std::vector<std::string> faults;
    const auto missing = [&](const char* type, const char* role) {
        faults.push_back(fmt::format("{}: no object with a {} component ({})", kScene, type, role));
    };
    if (KVBehaviour::GAME) {
        CheckScreens(faults);
    } else {
        missing("Game", "the level flow");
    }
    if (!KVBehaviour::DATAMANAGER) missing("DataManager", "the saved progress");
    if (KVBehaviour::RESOURCESMANAGER) {
        CheckMaps(faults);
    } else {
        missing("ResourcesManager", "the map choice");
    }
    if (!KVBehaviour::PLAYER) missing("Player", "the player");
    for (engine::GameObject* character : engine::Resources::LoadAll<engine::GameObject>("Characters"))
        CheckCharacter(*character, faults);
    return faults;
}

}  // namespace ContentChecks

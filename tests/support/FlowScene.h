#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/flow/Game.h"
#include "menus/screens/AMenu.h"

class Character;
class DataManager;
class Map;
class Player;
class ResourcesManager;
class Samurai;

namespace kvtest {

/// A screen that writes "<name>.Display" and "<name>.Hide" into a shared log.
class RecordingMenu : public AMenu {
public:
    std::vector<std::string>* log = nullptr;
    /// Runs at the end of each Display.
    std::function<void()> onDisplay;
    void Display() override;
    void Hide() override;
};

/// A map template built in code: Checkpoints (one child per given z), Samurais, Hard/Block, Easy/Helper
/// and a FinishLine at z 100.
engine::GameObject* MakeMapTemplate(const std::string& name,
                                    const std::vector<float>& checkpointZ = {0.0f, 50.0f});

/// The game's scene built in code after the services hub: Game (four recording screens, Player), then
/// DataManager and ResourcesManager with `mapCount` map templates "Map0".. in `mapOrder`.
struct FlowScene {
    Game* game = nullptr;
    RecordingMenu* menuHome = nullptr;
    RecordingMenu* menuGame = nullptr;
    RecordingMenu* menuLose = nullptr;
    RecordingMenu* menuWin = nullptr;
    Player* player = nullptr;
    DataManager* data = nullptr;
    ResourcesManager* resources = nullptr;
    std::vector<engine::Ref<engine::GameObject>> templates;
    std::vector<std::string> log;

    /// The template whose copy is the current map, or -1.
    int CurrentTemplate() const;
};

/// Creates the services hub (once per engine) and the scene; the first frame has not run yet.
void BuildFlowScene(FlowScene& scene, int mapCount = 3, int ignoreFirstMapRandom = 0);

/// A stand-in for the live character: an object under the player at `position`, set as its character.
Character* SpawnStandInCharacter(Player* player, const glm::vec3& position);

/// A samurai on a new object under `parent`, a map template's object.
Samurai* AddSamurai(engine::Transform* parent, const std::string& name);

/// The hub's count of accepted game starts.
int HubGameStarts();

}  // namespace kvtest

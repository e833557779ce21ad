#pragma once

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "game/flow/Game.h"
#include "support/EngineTest.h"

class Cam;
class Character;
class Player;

namespace kvtest {

/// The scene a character lives in, built in code: the services hub, the Game with placeholder screens
/// and an empty map, the DataManager, the ResourcesManager, the Player and the Cam. After `SetUp` the
/// first frame has run: the game is at Home.
class CharacterTest : public EngineTest {
protected:
    void SetUp() override;

    /// A copy of a character template at `position`, under the player, made its live character as the
    /// player's spawn does (without the smoke and the buttons). Frozen as a frozen spawn is.
    Character* Spawn(std::string_view templatePath = "Characters/Ninja",
                     const glm::vec3& position = glm::vec3(0.0f), bool freeze = false);
    /// A static box of `size` centred at `center`, at the scene's root.
    engine::GameObject* Box(const std::string& name, const glm::vec3& center, const glm::vec3& size,
                            const std::string& tag = "Untagged");
    /// A flat roof along z whose top is at `top`.
    engine::GameObject* Ground(float zFrom = -20.0f, float zTo = 400.0f, float top = 0.0f,
                               float width = 20.0f);
    void SetState(Game::States state) { game->SetState(state); }

    /// Clip starts since the last `ClearSounds` whose name is `name` or, with `prefix`, starts with it.
    int Played(std::string_view name, bool prefix = false) const;
    void ClearSounds();

    Game* game = nullptr;
    Player* player = nullptr;
    Cam* cam = nullptr;
};

}  // namespace kvtest

#pragma once

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "game/flow/Game.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

class Cam;
class Character;
class Player;

namespace kvtest {

/// The world a character lives in: the hub, Game with its screens, the Player, the DataManager, an
/// empty map and the Cam. After `SetUp` the first frame has run: the game is at Home.
class CharacterTest : public EngineTest {
protected:
    void SetUp() override;

    Character* Spawn(std::string_view templatePath = "Characters/Ninja",
                     const glm::vec3& position = glm::vec3(0.0f), bool freeze = false) {
        return world.SpawnCharacter(templatePath, position, freeze);
    }
    /// A static box of `size` centred at `center`, at the scene's root.
    engine::GameObject* Box(const std::string& name, const glm::vec3& center, const glm::vec3& size,
                            const std::string& tag = "Untagged") {
        return MakeTaggedBox(name, center, size, tag);
    }
    /// A flat roof along z whose top is at `top`.
    engine::GameObject* Ground(float zFrom = -20.0f, float zTo = 400.0f, float top = 0.0f,
                               float width = 20.0f);
    void SetState(Game::States state) { game->SetState(state); }

    /// Clip starts since the last `ClearSounds` whose name is `name` or, with `prefix`, starts with it.
    int Played(std::string_view name, bool prefix = false) const;
    void ClearSounds();

    TestWorld world;
    Game* game = nullptr;
    Player* player = nullptr;
    Cam* cam = nullptr;
};

}  // namespace kvtest

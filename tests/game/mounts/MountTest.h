/*
 * Sets up a playable level for mount tests and gives them short ways to place mounts, lay ground
 * and read buttons and sounds. `SetUp` builds the world, adds the buttons the in-game screen needs
 * and clears the sound record, so tests start from a known state. The helpers work on the `game`
 * and `world` set up there and are usable only after it has run.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/math/Math.h"
#include "engine/ui/Selectable.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "menus/screens/MenuGame.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

namespace kvtest {

/// The character's world with the in-game screen's action and dismount buttons, and the mount
/// templates created under the current map. After `SetUp` the first frame has run: the game is at Home.
class MountTest : public EngineTest {
protected:
    // The order matters: the world must be awake before `game` and its menu are reached, the
    // buttons must exist before the first frame, and the sounds are cleared last so that start-up
    // noise is not counted.
    void SetUp() override {
        EngineTest::SetUp();
        world.WithHub().WithPlayer().WithPlayerKit().WithData().WithMap(MapTemplate()).WithCam().Wake();
        game = world.game;
        player = world.player;
        for (int i = 0; i < 3; ++i) game->menuGame->actionButtons.emplace_back(MakeButton("Action" + std::to_string(i)));
        game->menuGame->bHorse = MakeButton("Horse");
        // Starts hidden, so `DismountShown` is false until something shows the button.
        game->menuGame->bHorse->gameObject()->SetActive(false);
        Frame();
        ClearSounds();
    }

    // A derived fixture can supply another map; `SetUp` runs after construction, so the override
    // is the one called.
    virtual engine::GameObject* MapTemplate() { return EmptyMapTemplate(); }

    engine::Button* MakeButton(const std::string& name) {
        engine::GameObject* go = engine::GameObject::Create(name);
        return go->AddComponent<engine::Button>();
    }

    /// A copy of a template of Resources at `position` under the current map, facing +z.
    template <class T = engine::GameObject>
    T* Place(std::string_view path, const glm::vec3& position) {
        engine::GameObject* original = engine::Resources::Load<engine::GameObject>(path);
        // Being a child of the map ties the copy's life to it: pointers to a placed mount are dead
        // once the level is left.
        engine::GameObject* go = engine::Instantiate(original, position, engine::Quaternion::identity,
                                                     game->map->transform());
        // Decided at compile time, so `GetComponent` is not instantiated for `GameObject`, which
        // is what the copy already is.
        if constexpr (std::is_same_v<T, engine::GameObject>) return go;
        else return go->GetComponent<T>();
    }

    Character* Spawn(const glm::vec3& position = glm::vec3(0.0f)) {
        return world.SpawnCharacter("Characters/Ninja", position);
    }
    /// A flat roof along z whose top is at `top`.
    engine::GameObject* Ground(float zFrom = -20.0f, float zTo = 400.0f, float top = 0.0f, float width = 40.0f) {
        // The box is 2 high and centred 1 below `top`, which puts its upper face at `top`. The
        // defaults give a centre of (0, -1, 190) and a size of (40, 2, 420).
        return MakeTaggedBox("Ground", glm::vec3(0.0f, top - 1.0f, (zFrom + zTo) / 2.0f),
                             glm::vec3(width, 2.0f, zTo - zFrom), "Untagged");
    }
    void SetState(Game::States state) { game->SetState(state); }

    bool ActionButtonsShown() const {
        for (const auto& b : game->menuGame->actionButtons)
            if (!b->gameObject()->activeSelf()) return false;
        return true;
    }
    // Not the opposite of `ActionButtonsShown`: with some buttons shown and some hidden both are
    // false, so a half-done switch fails either check.
    bool ActionButtonsHidden() const {
        for (const auto& b : game->menuGame->actionButtons)
            if (b->gameObject()->activeSelf()) return false;
        return true;
    }
    bool DismountShown() const { return game->menuGame->bHorse->gameObject()->activeSelf(); }
    int DismountListeners() const { return static_cast<int>(game->menuGame->bHorse->onClick.listenerCount()); }

    // Counts the exact clip name among the plays recorded since the last `ClearSounds`.
    int Played(std::string_view name) const {
        int count = 0;
        for (const engine::AudioPlayRecord& record : engine::AudioMixer::Recorder()->played())
            if (record.clip == name) ++count;
        return count;
    }
    void ClearSounds() { engine::AudioMixer::Recorder()->Clear(); }

    TestWorld world;
    Game* game = nullptr;
    Player* player = nullptr;
};

}  // namespace kvtest

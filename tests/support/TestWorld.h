#pragma once

// The game's world built in code for tests, piece by piece: the hub, the screens, the player, the
// DataManager, maps, the camera rig, the weapons, characters and physics bodies.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/flow/Game.h"
#include "menus/screens/MenuGame.h"
#include "menus/screens/MenuHome.h"
#include "menus/screens/MenuLose.h"
#include "menus/screens/MenuWin.h"

class Cam;
class Character;
class DataManager;
class Map;
class PanController;
class Player;
class ResourcesManager;
class Samurai;
class WeaponManager;

namespace kvtest {

/// A screen of class `Screen` without content that writes "<name>.Display" and "<name>.Hide" into a
/// shared log.
template <class Screen>
class Recording : public Screen {
public:
    std::vector<std::string>* log = nullptr;
    /// Runs at the end of each Display.
    std::function<void()> onDisplay;
    void Display() override {
        Screen::Display();
        if (log) log->push_back(this->gameObject()->name() + ".Display");
        if (onDisplay) onDisplay();
    }
    void Hide() override {
        Screen::Hide();
        if (log) log->push_back(this->gameObject()->name() + ".Hide");
    }
};

/// The world's pieces, each added on demand with what it needs. The scene's pieces are built detached;
/// `Wake` attaches them to the active scene as one batch, as a scene load does, in the scene's order:
/// Game, DataManager, ResourcesManager, Cam, WeaponManager. The first frame has not run after `Wake`.
class TestWorld {
public:
    /// The services hub, made at once as the bootstrap makes it before a scene loads (once per engine).
    TestWorld& WithHub();
    /// Game with its four screens, each writing to `log`.
    TestWorld& WithScreens();
    /// The Player under Game (the screens come first when missing).
    TestWorld& WithPlayer();
    /// The player's steering (PanController), its smoke effect, a "CharacterSpawn" point under Game and
    /// the sample "Characters/Ninja" as the selected template.
    TestWorld& WithPlayerKit();
    TestWorld& WithData();
    /// A map template (detached), appended to the ResourcesManager's order.
    TestWorld& WithMap(engine::GameObject* mapTemplate);
    /// `count` course maps "Map0".. (see `CourseMapTemplate`), told apart by `CurrentTemplate`.
    TestWorld& WithCourseMaps(int count);
    /// The camera rig as the game scene has it: camera with its brain, the two virtual cameras and the
    /// target at `targetPosition`.
    TestWorld& WithCam(const glm::vec3& targetPosition = glm::vec3(0.0f));
    /// The WeaponManager listing every sample weapon.
    TestWorld& WithWeapons();

    /// Attaches the pieces built since the last wake as one batch.
    void Wake();

    /// A copy of a character template at `position`, under the player, made its live character as the
    /// player's spawn does (without the smoke and the buttons). Frozen as a frozen spawn is.
    Character* SpawnCharacter(std::string_view templatePath = "Characters/Ninja",
                              const glm::vec3& position = glm::vec3(0.0f), bool freeze = false);
    /// The player's selected template spawned at `spawnPoint` as the selection screen does.
    Character* SpawnSelected();
    /// A stand-in for the live character: an object under the player at `position`, set as its character.
    Character* SpawnStandInCharacter(const glm::vec3& position);

    /// The template whose copy is the current map (course maps only), or -1.
    int CurrentTemplate() const;

    Game* game = nullptr;
    Recording<MenuHome>* menuHome = nullptr;
    Recording<MenuGame>* menuGame = nullptr;
    Recording<MenuLose>* menuLose = nullptr;
    Recording<MenuWin>* menuWin = nullptr;
    Player* player = nullptr;
    PanController* pan = nullptr;
    engine::ParticleSystem* smoke = nullptr;
    engine::Transform* spawnPoint = nullptr;
    DataManager* data = nullptr;
    ResourcesManager* resources = nullptr;
    Cam* cam = nullptr;
    WeaponManager* weapons = nullptr;
    /// The map templates, in order.
    std::vector<engine::Ref<engine::GameObject>> templates;
    /// What the screens wrote.
    std::vector<std::string> log;

private:
    engine::GameObject* _gameRoot = nullptr;
    engine::GameObject* _dataRoot = nullptr;
    engine::GameObject* _resourcesRoot = nullptr;
    engine::GameObject* _camRoot = nullptr;
    engine::GameObject* _weaponsRoot = nullptr;
};

/// A new detached object under `parent` at a local position (templates and scenes built in code).
engine::GameObject* DetachedChild(engine::GameObject* parent, const std::string& name,
                                  const glm::vec3& localPosition = glm::vec3(0.0f));

/// Map templates, detached. An empty map: Checkpoints (none) and Samurais.
engine::GameObject* EmptyMapTemplate(const std::string& name = "EmptyMap");
/// Flat ground 40 wide from z -50 to 350 (top at 0), checkpoints at (0, 0, 0) and (3, 4, 60).
engine::GameObject* FlatMapTemplate(const std::string& name = "FlatMap");
/// A course: Checkpoints (one child per given z), Samurais, Hard/Block, Easy/Helper and a FinishLine at
/// z 100.
engine::GameObject* CourseMapTemplate(const std::string& name,
                                      const std::vector<float>& checkpointZ = {0.0f, 50.0f});

/// Destroys the player's live character at once (the one the home screen's selection spawned), the
/// camera target taken off it first.
void DestroyLiveCharacter(Player* player);

/// A stand-in for the live character: an object under `player` at `position`, set as its character in
/// place of the live one (destroyed at once).
Character* SpawnStandInCharacter(Player* player, const glm::vec3& position);

/// A samurai on a new object under `parent`, a map template's object.
Samurai* AddSamurai(engine::Transform* parent, const std::string& name);

/// The hub's count of accepted game starts.
int HubGameStarts();

// ---- Physics: live objects in the active scene -------------------------------------------------------

enum class BodyKind { None, Dynamic, Kinematic };

/// An active object at `position` with a box collider of `size`, optionally a trigger and a body.
engine::GameObject* MakeBox(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                            BodyKind body = BodyKind::None, bool trigger = false);
engine::GameObject* MakeSphere(const std::string& name, const glm::vec3& position, float radius,
                               BodyKind body = BodyKind::None, bool trigger = false);
engine::GameObject* MakeCapsule(const std::string& name, const glm::vec3& position, float radius,
                                float height, BodyKind body = BodyKind::None, bool trigger = false);
/// A static box of `size` centred at `center`, tagged.
engine::GameObject* MakeTaggedBox(const std::string& name, const glm::vec3& center, const glm::vec3& size,
                                  const std::string& tag);

/// Counts the contact and trigger hooks its object receives and writes them to a shared log as
/// "<object>.<Hook>(<other object>)".
class ContactRecorder : public engine::Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
    engine::Collision lastCollision;
    std::vector<engine::Collider*> triggerOthers;

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& c) override;
    void OnCollisionStay(const engine::Collision& c) override;
    void OnCollisionExit(const engine::Collision& c) override;

private:
    void Write(const char* hook, const engine::GameObject* other);
};

}  // namespace kvtest

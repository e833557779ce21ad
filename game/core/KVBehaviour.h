#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/StaticReset.h"
#include "engine/platform/Keyboard.h"

namespace engine {
class CopyPlan;
}
class Game;
class DataManager;
class ResourcesManager;
class KVManager;
class Player;
class Cam;

/// Base of every scripted component of the game and the menus. Its static slots reach the scene's
/// unique objects and the services hub; the first wake-up that finds a scene slot empty fills the
/// missing ones from the active scene's roots.
class KVBehaviour : public engine::Behaviour {
public:
    static engine::Ref<Game> GAME;
    static engine::Ref<DataManager> DATAMANAGER;
    static engine::Ref<ResourcesManager> RESOURCESMANAGER;
    static engine::Ref<KVManager> KVMANAGER;
    static engine::Ref<Player> PLAYER;
    static engine::Ref<Cam> CAM;

    /// Where the hub keeps its one instance. The hub points this at it once, when the program starts,
    /// so that every wake-up copies the live hub without this base depending on the services.
    static const engine::Ref<KVManager>* hubInstance;

    /// One scene slot that the first wake-up fills; the slot's class declares one beside its
    /// definition, so that this base needs none of the game's classes.
    template <class T>
    class SceneSlot {
    public:
        explicit SceneSlot(engine::Ref<T>& slot) : _reset([&slot] { slot.Reset(); }) {
            AddSceneSlot({[&slot] { return static_cast<bool>(slot); },
                          [&slot](engine::GameObject* root) {
                              if (!slot) slot = root->GetComponentInChildren<T>(true);
                          }});
        }

    private:
        engine::StaticReset _reset;
    };

    Game* game() const { return GAME.get(); }
    DataManager* dataManager() const { return DATAMANAGER.get(); }
    ResourcesManager* resourcesManager() const { return RESOURCESMANAGER.get(); }
    KVManager* kvManager() const { return KVMANAGER.get(); }
    Player* player() const { return PLAYER.get(); }
    Cam* cam() const { return CAM.get(); }

    /// Overrides run this first.
    void Awake() override;
    bool ResetForReuse() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
    /// Work for an ordinary destruction only; skipped when the application quits.
    virtual void OnDestroyNotQuitting() {}
    /// Adds to `plan` the templates this piece copies during play, each with how many of its copies can be
    /// live at once; the map that holds the piece readies them when it loads.
    virtual void PlanCopies(engine::CopyPlan& plan) const { (void)plan; }

    /// Runs `lambda` once, `delay` seconds later (scaled time unless `unscaleTIme`), on a routine owned
    /// by this component: never inside this call, and never when the object is deactivated or destroyed
    /// first.
    void InvokeCallback(float delay, engine::Callback lambda, bool unscaleTIme = false);

    /// The screen's size against the 1248 x 2688 reference.
    float ScreenScaleW() const;
    float ScreenScaleH() const;

    /// Opens the on-screen keyboard; `action` gets the typed text when it closes with Done.
    void OpenKeyboard(std::function<void(const std::string&)> action, const std::string& text = "",
                      engine::KeyboardType keyboardType = engine::KeyboardType::Default, bool autocorrection = true,
                      bool multiline = false, bool secure = false, bool alert = false,
                      const std::string& textPlaceholder = "", int characterLimit = 0);

protected:
    bool isQuitting = false;

private:
    struct SceneSlotAccess {
        std::function<bool()> isSet;
        std::function<void(engine::GameObject*)> fillFrom;
    };
    static void AddSceneSlot(SceneSlotAccess access);
    static std::vector<SceneSlotAccess>& SceneSlots();
    static void FillSceneSlots();
    static bool SceneSlotsSet();
    engine::Routine _InvokeCallback(float delay, engine::Callback lambda, bool unscaleTIme);
    engine::Routine WatchKeyboard();

    std::shared_ptr<engine::TouchKeyboard> _keyboard;
    std::function<void(const std::string&)> _keyboardAction;
};

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <span>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scratch.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace engine {

class Component;
class CopyPool;
class GameObject;
class Transform;

/// A subsystem owned by the engine (physics world, tween manager, audio mixer...). Created on first use
/// with `Engine::Module<T>()`, destroyed after every object.
class EngineModule {
public:
    virtual ~EngineModule() = default;
};

/// Slots of the frame where subsystems hook in, in frame order.
enum class FramePhase {
    PhysicsStep,   // inside each fixed step, after FixedUpdate: step the world, dispatch contacts
    Input,         // touches, keys, gestures
    MainThreadQueue,
    Animation,     // after Update and the routines
    Tweens,        // after LateUpdate
    Constraints,   // look-at constraints, camera brain
    Render,
    Count
};

struct EngineSettings {
    /// Seconds per fixed step; 0: the project settings' fixed step (0.02 s by default). Holds the step in
    /// use once the engine has started.
    float fixedDeltaTime = 0.0f;
    float maximumDeltaTime = 1.0f / 3.0f;
    uint32_t randomSeed = 12345;
    int screenWidth = 1248;
    int screenHeight = 2688;
    /// Where the preference store and other user files live; empty: the user's data folder.
    std::filesystem::path dataDir;
    /// The content folder (scenes, templates, Resources/).
    std::filesystem::path assetsDir;
    /// The project-settings file read at the start (layer names, collision matrix, gravity, fixed step),
    /// relative to `assetsDir`. Empty: the host's defaults.
    std::filesystem::path projectSettingsFile;
    bool headless = true;
    /// How many of their latest entries the headless recorders keep (the SDK call log, the analytics
    /// events, the audio starts).
    size_t recorderCapacity = 4096;
};

/// Owns everything of one run: scenes and objects, time, routines, modules. One at a time; static
/// facades (`Time::`, `Physics::`, ...) reach the current one.
class Engine {
public:
    explicit Engine(EngineSettings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* CurrentOrNull();

    const EngineSettings& settings() const { return _settings; }
    EngineSettings& mutableSettings() { return _settings; }
    /// The project's layers, collision matrix, gravity and fixed step, as read at the start.
    const ProjectSettings& projectSettings() const { return _project; }
    /// False when the project-settings file could not be read or holds a bad value (the error was
    /// logged, naming the file): the engine then runs on the host's defaults, which the game's content
    /// does not expect.
    bool projectSettingsRead() const { return _projectSettingsRead; }

    /// One frame of `dt` seconds of real time (clamped to the maximum delta).
    void Frame(float dt);
    void Frames(int count, float dt) {
        for (int i = 0; i < count && !_quit; ++i) Frame(dt);
    }
    bool inFrame() const { return _inFrame; }

    template <class M>
    M& Module() {
        if (M* found = FindModule<M>()) return *found;
        auto owned = std::make_unique<M>(*this);
        M& ref = *owned;
        const size_t slot = ModuleSlot<M>();
        if (_moduleBySlot.size() <= slot) _moduleBySlot.resize(slot + 1, nullptr);
        _moduleBySlot[slot] = owned.get();
        _modules.emplace_back(slot, std::move(owned));
        return ref;
    }
    template <class M>
    M* FindModule() {
        // A slot per module class, so that the facades called many times a frame find theirs at once.
        const size_t slot = ModuleSlot<M>();
        return slot < _moduleBySlot.size() ? static_cast<M*>(_moduleBySlot[slot]) : nullptr;
    }
    /// Handlers of one phase run in the order they were added.
    void AddPhaseHandler(FramePhase phase, std::function<void()> handler);

    /// Queues work from any thread; it runs on the main thread once per frame (MainThreadQueue phase).
    void Post(std::function<void()> work);

    /// Runs OnApplicationQuit on every component, then destroys everything. Frames do nothing after.
    void Quit();
    bool quitRequested() const { return _quit; }
    void SetApplicationPaused(bool paused);

    TimeState& time() { return _time; }
    const TimeState& time() const { return _time; }

    // Used by the object model.
    void ScheduleDestroy(Object* obj, float delaySeconds);
    void RegisterGameObject(GameObject* go);
    void ActivateHierarchy(GameObject* root) { ActivateHierarchies(std::span<GameObject* const>(&root, 1)); }
    /// Wakes the components of several hierarchies as one batch (a scene load).
    void ActivateHierarchies(std::span<GameObject* const> roots);
    void DeactivateHierarchy(GameObject* root);
    void EnterWorld(Component* c);
    void LeaveWorld(Component* c);
    void Bury(std::unique_ptr<Object> obj);
    void ReleaseGameObject(GameObject* go);
    /// Releases a destroyed hierarchy (pre-order): copies made by Instantiate in it are offered to the
    /// copy pool at the end of the frame, the rest is deleted then.
    void ReleaseHierarchy(std::span<GameObject* const> preorder);
    CopyPool& copyPool() { return *_copyPool; }
    class RoutineScheduler& routines() { return *_routines; }
    class InvokeScheduler& invokes() { return *_invokes; }
    Scene& activeScene() { return *_activeScene; }
    Scene& CreateScene(std::string name);
    void SetActiveScene(Scene& scene);
    void UnloadScene(Scene& scene);
    void LoadScene(std::string name);
    void SetSceneLoader(SceneLoader loader) { _sceneLoader = std::move(loader); }
    Scene& dontDestroyOnLoadScene();
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return _scenes; }
    const std::vector<std::unique_ptr<GameObject>>& gameObjects() const { return _objects; }

private:
    void RunDueFixedSteps();
    void RunFixedStep();
    void FlushStarts();
    template <class Hook>
    void ForEachInFrameOrder(Hook hook);
    void SortFrameList();
    void CompactFrameList();
    void RunPhase(FramePhase phase);
    void DrainMainThreadQueue();
    void ProcessDestroys();
    void DoLoadScene(const std::string& name);
    void DestroyAll();
    void CompactObjects();
    std::unique_ptr<GameObject> TakeObjectSlot(GameObject* go);
    // Hands the destroyed copies to the pool and deletes everything else destroyed.
    void SettleDestroyed();
    void KeepOrBury(std::span<std::unique_ptr<GameObject>> copy);

    void ApplyProjectSettings();

    EngineSettings _settings;
    ProjectSettings _project;
    bool _projectSettingsRead = true;
    TimeState _time;
    template <class M>
    static size_t ModuleSlot() {
        static const size_t slot = NextModuleSlot();
        return slot;
    }
    static size_t NextModuleSlot();
    std::vector<std::pair<size_t, std::unique_ptr<EngineModule>>> _modules;  // in creation order
    std::vector<EngineModule*> _moduleBySlot;
    // Boxed so that a handler added while its phase runs does not move the running one.
    std::vector<std::unique_ptr<std::function<void()>>> _phaseHandlers[static_cast<int>(FramePhase::Count)];

    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _activeScene = nullptr;
    Scene* _dontDestroyOnLoad = nullptr;
    int _nextSceneHandle = 1;
    SceneLoader _sceneLoader;
    std::string _pendingSceneLoad;
    bool _hasPendingSceneLoad = false;

    std::vector<std::unique_ptr<GameObject>> _objects;
    bool _objectHoles = false;
    std::vector<Component*> _frameList;       // components in the world, by (execution order, id)
    std::vector<Component*> _pendingStart;
    struct Waking {
        Ref<Component> component;
        int order;
        int index;  // the batch order, so that an unstable sort keeps it among equal orders
    };
    static void SortWaking(std::vector<Waking>& batch);
    void ReserveLists();
    // Ready for a copy woken inside another's wake-up, so that the first such copy takes no heap.
    ScratchLists<Waking> _waking{4, 1024};
    ScratchLists<Ref<Component>> _leaving{4, 1024};
    ScratchLists<Component*> _starting{4, 256};
    bool _frameListUnsorted = false;
    bool _frameListHoles = false;
    int _frameIterationDepth = 0;

    struct TimedDestroy {
        Ref<Object> target;
        double due;
    };
    std::vector<TimedDestroy> _timedDestroys;
    std::vector<Ref<Object>> _destroyQueue;
    std::vector<Ref<Object>> _destroyBatch;  // the queue being carried out
    std::vector<std::unique_ptr<Object>> _graveyard;
    std::vector<std::unique_ptr<GameObject>> _parking;    // destroyed copies, hierarchy by hierarchy
    std::vector<std::pair<size_t, size_t>> _parkingRuns;  // each hierarchy's start and size
    std::unique_ptr<CopyPool> _copyPool;

    std::unique_ptr<RoutineScheduler> _routines;
    std::unique_ptr<InvokeScheduler> _invokes;

    std::mutex _postMutex;
    std::vector<std::function<void()>> _posted;
    std::vector<std::function<void()>> _postedSwap;

    bool _inFrame = false;
    bool _quit = false;
    bool _tearingDown = false;
};

}  // namespace engine

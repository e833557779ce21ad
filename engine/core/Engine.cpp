/*
 * Drives the world one frame at a time: due fixed steps, input and posted work, pending Starts,
 * the update passes and phases, then destructions and a requested scene load. Components enter and
 * leave the frame list as they are enabled or their objects activated, and leaving makes a hole
 * instead of moving entries, so hooks may change the world while a pass runs. Destruction has two
 * stages: the hooks run and the object loses its slot, but its memory stays until the frame
 * settles, when copies may go to the copy pool and the rest is deleted. Objects belong to the main
 * thread; other threads hand work over through the posted queue.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>

#include "engine/core/CallbackGuard.h"
#include "engine/core/CopyPool.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Schedulers.h"
#include "engine/core/StaticReset.h"

namespace engine {

namespace {
Engine* g_current = nullptr;

size_t HierarchySize(const GameObject& root) {
    size_t size = 0;
    root.VisitHierarchy(true, [&size](const GameObject&) { return ++size, true; });
    return size;
}

// Equal execution orders fall back to the instance id, so no two components tie and std::sort
// gives the same result each time: order -20 comes before 0, and within 0 the lower id comes
// first.
bool FrameOrderLess(const Component* a, const Component* b) {
    int oa = a->ExecutionOrder(), ob = b->ExecutionOrder();
    if (oa != ob) return oa < ob;
    return a->GetInstanceID() < b->GetInstanceID();
}
}  // namespace

Engine::Engine(EngineSettings settings) : _settings(std::move(settings)) {
    assert(g_current == nullptr && "one engine at a time");
    // Set before the rest of the constructor, so that code run from here on can reach the engine
    // through `Current()`.
    g_current = this;
    if (_settings.assetsDir.empty()) _settings.assetsDir = KV_ASSETS_DIR;
    Random::InitState(_settings.randomSeed);
    StaticReset::RunAll();
    ApplyProjectSettings();
    // Must follow `ApplyProjectSettings`, which writes the step finally chosen back into
    // `_settings`.
    _time.fixedDeltaTime = _settings.fixedDeltaTime;
    _routines = std::make_unique<RoutineScheduler>(*this);
    _invokes = std::make_unique<InvokeScheduler>(*this);
    _copyPool = std::make_unique<CopyPool>();
    ReserveLists();
    _activeScene = &CreateScene("Untitled");
}

void Engine::ReserveLists() {
    // Room for a busy level's objects and destructions, so that a first play reaches no new peak of them.
    constexpr size_t kObjects = 4096, kDestroys = 256;
    // These are starting capacities, not limits: the vectors still grow beyond them.
    _objects.reserve(kObjects);
    _frameList.reserve(kObjects);
    _pendingStart.reserve(kDestroys);
    _timedDestroys.reserve(kDestroys);
    _destroyQueue.reserve(kDestroys);
    _destroyBatch.reserve(kDestroys);
    _graveyard.reserve(kDestroys);
    _parking.reserve(kDestroys);
    _parkingRuns.reserve(kDestroys);
}

Engine::~Engine() {
    // Comes first because destroying components stops their routines and cancels their delayed
    // calls, which needs both schedulers and `Current()` still in place.
    DestroyAll();
    _routines.reset();
    _invokes.reset();
    _parking.clear();
    _parkingRuns.clear();
    _copyPool->Clear();
    _graveyard.clear();
    // Modules go last, newest first: they may hold on to what older ones gave them.
    while (!_modules.empty()) {
        // The lookup entry is cleared before the module is deleted, so that nothing finds it by
        // its slot during its own destructor.
        _moduleBySlot[_modules.back().first] = nullptr;
        _modules.pop_back();
    }
    _objects.clear();
    StaticReset::RunAll();
    g_current = nullptr;
}

// Slots are numbered once for the whole process, not per engine, and the atomic counter keeps them
// distinct when two threads ask at once.
size_t Engine::NextModuleSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

void Engine::ApplyProjectSettings() {
    if (!_settings.projectSettingsFile.empty())
        _projectSettingsRead =
            LoadProjectSettings(_settings.assetsDir / _settings.projectSettingsFile, _project);
    // A positive step in the engine settings wins over the project file, but not below the
    // minimum; zero or less keeps the project's value. The result goes back to `_settings`, so
    // both agree.
    if (_settings.fixedDeltaTime > 0.0f)
        _project.fixedDeltaTime = std::max(_settings.fixedDeltaTime, ProjectSettings::kMinFixedDeltaTime);
    _settings.fixedDeltaTime = _project.fixedDeltaTime;
    for (int i = 0; i < 32; ++i) LayerMask::SetLayerName(i, _project.layers[static_cast<size_t>(i)]);
}

Engine& Engine::Current() {
    assert(g_current && "no engine");
    return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

void Engine::AddPhaseHandler(FramePhase phase, std::function<void()> handler) {
    // Each handler has its own allocation, so one that adds another to its phase may make the
    // vector reallocate without moving the function being run.
    _phaseHandlers[static_cast<int>(phase)].push_back(std::make_unique<std::function<void()>>(std::move(handler)));
}

void Engine::RunPhase(FramePhase phase) {
    auto& handlers = _phaseHandlers[static_cast<int>(phase)];
    // The size is read again on each turn: a handler added to this phase while it runs is called
    // in the same pass.
    for (size_t i = 0; i < handlers.size(); ++i) (*handlers[i])();
}

void Engine::Post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(_postMutex);
    _posted.push_back(std::move(work));
}

void Engine::DrainMainThreadQueue() {
    {
        std::lock_guard<std::mutex> lock(_postMutex);
        if (_posted.empty()) return;
        // The lock covers only the swap. Work then runs unlocked, so it may call `Post` without a
        // deadlock; what it posts waits for the next drain.
        std::swap(_posted, _postedSwap);
    }
    for (auto& work : _postedSwap) GuardedCall(nullptr, "a main-thread callback", work);
    _postedSwap.clear();
}

// ---- The frame -------------------------------------------------------------------------------

void Engine::Frame(float dt) {
    if (_quit) return;
    _inFrame = true;
    // A long hitch is cut and a negative delta counts as zero, for unscaled time as well: with a
    // maximum of 0.1, a frame of 0.5 s advances both clocks as one of 0.1 s, before scaling.
    dt = std::clamp(dt, 0.0f, _settings.maximumDeltaTime);
    _time.frameCount++;
    _time.unscaledDeltaTime = dt;
    _time.unscaledTime += dt;
    _time.deltaTime = dt * _time.timeScale;
    _time.time += _time.deltaTime;

    RunDueFixedSteps();

    RunPhase(FramePhase::Input);
    DrainMainThreadQueue();
    RunPhase(FramePhase::MainThreadQueue);

    // Fixed steps have flushed already, but input handlers and posted work may have brought in new
    // components, which need Start before their first Update.
    FlushStarts();
    ForEachInFrameOrder([](Component* c) { GuardedCall(c, "Update", [c] { c->Update(); }); });
    _routines->ResumeFrameWaits();
    _invokes->RunDue();
    RunPhase(FramePhase::Animation);
    ForEachInFrameOrder([](Component* c) { GuardedCall(c, "LateUpdate", [c] { c->LateUpdate(); }); });
    RunPhase(FramePhase::Tweens);
    RunPhase(FramePhase::Constraints);
    RunPhase(FramePhase::Render);
    _routines->ResumeEndOfFrame();

    ProcessDestroys();
    // Loading waits until the frame's hooks have run, so no pass sees its scene vanish. The second
    // `ProcessDestroys` handles what unloading and loading have queued.
    if (_hasPendingSceneLoad) {
        _hasPendingSceneLoad = false;
        DoLoadScene(_pendingSceneLoad);
        ProcessDestroys();
    }
    SettleDestroyed();
    _inFrame = false;
}

void Engine::RunDueFixedSteps() {
    // The steps of one frame cover at most the maximum delta; time owed beyond that is dropped, so a
    // frame never owes more steps than that (a fast time scale, a very short step).
    const double limit = std::ceil(_settings.maximumDeltaTime / _time.fixedDeltaTime - kTimeEpsilon);
    // With a maximum of 0.1 and a step of 0.02 this gives 5, the epsilon keeping a quotient just
    // above 5 from rounding up to 6; a step of 0.03 gives 4. A step longer than the maximum still
    // gets one.
    const int maxSteps = static_cast<int>(std::max(1.0, limit));
    int steps = 0;
    while (_time.fixedTime + _time.fixedDeltaTime <= _time.time + kTimeEpsilon && !_quit) {
        if (steps++ == maxSteps) {
            // Moving fixed time up to the current time forgives the debt; otherwise it would carry
            // over to the following frames.
            _time.fixedTime = _time.time;
            break;
        }
        RunFixedStep();
    }
}

void Engine::RunFixedStep() {
    // Advanced before the hooks, so that they see the time of the step being taken.
    _time.fixedTime += _time.fixedDeltaTime;
    _time.inFixedStep = true;
    FlushStarts();
    ForEachInFrameOrder([](Component* c) { GuardedCall(c, "FixedUpdate", [c] { c->FixedUpdate(); }); });
    RunPhase(FramePhase::PhysicsStep);
    _routines->ResumeFixedStep();
    _time.inFixedStep = false;
}

void Engine::FlushStarts() {
    // A Start may bring in components that need their own, so this repeats until none is pending.
    // The swap leaves `_pendingStart` free to take them while the batch runs.
    while (!_pendingStart.empty()) {
        auto batch = _starting.Take();
        batch->swap(_pendingStart);
        auto refs = _waking.Take();
        for (size_t i = 0; i < batch->size(); ++i) {
            Component* c = (*batch)[i];
            refs->push_back({Ref<Component>(c), c->ExecutionOrder(), static_cast<int>(i)});
        }
        SortWaking(*refs);
        for (auto& w : *refs) {
            Component* c = w.component.get();
            // A component may leave the world after the batch was taken, when `LeaveWorld` no
            // longer finds it in the pending list. It is skipped here and queued again when it
            // comes back; if it is already back, `_started` prevents a second Start.
            if (!c || c->_started || !c->_inWorld) continue;
            c->_started = true;
            GuardedCall(c, "Start", [c] { c->Start(); });
        }
    }
}

template <class Hook>
void Engine::ForEachInFrameOrder(Hook hook) {
    // Only the outermost pass may move entries, as a nested one would shift them under the loop
    // around it. Holes go before sorting, because the comparison dereferences every entry.
    if (_frameIterationDepth == 0) {
        if (_frameListHoles) CompactFrameList();
        if (_frameListUnsorted) SortFrameList();
    }
    ++_frameIterationDepth;
    // The count is fixed at the start: components that enter during the pass are appended beyond
    // it and wait for the next one.
    size_t n = _frameList.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = _frameList[i];
        if (c && c->_started && c->_inWorld) hook(c);
    }
    --_frameIterationDepth;
    if (_frameIterationDepth == 0 && _frameListHoles) CompactFrameList();
}

void Engine::CompactFrameList() {
    _frameList.erase(std::remove(_frameList.begin(), _frameList.end(), nullptr), _frameList.end());
    for (size_t i = 0; i < _frameList.size(); ++i) _frameList[i]->_frameIndex = static_cast<int>(i);
    _frameListHoles = false;
}

void Engine::SortFrameList() {
    std::sort(_frameList.begin(), _frameList.end(), FrameOrderLess);
    for (size_t i = 0; i < _frameList.size(); ++i) _frameList[i]->_frameIndex = static_cast<int>(i);
    _frameListUnsorted = false;
}

// ---- Entering and leaving the world -------------------------------------------------------------

void Engine::EnterWorld(Component* c) {
    // Set before OnEnable, so that a component disabling itself in that hook leaves the world
    // properly.
    c->_inWorld = true;
    if (c->ReceivesFrameHooks()) {
        c->_frameIndex = static_cast<int>(_frameList.size());
        // Appending keeps the list sorted unless the newcomer belongs before the last entry, as
        // one of order -20 does after one of order 0. A hole at the end leaves nothing to compare
        // with, so the list is marked to be sorted.
        if (!_frameList.empty() && (!_frameList.back() || FrameOrderLess(c, _frameList.back()))) _frameListUnsorted = true;
        _frameList.push_back(c);
    }
    if (!c->_started) _pendingStart.push_back(c);
    GuardedCall(c, "OnEnable", [c] { c->OnEnable(); });
}

void Engine::LeaveWorld(Component* c) {
    c->_inWorld = false;
    if (c->_frameIndex >= 0) {
        // Emptied rather than erased, so that the indexes kept by other components and by a
        // running pass stay valid.
        _frameList[static_cast<size_t>(c->_frameIndex)] = nullptr;
        c->_frameIndex = -1;
        _frameListHoles = true;
    }
    // A component that leaves before its Start must not stay queued, or enabling it again would
    // list it twice.
    auto it = std::find(_pendingStart.begin(), _pendingStart.end(), c);
    if (it != _pendingStart.end()) _pendingStart.erase(it);
    GuardedCall(c, "OnDisable", [c] { c->OnDisable(); });
}

// Orders 0, -20, 0 at indexes 0, 1, 2 come out as indexes 1, 0, 2: the lower order first, then the
// order of collection.
void Engine::SortWaking(std::vector<Waking>& batch) {
    // std::sort takes no buffer from the heap, unlike std::stable_sort; the index keeps it stable.
    std::sort(batch.begin(), batch.end(), [](const Waking& a, const Waking& b) {
        return a.order != b.order ? a.order < b.order : a.index < b.index;
    });
}

void Engine::ActivateHierarchies(std::span<GameObject* const> roots) {
    // All roots share one batch, so execution order holds across hierarchies and not only inside
    // each. Awake and OnEnable run back to back for one component before the next is woken.
    auto batch = _waking.Take();
    for (GameObject* root : roots) {
        root->VisitHierarchy(false, [&](const GameObject& go) {
            for (const auto& c : go.components())
                if (!c->_destroyed)
                    batch->push_back(
                        {Ref<Component>(c.get()), c->ExecutionOrder(), static_cast<int>(batch->size())});
            return true;
        });
    }
    SortWaking(*batch);
    for (auto& w : *batch) {
        Component* c = w.component.get();
        if (!c || c->_destroyed || !c->gameObject()->activeInHierarchy()) continue;
        if (!c->_awoken) {
            c->_awoken = true;
            GuardedCall(c, "Awake", [c] { c->Awake(); });
        }
        // Awake may have destroyed the component or deactivated its object, so the tests are
        // repeated. A disabled component is woken but does not enter the world.
        if (!w.component || c->_destroyed || !c->gameObject()->activeInHierarchy()) continue;
        if (c->_enabled && !c->_inWorld) EnterWorld(c);
    }
}

void Engine::DeactivateHierarchy(GameObject* root) {
    auto batch = _leaving.Take();
    root->VisitHierarchy(true, [&](const GameObject& go) {
        for (const auto& c : go.components())
            if (!c->_destroyed) batch->emplace_back(c.get());
        return true;
    });
    for (auto& ref : *batch) {
        Component* c = ref.get();
        // Expects the active state to have changed already. A component whose object is active
        // again, through a hook run earlier in this loop, is left alone.
        if (!c || c->gameObject()->activeInHierarchy()) continue;
        if (c->_inWorld) LeaveWorld(c);
        // Applies to disabled components too, since disabling leaves routines running. The
        // reference is tested again because OnDisable may have destroyed the component.
        if (ref) _routines->StopAllOf(*c);
    }
}

// ---- Objects and destruction --------------------------------------------------------------------

void Engine::RegisterGameObject(GameObject* go) {
    go->_engineIndex = static_cast<int>(_objects.size());
    _objects.emplace_back(go);
}

void Engine::ReleaseGameObject(GameObject* go) {
    if (std::unique_ptr<GameObject> owned = TakeObjectSlot(go)) _graveyard.push_back(std::move(owned));
}

std::unique_ptr<GameObject> Engine::TakeObjectSlot(GameObject* go) {
    // An index of -1 means that the slot was given up before, so releasing an object twice does
    // nothing the second time.
    if (go->_engineIndex < 0) return nullptr;
    auto& slot = _objects[static_cast<size_t>(go->_engineIndex)];
    go->_engineIndex = -1;
    std::unique_ptr<GameObject> owned = std::move(slot);
    // During teardown the slots also stay put, because `DestroyAll` walks them by index.
    _objectHoles = true;
    // The slot stays empty until the end of the frame, so that indexes stay valid during searches.
    if (!_inFrame && !_tearingDown) CompactObjects();
    return owned;
}

void Engine::ReleaseHierarchy(std::span<GameObject* const> preorder) {
    for (size_t i = 0; i < preorder.size();) {
        GameObject* go = preorder[i];
        // Plain objects go straight to the graveyard, and so does everything during teardown, when
        // nothing will be reused.
        if (!go->_copyOrigin || _tearingDown) {
            ReleaseGameObject(go);
            ++i;
            continue;
        }
        // A copy's hierarchy follows it in pre-order; copies inside it go with it.
        const size_t size = HierarchySize(*go);
        // For a plain object, a copy of three objects and another plain one, the two plain ones
        // are buried and the run (0, 3) is recorded in an empty parking list. Objects released
        // earlier add nothing, so the run's length is counted from what was parked.
        const size_t start = _parking.size();
        for (size_t k = i; k < i + size && k < preorder.size(); ++k)
            if (std::unique_ptr<GameObject> owned = TakeObjectSlot(preorder[k]))
                _parking.push_back(std::move(owned));
        _parkingRuns.emplace_back(start, _parking.size() - start);
        i += size;
    }
}

void Engine::KeepOrBury(std::span<std::unique_ptr<GameObject>> copy) {
    // A copy destroyed with the object it was placed under leaves that one, deleted here.
    Transform* t = copy.front()->transform();
    // Unlinked on both sides, so that a kept copy holds no pointer to a parent about to be deleted
    // and the parent lists no child that lives on.
    if (Transform* parent = t->parent()) {
        std::erase(parent->_children, t);
        t->_parent = nullptr;
    }
    if (_copyPool->Keep(copy)) return;
    _graveyard.push_back(std::move(copy.front()));
    // The copies placed in it (effects left in a level's map) may still be kept.
    for (size_t i = 1; i < copy.size();) {
        if (!copy[i]->_copyOrigin) {
            _graveyard.push_back(std::move(copy[i++]));
            continue;
        }
        // Bounded by the span, so that a nested run never reaches past the objects handed in.
        const size_t size = std::min(HierarchySize(*copy[i]), copy.size() - i);
        KeepOrBury(copy.subspan(i, size));
        i += size;
    }
}

void Engine::SettleDestroyed() {
    // Parked copies are settled before the graveyard is emptied: `KeepOrBury` still reads the
    // parents of nested copies, and those may be buried already.
    for (auto [start, size] : _parkingRuns) KeepOrBury(std::span(_parking.data() + start, size));
    _parking.clear();
    _parkingRuns.clear();
    _graveyard.clear();
}

void Engine::CompactObjects() {
    _objects.erase(std::remove(_objects.begin(), _objects.end(), nullptr), _objects.end());
    for (size_t i = 0; i < _objects.size(); ++i) _objects[i]->_engineIndex = static_cast<int>(i);
    _objectHoles = false;
}

void Engine::Bury(std::unique_ptr<Object> obj) { _graveyard.push_back(std::move(obj)); }

void Engine::ScheduleDestroy(Object* obj, float delaySeconds) {
    if (delaySeconds > 0.0f) {
        // Timed by the scaled clock: a delay of 2 asked for at time 10 falls due at 12, later in
        // real time when the scale is below 1.
        _timedDestroys.push_back({Ref<Object>(obj), _time.time + delaySeconds});
        return;
    }
    // An object queued for immediate destruction is queued once, however often it is asked for.
    if (obj->_pendingDestroy) return;
    obj->_pendingDestroy = true;
    _destroyQueue.emplace_back(obj);
}

void Engine::ProcessDestroys() {
    for (size_t i = 0; i < _timedDestroys.size();) {
        if (_timedDestroys[i].due <= _time.time + kTimeEpsilon) {
            if (Object* obj = _timedDestroys[i].target.get()) ScheduleDestroy(obj, 0.0f);
            // The erase moves the next entry into this index, so `i` stays where it is. An entry
            // whose target has already gone is simply dropped.
            _timedDestroys.erase(_timedDestroys.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // Two lists that trade places, both keeping their storage: destructions may queue more.
    while (!_destroyQueue.empty()) {
        _destroyBatch.swap(_destroyQueue);
        for (auto& ref : _destroyBatch)
            if (Object* obj = ref.get()) obj->DestroyNow();
        _destroyBatch.clear();
    }
    // The destroy loop has ended, so slots can be closed up and indexes renumbered.
    if (_objectHoles) CompactObjects();
}

void Engine::DestroyAll() {
    _tearingDown = true;
    // OnDestroy hooks may create new objects, so passes repeat until one finds nothing, eight at
    // most.
    for (int pass = 0; pass < 8; ++pass) {
        bool any = false;
        for (auto& scene : _scenes) {
            while (!scene->_roots.empty()) {
                any = true;
                scene->_roots.front()->DestroyNow();
            }
        }
        // Picks up objects that were not reached through a scene's roots. The size is read on each
        // turn, so objects registered meanwhile are included.
        for (size_t i = 0; i < _objects.size(); ++i) {
            if (_objects[i]) {
                any = true;
                _objects[i]->DestroyNow();
            }
        }
        if (!any) break;
    }
    _tearingDown = false;
}

// ---- Application -------------------------------------------------------------------------------

void Engine::Quit() {
    if (_quit) return;
    // References are gathered before any hook runs, since a hook may create or destroy objects and
    // so change the lists being walked.
    std::vector<Ref<Component>> all;
    for (auto& go : _objects)
        if (go && go->scene())
            for (auto& c : go->components())
                if (c->_awoken && !c->_destroyed) all.emplace_back(c.get());
    for (auto& ref : all)
        if (Component* c = ref.get()) GuardedCall(c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
    _quit = true;
    DestroyAll();
    SettleDestroyed();
}

void Engine::SetApplicationPaused(bool paused) {
    std::vector<Ref<Component>> all;
    // Only components in the frame list are told, including those whose Start has not run yet;
    // disabled ones are not.
    for (Component* c : _frameList)
        if (c && c->_inWorld) all.emplace_back(c);
    for (auto& ref : all)
        if (Component* c = ref.get())
            GuardedCall(c, "OnApplicationPause", [c, paused] { c->OnApplicationPause(paused); });
}

// ---- Scenes ------------------------------------------------------------------------------------

Scene& Engine::CreateScene(std::string name) {
    // Each scene is allocated separately, so the reference returned stays valid while the vector
    // of scenes grows.
    _scenes.push_back(std::make_unique<Scene>(std::move(name), _nextSceneHandle++));
    return *_scenes.back();
}

void Engine::SetActiveScene(Scene& scene) { _activeScene = &scene; }

Scene& Engine::dontDestroyOnLoadScene() {
    if (!_dontDestroyOnLoad) _dontDestroyOnLoad = &CreateScene("DontDestroyOnLoad");
    return *_dontDestroyOnLoad;
}

void Engine::UnloadScene(Scene& scene) {
    while (!scene._roots.empty()) scene._roots.front()->DestroyNow();
    scene._loaded = false;
    // Forgotten here, so that the next request for this scene creates a new one.
    if (&scene == _dontDestroyOnLoad) _dontDestroyOnLoad = nullptr;
    bool wasActive = &scene == _activeScene;
    _scenes.erase(std::remove_if(_scenes.begin(), _scenes.end(), [&](auto& s) { return s.get() == &scene; }),
                  _scenes.end());
    // The last scene left, apart from the persistent one, takes over; with none left, an empty one
    // is created, so there is always an active scene.
    if (wasActive) {
        _activeScene = nullptr;
        for (auto& s : _scenes)
            if (s.get() != _dontDestroyOnLoad) _activeScene = s.get();
        if (!_activeScene) _activeScene = &CreateScene("Untitled");
    }
}

void Engine::LoadScene(std::string name) {
    // Inside a frame only the name is kept, and a later request in that frame replaces an earlier
    // one; outside a frame the scene loads at once.
    if (_inFrame) {
        _pendingSceneLoad = std::move(name);
        _hasPendingSceneLoad = true;
        return;
    }
    DoLoadScene(name);
}

void Engine::DoLoadScene(const std::string& name) {
    std::vector<Scene*> old;
    // Gathered first because `UnloadScene` erases from `_scenes`. The persistent scene is left out
    // and so survives the load.
    for (auto& s : _scenes)
        if (s.get() != _dontDestroyOnLoad) old.push_back(s.get());
    Scene& fresh = CreateScene(name);
    // Made active before the old scenes go, so that unloading them needs no replacement scene; set
    // again afterwards, as hooks run by the unloading may have chosen another.
    _activeScene = &fresh;
    for (Scene* s : old) UnloadScene(*s);
    _activeScene = &fresh;
    // Without a loader the old scenes are gone all the same, and the new, empty one stays active.
    if (!_sceneLoader) {
        Log::Error("Scene '{}' couldn't be loaded: no scene loader is registered", name);
        return;
    }
    if (!_sceneLoader(fresh, name)) Log::Error("Scene '{}' couldn't be loaded", name);
}

}  // namespace engine

// The sample levels as the game plays them, headless: boot to the end of the first Home frame, the level
// start (map and navigation ready), and steady frames with 0, 50 and 200 moving enemies. Each physics
// step is also run, in the same process, by a bare Bullet world that mirrors the engine's (the same
// shapes, poses and flags, synchronised before each step), so that the engine's cost reads as a ratio
// to the library's own.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/HeadlessRun.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsImpl.h"
#include "game/core/KVBehaviour.h"
#include "game/maps/Map.h"
#include "game/maps/ResourcesManager.h"
#include "game/progress/DataManager.h"
#include "services/KVBootstrapper.h"
#include "support/AllocationCounter.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// A fresh data folder per run, so that every run starts as a first launch.
class Run {
public:
    Run() {
        static int n = 0;
        _dir = std::filesystem::temp_directory_path() / ("kvbench-level-" + std::to_string(++n));
        std::filesystem::remove_all(_dir);
        EngineSettings s;
        s.dataDir = _dir;
        s.projectSettingsFile = "ProjectSettings.json";
        Log::SetConsoleLevel(LogLevel::Warning);
        engine = std::make_unique<Engine>(s);
    }
    ~Run() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }
    void Boot() {
        KVBootstrapper::ExecuteKVManager();
        SceneManager::LoadScene("Game");
    }
    std::unique_ptr<Engine> engine;

private:
    std::filesystem::path _dir;
};

// ---- The bare Bullet world ---------------------------------------------------------------------------

// Mirrors every collision object of the engine's world: the same shape objects, flags, filter groups and
// layer rule, poses and velocities copied in before each step.
class BareBullet {
public:
    BareBullet()
        : _dispatcher(&_configuration),
          _world(&_dispatcher, &_broadphase, &_solver, &_configuration),
          _filter(*this) {
        _world.setForceUpdateAllAabbs(false);
        _world.getPairCache()->setOverlapFilterCallback(&_filter);
    }
    ~BareBullet() {
        for (auto& [source, mirror] : _mirrors) _world.removeCollisionObject(mirror.object.get());
    }

    // Brings the mirror up to the engine's world as it stands now (untimed).
    void Sync(PhysicsImpl& impl) {
        _world.setGravity(impl.world->getGravity());
        _layerMasks = impl.layerMasks;
        ++_generation;
        const btCollisionObjectArray& objects = impl.world->getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            btCollisionObject* source = objects[i];
            Mirror& m = _mirrors[source];
            if (!m.object || m.shape != source->getCollisionShape()) Create(m, source, impl);
            m.generation = _generation;
            // A kinematic body moves from its last pose to the new one, as it did in the engine's step.
            const btTransform& pose = source->getWorldTransform();
            m.object->setInterpolationWorldTransform(source->isKinematicObject() ? m.lastPose : pose);
            m.object->setWorldTransform(pose);
            m.lastPose = pose;
            m.object->setActivationState(source->getActivationState());
            if (btRigidBody* body = btRigidBody::upcast(source)) {
                auto* mine = static_cast<btRigidBody*>(m.object.get());
                mine->setLinearVelocity(body->getLinearVelocity());
                mine->setAngularVelocity(body->getAngularVelocity());
            }
            if (!source->isStaticObject() || source->getActivationState() != ISLAND_SLEEPING)
                _world.updateSingleAabb(m.object.get());
        }
        for (auto it = _mirrors.begin(); it != _mirrors.end();) {
            if (it->second.generation == _generation) {
                ++it;
                continue;
            }
            _world.removeCollisionObject(it->second.object.get());
            it = _mirrors.erase(it);
        }
    }

    // One step, timed.
    double Step(float dt) {
        const auto start = Clock::now();
        _world.stepSimulation(dt, 0, dt);
        return Seconds(start, Clock::now());
    }

private:
    struct Mirror {
        std::unique_ptr<btCollisionObject> object;
        const btCollisionShape* shape = nullptr;
        btTransform lastPose = btTransform::getIdentity();
        uint32_t layerBits = 0;
        uint64_t generation = 0;
    };

    // Layer bits of a source object, as the engine's own filter reads them.
    static uint32_t LayerBits(const btCollisionObject* source) {
        const SimObject* sim = SimOf(source);
        if (!sim) return 0xFFFFFFFFu;
        if (sim->kind == SimObject::Kind::Body) return static_cast<const BodyProxy*>(sim)->layerBits;
        return 1u << static_cast<const ColliderProxy*>(sim)->layer;
    }

    void Create(Mirror& m, btCollisionObject* source, PhysicsImpl&) {
        if (m.object) _world.removeCollisionObject(m.object.get());
        btCollisionShape* shape = source->getCollisionShape();
        if (btRigidBody* body = btRigidBody::upcast(source)) {
            const float inverseMass = body->getInvMass();
            const float mass = inverseMass > 0.0f ? 1.0f / inverseMass : 0.0f;
            btVector3 inertia(0, 0, 0);
            const btVector3 inv = body->getInvInertiaDiagLocal();
            for (int k = 0; k < 3; ++k) inertia[k] = inv[k] > 0.0f ? 1.0f / inv[k] : 0.0f;
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
            auto mine = std::make_unique<btRigidBody>(info);
            mine->setFlags(body->getFlags());
            mine->setGravity(body->getGravity());
            mine->setLinearFactor(body->getLinearFactor());
            mine->setAngularFactor(body->getAngularFactor());
            mine->setDamping(body->getLinearDamping(), body->getAngularDamping());
            mine->setSleepingThresholds(body->getLinearSleepingThreshold(), body->getAngularSleepingThreshold());
            mine->setCcdMotionThreshold(body->getCcdMotionThreshold());
            mine->setCcdSweptSphereRadius(body->getCcdSweptSphereRadius());
            m.object = std::move(mine);
        } else {
            m.object = std::make_unique<btCollisionObject>();
            m.object->setCollisionShape(shape);
        }
        m.object->setCollisionFlags(source->getCollisionFlags());
        m.object->setFriction(source->getFriction());
        m.object->setRestitution(source->getRestitution());
        m.object->setWorldTransform(source->getWorldTransform());
        m.lastPose = source->getWorldTransform();
        m.shape = shape;
        m.layerBits = LayerBits(source);
        m.object->setUserPointer(&m);
        const btBroadphaseProxy* proxy = source->getBroadphaseHandle();
        const int group = proxy ? proxy->m_collisionFilterGroup : btBroadphaseProxy::DefaultFilter;
        const int mask = proxy ? proxy->m_collisionFilterMask : btBroadphaseProxy::AllFilter;
        if (btRigidBody* mine = btRigidBody::upcast(m.object.get()))
            _world.addRigidBody(mine, group, mask);
        else
            _world.addCollisionObject(m.object.get(), group, mask);
    }

    // The layer matrix, as a plain pair filter.
    class LayerFilter final : public btOverlapFilterCallback {
    public:
        explicit LayerFilter(BareBullet& owner) : _owner(owner) {}
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            const auto* a = static_cast<const Mirror*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
            const auto* b = static_cast<const Mirror*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
            for (int i = 0; i < 32; ++i)
                if ((a->layerBits >> i) & 1u)
                    if (_owner._layerMasks[static_cast<size_t>(i)] & b->layerBits) return true;
            return false;
        }

    private:
        BareBullet& _owner;
    };

    btDefaultCollisionConfiguration _configuration;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    btDiscreteDynamicsWorld _world;
    LayerFilter _filter;
    std::array<uint32_t, 32> _layerMasks{};
    std::unordered_map<const btCollisionObject*, Mirror> _mirrors;
    uint64_t _generation = 0;
};

// ---- Moving enemies ------------------------------------------------------------------------------------

// A stand-in for a walking enemy: a kinematic capsule on the enemies' layer that paces across the roof
// ahead of the runner.
class PacingEnemy : public Behaviour {
public:
    glm::vec3 origin{0.0f};
    float phase = 0.0f;
    void FixedUpdate() override {
        const float t = Time::fixedTime() + phase;
        transform()->SetPosition(origin + glm::vec3(std::sin(t) * 3.0f, 0.0f, std::cos(t * 0.7f)));
    }
};
const TypeRegistration<PacingEnemy> kPacingEnemy{"BenchPacingEnemy"};

void SpawnEnemies(int count, float courseLength) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> along(10.0f, std::max(20.0f, courseLength));
    const int layer = std::max(0, LayerMask::NameToLayer("Samurai"));
    for (int i = 0; i < count; ++i) {
        GameObject* go = GameObject::Create("Enemy");
        go->SetLayer(layer);
        auto* pacing = go->AddComponent<PacingEnemy>();
        pacing->origin = glm::vec3(0.0f, 1.0f, along(random));
        pacing->phase = static_cast<float>(i);
        go->transform()->SetPosition(pacing->origin);
        auto* capsule = go->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.4f);
        capsule->SetHeight(1.8f);
        go->AddComponent<Rigidbody>()->SetIsKinematic(true);
    }
}

// ---- The benchmarks --------------------------------------------------------------------------------------

void BM_BootToFirstHomeFrame(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = Clock::now();
        Run run;
        run.Boot();
        run.engine->Frame(1.0f / 60.0f);
        const double seconds = Seconds(start, Clock::now());
        state.SetIterationTime(seconds);
        if (!KVBehaviour::GAME || KVBehaviour::GAME->state() != Game::States::Home) state.SkipWithError("no Home");
    }
}
BENCHMARK(BM_BootToFirstHomeFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A level's start: its map copied into the game and its first frame, at whose end the navigation is
// ready (its baked mesh loaded).
void BM_LevelStart(benchmark::State& state) {
    Run run;
    run.Boot();
    run.engine->Frame(1.0f / 60.0f);
    ResourcesManager* resources = KVBehaviour::RESOURCESMANAGER.get();
    const int map = static_cast<int>(state.range(0));
    GameObject* original = resources->mapOrder.at(static_cast<size_t>(map))->gameObject();
    double build = 0.0;
    uint64_t allocations = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        kvtest::AllocationScope counted;
        GameObject* copy = Instantiate(original, KVBehaviour::GAME->transform());
        run.engine->Frame(1.0f / 60.0f);
        state.SetIterationTime(Seconds(start, Clock::now()));
        allocations += counted.count();
        // What the same start cost when every level built its mesh.
        const auto t1 = Clock::now();
        copy->GetComponent<NavMeshSurface>()->BuildNavMesh();
        build += Seconds(t1, Clock::now());
        Object::DestroyImmediate(copy);
        ++n;
    }
    state.counters["build at run time ms"] = build / static_cast<double>(n) * 1e3;
    state.counters["allocs"] = static_cast<double>(allocations) / static_cast<double>(n);
}
BENCHMARK(BM_LevelStart)->UseManualTime()->Unit(benchmark::kMillisecond)->DenseRange(0, 2)->Iterations(5);

// Steady frames of one sample level played by the autopilot, from its 120th frame to its end.
void BM_LevelFrame(benchmark::State& state) {
    const int map = static_cast<int>(state.range(0));
    const int enemies = static_cast<int>(state.range(1));
    double frameSeconds = 0, physicsSeconds = 0, insideSeconds = 0, bareSeconds = 0;
    int64_t frames = 0, steps = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        Run run;
        run.Boot();
        for (int i = 0; i < map; ++i) KVBehaviour::DATAMANAGER->NextLevel();  // the level that plays this map
        PhysicsImpl& impl = PhysicsWorld::Get().impl();
        BareBullet bare;
        int playing = 0;
        uint64_t lastSteps = 0;
        PhysicsStats lastStats;
        Clock::time_point frameStart = Clock::now();
        uint64_t allocationsAtStart = kvtest::AllocationCount();
        HeadlessOptions options;
        options.afterFrame = [&] {
            const auto now = Clock::now();
            const uint64_t allocationsNow = kvtest::AllocationCount();
            const bool isPlaying = KVBehaviour::GAME->state() == Game::States::Playing;
            playing = isPlaying ? playing + 1 : 0;
            const PhysicsStats stats = PhysicsWorld::Get().stats();
            if (playing == 1 && enemies > 0) SpawnEnemies(enemies, 150.0f);
            if (playing > 120) {
                frameSeconds += Seconds(frameStart, now);
                allocations += allocationsNow - allocationsAtStart;
                ++frames;
                physicsSeconds += stats.stepSeconds - lastStats.stepSeconds;
                insideSeconds += stats.solverSeconds - lastStats.solverSeconds;
                for (uint64_t s = lastSteps; s < stats.steps; ++s) {
                    bare.Sync(impl);
                    bareSeconds += bare.Step(Time::fixedDeltaTime());
                    ++steps;
                }
            }
            lastSteps = stats.steps;
            lastStats = stats;
            allocationsAtStart = kvtest::AllocationCount();
            frameStart = Clock::now();
        };
        std::FILE* out = std::tmpfile();
        PlayLevels(*run.engine, options, out);
        std::fclose(out);
    }
    const double f = static_cast<double>(std::max<int64_t>(frames, 1));
    const double s = static_cast<double>(std::max<int64_t>(steps, 1));
    state.counters["frame ms"] = frameSeconds / f * 1e3;
    state.counters["physics step ms"] = physicsSeconds / s * 1e3;
    state.counters["inside bullet ms"] = insideSeconds / s * 1e3;
    state.counters["bare bullet ms"] = bareSeconds / s * 1e3;
    state.counters["step/bare"] = physicsSeconds / std::max(bareSeconds, 1e-12);
    state.counters["frame/bare"] = (frameSeconds / f) / std::max(bareSeconds / s, 1e-12);
    state.counters["allocs/frame"] = static_cast<double>(allocations) / f;
}
BENCHMARK(BM_LevelFrame)
    ->ArgsProduct({{0, 1, 2}, {0, 50, 200}})
    ->ArgNames({"map", "enemies"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

// The sample levels as the game plays them, headless: boot to the end of the first Home frame, each
// map's level start (map and navigation ready), and each map's steady frames with 0, 50, 200 and 1,000
// moving bodies. Each physics step is also run, in the same process, by a bare Bullet world that mirrors
// the engine's (the same shapes, poses and flags, synchronised as the engine's own Bullet step starts),
// so that the engine's cost reads as a ratio to the library's own.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchMode.h"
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

// Mirrors every collision object and hinge of the engine's world: the same shape objects, flags, filter
// groups, pair rule and materials, poses and velocities copied in before each step. What a game written
// straight on Bullet would ask of it, so that the ratio shows the engine's own cost.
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
        for (auto& [source, hinge] : _hinges) _world.removeConstraint(hinge.constraint.get());
        for (auto& [source, mirror] : _mirrors) _world.removeCollisionObject(mirror.object.get());
    }

    // Brings the mirror up to the engine's world as it stands now (untimed). Bounds are left to the step,
    // as the engine leaves them: Bullet computes those of awake objects itself.
    void Sync(PhysicsImpl& impl) {
        _world.setGravity(impl.world->getGravity());
        ++_generation;
        _movedStatic.clear();
        const btCollisionObjectArray& objects = impl.world->getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            btCollisionObject* source = objects[i];
            Mirror& m = _mirrors[source];
            const Signature signature = SignatureOf(source);
            const bool created = !m.object || !(m.signature == signature);
            if (created) Create(m, source, signature);
            m.generation = _generation;
            // A kinematic body moves from its last pose to the new one, as it did in the engine's step.
            const btTransform& pose = source->getWorldTransform();
            const bool moved = !(m.lastPose == pose);
            m.object->setInterpolationWorldTransform(source->isKinematicObject() ? m.lastPose : pose);
            m.object->setWorldTransform(pose);
            m.lastPose = pose;
            m.object->setActivationState(source->getActivationState());
            if (btRigidBody* body = btRigidBody::upcast(source)) {
                auto* mine = static_cast<btRigidBody*>(m.object.get());
                mine->setLinearVelocity(body->getLinearVelocity());
                mine->setAngularVelocity(body->getAngularVelocity());
            }
            if (moved && !created && !m.object->isActive()) _movedStatic.push_back(m.object.get());
        }
        for (auto it = _mirrors.begin(); it != _mirrors.end();) {
            if (it->second.generation == _generation) {
                ++it;
                continue;
            }
            RemoveHingesOf(it->second.object.get());
            _world.removeCollisionObject(it->second.object.get());
            it = _mirrors.erase(it);
        }
        SyncHinges(impl);
    }

    // Drops the mirrors of the objects that left the engine's world since the last Sync, or whose shape
    // it rebuilt: the mirrors share their shapes and material pointers (untimed).
    void Prune(PhysicsImpl& impl) {
        const btCollisionObjectArray& objects = impl.world->getCollisionObjectArray();
        _present.clear();
        for (int i = 0; i < objects.size(); ++i) _present.insert(objects[i]);
        for (auto it = _mirrors.begin(); it != _mirrors.end();) {
            const btCollisionObject* source = it->first;
            const Mirror& m = it->second;
            // Only an object still in the world is read: an address given again to a new object reads
            // as a changed signature or user pointer.
            const bool current = _present.contains(source) && SignatureOf(source) == m.signature &&
                                 source->getUserPointer() == m.object->getUserPointer();
            if (current) {
                ++it;
                continue;
            }
            RemoveHingesOf(m.object.get());
            _world.removeCollisionObject(m.object.get());
            it = _mirrors.erase(it);
        }
    }

    // One step, timed, with the bounds of the sleeping objects that moved (which Bullet skips).
    double Step(float dt) {
        const auto start = Clock::now();
        for (btCollisionObject* o : _movedStatic) _world.updateSingleAabb(o);
        _world.stepSimulation(dt, 0, dt);
        return Seconds(start, Clock::now());
    }

    int pairs() { return _world.getPairCache()->getNumOverlappingPairs(); }
    int manifolds() { return _dispatcher.getNumManifolds(); }

private:
    // What decides whether two objects pair: the fields the engine's filter reads, copied from its object.
    struct PairInfo : SimObject {
        PairInfo() : SimObject(Kind::Collider) {}
        explicit PairInfo(const SimObject& engineObject) : SimObject(engineObject) {}
        bool operator==(const PairInfo& o) const {
            return pairBody == o.pairBody && pairBits == o.pairBits && pairMask == o.pairMask &&
                   pairTrigger == o.pairTrigger && pairDynamic == o.pairDynamic;
        }
    };
    // What makes a mirror out of date: a rebuilt body keeps its Bullet object but changes these.
    struct Signature {
        const btCollisionShape* shape = nullptr;
        int flags = 0;
        float inverseMass = 0.0f;
        PairInfo pair;
        bool operator==(const Signature& o) const {
            return shape == o.shape && flags == o.flags && inverseMass == o.inverseMass && pair == o.pair;
        }
    };
    struct Mirror {
        std::unique_ptr<btCollisionObject> object;
        Signature signature;
        btTransform lastPose = btTransform::getIdentity();
        int info = -1;
        uint64_t generation = 0;
    };
    struct Hinge {
        std::unique_ptr<btHingeConstraint> constraint;
        const btCollisionObject* a = nullptr;
        const btCollisionObject* b = nullptr;
        uint64_t generation = 0;
    };

    Signature SignatureOf(const btCollisionObject* source) const {
        Signature s;
        s.shape = source->getCollisionShape();
        s.flags = source->getCollisionFlags();
        if (const btRigidBody* body = btRigidBody::upcast(source)) s.inverseMass = body->getInvMass();
        if (const SimObject* sim = SimOf(source)) {
            s.pair = PairInfo(*sim);
        } else {
            s.pair.pairBody = source;
            s.pair.pairBits = s.pair.pairMask = 0xFFFFFFFFu;
            s.pair.pairDynamic = !source->isStaticOrKinematicObject();
        }
        return s;
    }

    void Create(Mirror& m, btCollisionObject* source, const Signature& signature) {
        if (m.object) {
            RemoveHingesOf(m.object.get());
            _world.removeCollisionObject(m.object.get());
        }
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
        m.object->setInterpolationWorldTransform(source->getWorldTransform());
        m.lastPose = source->getWorldTransform();
        m.signature = signature;
        // The same user pointer as the engine's object: the material callback (shared by both worlds)
        // reads the colliders' materials through it.
        m.object->setUserPointer(source->getUserPointer());
        if (m.info < 0) {
            m.info = static_cast<int>(_info.size());
            _info.emplace_back();
        }
        _info[static_cast<size_t>(m.info)] = signature.pair;
        m.object->setUserIndex(m.info);
        const btBroadphaseProxy* proxy = source->getBroadphaseHandle();
        const int group = proxy ? proxy->m_collisionFilterGroup : btBroadphaseProxy::DefaultFilter;
        const int mask = proxy ? proxy->m_collisionFilterMask : btBroadphaseProxy::AllFilter;
        if (btRigidBody* mine = btRigidBody::upcast(m.object.get()))
            _world.addRigidBody(mine, group, mask);
        else
            _world.addCollisionObject(m.object.get(), group, mask);
        m.object->forceActivationState(source->getActivationState());
        if (!m.object->isActive()) _world.updateSingleAabb(m.object.get());
    }

    btRigidBody* MirrorOf(const btRigidBody& source) {
        auto it = _mirrors.find(&source);
        return it == _mirrors.end() ? nullptr : btRigidBody::upcast(it->second.object.get());
    }

    void RemoveHingesOf(const btCollisionObject* object) {
        for (auto it = _hinges.begin(); it != _hinges.end();) {
            if (it->second.a == object || it->second.b == object) {
                _world.removeConstraint(it->second.constraint.get());
                it = _hinges.erase(it);
            } else {
                ++it;
            }
        }
    }

    // The engine's hinges between the mirrored bodies, with their frames and motors.
    void SyncHinges(PhysicsImpl& impl) {
        for (int i = 0; i < impl.world->getNumConstraints(); ++i) {
            auto* source = dynamic_cast<btHingeConstraint*>(impl.world->getConstraint(i));
            if (!source) continue;
            btRigidBody* a = MirrorOf(source->getRigidBodyA());
            const bool fixed = &source->getRigidBodyB() == &btTypedConstraint::getFixedBody();
            btRigidBody* b = fixed ? nullptr : MirrorOf(source->getRigidBodyB());
            if (!a || (!fixed && !b)) continue;
            Hinge& h = _hinges[source];
            if (!h.constraint || h.a != a || h.b != b) {
                if (h.constraint) _world.removeConstraint(h.constraint.get());
                if (b)
                    h.constraint = std::make_unique<btHingeConstraint>(*a, *b, source->getAFrame(),
                                                                       source->getBFrame());
                else
                    h.constraint = std::make_unique<btHingeConstraint>(*a, source->getAFrame());
                h.a = a;
                h.b = b;
                _world.addConstraint(h.constraint.get(), true);
            }
            h.constraint->enableAngularMotor(source->getEnableAngularMotor(),
                                             source->getMotorTargetVelocity(), source->getMaxMotorImpulse());
            h.generation = _generation;
        }
        for (auto it = _hinges.begin(); it != _hinges.end();) {
            if (it->second.generation == _generation) {
                ++it;
                continue;
            }
            _world.removeConstraint(it->second.constraint.get());
            it = _hinges.erase(it);
        }
    }

    // The engine's own pair rule, on the copies of what its objects stored.
    class PairFilter final : public btOverlapFilterCallback {
    public:
        explicit PairFilter(BareBullet& owner) : _owner(owner) {}
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            return PairAllowed(_owner.InfoOf(p0), _owner.InfoOf(p1));
        }

    private:
        BareBullet& _owner;
    };
    const PairInfo& InfoOf(const btBroadphaseProxy* p) const {
        const int i = static_cast<const btCollisionObject*>(p->m_clientObject)->getUserIndex();
        return _info[static_cast<size_t>(i)];
    }

    btDefaultCollisionConfiguration _configuration;
    btCollisionDispatcher _dispatcher;
    btDbvtBroadphase _broadphase;
    btSequentialImpulseConstraintSolver _solver;
    btDiscreteDynamicsWorld _world;
    PairFilter _filter;
    std::unordered_map<const btCollisionObject*, Mirror> _mirrors;
    std::unordered_map<const btTypedConstraint*, Hinge> _hinges;
    std::vector<PairInfo> _info;
    std::vector<btCollisionObject*> _movedStatic;
    std::unordered_set<const btCollisionObject*> _present;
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
BENCHMARK(BM_BootToFirstHomeFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kvbench::Times(5));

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
BENCHMARK(BM_LevelStart)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->DenseRange(0, kvbench::Smoke() ? 0 : 11)
    ->Iterations(kvbench::Times(5));

// ---- Steady frames -------------------------------------------------------------------------------------

constexpr int kSampleMaps = 12;
constexpr int kWarmUpFrames = 120;

// The ratios of one played level; see BM_LevelFrame.
struct LevelRatios {
    double step = 0.0;
    double frame = 0.0;
    double frameSameTime = 0.0;
};
// Every run's ratios by (moving bodies, map), for the summary that follows the maps.
std::map<std::pair<int, int>, std::vector<LevelRatios>>& Results() {
    static std::map<std::pair<int, int>, std::vector<LevelRatios>> results;
    return results;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Syncs the bare world at the start of each of the engine's own Bullet steps (Bullet's pre-tick hook),
// so that it sees every object exactly as the engine's step does; the bare step itself runs after the
// engine's frame, as the engine's ran, on the mirrors of the objects still there. The hook's time is
// kept apart, to be taken out of the engine's figures.
class BareStepper {
public:
    BareStepper(PhysicsImpl& impl, BareBullet& bare) : _impl(impl), _bare(bare) {
        _impl.world->setInternalTickCallback(&BareStepper::PreTick, this, true);
    }
    ~BareStepper() { _impl.world->setInternalTickCallback(nullptr, nullptr, true); }
    BareStepper(const BareStepper&) = delete;
    BareStepper& operator=(const BareStepper&) = delete;

    bool measuring = false;
    double hookSeconds = 0.0;
    uint64_t hookAllocations = 0;
    double bareSeconds = 0.0;
    int64_t barePairs = 0;

    // Steps the bare world for the engine's step synchronised last, if it has not been stepped yet.
    void Finish() {
        if (!_pending) return;
        _pending = false;
        _bare.Prune(_impl);
        bareSeconds += _bare.Step(_dt);
        barePairs += _bare.pairs();
    }

private:
    static void PreTick(btDynamicsWorld* world, btScalar dt) {
        auto* self = static_cast<BareStepper*>(world->getWorldUserInfo());
        if (!self->measuring) return;
        const auto start = Clock::now();
        const kvtest::AllocationScope allocations;
        self->Finish();
        self->_bare.Sync(self->_impl);
        self->_dt = dt;
        self->_pending = true;
        self->hookAllocations += allocations.count();
        self->hookSeconds += Seconds(start, Clock::now());
    }

    PhysicsImpl& _impl;
    BareBullet& _bare;
    bool _pending = false;
    float _dt = 0.0f;
};

// Steady frames of one sample level played by the autopilot, from its 121st frame to its end, with some
// moving bodies added. "step/bare" is the engine's physics step over the bare world's step of the same
// scene; "frame/bare" the whole frame over one bare step; "frame/bare time" the frames over the bare
// steps of the same simulated time (a frame is shorter than a fixed step). "pairs" and "bare pairs" are
// the two broadphases' overlapping pairs per step: the mirror is fair while they match.
void BM_LevelFrame(benchmark::State& state) {
    const int map = static_cast<int>(state.range(0));
    const int enemies = static_cast<int>(state.range(1));
    double frameSeconds = 0, physicsSeconds = 0, insideSeconds = 0, bareSeconds = 0;
    int64_t frames = 0, steps = 0, pairs = 0, barePairs = 0;
    uint64_t allocations = 0;
    for (auto _ : state) {
        Run run;
        run.Boot();
        for (int i = 0; i < map; ++i) KVBehaviour::DATAMANAGER->NextLevel();  // the level that plays this map
        PhysicsImpl& impl = PhysicsWorld::Get().impl();
        BareBullet bare;
        BareStepper stepper(impl, bare);
        int playing = 0;
        PhysicsStats lastStats;
        double lastHook = 0.0;
        uint64_t lastHookAllocations = 0;
        Clock::time_point frameStart = Clock::now();
        uint64_t allocationsAtStart = kvtest::AllocationCount();
        HeadlessOptions options;
        if (kvbench::Smoke()) options.maxLevelSeconds = 4.0f;
        options.afterFrame = [&] {
            const auto now = Clock::now();
            const uint64_t allocationsNow = kvtest::AllocationCount();
            const PhysicsStats stats = PhysicsWorld::Get().stats();
            if (stepper.measuring) {
                const double hook = stepper.hookSeconds - lastHook;
                frameSeconds += Seconds(frameStart, now) - hook;
                allocations +=
                    allocationsNow - allocationsAtStart - (stepper.hookAllocations - lastHookAllocations);
                ++frames;
                physicsSeconds += stats.stepSeconds - lastStats.stepSeconds - hook;
                insideSeconds += stats.solverSeconds - lastStats.solverSeconds - hook;
                const int64_t stepped = static_cast<int64_t>(stats.steps - lastStats.steps);
                steps += stepped;
                pairs += stepped * impl.world->getPairCache()->getNumOverlappingPairs();
                stepper.Finish();
            }
            lastStats = stats;
            lastHook = stepper.hookSeconds;
            lastHookAllocations = stepper.hookAllocations;
            const bool isPlaying = KVBehaviour::GAME->state() == Game::States::Playing;
            playing = isPlaying ? playing + 1 : 0;
            if (playing == 1 && enemies > 0) SpawnEnemies(enemies, 150.0f);
        };
        // The frame alone: the autopilot's turn (the player's hands) and the bare step are outside it.
        options.beforeFrame = [&] {
            stepper.measuring = playing >= kWarmUpFrames;
            allocationsAtStart = kvtest::AllocationCount();
            frameStart = Clock::now();
        };
        std::FILE* out = std::tmpfile();
        PlayLevels(*run.engine, options, out);
        std::fclose(out);
        stepper.measuring = false;
        bareSeconds += stepper.bareSeconds;
        barePairs += stepper.barePairs;
    }
    const double f = static_cast<double>(std::max<int64_t>(frames, 1));
    const double s = static_cast<double>(std::max<int64_t>(steps, 1));
    const double bareStep = std::max(bareSeconds / s, 1e-12);
    LevelRatios ratios;
    ratios.step = physicsSeconds / std::max(bareSeconds, 1e-12);
    ratios.frame = (frameSeconds / f) / bareStep;
    ratios.frameSameTime = frameSeconds / std::max(bareSeconds, 1e-12);
    Results()[{enemies, map}].push_back(ratios);
    state.counters["frame ms"] = frameSeconds / f * 1e3;
    state.counters["physics step ms"] = physicsSeconds / s * 1e3;
    state.counters["inside bullet ms"] = insideSeconds / s * 1e3;
    state.counters["bare bullet ms"] = bareSeconds / s * 1e3;
    state.counters["step/bare"] = ratios.step;
    state.counters["frame/bare"] = ratios.frame;
    state.counters["frame/bare time"] = ratios.frameSameTime;
    state.counters["pairs"] = static_cast<double>(pairs) / s;
    state.counters["bare pairs"] = static_cast<double>(barePairs) / s;
    state.counters["allocs/frame"] = static_cast<double>(allocations) / f;
    if (frames == 0) state.SkipWithError("no steady frame");
}

// The maps' figures together, per number of moving bodies: the median over the maps (each map's own
// figure the median of its repetitions), and the lowest and highest map.
void BM_LevelFrameOverMaps(benchmark::State& state) {
    const int enemies = static_cast<int>(state.range(0));
    std::vector<double> step, frame, sameTime;
    for (auto& [key, runs] : Results()) {
        if (key.first != enemies) continue;
        std::vector<double> s, f, t;
        for (const LevelRatios& r : runs) {
            s.push_back(r.step);
            f.push_back(r.frame);
            t.push_back(r.frameSameTime);
        }
        step.push_back(Median(s));
        frame.push_back(Median(f));
        sameTime.push_back(Median(t));
    }
    for (auto _ : state) benchmark::DoNotOptimize(step.data());
    if (step.empty()) {
        state.SkipWithError("no map was measured with this many moving bodies (filter BM_LevelFrame too)");
        return;
    }
    const auto report = [&](const std::string& name, const std::vector<double>& values) {
        state.counters[name] = Median(values);
        state.counters[name + " min"] = *std::min_element(values.begin(), values.end());
        state.counters[name + " max"] = *std::max_element(values.begin(), values.end());
    };
    report("step/bare", step);
    report("frame/bare", frame);
    report("frame/bare time", sameTime);
    state.counters["maps"] = static_cast<double>(step.size());
}

const bool kLevelFramesRegistered = [] {
    const std::vector<int64_t> maps =
        kvbench::Smoke() ? std::vector<int64_t>{1} : benchmark::CreateDenseRange(0, kSampleMaps - 1, 1);
    const std::vector<int64_t> bodies =
        kvbench::Smoke() ? std::vector<int64_t>{0, 50} : std::vector<int64_t>{0, 50, 200, 1000};
    benchmark::RegisterBenchmark("BM_LevelFrame", BM_LevelFrame)
        ->ArgsProduct({maps, bodies})
        ->ArgNames({"map", "enemies"})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(kvbench::Times(3))
        ->ReportAggregatesOnly(!kvbench::Smoke());
    auto* summary = benchmark::RegisterBenchmark("BM_LevelFrameOverMaps", BM_LevelFrameOverMaps);
    summary->ArgName("enemies")->Iterations(1);
    for (int64_t n : bodies) summary->Arg(n);
    return true;
}();

}  // namespace

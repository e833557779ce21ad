// Cost of one physics step for a scene the size of a level: about 300 static boxes (rooftops and walls),
// 50 kinematic capsules that move every step (walkers), 20 dynamic bodies (crates and projectiles) and
// 20 triggers, with 50 rays and 5 sphere casts per step. This is the baseline the level benchmark is
// compared against: "bullet ms" is the time spent inside the physics library's own step.

#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "support/TestWorld.h"

using namespace engine;
using namespace kvtest;

namespace {

struct LevelScene {
    std::vector<GameObject*> walkers;
    std::vector<GameObject*> crates;
};

LevelScene BuildLevel() {
    LevelScene scene;
    // 20 x 15 rooftops with gaps between them.
    for (int x = 0; x < 20; ++x)
        for (int z = 0; z < 15; ++z)
            MakeBox("roof", {x * 6.0f, -0.5f - 0.2f * static_cast<float>((x + z) % 3), z * 6.0f}, {5, 1, 5});
    for (int i = 0; i < 50; ++i) {
        GameObject* w = MakeCapsule("walker", {3.0f + i * 2.2f, 1.0f, 10.0f + (i % 5) * 12.0f}, 0.4f, 1.8f,
                                    BodyKind::Kinematic);
        scene.walkers.push_back(w);
    }
    for (int i = 0; i < 20; ++i) {
        GameObject* c = i % 2 == 0
                            ? MakeBox("crate", {4.0f + i * 5.0f, 2.0f, 30.0f}, {1, 1, 1}, BodyKind::Dynamic)
                            : MakeSphere("ball", {4.0f + i * 5.0f, 3.0f, 36.0f}, 0.4f, BodyKind::Dynamic);
        scene.crates.push_back(c);
    }
    for (int i = 0; i < 20; ++i)
        MakeBox("zone", {6.0f + i * 5.5f, 1.0f, 48.0f}, {3, 2, 3}, BodyKind::None, true);
    return scene;
}

// 50 ground rays and 5 forward sphere casts, as the walkers' checks and target searches do.
int RunQueries(const LevelScene& scene) {
    int hits = 0;
    RaycastHit hit;
    for (size_t i = 0; i < 50; ++i) {
        glm::vec3 p = scene.walkers[i]->transform()->position();
        if (Physics::Raycast(p + glm::vec3(0, 0.1f, 0), Vector3::down, hit, 3.0f)) ++hits;
    }
    for (size_t i = 0; i < 5; ++i) {
        glm::vec3 p = scene.walkers[i * 10]->transform()->position();
        if (Physics::SphereCast(p, 0.5f, Vector3::forward, hit, 40.0f)) ++hits;
    }
    return hits;
}

class QueryLoad : public Behaviour {
public:
    LevelScene* scene = nullptr;
    int hits = 0;
    void FixedUpdate() override { hits += RunQueries(*scene); }
};

class Walk : public Behaviour {
public:
    LevelScene* scene = nullptr;
    void FixedUpdate() override {
        float t = Time::fixedTime();
        for (size_t i = 0; i < scene->walkers.size(); ++i) {
            Transform* tr = scene->walkers[i]->transform();
            glm::vec3 p = tr->position();
            p.z += std::sin(t + static_cast<float>(i)) * 0.05f;
            tr->SetPosition(p);
        }
    }
};

void BM_PhysicsLevelStep(benchmark::State& state) {
    Engine engine;
    LevelScene scene = BuildLevel();
    GameObject* driver = GameObject::Create("driver");
    driver->AddComponent<Walk>()->scene = &scene;
    driver->AddComponent<QueryLoad>()->scene = &scene;
    engine.Frames(100, 0.02f);  // let the crates settle and the buffers grow
    PhysicsStats before = PhysicsWorld::Get().stats();
    kvtest::AllocationScope allocations;
    int64_t steps = 0;
    for (auto _ : state) {
        engine.Frame(0.02f);
        ++steps;
    }
    PhysicsStats after = PhysicsWorld::Get().stats();
    double n = static_cast<double>(after.steps - before.steps);
    state.counters["allocs/step"] = static_cast<double>(allocations.count()) / static_cast<double>(steps);
    state.counters["bullet ms"] = (after.solverSeconds - before.solverSeconds) / n * 1e3;
    state.counters["physics ms"] = (after.stepSeconds - before.stepSeconds) / n * 1e3;
    state.counters["pairs"] = after.contactPairs;
    state.counters["colliders"] = after.colliders;
}
BENCHMARK(BM_PhysicsLevelStep)->Unit(benchmark::kMicrosecond);

// The queries alone, against the same scene.
void BM_PhysicsQueries(benchmark::State& state) {
    Engine engine;
    LevelScene scene = BuildLevel();
    engine.Frames(10, 0.02f);
    kvtest::AllocationScope allocations;
    int64_t rounds = 0;
    int hits = 0;
    for (auto _ : state) {
        hits += RunQueries(scene);
        ++rounds;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["allocs/round"] = static_cast<double>(allocations.count()) / static_cast<double>(rounds);
    state.SetItemsProcessed(rounds * 55);
}
BENCHMARK(BM_PhysicsQueries)->Unit(benchmark::kMicrosecond);

// The runner's probes of one physics step (a ground sweep and a slope ray, straight down) over the same
// scene, at 64 places across the roofs, their edges and gaps: made one by one (0), or together (1).
void BM_RunnerProbes(benchmark::State& state) {
    Engine engine;
    BuildLevel();
    engine.Frames(10, 0.02f);
    const bool together = state.range(0) == 1;
    std::vector<glm::vec3> places;
    for (int i = 0; i < 64; ++i)
        places.push_back({1.3f * static_cast<float>(i), 0.0f, 2.7f + 0.9f * static_cast<float>(i % 7)});
    int64_t probes = 0;
    int hits = 0;
    for (auto _ : state) {
        for (const glm::vec3& p : places) {
            if (together) {
                std::array<PhysicsCast, 2> casts;
                casts[0] = PhysicsCast{p + Vector3::up, Vector3::down, 0.5f, 2.0f};
                casts[1] = PhysicsCast{p + Vector3::up * 0.1f, Vector3::down, 0.0f, 1.0f};
                std::array<RaycastHit, 2> found;
                hits += std::popcount(Physics::CastBatch(casts, found));
            } else {
                RaycastHit hit;
                hits += Physics::SphereCast(p + Vector3::up, 0.5f, Vector3::down, hit, 2.0f);
                hits += Physics::Raycast(p + Vector3::up * 0.1f, Vector3::down, hit, 1.0f);
            }
        }
        probes += static_cast<int64_t>(places.size());
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(probes);
}
BENCHMARK(BM_RunnerProbes)->ArgName("together")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

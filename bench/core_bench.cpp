// Frame cost of the object model: many behaviours in a hierarchy, with routines and by-name calls
// running, and the heap allocations a frame makes once warmed up (the target is none).

#include <benchmark/benchmark.h>

#include "support/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

using namespace engine;

namespace {

// Puts one behaviour through the engine's kinds of per-frame work: Update turns it 90 degrees a
// second, FixedUpdate and the by-name Tick count, and Pulse is a routine that never ends.
class Spinner : public Behaviour {
public:
    float angle = 0.0f;
    int ticks = 0;
    void Update() override {
        angle += Time::deltaTime() * 90.0f;
        transform()->SetLocalRotation(Quaternion::Euler(0.0f, angle, 0.0f));
    }
    void FixedUpdate() override { ticks++; }
    void Tick() { ticks++; }
    Routine Pulse() {
        for (;;) co_await WaitForSeconds(0.25f);
    }
};

// InvokeRepeating is given only the text "Tick", which this registration ties to the method.
const TypeRegistration<Spinner> kSpinner{"BenchSpinner", {{"Tick", &Spinner::Tick}}};

void BuildScene(int objects) {
    GameObject* root = GameObject::Create("root");
    for (int i = 0; i < objects; ++i) {
        GameObject* go = GameObject::Create("o");
        go->transform()->SetParent(root->transform());
        auto* s = go->AddComponent<Spinner>();
        // Every tenth object runs a routine and every twentieth also a repeating call: 100 objects
        // give 10 routines and 5 repeaters.
        if (i % 10 == 0) s->StartRoutine(s->Pulse());
        if (i % 20 == 0) s->InvokeRepeating("Tick", 0.1f, 0.1f);
    }
}

void BM_Frame(benchmark::State& state) {
    Engine engine;
    BuildScene(static_cast<int>(state.range(0)));
    // These 0.2 s of game time reach the first Tick calls, due at 0.1 s, before counting starts,
    // so building the scene and the first frames stay out of the allocation figure.
    engine.Frames(10, 0.02f);
    kvtest::AllocationScope allocations;
    int64_t frames = 0;
    for (auto _ : state) {
        engine.Frame(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations.count()) / static_cast<double>(frames);
    // One item is one object in one frame, which makes the runs with 100 and 1000 objects
    // comparable.
    state.SetItemsProcessed(frames * state.range(0));
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(1000);

void BM_InstantiateAndDestroy(benchmark::State& state) {
    Engine engine;
    for (auto _ : state) {
        GameObject* go = GameObject::Create("temp");
        for (int i = 0; i < 10; ++i) {
            GameObject* child = GameObject::Create("c");
            child->transform()->SetParent(go->transform());
            child->AddComponent<Spinner>();
        }
        Object::Destroy(go);
        // The frame is inside the timed loop, so each iteration pays for it as well as for
        // creating 11 objects and 10 behaviours.
        engine.Frame(0.0f);
    }
}
BENCHMARK(BM_InstantiateAndDestroy);

}  // namespace


// Frame cost of the input step, the user interface and the mixer: a finger dragging over a screen of
// buttons while a pan gesture follows it and looping sounds play, and the heap allocations such a frame
// makes once warmed up (the target is none).

#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/AllocationCounter.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Gestures.h"
#include "engine/input/Input.h"
#include "support/InteractionHelpers.h"

using namespace engine;

namespace {

void BM_InteractionFrame(benchmark::State& state) {
    Engine engine;
    Canvas* canvas = kvtest::MakeCanvas();
    for (int i = 0; i < 50; ++i)
        kvtest::MakeButton(canvas->gameObject(), "b",
                           {static_cast<float>(i % 5) * 200.0f, static_cast<float>(i / 5) * 200.0f},
                           {150, 150});
    float travelled = 0.0f;
    auto pan = std::make_shared<PanGestureRecognizer>(0.0f);
    pan->onStateUpdated.Add([&](GestureRecognizer*) { travelled += pan->deltaX(); });
    GestureService::Current().AddGesture(pan);
    std::unique_ptr<AudioClip> clip = AudioClip::Create("loop", 8000, 1, 8000);
    GameObject::Create("ears")->AddComponent<AudioListener>();
    for (int i = 0; i < static_cast<int>(state.range(0)); ++i) {
        auto* source = GameObject::Create("src")->AddComponent<AudioSource>();
        source->clip = clip.get();
        source->loop = true;
        source->spatialBlend = 1.0f;
        source->Play();
    }
    Input::Touch().Down(0, {1200, 2600});
    engine.Frames(10, 0.02f);
    float x = 1200.0f;
    for (int i = 0; i < 10; ++i) {
        Input::Touch().Move(0, {x -= 1.0f, 2600});
        engine.Frame(0.02f);
    }
    kvtest::AllocationScope allocations;
    int64_t frames = 0;
    for (auto _ : state) {
        x = x < 10.0f ? 1200.0f : x - 1.0f;
        Input::Touch().Move(0, {x, 2600});
        engine.Frame(1.0f / 60.0f);
        ++frames;
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations.count()) / static_cast<double>(frames);
    benchmark::DoNotOptimize(travelled);
}
BENCHMARK(BM_InteractionFrame)->Arg(16)->Arg(64);

}  // namespace

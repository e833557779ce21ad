#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Callback.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {

/// What a tween drives. `Begin` reads the start values when the delay is over; `Apply` sets the value
/// for the linear position `u` (0..1) in a cycle, `cycles` whole changes already added (incremental
/// loops) and the tween's ease.
class TweenCore {
public:
    virtual ~TweenCore() = default;
    // Tweens come and go all the time: their steps live in pooled blocks.
    static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { BlockPool::Free(p, size); }
    virtual void Begin() = 0;
    virtual void Apply(float u, float cycles, Ease ease) = 0;
};

struct TweenData {
    uint64_t id = 0;
    std::unique_ptr<TweenCore> core;
    Ref<Object> target;
    bool hasTarget = false;
    float duration = 0.0f;
    float delay = 0.0f;
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    bool unscaled = false;
    bool paused = false;
    Callback onComplete;

    float delayElapsed = 0.0f;
    float elapsed = 0.0f;
    bool delayDone = false;
    bool started = false;
    bool killed = false;
};

/// Owns and updates the tweens of one engine, in creation order, in the Tweens phase of the frame.
class TweenManager : public EngineModule {
public:
    explicit TweenManager(Engine& engine);
    ~TweenManager() override;

    /// A new tween driving `core` over `duration` seconds, tied to `target` when given.
    Tween Add(std::unique_ptr<TweenCore> core, float duration, const Object* target);
    /// The live tween of a handle, or nullptr once it ended.
    TweenData* Find(uint32_t slot, uint64_t id);

    /// See `Tween::Kill`, `Tween::Complete` and the same calls on `Tweens`.
    void Kill(TweenData& t, bool complete);
    void Complete(TweenData& t);
    int KillTarget(const Object* target, bool complete);
    int CompleteTarget(const Object* target);
    int KillAll(bool complete);
    bool IsTweening(const Object* target) const;
    int activeCount() const;

    /// One tween update: `scaledDt` and `unscaledDt` in seconds.
    void Update(float scaledDt, float unscaledDt);

private:
    struct Slot {
        uint64_t id = 0;
        std::unique_ptr<TweenData> data;
    };

    void Advance(TweenData& t, float dt);
    void ApplyAt(TweenData& t, float elapsed);
    void Finish(TweenData& t, bool runCallback);
    void Compact();

    Engine& _engine;
    std::vector<Slot> _slots;
    std::vector<uint32_t> _freeSlots;
    std::vector<std::unique_ptr<TweenData>> _spareData;  // ended tweens' data, for the next ones
    std::vector<uint32_t> _order;  // live slots in creation order
    int _busy = 0;
    bool _dirty = false;
};

}  // namespace engine

/*
 * Drives tweens from creation to removal. A tween's data sits in a slot, and a handle pairs the
 * slot index with an id, so a handle whose tween has ended stops matching. The frame's Tweens
 * phase advances the tweens in creation order, turning elapsed time into a position within a cycle
 * for the core to apply. Ending a tween only marks it killed; its slot and data are recycled
 * later, once no update, bulk call or completion callback is running.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/CallbackGuard.h"

namespace engine {

namespace {
// Process-wide so that a handle kept across engines never matches a tween of another engine.
uint64_t g_nextTweenId = 1;

// Frame times do not add up exactly (50 x 0.02 is not 1.0): ends within this much count as reached.
constexpr float kTweenTimeEpsilon = 1e-5f;

// Keeps slots alive while updates and callbacks run: they may kill or create tweens.
class BusyScope {
public:
    explicit BusyScope(int& depth) : _depth(depth) { ++_depth; }
    ~BusyScope() { --_depth; }

private:
    int& _depth;
};
}  // namespace

TweenManager::TweenManager(Engine& engine) : _engine(engine) {
    _engine.AddPhaseHandler(FramePhase::Tweens, [this] {
        const TimeState& time = _engine.time();
        Update(time.deltaTime, time.unscaledDeltaTime);
    });
    // Room, and tweens' data, for a busy moment of play, so that its first one takes nothing from the heap.
    constexpr size_t kReadyTweens = 128;
    _slots.reserve(kReadyTweens);
    _freeSlots.reserve(kReadyTweens);
    _order.reserve(kReadyTweens);
    _spareData.reserve(kReadyTweens);
    for (size_t i = 0; i < kReadyTweens; ++i) _spareData.push_back(std::make_unique<TweenData>());
}

TweenManager::~TweenManager() = default;

Tween TweenManager::Add(std::unique_ptr<TweenCore> core, float duration, const Object* target) {
    uint32_t slot;
    if (!_freeSlots.empty()) {
        slot = _freeSlots.back();
        _freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(_slots.size());
        _slots.emplace_back();
    }
    std::unique_ptr<TweenData> data;
    if (_spareData.empty()) {
        data = std::make_unique<TweenData>();
    } else {
        data = std::move(_spareData.back());
        _spareData.pop_back();
    }
    // Ids start at 1 and are not reused, which leaves 0 to mark a free slot and makes old handles
    // fail once their slot holds a new tween.
    data->id = g_nextTweenId++;
    data->core = std::move(core);
    data->duration = std::max(0.0f, duration);
    if (target) {
        data->target.Reset(const_cast<Object*>(target));
        // Remembered separately, so that a target that has since gone can be told from a tween
        // that never had one.
        data->hasTarget = true;
    }
    _slots[slot].id = data->id;
    _slots[slot].data = std::move(data);
    _order.push_back(slot);
    return Tween(slot, _slots[slot].id);
}

TweenData* TweenManager::Find(uint32_t slot, uint64_t id) {
    if (id == 0 || slot >= _slots.size()) return nullptr;
    Slot& s = _slots[slot];
    if (s.id != id || !s.data || s.data->killed) return nullptr;
    return s.data.get();
}

void TweenManager::Update(float scaledDt, float unscaledDt) {
    {
        BusyScope busy(_busy);
        // Tweens created during this pass wait for the next one.
        size_t count = _order.size();
        for (size_t i = 0; i < count; ++i) {
            // A callback may add tweens and reallocate `_slots` and `_order`, hence the access by
            // index; the data itself is on the heap and does not move.
            TweenData* t = _slots[_order[i]].data.get();
            if (!t || t->killed) continue;
            if (t->hasTarget && !t->target) {
                // The target is gone, so the tween ends without its callback.
                Finish(*t, false);
                continue;
            }
            if (t->paused) continue;
            Advance(*t, t->unscaled ? unscaledDt : scaledDt);
        }
    }
    Compact();
}

void TweenManager::Advance(TweenData& t, float dt) {
    if (!t.delayDone) {
        t.delayElapsed += dt;
        if (t.delayElapsed < t.delay - kTweenTimeEpsilon) return;
        // An end accepted slightly early would otherwise give a negative remainder below.
        t.delayElapsed = std::max(t.delayElapsed, t.delay);
        // Only the time past the delay counts: with a delay of 0.5, reaching 0.51 passes on 0.01.
        dt = t.delayElapsed - t.delay;
        t.delayDone = true;
    }
    if (!t.started) {
        t.started = true;
        t.core->Begin();
    }
    t.elapsed += dt;
    bool finite = t.loops > 0;
    // Tweens with negative `loops` never end here; they run until killed or their target goes.
    if (finite &&
        (t.duration <= 0.0f || t.elapsed >= t.duration * static_cast<float>(t.loops) - kTweenTimeEpsilon)) {
        ApplyAt(t, t.duration * static_cast<float>(t.loops));
        Finish(t, true);
        return;
    }
    ApplyAt(t, t.elapsed);
}

void TweenManager::ApplyAt(TweenData& t, float elapsed) {
    if (t.duration <= 0.0f) {
        // Without a length the tween jumps to the end of its last cycle: two Yoyo loops give last
        // = 1, an odd cycle, so it lands back on the start value.
        int last = std::max(0, t.loops - 1);
        bool backwards = t.loopType == LoopType::Yoyo && (last % 2) == 1;
        float cycles = t.loopType == LoopType::Incremental ? static_cast<float>(last) : 0.0f;
        t.core->Apply(backwards ? 0.0f : 1.0f, cycles, t.ease);
        return;
    }
    // With duration 2 and 3 loops, elapsed 5 gives cycle 2 and u 0.5.
    float cycleF = std::floor(elapsed / t.duration);
    int cycle = static_cast<int>(cycleF);
    float u = (elapsed - cycleF * t.duration) / t.duration;
    // The exact end belongs to the last cycle: in the same example elapsed 6 gives cycle 3, which
    // becomes cycle 2 at u 1 instead of a fourth cycle at 0.
    if (t.loops > 0 && cycle >= t.loops) {
        cycle = t.loops - 1;
        u = 1.0f;
    }
    if (t.loopType == LoopType::Yoyo && (cycle % 2) == 1) u = 1.0f - u;
    float cycles = t.loopType == LoopType::Incremental ? static_cast<float>(cycle) : 0.0f;
    t.core->Apply(std::clamp(u, 0.0f, 1.0f), cycles, t.ease);
}

void TweenManager::Finish(TweenData& t, bool runCallback) {
    if (t.killed) return;
    // Set before the callback runs, so that a kill or complete from inside it finds the tween
    // already ended and the callback cannot run twice.
    t.killed = true;
    _dirty = true;
    if (runCallback && t.onComplete) {
        // Holds off compaction, which would reset `t` while its callback is still running.
        BusyScope busy(_busy);
        Callback callback = std::move(t.onComplete);
        t.onComplete = nullptr;
        GuardedCall(t.target.get(), "a tween's OnComplete", callback);
    }
}

void TweenManager::Complete(TweenData& t) {
    // An endless tween has no end value to jump to.
    if (t.killed || t.loops < 0) return;
    if (t.hasTarget && !t.target) {
        Finish(t, false);
        Compact();
        return;
    }
    if (!t.started) {
        // Completing during the delay still needs the start values read before anything is
        // applied.
        t.started = true;
        t.delayDone = true;
        t.core->Begin();
    }
    t.elapsed = t.duration * static_cast<float>(t.loops);
    ApplyAt(t, t.elapsed);
    Finish(t, true);
    Compact();
}

void TweenManager::Kill(TweenData& t, bool complete) {
    if (t.killed) return;
    // Endless tweens cannot be completed, so they are simply killed.
    if (complete && t.loops > 0) {
        Complete(t);
        return;
    }
    Finish(t, false);
    Compact();
}

int TweenManager::KillTarget(const Object* target, bool complete) {
    if (!target) return 0;
    int n = 0;
    {
        // Each kill below tries to compact; the scope defers that, as shrinking `_order` mid-loop
        // would skip entries or run past its end.
        BusyScope busy(_busy);
        size_t count = _order.size();
        for (size_t i = 0; i < count; ++i) {
            TweenData* t = _slots[_order[i]].data.get();
            if (!t || t->killed || !t->hasTarget || t->target.get() != target) continue;
            Kill(*t, complete);
            ++n;
        }
    }
    Compact();
    return n;
}

int TweenManager::CompleteTarget(const Object* target) {
    if (!target) return 0;
    int n = 0;
    {
        BusyScope busy(_busy);
        size_t count = _order.size();
        for (size_t i = 0; i < count; ++i) {
            TweenData* t = _slots[_order[i]].data.get();
            // Endless tweens are left running and not counted, whereas KillTarget ends them.
            if (!t || t->killed || !t->hasTarget || t->target.get() != target || t->loops < 0) continue;
            Complete(*t);
            ++n;
        }
    }
    Compact();
    return n;
}

int TweenManager::KillAll(bool complete) {
    int n = 0;
    {
        BusyScope busy(_busy);
        // Tweens that completion callbacks create during the loop lie past this count and survive.
        size_t count = _order.size();
        for (size_t i = 0; i < count; ++i) {
            TweenData* t = _slots[_order[i]].data.get();
            if (!t || t->killed) continue;
            Kill(*t, complete);
            ++n;
        }
    }
    Compact();
    return n;
}

bool TweenManager::IsTweening(const Object* target) const {
    if (!target) return false;
    for (uint32_t slot : _order) {
        const TweenData* t = _slots[slot].data.get();
        // Paused tweens and those still in their delay count too.
        if (t && !t->killed && t->hasTarget && t->target.get() == target) return true;
    }
    return false;
}

int TweenManager::activeCount() const {
    int n = 0;
    for (uint32_t slot : _order) {
        const TweenData* t = _slots[slot].data.get();
        if (t && !t->killed) ++n;
    }
    return n;
}

void TweenManager::Compact() {
    // Nested calls leave the work to the outermost one, which compacts after its scope has closed.
    if (_busy > 0 || !_dirty) return;
    _dirty = false;
    size_t kept = 0;
    for (size_t i = 0; i < _order.size(); ++i) {
        uint32_t slot = _order[i];
        Slot& s = _slots[slot];
        if (s.data && !s.data->killed) {
            // Survivors slide forward and keep creation order: slots 4, 7, 2 with 7 killed become
            // 4, 2.
            _order[kept++] = slot;
            continue;
        }
        s.id = 0;
        *s.data = TweenData{};
        _spareData.push_back(std::move(s.data));
        _freeSlots.push_back(slot);
    }
    _order.resize(kept);
}

}  // namespace engine

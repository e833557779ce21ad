/*
 * Runs coroutine routines and delayed by-name calls for components. A routine's `co_await` reaches
 * `detail::Suspend`, which records the wait in its entry; the pass for that kind of wait later
 * resumes it, and `Finish` destroys the frame once the body has ended or was stopped. By-name
 * calls are kept with a due time and made by `RunDue`. While a pass runs, `_depth` is above 0:
 * entries are only marked, and `Compact` takes them out after the outermost pass.
 */
#include "engine/core/Schedulers.h"

#include <algorithm>
#include <exception>

#include "engine/core/BlockPool.h"
#include "engine/core/CallbackGuard.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

// `final_suspend` suspends, so `Resume` then sees `done()` and lets `Finish` destroy the frame.
void Routine::promise_type::unhandled_exception() noexcept {
    // The routine is over: it stands at its final suspension once this returns.
    LogCallbackException(entry ? entry->owner : nullptr, "a routine");
}

void detail::Suspend(Routine::Handle h, RoutineWait wait, double seconds, std::function<bool()> until) {
    RoutineEntry* entry = h.promise().entry;
    Engine::Current().routines().Suspend(*entry, wait, seconds, std::move(until));
}

// ---- Routines -----------------------------------------------------------------------------------

RoutineScheduler::RoutineScheduler(Engine& engine) : _engine(engine) {
    // Routines come and go all level long (delayed calls, waits): entries and frames for a busy moment are
    // made up front, so that a new peak of them does not take the heap during play.
    constexpr size_t kReadyRoutines = 64;
    _entries.reserve(2 * kReadyRoutines);
    _spareEntries.reserve(2 * kReadyRoutines);
    for (size_t i = 0; i < kReadyRoutines; ++i) _spareEntries.push_back(std::make_unique<RoutineEntry>());
    // The static's initialiser runs once per process, so further schedulers do not prepare the
    // frame sizes again.
    static const bool kFramesReady = [] {
        for (std::size_t size = 64; size <= 1024; size += 64) BlockPool::Prepare(size, 16);
        return true;
    }();
    (void)kFramesReady;
}

RoutineScheduler::~RoutineScheduler() {
    // `Finish` has already destroyed the frames of finished entries, and their handles still hold
    // the old address.
    for (auto& e : _entries)
        if (!e->finished) e->handle.destroy();
}

void* Routine::promise_type::operator new(std::size_t size) {
    return BlockPool::Allocate(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    BlockPool::Free(frame, size);
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
    std::unique_ptr<RoutineEntry> entry;
    if (_spareEntries.empty()) {
        entry = std::make_unique<RoutineEntry>();
    } else {
        // A spare still carries its last routine's flags; left set, `finished` would make every
        // pass skip the new one.
        entry = std::move(_spareEntries.back());
        _spareEntries.pop_back();
        *entry = RoutineEntry{};
    }
    entry->id = _nextId++;
    entry->handle = routine.Release();
    entry->owner = &owner;
    // The body has not run yet, as `initial_suspend` suspends. The link must stand before
    // `Resume`, because the first `co_await` follows it to find this entry.
    entry->handle.promise().entry = entry.get();
    owner._routineCount++;
    RoutineEntry& e = *entry;
    _entries.push_back(std::move(entry));
    // Keeps `Compact` off while the first step runs, as that step may itself start or stop
    // routines.
    ++_depth;
    Resume(e);
    --_depth;
    RoutineHandle handle{e.id};
    Compact();
    return handle;
}

void RoutineScheduler::Suspend(RoutineEntry& entry, RoutineWait wait, double seconds, std::function<bool()> until) {
    const TimeState& t = _engine.time();
    entry.wait = wait;
    entry.registeredFrame = t.frameCount;
    // The time is absolute on the chosen clock: a scaled wait of 0.5 s begun at 2.0 gives 2.5.
    // Kinds that do not wait for a time ignore it.
    entry.resumeAt = (wait == RoutineWait::RealSeconds ? t.unscaledTime : t.time) + seconds;
    entry.until = std::move(until);
}

void RoutineScheduler::Resume(RoutineEntry& entry) {
    // Cleared before resuming, since the next `co_await` inside `resume()` sets the new wait.
    entry.wait = RoutineWait::None;
    entry.running = true;
    entry.handle.resume();
    entry.running = false;
    // A routine stopped during its own step could not be destroyed while it ran, so that is done
    // here.
    if (entry.handle.done() || entry.stopped) Finish(entry);
}

void RoutineScheduler::Finish(RoutineEntry& entry) {
    if (entry.finished) return;
    // Set before `destroy()`, which runs the destructors of the routine's locals: a stop called
    // from one of them skips this entry instead of destroying the frame twice.
    entry.finished = true;
    entry.handle.destroy();
    entry.owner->_routineCount--;
}

void RoutineScheduler::Stop(uint64_t id) {
    for (auto& e : _entries) {
        if (e->id != id || e->finished) continue;
        e->stopped = true;
        if (!e->running) Finish(*e);
        break;
    }
    Compact();
}

void RoutineScheduler::StopAllOf(Component& owner) {
    if (owner._routineCount == 0) return;
    for (auto& e : _entries) {
        if (e->owner != &owner || e->finished) continue;
        e->stopped = true;
        if (!e->running) Finish(*e);
    }
    Compact();
}

template <class Ready>
void RoutineScheduler::ResumeWhere(Ready ready) {
    ++_depth;
    // Routines started during the pass are appended past `n` and wait for a later pass; their
    // first step has already run in `Start`. References to entries survive the list growing, as it
    // holds pointers.
    size_t n = _entries.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& e = *_entries[i];
        if (e.finished || e.stopped || e.running || e.wait == RoutineWait::None) continue;
        if (ready(e)) Resume(e);
    }
    --_depth;
    Compact();
}

void RoutineScheduler::ResumeFrameWaits() {
    const TimeState& t = _engine.time();
    ResumeWhere([&](RoutineEntry& e) {
        // A wait registered in frame 7 is first looked at in frame 8, even one of 0 seconds.
        if (e.registeredFrame >= t.frameCount) return false;
        switch (e.wait) {
            case RoutineWait::NextFrame: return true;
            case RoutineWait::ScaledSeconds: return t.time + kTimeEpsilon >= e.resumeAt;
            case RoutineWait::RealSeconds: return t.unscaledTime + kTimeEpsilon >= e.resumeAt;
            // An empty predicate counts as false, so its routine stays suspended until stopped.
            case RoutineWait::Until: return e.until && e.until();
            default: return false;
        }
    });
}

// There is no frame check, so a wait registered earlier in the frame ends in the same frame. A
// routine that waits again during the pass is not resumed twice, as each index is visited once.
void RoutineScheduler::ResumeEndOfFrame() {
    ResumeWhere([](RoutineEntry& e) { return e.wait == RoutineWait::EndOfFrame; });
}

void RoutineScheduler::ResumeFixedStep() {
    ResumeWhere([](RoutineEntry& e) { return e.wait == RoutineWait::FixedStep; });
}

void RoutineScheduler::Compact() {
    // An outer pass still walks the list by index; moving entries now would make it skip some.
    if (_depth > 0) return;
    size_t kept = 0;
    for (size_t i = 0; i < _entries.size(); ++i) {
        if (_entries[i]->finished)
            _spareEntries.push_back(std::move(_entries[i]));
        else
            _entries[kept++] = std::move(_entries[i]);
    }
    _entries.resize(kept);
}

// Finished entries can still be in the list during a pass, so its size would count too many.
size_t RoutineScheduler::activeCount() const {
    return static_cast<size_t>(std::count_if(_entries.begin(), _entries.end(), [](auto& e) { return !e->finished; }));
}

// ---- By-name calls ------------------------------------------------------------------------------

void InvokeScheduler::Add(Component& owner, std::string_view name, float delay, float repeatRate, bool repeating) {
    const TypeInfo::Operation* op = TypeRegistry::Get().FindOperation(typeid(owner), name);
    if (!op) {
        Log::Warning("Trying to Invoke method: {}.{} couldn't be called.", TypeRegistry::Get().NameOf(owner), name);
        return;
    }
    // `RunDue` repeats a call until its due time passes the present; a rate of 0 would never get
    // it there.
    if (repeating && repeatRate <= 0.0f) {
        Log::Warning("InvokeRepeating {}: the repeat rate must be above 0; called once", name);
        repeating = false;
    }
    _entries.push_back(Entry{&owner, std::string(name), op, _engine.time().time + std::max(0.0f, delay), repeatRate,
                             repeating, false});
    owner._invokeCount++;
}

void InvokeScheduler::Cancel(Component& owner, std::string_view name) {
    // The owner's count spares a walk through the list when it has no calls pending.
    if (owner._invokeCount == 0) return;
    for (auto& e : _entries) {
        if (e.cancelled || e.owner != &owner || e.name != name) continue;
        e.cancelled = true;
        owner._invokeCount--;
    }
    Compact();
}

void InvokeScheduler::CancelAll(Component& owner) {
    if (owner._invokeCount == 0) return;
    for (auto& e : _entries) {
        if (e.cancelled || e.owner != &owner) continue;
        e.cancelled = true;
        owner._invokeCount--;
    }
    Compact();
}

// A single call is marked cancelled before it is made, so from inside it this no longer counts it.
bool InvokeScheduler::IsInvoking(const Component& owner, std::string_view name) const {
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const Entry& e) { return !e.cancelled && e.owner == &owner && e.name == name; });
}

void InvokeScheduler::RunDue() {
    const double now = _engine.time().time + kTimeEpsilon;
    ++_depth;
    // Calls added during the pass wait for the next `RunDue`, even with a delay of 0.
    size_t n = _entries.size();
    for (size_t i = 0; i < n; ++i) {
        // Calls may add entries (reallocating) or cancel this one: read through the index every time.
        while (!_entries[i].cancelled && _entries[i].due <= now) {
            Entry& e = _entries[i];
            // Copied out before the call, which may grow `_entries` and leave `e` dangling.
            Component* owner = e.owner;
            const TypeInfo::Operation* op = e.operation;
            if (e.repeating) {
                // Counted from the due time, not from now, so late frames cause no drift and
                // missed calls are made up: due at 1.0 with rate 0.5, a frame at 2.0 calls it for
                // 1.0, 1.5 and 2.0.
                e.due += e.rate;
            } else {
                e.cancelled = true;
                owner->_invokeCount--;
            }
            // The call may add entries: its name is read again only if it throws.
            GuardedCall(
                owner, [this, i]() -> std::string_view { return _entries[i].name; },
                [op, owner] { (*op)(*owner); });
        }
    }
    --_depth;
    Compact();
}

void InvokeScheduler::Compact() {
    if (_depth > 0) return;
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(), [](const Entry& e) { return e.cancelled; }),
                   _entries.end());
}

}  // namespace engine

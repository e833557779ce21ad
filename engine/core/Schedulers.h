#pragma once

// Internal to the engine: the routine and by-name call schedulers behind Component's API.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

class Component;
class Engine;

struct RoutineEntry {
    uint64_t id = 0;
    Routine::Handle handle;
    Component* owner = nullptr;
    RoutineWait wait = RoutineWait::None;
    double resumeAt = 0.0;
    int registeredFrame = 0;
    std::function<bool()> until;
    bool running = false;
    bool stopped = false;
    bool finished = false;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(Engine& engine);
    ~RoutineScheduler();

    RoutineHandle Start(Component& owner, Routine routine);
    void Stop(uint64_t id);
    void StopAllOf(Component& owner);
    /// Resumes the routines whose wait of that kind is over (kinds in one call: frame waits).
    void ResumeFrameWaits();
    void ResumeEndOfFrame();
    void ResumeFixedStep();
    void Suspend(RoutineEntry& entry, RoutineWait wait, double seconds, std::function<bool()> until);
    size_t activeCount() const;

private:
    template <class Ready>
    void ResumeWhere(Ready ready);
    void Resume(RoutineEntry& entry);
    void Finish(RoutineEntry& entry);
    void Compact();

    Engine& _engine;
    // Held by pointer, so a RoutineEntry& stays valid when a running routine starts another and
    // the vector grows.
    std::vector<std::unique_ptr<RoutineEntry>> _entries;
    std::vector<std::unique_ptr<RoutineEntry>> _spareEntries;  // finished ones, for the next starts
    // Starts at 1, which keeps the first id apart from the default 0 of an unused entry.
    uint64_t _nextId = 1;
    int _depth = 0;
};

class InvokeScheduler {
public:
    /// With room for a busy moment's calls, so that its first one takes nothing from the heap.
    explicit InvokeScheduler(Engine& engine) : _engine(engine) { _entries.reserve(64); }

    void Add(Component& owner, std::string_view name, float delay, float repeatRate, bool repeating);
    void Cancel(Component& owner, std::string_view name);
    void CancelAll(Component& owner);
    bool IsInvoking(const Component& owner, std::string_view name) const;
    void RunDue();

private:
    struct Entry {
        Component* owner;
        std::string name;
        // Borrowed. An operation from TypeRegistry::FindOperation stays in place, because the
        // registry keeps each TypeInfo on the heap and offers no removal.
        const TypeInfo::Operation* operation;
        double due;
        float rate;
        bool repeating;
        bool cancelled;
    };
    void Compact();

    Engine& _engine;
    // Held by value, unlike the routine entries: an insertion may move them, so keep no Entry
    // reference across a call that could reach Add.
    std::vector<Entry> _entries;
    int _depth = 0;
};

}  // namespace engine

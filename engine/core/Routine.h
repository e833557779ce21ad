#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class Component;
struct RoutineEntry;

/// A timed routine: a C++20 coroutine that suspends on the awaitables below. Started with
/// `Component::StartRoutine`, which runs its first step at once; the engine resumes it from then on.
class Routine {
public:
    struct promise_type {
        RoutineEntry* entry = nullptr;
        Routine get_return_object() { return Routine{std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
        // Routine frames come from a pool: a routine started every jump allocates nothing once warm.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (_handle) _handle.destroy();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }

    explicit operator bool() const { return static_cast<bool>(_handle); }
    Handle Release() { return std::exchange(_handle, {}); }

private:
    Handle _handle;
};

/// Identifies a started routine for `StopRoutine`; empty when the start failed or the routine ended
/// inside its first step.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

enum class RoutineWait : uint8_t { None, NextFrame, EndOfFrame, FixedStep, ScaledSeconds, RealSeconds, Until };

namespace detail {
/// Registers what the suspended routine waits for.
void Suspend(Routine::Handle h, RoutineWait wait, double seconds, std::function<bool()> until = {});

struct WaitAwaiter {
    RoutineWait wait;
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { Suspend(h, wait, seconds); }
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Resumes at the next frame, after Update.
struct NextFrame : detail::WaitAwaiter {
    NextFrame() : WaitAwaiter{RoutineWait::NextFrame} {}
};
/// Resumes at the end of the current frame, after rendering.
struct EndOfFrame : detail::WaitAwaiter {
    EndOfFrame() : WaitAwaiter{RoutineWait::EndOfFrame} {}
};
/// Resumes after the next physics step.
struct NextFixedStep : detail::WaitAwaiter {
    NextFixedStep() : WaitAwaiter{RoutineWait::FixedStep} {}
};
/// Resumes at the first frame after this one where `seconds` of scaled time have passed (time scale 0
/// holds it).
struct WaitForSeconds : detail::WaitAwaiter {
    explicit WaitForSeconds(float s) : WaitAwaiter{RoutineWait::ScaledSeconds, s} {}
};
/// Like WaitForSeconds, in unscaled time.
struct WaitForSecondsRealtime : detail::WaitAwaiter {
    explicit WaitForSecondsRealtime(float s) : WaitAwaiter{RoutineWait::RealSeconds, s} {}
};
/// Resumes at the first frame (after this one) where `predicate` is true.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::Suspend(h, RoutineWait::Until, 0.0, predicate); }
    void await_resume() const noexcept {}
};

}  // namespace engine

#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace engine {

/// A callable taking no argument, held in place: one whose captures fit in `kInlineSize` bytes (a few
/// handles and values, such as a `Ref` and a flag) is stored without the heap, where std::function keeps
/// only two plain pointers in place. A bigger one goes to the heap. Move-only; empty when default-made or
/// made from nullptr.
class Callback {
public:
    static constexpr std::size_t kInlineSize = 48;

    Callback() = default;
    Callback(std::nullptr_t) {}
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Callback> &&
                                                !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                                                std::is_invocable_v<std::decay_t<F>&>>>
    Callback(F&& f) {
        Emplace<std::decay_t<F>>(std::forward<F>(f));
    }
    Callback(Callback&& other) noexcept { TakeFrom(other); }
    Callback& operator=(Callback&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    Callback& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    Callback(const Callback&) = delete;
    Callback& operator=(const Callback&) = delete;
    ~Callback() { Reset(); }

    explicit operator bool() const { return _ops != nullptr; }
    void operator()() { _ops->call(_storage); }

    void Reset() {
        if (!_ops) return;
        _ops->destroy(_storage);
        _ops = nullptr;
    }

private:
    struct Ops {
        void (*call)(void* storage);
        void (*move)(void* from, void* to);  // leaves `from` destroyed
        void (*destroy)(void* storage);
    };

    template <class F>
    static constexpr bool kFitsInPlace =
        sizeof(F) <= kInlineSize &&
        alignof(F) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<F>;

    template <class F>
    struct InPlace {
        static F& Of(void* s) { return *std::launder(static_cast<F*>(s)); }
        static void Call(void* s) { Of(s)(); }
        static void Move(void* from, void* to) {
            ::new (to) F(std::move(Of(from)));
            Of(from).~F();
        }
        static void Destroy(void* s) { Of(s).~F(); }
        static constexpr Ops kOps{&Call, &Move, &Destroy};
    };

    template <class F>
    struct OnHeap {
        static F*& Of(void* s) { return *std::launder(static_cast<F**>(s)); }
        static void Call(void* s) { (*Of(s))(); }
        static void Move(void* from, void* to) { ::new (to) F*(Of(from)); }
        static void Destroy(void* s) { delete Of(s); }
        static constexpr Ops kOps{&Call, &Move, &Destroy};
    };

    template <class F, class Arg>
    void Emplace(Arg&& f) {
        if constexpr (kFitsInPlace<F>) {
            ::new (static_cast<void*>(_storage)) F(std::forward<Arg>(f));
            _ops = &InPlace<F>::kOps;
        } else {
            ::new (static_cast<void*>(_storage)) F*(new F(std::forward<Arg>(f)));
            _ops = &OnHeap<F>::kOps;
        }
    }

    void TakeFrom(Callback& other) noexcept {
        if (!other._ops) return;
        other._ops->move(other._storage, _storage);
        _ops = std::exchange(other._ops, nullptr);
    }

    alignas(std::max_align_t) unsigned char _storage[kInlineSize];
    const Ops* _ops = nullptr;
};

}  // namespace engine

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

class FieldVisitor;
class Object;

/// Shared liveness record of one object. `Ref` holds it so that a reference to a destroyed object reads
/// as empty without touching freed memory. Main thread only: the count is not atomic.
struct Lifeline {
    Object* target = nullptr;
    uint32_t refs = 0;

    void Retain() { ++refs; }
    void Release() {
        if (--refs == 0) delete this;
    }

    // One per object made: from the engine's block pool, so that making objects again costs no heap.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;
};

/// Base of everything the engine owns and can destroy: game objects, components and assets.
class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    /// Unique per run, never reused.
    int GetInstanceID() const { return _instanceId; }
    const std::string& name() const { return _name; }
    void SetName(std::string_view name) { _name.assign(name); }
    void AppendToName(std::string_view text) { _name.append(text); }

    /// The editor-set fields of the class, visited in declared order (base class first).
    virtual void Fields(FieldVisitor&) {}

    /// True once `Destroy` was called; the object stays alive and findable until the end of the frame.
    bool IsPendingDestroy() const { return _pendingDestroy; }

    Lifeline* lifeline() const { return _lifeline; }

    /// Deferred destruction of a game object or a component at the end of the frame (or after
    /// `delaySeconds` of scaled time).
    static void Destroy(Object* obj, float delaySeconds = 0.0f);
    /// Destroys at once. Inside a wake-up it cancels the wake-ups still pending in that hierarchy.
    static void DestroyImmediate(Object* obj);

protected:
    /// Called by the engine to carry a destruction out. Game objects and components override it.
    virtual void DestroyNow() {}
    void MarkDead();
    /// Makes a destroyed object live again as a new one: a new instance id and a new lifeline, so that
    /// references to its former self stay empty.
    void Revive();

private:
    friend class Engine;
    Lifeline* _lifeline;
    int _instanceId;
    std::string _name;
    bool _pendingDestroy = false;
};

/// The only way to keep a reference to an engine object beyond a call. Reads as empty once its target
/// is destroyed (also for interface types: the pointer is cached and guarded by the target's lifeline).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* ptr) { Reset(ptr); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.get());
    }
    Ref(const Ref& other) : _life(other._life), _ptr(other._ptr) {
        if (_life) _life->Retain();
    }
    Ref(Ref&& other) noexcept : _life(std::exchange(other._life, nullptr)), _ptr(std::exchange(other._ptr, nullptr)) {}
    Ref& operator=(const Ref& other) {
        if (this != &other) {
            Ref copy(other);
            Swap(copy);
        }
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        Ref moved(std::move(other));
        Swap(moved);
        return *this;
    }
    Ref& operator=(T* ptr) {
        Reset(ptr);
        return *this;
    }
    ~Ref() {
        if (_life) _life->Release();
    }

    /// The target, or nullptr once it has been destroyed.
    T* get() const { return (_life && _life->target) ? _ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    void Reset(T* ptr = nullptr) {
        Lifeline* life = nullptr;
        if (ptr) {
            life = AsObject(ptr)->lifeline();
            life->Retain();
        }
        if (_life) _life->Release();
        _life = life;
        _ptr = ptr;
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    static const Object* AsObject(const T* ptr) {
        if constexpr (std::is_base_of_v<Object, T>) {
            return static_cast<const Object*>(ptr);
        } else {
            return dynamic_cast<const Object*>(ptr);
        }
    }
    void Swap(Ref& other) noexcept {
        std::swap(_life, other._life);
        std::swap(_ptr, other._ptr);
    }

    Lifeline* _life = nullptr;
    T* _ptr = nullptr;
};

/// The host's null test: true for nullptr and for an object that has been destroyed.
inline bool IsAlive(const Object* obj) { return obj != nullptr && obj->lifeline()->target != nullptr; }

}  // namespace engine

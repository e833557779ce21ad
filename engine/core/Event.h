#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/CallbackGuard.h"
#include "engine/core/Object.h"

namespace engine {

/// Token returned by `Event::Add`, to remove that listener again.
struct ListenerToken {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

/// A multicast callback. Listeners run synchronously in the order added, over a snapshot taken when
/// the dispatch starts: a listener added or removed meanwhile takes effect from the next dispatch.
/// A listener bound to an owner is skipped, and dropped, once the owner is destroyed. An exception
/// escaping a listener is logged and the next listener runs. Copying an event copies no listener.
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    ListenerToken Add(Listener fn) { return AddEntry(nullptr, std::move(fn)); }
    ListenerToken Add(const Object* owner, Listener fn) { return AddEntry(owner, std::move(fn)); }
    ListenerToken operator+=(Listener fn) { return Add(std::move(fn)); }

    /// False when no listener has that token.
    bool Remove(ListenerToken token) {
        if (!_list) return false;
        if (List* own = Unshared()) {  // no dispatch holds it: changed in place, keeping its storage
            auto it =
                std::find_if(own->begin(), own->end(), [&](const Entry& e) { return e.token == token.id; });
            if (it == own->end()) return false;
            own->erase(it);
            return true;
        }
        auto copy = std::make_shared<List>(*_list);
        for (auto it = copy->begin(); it != copy->end(); ++it) {
            if (it->token == token.id) {
                copy->erase(it);
                _list = std::move(copy);
                return true;
            }
        }
        return false;
    }
    void RemoveAll() {
        if (List* own = Unshared()) {
            own->clear();  // keeps its storage for the next listeners
        } else {
            _list.reset();
        }
    }

    /// Room for `listeners` listeners, so that adding them takes nothing from the heap (unless a dispatch
    /// holds the list then).
    void Reserve(size_t listeners) {
        if (!_list) _list = std::make_shared<List>();
        if (List* own = Unshared()) own->reserve(listeners);
    }

    size_t listenerCount() const { return _list ? _list->size() : 0; }
    bool empty() const { return listenerCount() == 0; }

    void Invoke(Args... args) const {
        std::shared_ptr<const List> snapshot = _list;
        if (!snapshot) return;
        bool sawDeadOwner = false;
        for (const Entry& e : *snapshot) {
            if (e.owner.Dead()) {
                sawDeadOwner = true;
                continue;
            }
            GuardedCall(e.owner.target(), "an event listener", [&e, &args...] { e.fn(args...); });
        }
        if (sawDeadOwner) const_cast<Event*>(this)->DropDeadOwners();
    }
    void operator()(Args... args) const { Invoke(args...); }

private:
    // Keeps the owner's lifeline readable for as long as any snapshot holds the entry.
    class OwnerLink {
    public:
        explicit OwnerLink(Lifeline* life = nullptr) : _life(life) {
            if (_life) _life->Retain();
        }
        OwnerLink(const OwnerLink& o) : OwnerLink(o._life) {}
        OwnerLink& operator=(const OwnerLink& o) {
            OwnerLink copy(o);
            std::swap(_life, copy._life);
            return *this;
        }
        ~OwnerLink() {
            if (_life) _life->Release();
        }
        bool Dead() const { return _life && !_life->target; }
        const Object* target() const { return _life ? _life->target : nullptr; }

    private:
        Lifeline* _life;
    };
    struct Entry {
        uint64_t token;
        OwnerLink owner;
        Listener fn;
    };
    using List = std::vector<Entry>;

    ListenerToken AddEntry(const Object* owner, Listener fn) {
        uint64_t id = NextToken();
        Entry entry{id, OwnerLink(owner ? owner->lifeline() : nullptr), std::move(fn)};
        if (List* own = Unshared()) {
            own->push_back(std::move(entry));
            return ListenerToken{id};
        }
        auto copy = _list ? std::make_shared<List>(*_list) : std::make_shared<List>();
        copy->push_back(std::move(entry));
        _list = std::move(copy);
        return ListenerToken{id};
    }
    // The list itself when no dispatch holds a snapshot of it: changing it in place is then unseen.
    List* Unshared() { return _list && _list.use_count() == 1 ? const_cast<List*>(_list.get()) : nullptr; }
    void DropDeadOwners() {
        if (!_list) return;
        auto copy = std::make_shared<List>();
        for (const Entry& e : *_list)
            if (!e.owner.Dead()) copy->push_back(e);
        _list = std::move(copy);
    }
    static uint64_t NextToken() {
        static uint64_t next = 1;
        return next++;
    }

    std::shared_ptr<const List> _list;
};

}  // namespace engine

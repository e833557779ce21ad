#pragma once

#include <cstddef>
#include <deque>
#include <vector>

namespace engine {

/// Reusable lists for work that may nest (an Awake that activates another hierarchy): each level of
/// nesting takes its own list, kept with its capacity for the next time, so that the work allocates
/// nothing once warmed up. Main thread only.
template <class T>
class ScratchLists {
public:
    class Lease {
    public:
        explicit Lease(ScratchLists& owner) : _owner(owner), _list(owner.Next()) {}
        ~Lease() {
            _list.clear();
            --_owner._depth;
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        std::vector<T>& operator*() { return _list; }
        std::vector<T>* operator->() { return &_list; }

    private:
        ScratchLists& _owner;
        std::vector<T>& _list;
    };

    ScratchLists() = default;
    /// `depth` levels made up front, each list with room for `capacity` entries: for work whose first
    /// nesting must already take nothing from the heap.
    ScratchLists(size_t depth, size_t capacity) {
        for (size_t i = 0; i < depth; ++i) _lists.emplace_back().reserve(capacity);
    }

    Lease Take() { return Lease(*this); }

private:
    std::vector<T>& Next() {
        // A deque: a deeper level added keeps the outer levels' lists where they are.
        if (_depth == _lists.size()) _lists.emplace_back();
        std::vector<T>& list = _lists[_depth++];
        list.clear();
        return list;
    }

    std::deque<std::vector<T>> _lists;
    size_t _depth = 0;
};

}  // namespace engine

#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace engine {

/// The latest entries of a headless recorder, oldest first, at most `capacity` of them: a long run keeps
/// a flat memory, and a test still reads everything of its own short run. A ring: once full, a new entry
/// is assigned over the oldest one, so its storage (and a string's buffer) is reused.
template <class T>
class RecentEntries {
public:
    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const RecentEntries* owner, size_t index) : _owner(owner), _index(index) {}
        reference operator*() const { return (*_owner)[_index]; }
        pointer operator->() const { return &(*_owner)[_index]; }
        const_iterator& operator++() {
            ++_index;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++_index;
            return before;
        }
        const_iterator& operator--() {
            --_index;
            return *this;
        }
        const_iterator operator--(int) {
            const_iterator before = *this;
            --_index;
            return before;
        }
        bool operator==(const const_iterator& other) const { return _index == other._index; }
        bool operator!=(const const_iterator& other) const { return _index != other._index; }

    private:
        const RecentEntries* _owner = nullptr;
        size_t _index = 0;
    };
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    /// Appends `entry`, dropping the oldest ones beyond `capacity` (0 keeps nothing).
    void Add(T entry, size_t capacity) {
        if (capacity == 0) {
            clear();
            return;
        }
        if (_slots.size() != capacity) {
            // Still filling, or the capacity changed: plain order, oldest first, with room for one more.
            std::rotate(_slots.begin(), _slots.begin() + static_cast<std::ptrdiff_t>(_oldest), _slots.end());
            _oldest = 0;
            if (_slots.size() >= capacity)
                _slots.erase(_slots.begin(),
                             _slots.begin() + static_cast<std::ptrdiff_t>(_slots.size() - capacity + 1));
            _slots.push_back(std::move(entry));
            return;
        }
        _slots[_oldest] = std::move(entry);
        _oldest = (_oldest + 1) % _slots.size();
    }
    /// The slot of a new entry, for the caller to fill in place (every member assigned): the oldest entry
    /// once the ring holds `capacity` (its strings keep their buffers), else a spare made by `Reserve`.
    /// Use `Add` for a capacity of 0 or one that changes.
    T& Append(size_t capacity) {
        if (_slots.size() == capacity && capacity > 0) {
            T& slot = _slots[_oldest];
            _oldest = (_oldest + 1) % _slots.size();
            return slot;
        }
        if (_spares.empty()) {
            Add(T{}, capacity);
        } else {
            Add(std::move(_spares.back()), capacity);
            _spares.pop_back();
        }
        return _slots.empty() ? _scratch : const_cast<T&>(back());
    }
    /// Makes room for `capacity` entries at once, so filling the ring allocates nothing more.
    void Reserve(size_t capacity) { _slots.reserve(capacity); }
    /// The same, with `capacity` spare entries shaped by `prepare(T&)` (a string's buffer reserved), which
    /// `Append` hands out while the ring fills.
    template <class Prepare>
    void Reserve(size_t capacity, Prepare prepare) {
        _slots.reserve(capacity);
        _spares.resize(capacity > _slots.size() ? capacity - _slots.size() : 0);
        for (T& spare : _spares) prepare(spare);
    }
    void clear() {
        _slots.clear();
        _oldest = 0;
    }

    size_t size() const { return _slots.size(); }
    bool empty() const { return _slots.empty(); }
    /// The entry `i` places after the oldest.
    const T& operator[](size_t i) const { return _slots[(_oldest + i) % _slots.size()]; }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

private:
    std::vector<T> _slots;
    std::vector<T> _spares;
    T _scratch{};        // what `Append` fills when the ring keeps nothing
    size_t _oldest = 0;  // index in `_slots` of the oldest entry once the ring is full
};

}  // namespace engine

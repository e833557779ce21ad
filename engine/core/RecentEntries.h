#pragma once

#include <cstddef>
#include <deque>
#include <utility>

namespace engine {

/// The latest entries of a headless recorder, oldest first, at most `capacity` of them: a long run keeps
/// a flat memory, and a test still reads everything of its own short run.
template <class T>
class RecentEntries {
public:
    /// Appends `entry`, dropping the oldest ones beyond `capacity` (0 keeps nothing).
    void Add(T entry, size_t capacity) {
        while (!_entries.empty() && _entries.size() >= capacity) _entries.pop_front();
        if (capacity > 0) _entries.push_back(std::move(entry));
    }
    void clear() { _entries.clear(); }

    size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    const T& operator[](size_t i) const { return _entries[i]; }
    const T& front() const { return _entries.front(); }
    const T& back() const { return _entries.back(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }
    auto rbegin() const { return _entries.rbegin(); }
    auto rend() const { return _entries.rend(); }

private:
    std::deque<T> _entries;
};

}  // namespace engine

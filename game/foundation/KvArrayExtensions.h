#pragma once

#include <cstddef>
#include <random>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Random.h"

/// Array helpers: shuffles, removal by index, and keeping the enabled components.
class KvArrayExtensions {
public:
    /// A shuffled copy of `a`.
    template <class T>
    static std::vector<T> Random(const std::vector<T>& a) {
        std::vector<T> copy = a;
        RandomSelf(copy);
        return copy;
    }

    /// Shuffles `a` in place (Fisher-Yates) with a new generator. Its seed comes from the engine's random
    /// generator, so that a seeded run repeats.
    template <class T>
    static void RandomSelf(std::vector<T>& a) {
        std::mt19937 generator(static_cast<uint32_t>(engine::Random::Range(0, 0x7FFFFFFF)));
        size_t n = a.size();
        while (n > 1) {
            std::uniform_int_distribution<size_t> pick(0, n - 1);
            size_t k = pick(generator);
            --n;
            std::swap(a[n], a[k]);
        }
    }

    /// A copy of `a` without entry `index` (an unchanged copy when there is no such entry).
    template <class T>
    static std::vector<T> RemoveAt(const std::vector<T>& a, int index) {
        std::vector<T> copy;
        copy.reserve(a.size());
        for (size_t i = 0; i < a.size(); ++i)
            if (static_cast<int>(i) != index) copy.push_back(a[i]);
        return copy;
    }

    /// A copy keeping only the enabled components (destroyed ones are dropped).
    template <class T>
    static std::vector<T*> RemoveDisable(const std::vector<T*>& a) {
        std::vector<T*> copy;
        for (T* c : a)
            if (engine::IsAlive(c) && c->enabled()) copy.push_back(c);
        return copy;
    }
};

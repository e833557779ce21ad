/*
 * Sums the live copies requested per template in one entry each, found by linear search, then has
 * PrepareCopies ready the totals.
 */
#include "engine/assets/CopyPlan.h"

#include <algorithm>

#include "engine/assets/Instantiate.h"
#include "engine/core/Component.h"

namespace engine {

void CopyPlan::Add(GameObject* original, size_t live) {
    if (!IsAlive(original) || live == 0) return;
    for (Entry& e : _entries)
        if (e.original.get() == original) {
            e.live += live;
            return;
        }
    _entries.push_back({original, live});
}

void CopyPlan::Add(Component* original, size_t live) {
    if (IsAlive(original)) Add(original->gameObject(), live);
}

size_t CopyPlan::CopiesOf(const GameObject* original) const {
    // `live` keeps the unbounded sum and is capped only when read: 20 + 20 gives 32.
    for (const Entry& e : _entries)
        if (e.original.get() == original) return std::min(e.live, kMaxPerTemplate);
    return 0;
}

void CopyPlan::Prepare() const {
    // A template destroyed since its Add is skipped.
    for (const Entry& e : _entries)
        if (e.original) PrepareCopies(e.original.get(), std::min(e.live, kMaxPerTemplate));
}

}  // namespace engine

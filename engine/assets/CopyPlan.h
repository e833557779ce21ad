#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {

/// The copies a level needs ready before it is played: each template its pieces copy during play, with
/// how many of its copies can be live at once, summed over the pieces that make them and bounded by
/// `kMaxPerTemplate`. `Prepare` makes them ready in the copy pool (see PrepareCopies), templates in the
/// order they were first added.
class CopyPlan {
public:
    /// The most copies readied for one template, whatever its pieces ask for.
    static constexpr size_t kMaxPerTemplate = 32;

    /// `live` more copies of `original` can be live at once; nothing for a null or destroyed one.
    void Add(GameObject* original, size_t live);
    /// The same for the object of a component template.
    void Add(Component* original, size_t live);
    /// The copies planned for `original`, bounded.
    size_t CopiesOf(const GameObject* original) const;
    /// Templates planned.
    size_t size() const { return _entries.size(); }

    /// Readies the planned copies of every template that still lives.
    void Prepare() const;

private:
    struct Entry {
        Ref<GameObject> original;
        size_t live = 0;
    };
    std::vector<Entry> _entries;
};

}  // namespace engine

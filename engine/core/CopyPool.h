#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;

/// Destroyed copies kept to be made again. Instantiate makes its copies of an original (a template or a
/// live object) from here when it can: a kept copy from the same origin (see `GameObject::copyOrigin`)
/// that has the original's shape (the same objects, with components of the same classes, in the same
/// order) and only components whose class can reset itself (`Component::ResetForReuse`). It comes back
/// as a new object, with new instance ids, its fields copied again and its components woken as new ones;
/// references to its former self stay empty. Main thread only, as every object.
class CopyPool {
public:
    CopyPool() = default;
    CopyPool(const CopyPool&) = delete;
    CopyPool& operator=(const CopyPool&) = delete;

    /// Takes the destroyed hierarchy `objects` (pre-order, its root first, detached) when its root is a
    /// copy whose origin lives and every class in it can reset itself; its components are reset. The
    /// pointers taken are left empty; false leaves them all to the caller.
    bool Keep(std::span<std::unique_ptr<GameObject>> objects);
    /// A kept copy shaped as `original` (its root; the hierarchy linked below it, every object still
    /// destroyed and owned by nobody until it is revived), or nullptr.
    GameObject* Take(const GameObject* original);
    /// Deletes every kept copy.
    void Clear();

    /// Kept copies from the origin of `original`.
    size_t CopiesFrom(const GameObject* original) const;
    /// Kept copies from its origin that have the shape of `original` now.
    size_t CopiesShapedAs(const GameObject* original);

    /// The most copies kept per origin: beyond them, destroyed copies are deleted.
    static constexpr size_t kMaxCopiesPerOrigin = 256;
    /// How many of the latest kept copies a copy looks through for one of its shape.
    static constexpr size_t kCopiesSearched = 8;

private:
    struct Shelf {
        Ref<GameObject> origin;
        std::vector<std::unique_ptr<GameObject>> objects;  // the copies, one after another
        std::vector<size_t> sizes;                         // objects of each copy
    };
    Shelf* FindShelf(const GameObject* origin);
    Shelf& ShelfFor(GameObject* origin);

    std::unordered_map<const GameObject*, Shelf> _shelves;
};

}  // namespace engine

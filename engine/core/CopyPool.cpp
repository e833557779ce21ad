/*
 * Keeps destroyed copies on shelves, one per origin, and finds them again by shape. Keep checks a
 * hierarchy, resets its components and appends it; Take compares the latest kept copies with the
 * original and hands over the first that fits. A shelf stores its copies flat, so its sizes must
 * add up to its number of objects: copies of 3 and 2 objects give 5 objects and sizes {3, 2}.
 */
#include "engine/core/CopyPool.h"

#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {

bool ClassIsReusable(const Component& c) {
    if (typeid(c) == typeid(Transform)) return true;
    const TypeInfo* info = TypeRegistry::Get().Find(typeid(c));
    return info && info->reusable;
}

// An original that is itself a copy is looked up under its own origin, so both share one shelf.
const GameObject* OriginOf(const GameObject* original) {
    return original->copyOrigin() ? original->copyOrigin() : original;
}

// Whether `objects[index...]` lists the hierarchy of its first object in pre-order, with only classes
// that can reset themselves.
bool ListsItsHierarchy(std::span<std::unique_ptr<GameObject>> objects, size_t& index) {
    if (index >= objects.size()) return false;
    const GameObject& go = *objects[index++];
    for (const auto& c : go.components())
        if (!ClassIsReusable(*c)) return false;
    // The recursion moves index past a child's whole subtree. For a root with children A, holding
    // A1, and B, the list must read root, A, A1, B: after A the index is 3, where B is expected.
    for (Transform* child : go.transform()->children()) {
        if (index >= objects.size() || objects[index]->transform() != child) return false;
        if (!ListsItsHierarchy(objects, index)) return false;
    }
    return true;
}

// Whether the copy listed at `objects[index...]` is shaped as Instantiate copies `original`: its
// components are those of the original that live, the Transform aside, in the same classes.
bool Matches(const GameObject& original, std::span<std::unique_ptr<GameObject>> objects, size_t& index) {
    if (index >= objects.size()) return false;
    const GameObject& copy = *objects[index++];
    const auto& copied = copy.components();
    size_t next = 1;  // the Transform comes first in both
    for (const auto& c : original.components()) {
        if (c.get() == original.transform() || !IsAlive(c.get())) continue;
        // next advances with each comparison, so a missing or reordered component fails here and
        // an extra one at the count below.
        if (next >= copied.size() || typeid(*copied[next++]) != typeid(*c)) return false;
    }
    if (next != copied.size()) return false;
    const auto& children = original.transform()->children();
    if (children.size() != copy.transform()->children().size()) return false;
    for (Transform* child : children)
        if (!Matches(*child->gameObject(), objects, index)) return false;
    return true;
}

// Whether `copy` lists exactly a hierarchy shaped as `original`.
bool Fits(const GameObject& original, std::span<std::unique_ptr<GameObject>> copy) {
    size_t index = 0;
    return Matches(original, copy, index) && index == copy.size();
}

}  // namespace

bool CopyPool::Keep(std::span<std::unique_ptr<GameObject>> objects) {
    if (objects.empty()) return false;
    GameObject* origin = objects.front()->copyOrigin();
    if (!IsAlive(origin)) return false;
    size_t index = 0;
    if (!ListsItsHierarchy(objects, index) || index != objects.size()) return false;
    // A copy no longer shaped as its living original would only take room.
    if (GameObject* original = objects.front()->copiedFrom(); original && !Fits(*original, objects))
        return false;
    // No pointer is moved until every component has agreed to reset, so a false return leaves the
    // caller all objects, though some components may have been reset by then.
    for (auto& go : objects)
        for (const auto& c : go->components())
            if (!c->ResetForReuse()) return false;
    Shelf& shelf = ShelfFor(origin);
    if (shelf.sizes.size() >= kMaxCopiesPerOrigin) return false;
    for (auto& go : objects) shelf.objects.push_back(std::move(go));
    shelf.sizes.push_back(objects.size());
    return true;
}

GameObject* CopyPool::Take(const GameObject* original) {
    Shelf* shelf = FindShelf(OriginOf(original));
    if (!shelf) return nullptr;
    size_t end = shelf->objects.size();
    for (size_t n = 0; n < kCopiesSearched && n < shelf->sizes.size(); ++n) {
        const size_t which = shelf->sizes.size() - 1 - n;
        const size_t size = shelf->sizes[which];
        // Copies are tried from the back: sizes {3, 2, 4} give the ranges 5 to 9, 3 to 5 and 0 to
        // 3, end excluded.
        const size_t start = end - size;
        std::span<std::unique_ptr<GameObject>> copy(shelf->objects.data() + start, size);
        if (Fits(*original, copy)) {
            GameObject* root = copy.front().get();
            // Ownership goes to the caller before the erase, which would otherwise delete the
            // objects.
            for (auto& go : copy) (void)go.release();
            shelf->objects.erase(shelf->objects.begin() + static_cast<long>(start),
                                 shelf->objects.begin() + static_cast<long>(end));
            shelf->sizes.erase(shelf->sizes.begin() + static_cast<long>(which));
            return root;
        }
        end = start;
    }
    return nullptr;
}

void CopyPool::Clear() {
    _shelves.clear();
}

size_t CopyPool::CopiesFrom(const GameObject* original) const {
    auto it = _shelves.find(OriginOf(original));
    // A shelf whose origin is gone counts as empty; being const, this method leaves it in place.
    return it == _shelves.end() || !it->second.origin ? 0 : it->second.sizes.size();
}

size_t CopyPool::CopiesShapedAs(const GameObject* original) {
    Shelf* shelf = FindShelf(OriginOf(original));
    if (!shelf) return 0;
    size_t shaped = 0, start = 0;
    for (size_t size : shelf->sizes) {
        if (Fits(*original, std::span(shelf->objects.data() + start, size))) ++shaped;
        start += size;
    }
    return shaped;
}

// The key is a bare address, so the Ref decides whether the shelf still belongs to this object; if
// not, erasing the shelf deletes its copies.
CopyPool::Shelf* CopyPool::FindShelf(const GameObject* origin) {
    auto it = _shelves.find(origin);
    if (it == _shelves.end()) return nullptr;
    if (it->second.origin.get() != origin) {  // a former origin at the same address
        _shelves.erase(it);
        return nullptr;
    }
    return &it->second;
}

CopyPool::Shelf& CopyPool::ShelfFor(GameObject* origin) {
    if (Shelf* shelf = FindShelf(origin)) return *shelf;
    // A new origin: the shelves of origins gone since are dropped with it.
    std::erase_if(_shelves, [](const auto& entry) { return !entry.second.origin; });
    Shelf& shelf = _shelves[origin];
    shelf.origin = origin;
    return shelf;
}

}  // namespace engine

#include "engine/core/CopyPool.h"

#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {

bool ClassIsReusable(const Component& c) {
    const TypeInfo* info = TypeRegistry::Get().Find(typeid(c));
    return info && info->reusable;
}

// Whether `objects[index...]` lists, in pre-order, a hierarchy shaped as Instantiate copies `original`:
// its components are those of the original that live, the Transform aside, in the same classes.
bool Matches(const GameObject& original, std::span<std::unique_ptr<GameObject>> objects, size_t& index) {
    if (index >= objects.size()) return false;
    const GameObject& copy = *objects[index++];
    const auto& copied = copy.components();
    size_t next = 1;  // the Transform comes first in both
    for (const auto& c : original.components()) {
        if (c.get() == original.transform() || !IsAlive(c.get())) continue;
        if (next >= copied.size()) return false;
        const Component& mine = *copied[next++];
        if (typeid(mine) != typeid(*c) || !ClassIsReusable(mine)) return false;
    }
    if (next != copied.size()) return false;
    const auto& children = original.transform()->children();
    const auto& copiedChildren = copy.transform()->children();
    if (children.size() != copiedChildren.size()) return false;
    for (size_t i = 0; i < children.size(); ++i) {
        if (index >= objects.size() || objects[index]->transform() != copiedChildren[i]) return false;
        if (!Matches(*children[i]->gameObject(), objects, index)) return false;
    }
    return true;
}

}  // namespace

bool CopyPool::Keep(std::span<std::unique_ptr<GameObject>> objects) {
    if (objects.empty()) return false;
    GameObject* original = objects.front()->copiedFrom();
    if (!IsAlive(original)) return false;
    size_t index = 0;
    if (!Matches(*original, objects, index) || index != objects.size()) return false;
    for (auto& go : objects)
        for (const auto& c : go->components())
            if (!c->ResetForReuse()) return false;
    Shelf& shelf = ShelfFor(original);
    if (shelf.sizes.size() >= kMaxCopiesPerOriginal) return false;
    for (auto& go : objects) shelf.objects.push_back(std::move(go));
    shelf.sizes.push_back(objects.size());
    return true;
}

GameObject* CopyPool::Take(const GameObject* original) {
    auto it = _shelves.find(original);
    if (it == _shelves.end() || it->second.sizes.empty()) return nullptr;
    Shelf& shelf = it->second;
    if (shelf.original.get() != original) {  // a former original at the same address
        _shelves.erase(it);
        return nullptr;
    }
    const size_t size = shelf.sizes.back();
    const size_t start = shelf.objects.size() - size;
    std::span<std::unique_ptr<GameObject>> copy(shelf.objects.data() + start, size);
    size_t index = 0;
    const bool fits = Matches(*original, copy, index) && index == size;  // the original may have changed
    GameObject* root = fits ? copy.front().get() : nullptr;
    if (fits)
        for (auto& go : copy) (void)go.release();
    shelf.objects.resize(start);
    shelf.sizes.pop_back();
    return root;
}

void CopyPool::Clear() { _shelves.clear(); }

size_t CopyPool::CopiesOf(const GameObject* original) const {
    auto it = _shelves.find(original);
    return it == _shelves.end() ? 0 : it->second.sizes.size();
}

CopyPool::Shelf& CopyPool::ShelfFor(GameObject* original) {
    auto it = _shelves.find(original);
    if (it != _shelves.end() && it->second.original.get() == original) return it->second;
    if (it != _shelves.end()) _shelves.erase(it);
    // A new original: the shelves of originals gone since are dropped with it.
    std::erase_if(_shelves, [](const auto& entry) { return !entry.second.original; });
    Shelf& shelf = _shelves[original];
    shelf.original = original;
    return shelf;
}

}  // namespace engine

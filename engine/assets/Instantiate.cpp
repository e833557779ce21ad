#include "engine/assets/Instantiate.h"

#include <algorithm>
#include <functional>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

#include "engine/core/CopyPool.h"
#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Scratch.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {

// The fields of a component are copied through a tape: the source's visit records every value in
// declared order, the copy's visit of the same class plays them back in the same order. Texts and curves
// are recorded by address (the source does not change during the copy), so that playing them back into a
// reused copy fills the storage it already has.
using TapeValue = std::variant<bool, int, float, const std::string*, glm::vec2, glm::vec3, glm::vec4,
                               glm::quat, const AnimationCurve*, Object*, size_t>;
using Tape = std::vector<TapeValue>;
// Originals and their copies, sorted by original once the hierarchy is copied.
using Remap = std::vector<std::pair<const Object*, Object*>>;

// The copy of `original` when the copy job made one, else nullptr.
Object* Remapped(const Remap& remap, const Object* original) {
    auto before = [](const auto& entry, const Object* key) {
        return std::less<const Object*>{}(entry.first, key);
    };
    auto it = std::lower_bound(remap.begin(), remap.end(), original, before);
    return it != remap.end() && it->first == original ? it->second : nullptr;
}

class FieldRecorder final : public FieldVisitor {
public:
    explicit FieldRecorder(Tape& tape) : _tape(tape) {}
    void Field(std::string_view, bool& v) override { _tape.emplace_back(v); }
    void Field(std::string_view, int& v) override { _tape.emplace_back(v); }
    void Field(std::string_view, float& v) override { _tape.emplace_back(v); }
    void Field(std::string_view, std::string& v) override { _tape.emplace_back(&v); }
    void Field(std::string_view, glm::vec2& v) override { _tape.emplace_back(v); }
    void Field(std::string_view, glm::vec3& v) override { _tape.emplace_back(v); }
    void Field(std::string_view, glm::vec4& v) override { _tape.emplace_back(v); }
    void Field(std::string_view, glm::quat& v) override { _tape.emplace_back(v); }
    void Field(std::string_view, AnimationCurve& v) override { _tape.emplace_back(&v); }
    void Field(std::string_view, RefField& v) override { _tape.emplace_back(v.Get()); }
    void Field(std::string_view, ListField& v) override {
        _tape.emplace_back(v.Size());
        for (size_t i = 0; i < v.Size(); ++i) v.VisitElement(*this, i);
    }
    void Field(std::string_view, StructField& v) override { v.VisitFields(*this); }

private:
    Tape& _tape;
};

class FieldPlayer final : public FieldVisitor {
public:
    FieldPlayer(const Tape& tape, const Remap& remap) : _tape(tape), _remap(remap) {}
    void Field(std::string_view, bool& v) override { v = Next<bool>(); }
    void Field(std::string_view, int& v) override { v = Next<int>(); }
    void Field(std::string_view, float& v) override { v = Next<float>(); }
    void Field(std::string_view, std::string& v) override { v = *Next<const std::string*>(); }
    void Field(std::string_view, glm::vec2& v) override { v = Next<glm::vec2>(); }
    void Field(std::string_view, glm::vec3& v) override { v = Next<glm::vec3>(); }
    void Field(std::string_view, glm::vec4& v) override { v = Next<glm::vec4>(); }
    void Field(std::string_view, glm::quat& v) override { v = Next<glm::quat>(); }
    void Field(std::string_view, AnimationCurve& v) override { v = *Next<const AnimationCurve*>(); }
    void Field(std::string_view, RefField& v) override {
        Object* target = Next<Object*>();
        Object* copy = Remapped(_remap, target);
        v.Set(copy ? copy : target);
    }
    void Field(std::string_view, ListField& v) override {
        size_t n = Next<size_t>();
        v.Resize(n);
        for (size_t i = 0; i < n; ++i) v.VisitElement(*this, i);
    }
    void Field(std::string_view, StructField& v) override { v.VisitFields(*this); }

private:
    template <class T>
    const T& Next() {
        return std::get<T>(_tape[_next++]);
    }
    const Tape& _tape;
    const Remap& _remap;
    size_t _next = 0;
};

// Lists kept between copies (a copy's wake-up may copy again, so each level of nesting has its own).
// A copy made from a wake-up made from a copy's wake-up is common (a sound source from an ability's Start).
ScratchLists<std::pair<const Object*, Object*>> g_remaps(4, 256);
ScratchLists<std::pair<Component*, Component*>> g_componentPairs(4, 128);
ScratchLists<TapeValue> g_tapes(4, 512);

struct CopyJob {
    Remap& remap;
    std::vector<std::pair<Component*, Component*>>& components;  // original, copy
    // The copy of this original, followed through the wake-up (which may destroy it).
    const Object* follow = nullptr;
    Ref<Object> followed;
};

GameObject* CopyTree(GameObject* original, Transform* parentCopy, CopyJob& job) {
    GameObject* go = GameObject::CreateDetached(original->name());
    go->SetTag(original->tag());
    go->SetLayer(original->layer());
    Transform* t = go->transform();
    const Transform* ot = original->transform();
    t->SetLocalPosition(ot->localPosition());
    t->SetLocalRotation(ot->localRotation());
    t->SetLocalScale(ot->localScale());
    if (parentCopy) t->SetParent(parentCopy, false);
    if (!original->activeSelf()) go->SetActive(false);
    job.remap.emplace_back(original, go);
    job.remap.emplace_back(ot, t);
    for (const auto& c : original->components()) {
        if (c.get() == ot || !IsAlive(c.get())) continue;
        const TypeInfo* info = TypeRegistry::Get().Find(typeid(*c));
        if (!info || !info->addTo) {
            Log::Error("Instantiate: a component of '{}' ({}) is not a registered class and was not copied",
                       original->name(), typeid(*c).name());
            continue;
        }
        Component* copy = info->addTo(*go);
        copy->SetEnabled(c->enabled());
        job.remap.emplace_back(c.get(), copy);
        job.components.emplace_back(c.get(), copy);
    }
    for (Transform* child : ot->children()) CopyTree(child->gameObject(), t, job);
    return go;
}

// A kept copy, shaped as `original` (the pool checked it), made live again object by object.
void ReviveTree(GameObject* original, GameObject* go, CopyJob& job) {
    go->ReviveAsCopyOf(*original);
    job.remap.emplace_back(original, go);
    size_t next = 0;
    for (const auto& c : original->components()) {
        if (c.get() != original->transform() && !IsAlive(c.get())) continue;
        Component* copy = go->components()[next++].get();
        job.remap.emplace_back(c.get(), copy);
        if (c.get() != original->transform()) job.components.emplace_back(c.get(), copy);
    }
    const auto& children = original->transform()->children();
    const auto& copiedChildren = go->transform()->children();
    for (size_t i = 0; i < children.size(); ++i)
        ReviveTree(children[i]->gameObject(), copiedChildren[i]->gameObject(), job);
}

// The registered fields of every component copied, from its original.
void CopyFields(CopyJob& job) {
    std::sort(job.remap.begin(), job.remap.end(),
              [](const auto& a, const auto& b) { return std::less<const Object*>{}(a.first, b.first); });
    auto tape = g_tapes.Take();
    for (auto& [from, to] : job.components) {
        tape->clear();
        FieldRecorder recorder(*tape);
        from->Fields(recorder);
        FieldPlayer player(*tape, job.remap);
        to->Fields(player);
    }
}

enum Variant { kPlain = 0, kParent = 1, kPose = 2 };

GameObject* Copy(GameObject* original, Variant variant, Transform* parent, bool worldSpace,
                 const glm::vec3* position, const glm::quat* rotation, CopyJob& job) {
    if (!IsAlive(original)) {
        Log::Error("The Object you want to instantiate is null.");
        return nullptr;
    }
    GameObject* root = Engine::Current().copyPool().Take(original);
    if (root) {
        ReviveTree(original, root, job);
    } else {
        root = CopyTree(original, nullptr, job);
    }
    CopyFields(job);
    root->SetName(original->name());
    root->AppendToName("(Clone)");
    root->SetCopiedFrom(original);

    // The pose is set before the copy joins the scene, so that its wake-up sees it.
    Transform* t = root->transform();
    const Transform* ot = original->transform();
    if (variant == kPose) {
        t->SetLocalPosition(parent ? parent->InverseTransformPoint(*position) : *position);
        t->SetLocalRotation(parent ? glm::normalize(glm::inverse(parent->rotation()) * *rotation)
                                   : *rotation);
        worldSpace = false;
    } else if (!parent || worldSpace) {
        t->SetLocalPosition(ot->position());
        t->SetLocalRotation(ot->rotation());
        if (parent) t->SetLocalScale(ot->lossyScale());
    }
    Ref<GameObject> copy(root);
    if (job.follow) job.followed = Remapped(job.remap, job.follow);
    root->AttachToScene(SceneManager::GetActiveScene(), parent, worldSpace);
    return copy.get();
}

GameObject* CopyWith(GameObject* original, Variant variant, Transform* parent, bool worldSpace,
                     const glm::vec3* position, const glm::quat* rotation, const Object* follow,
                     Ref<Object>* followed) {
    auto remap = g_remaps.Take();
    auto components = g_componentPairs.Take();
    CopyJob job{*remap, *components, nullptr, {}};
    job.follow = follow;
    GameObject* root = Copy(original, variant, parent, worldSpace, position, rotation, job);
    if (followed) *followed = job.followed;
    return root;
}

}  // namespace

GameObject* Instantiate(GameObject* original) {
    return CopyWith(original, kPlain, nullptr, false, nullptr, nullptr, nullptr, nullptr);
}

GameObject* Instantiate(GameObject* original, Transform* parent, bool instantiateInWorldSpace) {
    return CopyWith(original, kParent, parent, instantiateInWorldSpace, nullptr, nullptr, nullptr, nullptr);
}

GameObject* Instantiate(GameObject* original, const glm::vec3& position, const glm::quat& rotation) {
    return CopyWith(original, kPose, nullptr, false, &position, &rotation, nullptr, nullptr);
}

GameObject* Instantiate(GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    return CopyWith(original, kPose, parent, false, &position, &rotation, nullptr, nullptr);
}

void PrepareCopies(GameObject* original, size_t count) {
    if (!IsAlive(original)) return;
    const size_t kept = Engine::Current().copyPool().CopiesShapedAs(original);
    for (size_t i = kept; i < count; ++i) {
        auto remap = g_remaps.Take();
        auto components = g_componentPairs.Take();
        CopyJob job{*remap, *components, nullptr, {}};
        GameObject* root = CopyTree(original, nullptr, job);
        CopyFields(job);                // so that its lists and texts have the storage a use fills
        root->AppendToName("(Clone)");  // the name it will have
        root->SetCopiedFrom(original);
        // Never attached to a scene, so never woken: destroyed at once, it is kept at the end of the frame.
        Object::DestroyImmediate(root);
    }
}

namespace detail {

Component* InstantiateComponent(Component* original, int variant, Transform* parent, bool worldSpace,
                                const glm::vec3* position, const glm::quat* rotation) {
    if (!IsAlive(original)) {
        Log::Error("The Object you want to instantiate is null.");
        return nullptr;
    }
    Ref<Object> followed;
    CopyWith(original->gameObject(), static_cast<Variant>(variant), parent, worldSpace, position, rotation,
             original, &followed);
    return static_cast<Component*>(followed.get());
}

}  // namespace detail

}  // namespace engine

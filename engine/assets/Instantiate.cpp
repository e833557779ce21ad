#include "engine/assets/Instantiate.h"

#include <string>
#include <typeinfo>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {

// The fields of a component are copied through a tape: the source's visit records every value in
// declared order, the copy's visit of the same class plays them back in the same order.
using TapeValue = std::variant<bool, int, float, std::string, glm::vec2, glm::vec3, glm::vec4, glm::quat,
                               AnimationCurve, Object*, size_t>;

class FieldRecorder final : public FieldVisitor {
public:
    explicit FieldRecorder(std::vector<TapeValue>& tape) : _tape(tape) {}
    void Field(std::string_view, bool& v) override { _tape.emplace_back(v); }
    void Field(std::string_view, int& v) override { _tape.emplace_back(v); }
    void Field(std::string_view, float& v) override { _tape.emplace_back(v); }
    void Field(std::string_view, std::string& v) override { _tape.emplace_back(v); }
    void Field(std::string_view, glm::vec2& v) override { _tape.emplace_back(v); }
    void Field(std::string_view, glm::vec3& v) override { _tape.emplace_back(v); }
    void Field(std::string_view, glm::vec4& v) override { _tape.emplace_back(v); }
    void Field(std::string_view, glm::quat& v) override { _tape.emplace_back(v); }
    void Field(std::string_view, AnimationCurve& v) override { _tape.emplace_back(v); }
    void Field(std::string_view, RefField& v) override { _tape.emplace_back(v.Get()); }
    void Field(std::string_view, ListField& v) override {
        _tape.emplace_back(v.Size());
        for (size_t i = 0; i < v.Size(); ++i) v.VisitElement(*this, i);
    }
    void Field(std::string_view, StructField& v) override { v.VisitFields(*this); }

private:
    std::vector<TapeValue>& _tape;
};

class FieldPlayer final : public FieldVisitor {
public:
    FieldPlayer(const std::vector<TapeValue>& tape, const std::unordered_map<const Object*, Object*>& remap)
        : _tape(tape), _remap(remap) {}
    void Field(std::string_view, bool& v) override { v = Next<bool>(); }
    void Field(std::string_view, int& v) override { v = Next<int>(); }
    void Field(std::string_view, float& v) override { v = Next<float>(); }
    void Field(std::string_view, std::string& v) override { v = Next<std::string>(); }
    void Field(std::string_view, glm::vec2& v) override { v = Next<glm::vec2>(); }
    void Field(std::string_view, glm::vec3& v) override { v = Next<glm::vec3>(); }
    void Field(std::string_view, glm::vec4& v) override { v = Next<glm::vec4>(); }
    void Field(std::string_view, glm::quat& v) override { v = Next<glm::quat>(); }
    void Field(std::string_view, AnimationCurve& v) override { v = Next<AnimationCurve>(); }
    void Field(std::string_view, RefField& v) override {
        Object* target = Next<Object*>();
        auto it = _remap.find(target);
        v.Set(it != _remap.end() ? it->second : target);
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
    const std::vector<TapeValue>& _tape;
    const std::unordered_map<const Object*, Object*>& _remap;
    size_t _next = 0;
};

struct CopyJob {
    std::unordered_map<const Object*, Object*> remap;
    std::vector<std::pair<Component*, Component*>> components;  // original, copy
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
    job.remap[original] = go;
    job.remap[ot] = t;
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
        job.remap[c.get()] = copy;
        job.components.emplace_back(c.get(), copy);
    }
    for (Transform* child : ot->children()) CopyTree(child->gameObject(), t, job);
    return go;
}

enum Variant { kPlain = 0, kParent = 1, kPose = 2 };

GameObject* Copy(GameObject* original, Variant variant, Transform* parent, bool worldSpace,
                 const glm::vec3* position, const glm::quat* rotation, CopyJob& job) {
    if (!IsAlive(original)) {
        Log::Error("The Object you want to instantiate is null.");
        return nullptr;
    }
    GameObject* root = CopyTree(original, nullptr, job);
    std::vector<TapeValue> tape;
    for (auto& [from, to] : job.components) {
        tape.clear();
        FieldRecorder recorder(tape);
        from->Fields(recorder);
        FieldPlayer player(tape, job.remap);
        to->Fields(player);
    }
    root->SetName(original->name() + "(Clone)");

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
    if (job.follow) job.followed = job.remap[job.follow];
    root->AttachToScene(SceneManager::GetActiveScene(), parent, worldSpace);
    return copy.get();
}

}  // namespace

GameObject* Instantiate(GameObject* original) {
    CopyJob job;
    return Copy(original, kPlain, nullptr, false, nullptr, nullptr, job);
}

GameObject* Instantiate(GameObject* original, Transform* parent, bool instantiateInWorldSpace) {
    CopyJob job;
    return Copy(original, kParent, parent, instantiateInWorldSpace, nullptr, nullptr, job);
}

GameObject* Instantiate(GameObject* original, const glm::vec3& position, const glm::quat& rotation) {
    CopyJob job;
    return Copy(original, kPose, nullptr, false, &position, &rotation, job);
}

GameObject* Instantiate(GameObject* original, const glm::vec3& position, const glm::quat& rotation,
                        Transform* parent) {
    CopyJob job;
    return Copy(original, kPose, parent, false, &position, &rotation, job);
}

namespace detail {

Component* InstantiateComponent(Component* original, int variant, Transform* parent, bool worldSpace,
                                const glm::vec3* position, const glm::quat* rotation) {
    if (!IsAlive(original)) {
        Log::Error("The Object you want to instantiate is null.");
        return nullptr;
    }
    CopyJob job;
    job.follow = original;
    Copy(original->gameObject(), static_cast<Variant>(variant), parent, worldSpace, position, rotation, job);
    return static_cast<Component*>(job.followed.get());
}

}  // namespace detail

}  // namespace engine

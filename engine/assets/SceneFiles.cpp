/*
 * Turns parsed JSON into live object trees in two passes. BuildObject recursively creates detached
 * objects with their components and queues each component's fields; ReadAllFields then fills the
 * fields in, with the builder itself resolving references through Resolve. The first problem is
 * kept in the builder, and TemplateFromJson and SceneFromJson answer it by logging it and
 * destroying everything built so far. A scene's roots are attached only after both passes succeed,
 * while a template is returned still detached. LoadScene reads the file for a scene name and is
 * installed as the engine's loader.
 */
#include "engine/assets/SceneFiles.h"

#include <fmt/format.h>

#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/StaticReset.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {

// Every engine starts with the JSON scene loader (the app or a test may replace it).
StaticReset g_installLoader([] {
    // With no current engine this does nothing.
    if (Engine* engine = Engine::CurrentOrNull()) engine->SetSceneLoader(&SceneFiles::LoadScene);
});

// Tests the object's dynamic type first and then its registered bases, so a reference may name a
// base class. For a Door derived from a registered Item, "Item" fails on the first pass of the
// loop and matches on the second.
bool MatchesTypeName(const Object& obj, std::string_view name) {
    // Answered by a cast, so it holds whether or not Transform is in the registry.
    if (name == "Transform" && dynamic_cast<const Transform*>(&obj)) return true;
    const TypeRegistry& registry = TypeRegistry::Get();
    const TypeInfo* info = registry.Find(typeid(obj));
    while (info) {
        if (info->name == name) return true;
        const TypeInfo* base = nullptr;
        // A TypeInfo knows its base only as a type, so the base's own entry has to be searched
        // for. If the base isn't registered, the pointer stays null and the walk ends.
        for (const auto& t : registry.types())
            if (t->type == info->baseType) base = t.get();
        info = base;
    }
    return false;
}

// Accepts exactly three numbers. A bad later element leaves the earlier ones already written to
// out, so callers must ignore out when this returns false.
bool ReadVec3(const Json& v, glm::vec3& out) {
    if (!v.is_array() || v.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i) {
        if (!v[i].is_number()) return false;
        out[static_cast<glm::length_t>(i)] = v[i].get<float>();
    }
    return true;
}

// A component whose fields wait for the second pass. The fields pointer refers into the parsed
// document, which must therefore stay alive and unchanged until ReadAllFields is done; null means
// the entry had no "fields". The two strings serve error messages only.
struct PendingComponent {
    Component* component;
    const Json* fields;
    std::string objectPath;
    std::string typeName;
};

// Builds the objects of one file detached from every scene, then reads the components' fields once
// every object exists, so that references can point anywhere in the file.
class TreeBuilder final : public JsonRefResolver {
public:
    TreeBuilder(std::string_view file, bool isScene) : _file(file), _isScene(isScene) {}

    GameObject* BuildObject(const Json& entry, Transform* parent, const std::string& parentPath,
                            std::string_view forcedName);
    bool ReadAllFields();
    bool Resolve(const Json& value, RefField& field, std::string& error) override;
    void DestroyBuilt();
    bool failed() const { return !_error.empty(); }
    const std::string& error() const { return _error; }
    // Parentless objects in document order. DestroyBuilt reaches every built object through these.
    std::vector<GameObject*> roots;

private:
    std::nullptr_t Fail(const std::string& objectPath, std::string_view component, std::string_view field,
                        const std::string& problem);
    GameObject* FindObject(std::string_view path) const;

    std::string _file;
    // Decides where reference paths start, see FindObject.
    bool _isScene;
    std::vector<PendingComponent> _pending;
    // Empty means no failure so far, so a recorded error must never be an empty string.
    std::string _error;
};

// Records the first error and ignores later ones, so the message names the original cause. Empty
// component or field parts are left out, giving for example "Scenes/Main.json: object 'A/B', field
// 'tag': expected a string". Returning nullptr_t lets BuildObject use the call directly as its
// null result.
std::nullptr_t TreeBuilder::Fail(const std::string& objectPath, std::string_view component,
                                 std::string_view field, const std::string& problem) {
    if (failed()) return nullptr;
    _error = fmt::format("{}: object '{}'", _file, objectPath);
    if (!component.empty()) _error += fmt::format(", component '{}'", component);
    if (!field.empty()) _error += fmt::format(", field '{}'", field);
    _error += ": " + problem;
    return nullptr;
}

// Creates one object, then its components, then its children depth first. Null is returned only
// after Fail has recorded why. A failure leaves half-built objects behind for DestroyBuilt, which
// can find them because each new object is parented or added to roots before any further check can
// fail.
GameObject* TreeBuilder::BuildObject(const Json& entry, Transform* parent, const std::string& parentPath,
                                     std::string_view forcedName) {
    // Stands in for the path in errors raised before the name is known, such as "Hips/GameObject"
    // for a child of Hips.
    const std::string unnamed = parentPath.empty() ? std::string("GameObject") : parentPath + "/GameObject";
    if (!entry.is_object()) {
        return Fail(parentPath.empty() ? "(root)" : parentPath + "/?", {}, {}, "expected an object entry");
    }
    std::string name = "GameObject";
    // Read ahead of the other members because the path in every later error is made from it.
    if (auto it = entry.find("name"); it != entry.end()) {
        if (!it->is_string()) {
            return Fail(unnamed, {}, "name", "expected a string");
        }
        name = it->get<std::string>();
    }
    // Replaces even a name given in the file. Only a template's root gets one; children are built
    // with an empty forced name.
    if (!forcedName.empty()) name = std::string(forcedName);
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;

    GameObject* go = GameObject::CreateDetached(name);
    if (parent) {
        go->transform()->SetParent(parent, false);
    } else {
        roots.push_back(go);
    }
    // Applies the simple members and rejects unknown ones. Components and children are only
    // checked for being arrays here and are built below, so tag, layer and transform are set
    // before any component is added, whatever the member order in the file.
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        const std::string& key = it.key();
        const Json& v = it.value();
        if (key == "name") continue;
        if (key == "tag") {
            if (!v.is_string()) return Fail(path, {}, key, "expected a string");
            go->SetTag(v.get<std::string>());
        } else if (key == "layer") {
            // Stays -1 for a value that is neither an integer nor a string, such as 8.5 or true,
            // so that the range test below rejects it along with numbers like 32.
            int layer = -1;
            if (v.is_number_integer()) {
                layer = v.get<int>();
            } else if (v.is_string()) {
                layer = LayerMask::NameToLayer(v.get<std::string>());
                if (layer < 0)
                    return Fail(path, {}, key, fmt::format("unknown layer '{}'", v.get<std::string>()));
            }
            if (layer < 0 || layer > 31)
                return Fail(path, {}, key, "expected a layer number 0..31 or a layer name");
            go->SetLayer(layer);
        } else if (key == "active") {
            if (!v.is_boolean()) return Fail(path, {}, key, "expected true or false");
            go->SetActive(v.get<bool>());
        } else if (key == "position" || key == "rotation" || key == "scale") {
            glm::vec3 value{0.0f};
            if (!ReadVec3(v, value)) return Fail(path, {}, key, "expected [x, y, z]");
            if (key == "position") go->transform()->SetLocalPosition(value);
            if (key == "rotation") go->transform()->SetLocalEulerAngles(value);
            if (key == "scale") go->transform()->SetLocalScale(value);
        } else if (key == "components" || key == "children") {
            if (!v.is_array()) return Fail(path, {}, key, "expected an array");
        } else {
            return Fail(path, {}, key, "unknown member of an object entry");
        }
    }
    if (auto it = entry.find("components"); it != entry.end()) {
        for (const Json& c : *it) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                return Fail(path, {}, "components", "expected {\"type\": \"Class\", \"fields\": {...}}");
            const std::string type = c["type"].get<std::string>();
            // Rejecting unknown members reports a misspelled "enabled" instead of silently leaving
            // the component on.
            for (auto m = c.begin(); m != c.end(); ++m) {
                if (m.key() != "type" && m.key() != "enabled" && m.key() != "fields")
                    return Fail(path, type, m.key(), "unknown member of a component entry");
            }
            if (type == "Transform")
                return Fail(path, type, {}, "position, rotation and scale are set on the object entry");
            const TypeInfo* info = TypeRegistry::Get().Find(type);
            if (!info) return Fail(path, type, {}, fmt::format("unknown type '{}'", type));
            // A registered type may still not be a component or may have no add function; addTo is
            // called below, so it must be set.
            if (!info->isComponent || !info->addTo)
                return Fail(path, type, {}, fmt::format("'{}' is not a component that can be added", type));
            const Json* fields = nullptr;
            if (auto f = c.find("fields"); f != c.end()) {
                if (!f->is_object()) return Fail(path, type, "fields", "expected an object");
                fields = &*f;
            }
            bool enabled = true;
            if (auto e = c.find("enabled"); e != c.end()) {
                if (!e->is_boolean()) return Fail(path, type, "enabled", "expected true or false");
                enabled = e->get<bool>();
            }
            // Only created here. Its fields can't be read yet, since a reference in them may name
            // an object that comes later in the file.
            Component* component = info->addTo(*go);
            component->SetEnabled(enabled);
            _pending.push_back({component, fields, path, type});
        }
    }
    if (auto it = entry.find("children"); it != entry.end()) {
        // One failed child abandons the whole tree; the error is already recorded.
        for (const Json& child : *it)
            if (!BuildObject(child, go->transform(), path, {})) return nullptr;
    }
    return go;
}

// The second pass, to be run only when every object has been built. It follows the queue, so an
// object's components are read before those of its children, and stops at the first failure,
// adding the object path saved by BuildObject to the reader's own field path and problem.
bool TreeBuilder::ReadAllFields() {
    for (const PendingComponent& p : _pending) {
        if (!p.fields) continue;
        JsonFieldReader reader(*p.fields, this, true);
        if (!reader.Read(*p.component)) {
            Fail(p.objectPath, p.typeName, reader.fieldPath(), reader.problem());
            return false;
        }
    }
    return true;
}

// Finds an object by path. A template has a single root, and the path starts below it; in a scene
// the first path part picks the root.
GameObject* TreeBuilder::FindObject(std::string_view path) const {
    if (roots.empty()) return nullptr;
    if (!_isScene) {
        Transform* t = roots.front()->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    // "Hips/Spine" splits into "Hips" and "Spine". Without a slash the rest is empty and the
    // lookup is for the root itself.
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (GameObject* root : roots) {
        if (root->name() != rootName) continue;
        Transform* t = root->transform()->Find(rest);
        // The first root with the name decides. If the rest isn't found below it, later roots of
        // the same name are not tried.
        return t ? t->gameObject() : nullptr;
    }
    return nullptr;
}

// Called for each reference while fields are read. An asset reference is handed on; any other
// value must hold a string "ref". On failure error says why, and ReadAllFields adds the place.
bool TreeBuilder::Resolve(const Json& value, RefField& field, std::string& error) {
    if (value.contains("asset")) {
        AssetRefResolver assets;
        return assets.Resolve(value, field, error);
    }
    const std::string ref = value["ref"].get<std::string>();
    const size_t hash = ref.find('#');
    // Without a '#', hash is npos and the view covers the whole text. The view points into ref, so
    // ref has to outlive it.
    const std::string_view objectPath = std::string_view(ref).substr(0, hash);
    GameObject* go = FindObject(objectPath);
    if (!go) {
        error = fmt::format("missing reference '{}': no object at '{}'", ref, objectPath);
        return false;
    }
    if (field.WantsGameObject()) {
        if (hash != std::string::npos) {
            error = fmt::format("reference '{}' names a component but the field holds a game object", ref);
            return false;
        }
        field.Set(go);
        return true;
    }
    if (hash == std::string::npos) {
        // The reference names no type, so the field's own type chooses: the first component it
        // accepts wins.
        for (const auto& c : go->components()) {
            if (field.Accepts(c.get())) {
                field.Set(c.get());
                return true;
            }
        }
        // Tried last, so a field that could hold either a component or the object gets the
        // component.
        if (field.Accepts(go)) {
            field.Set(go);
            return true;
        }
        error = fmt::format("missing reference '{}': the object has no component the field can hold", ref);
        return false;
    }
    std::string_view typeName = std::string_view(ref).substr(hash + 1);
    // "#Type:N" picks the N-th component of that type (0-based), for objects that carry several.
    int index = 0;
    // "Door:1" becomes type "Door" and index 1; without a colon the index stays 0. Signs and
    // spaces are refused because only digits pass.
    if (size_t colon = typeName.find(':'); colon != std::string_view::npos) {
        std::string_view digits = typeName.substr(colon + 1);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
            error = fmt::format("reference '{}': the component index must be a number", ref);
            return false;
        }
        index = std::stoi(std::string(digits));
        typeName = typeName.substr(0, colon);
    }
    for (const auto& c : go->components()) {
        // The index is counted down only for components that match, because || skips the decrement
        // otherwise. With index 1 the first match lowers it to 0 and is passed over, and the
        // second one is taken.
        if (!MatchesTypeName(*c, typeName) || index-- > 0) continue;
        // The named component is the only candidate; if the field refuses it, no other is tried.
        if (!field.Set(c.get())) {
            error = fmt::format("reference '{}': a {} can't be stored in this field", ref, typeName);
            return false;
        }
        return true;
    }
    error = fmt::format("missing reference '{}': no {} on that object", ref, typeName);
    return false;
}

// Undoes a failed build. The queue is cleared too, as its component pointers refer to destroyed
// objects.
void TreeBuilder::DestroyBuilt() {
    for (GameObject* root : roots) Object::DestroyImmediate(root);
    roots.clear();
    _pending.clear();
}

}  // namespace

GameObject* SceneFiles::TemplateFromJson(const Json& doc, std::string_view fileLabel,
                                         std::string_view rootName) {
    TreeBuilder builder(fileLabel, false);
    // The doubled braces below are format escapes and print as single ones.
    if (!doc.is_object() || doc.size() != 1 || !doc.contains("object")) {
        Log::Error("{}: a template file is {{\"object\": {{...}}}}", fileLabel);
        return nullptr;
    }
    GameObject* root = builder.BuildObject(doc["object"], nullptr, {}, rootName);
    // The result isn't needed, because a failed read also sets the builder's error, tested next.
    if (root) builder.ReadAllFields();
    if (builder.failed()) {
        // The message goes in as an argument, since its own text may contain braces that must not
        // be read as a format.
        Log::Error("{}", builder.error());
        builder.DestroyBuilt();
        return nullptr;
    }
    return root;
}

namespace {

// The resource paths of the asset references in a document ({"asset": "Maps/Map0"}), in document order.
void CollectAssetPaths(const Json& value, std::vector<std::string>& out) {
    if (value.is_object()) {
        // Only an object whose single member is a string "asset" counts as a reference; anything
        // else is searched deeper.
        if (value.size() == 1 && value.begin().key() == "asset" && value.begin()->is_string()) {
            out.push_back(value.begin()->get<std::string>());
            return;
        }
        for (const auto& member : value) CollectAssetPaths(member, out);
    } else if (value.is_array()) {
        for (const auto& item : value) CollectAssetPaths(item, out);
    }
}

}  // namespace

// Nothing touches the scene until the last step, so a failed load leaves it as it was.
bool SceneFiles::SceneFromJson(Scene& scene, const Json& doc, std::string_view fileLabel) {
    if (!doc.is_object() || doc.size() != 1 || !doc.contains("objects") || !doc["objects"].is_array()) {
        Log::Error("{}: a scene file is {{\"objects\": [...]}}", fileLabel);
        return false;
    }
    std::vector<std::string> assets;
    CollectAssetPaths(doc, assets);
    // The asset paths are announced before building, ahead of the references being resolved one by
    // one in ReadAllFields.
    Resources::BeginPrefetch(assets);
    // Ends the prefetch on every way out, error returns included. It is declared before the
    // builder and so is destroyed after it.
    struct EndPrefetch {
        ~EndPrefetch() { Resources::EndPrefetch(); }
    } endPrefetch;
    TreeBuilder builder(fileLabel, true);
    for (const Json& entry : doc["objects"])
        if (!builder.BuildObject(entry, nullptr, {}, {})) break;
    // Skipped after a failed build, when references could point at objects that were never made.
    if (!builder.failed()) builder.ReadAllFields();
    if (builder.failed()) {
        Log::Error("{}", builder.error());
        builder.DestroyBuilt();
        return false;
    }
    GameObject::AttachToScene(scene, builder.roots);
    return true;
}

std::filesystem::path SceneFiles::ScenePath(std::string_view name) {
    return Engine::Current().settings().assetsDir / "Scenes" / (std::string(name) + ".json");
}

// The label, not the full path, is used in messages, so errors read the same wherever the assets
// folder lies.
bool SceneFiles::LoadScene(Scene& scene, std::string_view name) {
    const std::filesystem::path file = ScenePath(name);
    const std::string label = "Scenes/" + std::string(name) + ".json";
    if (!std::filesystem::exists(file)) {
        Log::Error("{}: no such scene file", label);
        return false;
    }
    Json doc;
    if (!ReadJsonFile(file, label, doc)) return false;
    return SceneFromJson(scene, doc, label);
}

}  // namespace engine

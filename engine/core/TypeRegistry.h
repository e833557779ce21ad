#pragma once

// Every component and data-asset class registers its name, a factory and its by-name operations, from
// a static initialiser in its source file:
//     static const engine::TypeRegistration<Character, ADamageable> kType{"Character",
//         {{"NormalSpeed", &Character::NormalSpeed}, {"EndWallRun", &Character::EndWallRun}}};
// The fields come from the class's virtual `Fields`.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {

class Component;
class GameObject;

struct TypeInfo {
    using Operation = std::function<void(Object&)>;

    std::string name;
    std::type_index type;
    std::type_index baseType;
    bool isComponent = false;
    /// Components: adds a new instance to the object (woken when the object is active).
    std::function<Component*(GameObject&)> addTo;
    /// Data assets and other plain objects: a new instance with default fields.
    std::function<std::unique_ptr<Object>()> create;
    std::vector<std::pair<std::string, Operation>> operations;
    /// The class declares its own `Component::ResetForReuse`: copies holding it may be made again.
    bool reusable = false;
};

class TypeRegistry {
public:
    static TypeRegistry& Get();

    void Add(TypeInfo info);
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(const std::type_info& type) const;
    /// The operation `name` of `type` or of one of its registered base classes, or nullptr.
    const TypeInfo::Operation* FindOperation(const std::type_info& type, std::string_view name) const;
    /// The registered name of an object's class, or an empty string.
    std::string_view NameOf(const Object& obj) const;
    const std::vector<std::unique_ptr<TypeInfo>>& types() const { return _types; }

private:
    std::vector<std::unique_ptr<TypeInfo>> _types;
    // The first registration of each class: instantiation and animation events look classes up often.
    std::unordered_map<std::type_index, const TypeInfo*> _byType;
};

struct NoBase {};

template <class T, class Base = NoBase>
struct TypeRegistration {
    using Method = void (T::*)();

    explicit TypeRegistration(std::string name,
                              std::initializer_list<std::pair<const char*, Method>> ops = {}) {
        TypeInfo info{std::move(name),
                      std::type_index(typeid(T)),
                      std::type_index(typeid(Base)),
                      false,
                      {},
                      {},
                      {},
                      false};
        if constexpr (std::is_base_of_v<Component, T>) {
            info.isComponent = true;
            if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
                info.addTo = [](GameObject& go) -> Component* { return go.template AddComponent<T>(); };
            }
            // Declared by T itself, not inherited: a base class's reset knows nothing of T's members.
            info.reusable = std::is_same_v<decltype(&T::ResetForReuse), bool (T::*)()>;
        } else if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
            info.create = []() -> std::unique_ptr<Object> { return std::make_unique<T>(); };
        }
        for (const auto& [opName, method] : ops) {
            info.operations.emplace_back(opName, [method](Object& obj) { (static_cast<T&>(obj).*method)(); });
        }
        TypeRegistry::Get().Add(std::move(info));
    }
};

}  // namespace engine

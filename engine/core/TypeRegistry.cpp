/*
 * Owns the registered TypeInfo records and finds them by name, by C++ type or by operation.
 * Records are added and not removed, so pointers handed out stay valid as long as the registry.
 */
#include "engine/core/TypeRegistry.h"

#include <typeinfo>

namespace engine {

TypeRegistry& TypeRegistry::Get() {
    // Built on first use, so static initialisers in other source files may register in any order.
    static TypeRegistry registry;
    return registry;
}

void TypeRegistry::Add(TypeInfo info) {
    _types.push_back(std::make_unique<TypeInfo>(std::move(info)));
    // emplace leaves an existing key alone, so a repeated registration does not replace the first.
    _byType.emplace(_types.back()->type, _types.back().get());
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    for (const auto& t : _types)
        if (t->name == name) return t.get();
    return nullptr;
}

const TypeInfo* TypeRegistry::Find(const std::type_info& type) const {
    auto it = _byType.find(std::type_index(type));
    return it == _byType.end() ? nullptr : it->second;
}

const TypeInfo::Operation* TypeRegistry::FindOperation(const std::type_info& type, std::string_view name) const {
    const TypeInfo* info = Find(type);
    // Goes from the class towards its bases, so a derived operation hides a base's of the same
    // name. The walk ends at NoBase or at a base that is not registered.
    while (info) {
        for (const auto& [opName, op] : info->operations)
            if (opName == name) return &op;
        if (info->baseType == std::type_index(typeid(NoBase))) break;
        auto base = _byType.find(info->baseType);
        info = base == _byType.end() ? nullptr : base->second;
    }
    return nullptr;
}

std::string_view TypeRegistry::NameOf(const Object& obj) const {
    const TypeInfo* info = Find(typeid(obj));
    return info ? std::string_view(info->name) : std::string_view();
}

}  // namespace engine

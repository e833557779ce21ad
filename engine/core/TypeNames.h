#pragma once

#include <string>
#include <typeinfo>

namespace engine {

/// The short name of a class: its registered name, else its C++ name without namespaces
/// ("GameObject" for engine::GameObject).
std::string ShortTypeName(const std::type_info& type);

template <class T>
std::string ShortTypeName() {
    return ShortTypeName(typeid(T));
}

}  // namespace engine

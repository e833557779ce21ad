/*
 * Turns a type_info into a readable name, asking the registry first and falling back on the
 * demangled C++ name.
 */
#include "engine/core/TypeNames.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/TypeRegistry.h"

namespace engine {

std::string ShortTypeName(const std::type_info& type) {
    if (const TypeInfo* info = TypeRegistry::Get().Find(type)) return info->name;
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Keep the last component of a qualified name, ignoring template arguments.
    size_t angle = name.find('<');
    // Searching back from the '<' skips qualifiers inside the arguments: "engine::Pool<a::B>"
    // gives "Pool<a::B>", not "B>".
    size_t colon = name.rfind("::", angle);
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

}  // namespace engine

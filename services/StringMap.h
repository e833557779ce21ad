#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

/// Hash for text keys that also takes views, so lookups need no temporary string.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

/// A table from text keys, looked up by view.
template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

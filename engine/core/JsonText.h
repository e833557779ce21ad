#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace engine {

/// The document as compact JSON text. Texts that came from outside (SDK answers, device names) may hold
/// bytes that are not UTF-8: each such byte is written as U+FFFD instead of throwing, so writing JSON
/// never fails. Works for both `nlohmann::json` and `nlohmann::ordered_json`.
template <class BasicJson>
std::string JsonText(const BasicJson& document) {
    return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace engine

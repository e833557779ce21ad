#pragma once

#include <string>
#include <utility>

#include "engine/core/Object.h"

namespace engine {

/// Base of the shared data assets (abilities, skins, configuration...). A subclass registers with
/// `TypeRegistration<T, DataAsset>` and lists its editor-set fields in `Fields`. Loaded from
/// "Resources/<path>.json" (`{"type": "<class>", "fields": {...}}`) once per engine run and shared by
/// every reader; the resource cache owns it.
class DataAsset : public Object {};

/// The text of a resource file ("Resources/<path>.txt", ".json", ...), loaded once per run.
class TextAsset : public Object {
public:
    TextAsset() = default;
    explicit TextAsset(std::string text) : _text(std::move(text)) {}
    /// The file's content as UTF-8 text.
    const std::string& text() const { return _text; }
    /// The same bytes, for binary readers.
    const std::string& bytes() const { return _text; }

private:
    std::string _text;
};

}  // namespace engine

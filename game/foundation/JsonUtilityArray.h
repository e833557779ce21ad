#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/JsonFields.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/TypeNames.h"

/// Bare JSON arrays through the record reader and writer, by wrapping them in a one-field record.
class JsonUtilityArray {
public:
    template <class T>
    struct ObjectJson {
        std::vector<T> data;
        void Fields(engine::FieldVisitor& f) { f("data", data); }
    };

    /// The elements of a JSON array text such as "[1,2,3]". A text that does not read as an array of T
    /// logs an error and gives an empty list.
    template <class T>
    static std::vector<T> FromJson(std::string_view text) {
        std::string wrapped = "{\"data\":";
        wrapped.append(text);
        wrapped += "}";
        ObjectJson<T> record;
        std::string error;
        if (!engine::ReadRecordJson(wrapped, record, error)) {
            engine::Log::Error("JsonUtilityArray: the text is not an array of {} ({})",
                               engine::ShortTypeName<T>(), error);
            return {};
        }
        return record.data;
    }

    /// The array as compact JSON text: the wrapper record written, without its first 8 and last character.
    template <class T>
    static std::string ToJson(const std::vector<T>& array) {
        ObjectJson<T> record{array};
        std::string text = engine::WriteRecordJson(record);
        return text.substr(8, text.size() - 9);
    }
};

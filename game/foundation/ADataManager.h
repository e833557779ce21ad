#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "engine/assets/JsonFields.h"
#include "engine/core/Fields.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/TypeNames.h"

/// A one-field record wrapping a list, for the array forms of the store.
template <class T>
struct ObjectJson {
    std::vector<T> array;

    void Fields(engine::FieldVisitor& f) { f("array", array); }
};

/// The game's access to the key-value store. Every key is stored as `_prefix` + key + `_version`
/// ("LEVEL" under LEVEL1). Booleans are stored as the integers 1 and 0, records as compact JSON text
/// (members in declared order, enumerations as integers).
class ADataManager {
public:
    static std::string GetKey(const std::string& key);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);

    /// The stored integer; `defaultValue` when the key is absent. A value of another type (or one that
    /// is not a readable integer) gives `defaultValue`; the first such read of a key in a run logs an
    /// error naming the stored key.
    static int GetInt(const std::string& key, int defaultValue);
    /// Whether the key holds a readable integer.
    static bool HoldsInt(const std::string& key);
    static void SetInt(const std::string& key, int value);
    /// True exactly when the stored integer is 1; `defaultValue` when the key is absent.
    static bool GetBool(const std::string& key, bool defaultValue);
    static void SetBool(const std::string& key, bool value);
    static float GetFloat(const std::string& key, float defaultValue);
    static void SetFloat(const std::string& key, float value);
    /// `value` is the default.
    static std::string GetString(const std::string& key, const std::string& value);
    static void SetString(const std::string& key, const std::string& value);

    /// The record read from the JSON text under `key` (`value` is the default text, "{}" for a record of
    /// defaults). A text that is not valid for T logs an error naming the key and gives a T of defaults.
    template <class T>
    static T GetObject(const std::string& key, const std::string& value) {
        const std::string text = GetString(key, value);
        T record{};
        std::string error;
        if constexpr (engine::HasFields<T>) {
            if (engine::ReadRecordJson(text, record, error)) return record;
        } else {
            engine::Json doc = engine::Json::parse(text, nullptr, false);
            if (doc.is_discarded()) {
                error = "invalid JSON";
            } else {
                try {
                    return doc.template get<T>();
                } catch (const engine::Json::exception& e) {
                    error = e.what();
                }
            }
        }
        engine::Log::Error(
            "[ADataManager] The text stored under '{}' is not a valid {} ({}); using its defaults",
            GetKey(key), engine::ShortTypeName<T>(), error);
        return T{};
    }

    /// Writes `value` as compact JSON text under `key`.
    template <class T>
    static void SetObject(const std::string& key, const T& value) {
        if constexpr (engine::HasFields<T>) {
            T copy = value;
            // Records saved during play (achievements) are written into kept text.
            std::string& text = RecordText();
            if (!engine::SimpleRecordWriter::Write(copy, text)) text = engine::WriteRecordJson(copy);
            SetStoredString(key, text);
        } else {
            SetString(key, engine::JsonText(engine::Json(value)));
        }
    }

    template <class T>
    static std::vector<T> GetArray(const std::string& key, const std::string& value) {
        return GetObject<ObjectJson<T>>(key, value).array;
    }
    template <class T>
    static void SetArray(const std::string& key, const std::vector<T>& value) {
        SetObject(key, ObjectJson<T>{value});
    }

    /// Erases the whole store (every key, whatever its prefix or version) when `forceDeletion`.
    static void DeleteAll(bool forceDeletion);
    /// Asks the store to write itself to disk now.
    static void ForceSave();

    /// Room for the record of `key` before it is saved during play: its key, its text and its entry in
    /// the store when it has none yet, so that saving it takes nothing from the heap.
    static void ReserveRecord(const std::string& key);

private:
    static std::string& RecordText();
    /// SetString without a new text for the stored key.
    static void SetStoredString(const std::string& key, std::string_view value);
    /// The store's key of `key`, in kept text.
    static std::string& StoredKey(const std::string& key);

    static const int _version;
    static const std::string _prefix;
};

#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/JsonFields.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/TypeNames.h"

/// Assets by name, in the order they were added; a name added again keeps its place and takes the
/// later asset.
template <class T>
using AssetDictionary = nlohmann::ordered_map<std::string, engine::Ref<T>>;

/// The game's loaders of shipped assets by resource path.
class AResourcesManager {
public:
    /// The asset of type T at `path`, or nullptr.
    template <class T>
    static T* Load(const std::string& path) {
        return engine::Resources::Load<T>(path);
    }

    /// Every asset of type T under the folder `path`, keyed by asset name (a later asset of the same
    /// name replaces an earlier one).
    template <class T>
    static AssetDictionary<T> LoadDictionary(const std::string& path) {
        AssetDictionary<T> dictionary;
        for (T* asset : engine::Resources::LoadAll<T>(path))
            dictionary[asset->name()] = engine::Ref<T>(asset);
        DebugLog("[" + path + "] : " + std::to_string(dictionary.size()) + " " + engine::ShortTypeName<T>() +
                 " load !");
        return dictionary;
    }

    /// The assets `path` + startIndex, `path` + (startIndex + 1), ... up to the first number without one.
    template <class T>
    static std::vector<engine::Ref<T>> LoadIterator(const std::string& path, int startIndex) {
        std::vector<engine::Ref<T>> list;
        for (int i = startIndex;; ++i) {
            T* asset = engine::Resources::Load<T>(path + std::to_string(i));
            if (!engine::IsAlive(asset)) break;
            list.emplace_back(asset);
        }
        DebugLog("[" + path + "] : " + std::to_string(list.size()) + " " + engine::ShortTypeName<T>() +
                 " load !");
        return list;
    }

    /// The record read from the JSON text asset `file`; T's defaults when there is none (or when its
    /// text is not valid for T, with an error).
    template <class T>
    static T LoadJson(const std::string& file) {
        engine::TextAsset* text = engine::Resources::Load<engine::TextAsset>(file);
        if (!text) {
            DebugLog("[JSON]: " + file + " not found !");
            return T{};
        }
        T record{};
        std::string error;
        if (!engine::ReadRecordJson(text->text(), record, error)) {
            engine::Log::Error("[KV - Ressource Loader] {}: {}", file, error);
            return T{};
        }
        return record;
    }

    /// Assets stay loaded for the run; kept for the callers of the host's API.
    static void UnloadUnusedAssets() { engine::Resources::UnloadUnusedAssets(); }

    /// The configuration's debug-log switches (`activeLogs`); bit 0 (`LKResourceLoad`) enables the
    /// loader line. Reads `activeLogsSource` (0, all off, when none is set).
    static int ActiveLogs();
    /// Where `ActiveLogs` reads from: the hub points it at its configuration when it wakes (reset for
    /// every run).
    static std::function<int()> activeLogsSource;

private:
    static void DebugLog(const std::string& message);
};

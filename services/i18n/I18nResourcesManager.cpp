/*
 * Loads the translation tables and answers text and flag lookups by language code. Awake builds
 * one table per code found under "I18n", first from its own asset, then from the base asset of the
 * same code, both through MergeTable. Text lookups then read only these tables, while sprites are
 * loaded by path on request.
 */
#include "services/i18n/I18nResourcesManager.h"

#include <nlohmann/json.hpp>

#include "engine/assets/Resources.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Sprite.h"
#include "game/foundation/AResourcesManager.h"

namespace {
const engine::TypeRegistration<I18nResourcesManager, BaseManager> kType{"I18nResourcesManager"};

// Appends the texts of a JSON object of texts, keeping the keys already present. Anything else counts
// as an empty table: one error names the resource, and the other tables still load.
void MergeTable(I18nResourcesManager::Table& into, const std::string& text, const std::string& resourcePath) {
    // The last argument turns a parse error into a discarded value instead of an exception;
    // is_object is false for it, so bad syntax takes the same error path as a wrong shape.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(text, nullptr, false);
    bool valid = json.is_object();
    if (valid)
        for (const auto& [key, value] : json.items())
            if (!value.is_string()) valid = false;
    if (!valid) {
        engine::Log::Error("[KVManager.i18nManager] {} is not a JSON object of texts: read as empty",
                           resourcePath);
        return;
    }
    // Reached only once every value has been checked, so a bad table is never half merged. An
    // existing key is left alone: if the first table has "A" and the base has "A" and "B", only
    // "B" is added.
    for (const auto& [key, value] : json.items()) into.emplace(key, value.get<std::string>());
}
}  // namespace

void I18nResourcesManager::Awake() {
    const auto assets = AResourcesManager::LoadDictionary<engine::TextAsset>("I18n");
    for (const auto& [code, asset] : assets) {
        // The entry is created even when the asset is null, so the language still counts as having
        // a table.
        Table& table = i18ns[code];
        table.clear();
        if (asset) MergeTable(table, asset->text(), engine::Resources::PathOf(asset.get()));
        const std::string basePath = "I18nBase/" + code;
        if (engine::TextAsset* base = AResourcesManager::Load<engine::TextAsset>(basePath))
            MergeTable(table, base->text(), basePath);
    }
}

const I18nResourcesManager::Table* I18nResourcesManager::GetStrings(std::string_view lang) const {
    const auto it = i18ns.find(lang);
    return it == i18ns.end() ? nullptr : &it->second;
}

std::string I18nResourcesManager::GetString(const std::string& key, std::string_view lang,
                                            engine::GameObject* debugObject) const {
    const Table* table = GetStrings(lang);
    if (!table) return key;
    if (const auto it = table->find(key); it != table->end()) return it->second;
    // A table rejected by MergeTable has already had its error, so lookups in an empty one do not
    // log another for each key.
    if (table->empty()) return key;
    // The engine's log has no context object, so `debugObject` cannot be attached to the line.
    (void)debugObject;
    engine::Log::Error("[KVManager.i18nManager] Couldn't find the {} translation for \"{}\"", lang, key);
    return key;
}

engine::Sprite* I18nResourcesManager::GetSprite(std::string_view lang) const {
    return AResourcesManager::Load<engine::Sprite>("Sprites/I18n/" + std::string(lang));
}

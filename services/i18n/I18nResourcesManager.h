#pragma once

#include <string>
#include <string_view>

#include "services/BaseManager.h"
#include "services/StringMap.h"

namespace engine {
class GameObject;
class Sprite;
}  // namespace engine

/// The localisation tables: one per language, each completed by its optional base table.
class I18nResourcesManager : public BaseManager {
public:
    using Table = StringMap<std::string>;

    /// Merged tables by language code; filled when the manager wakes.
    StringMap<Table> i18ns;

    int ExecutionOrder() const override { return -15; }
    void Awake() override;

    /// The table of `lang`, or nullptr when none shipped.
    const Table* GetStrings(std::string_view lang) const;
    /// The text of `key` in `lang`; the key itself when there is no table, the table is empty or the key
    /// is missing (the last one is logged, pointing at `debugObject` when given).
    std::string GetString(const std::string& key, std::string_view lang,
                          engine::GameObject* debugObject) const;
    /// The flag of `lang` ("Sprites/I18n/" + lang), or nullptr.
    engine::Sprite* GetSprite(std::string_view lang) const;
};

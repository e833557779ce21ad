/*
 * Gives static access to the preference store of whichever engine is current, and chooses where
 * that store's file lies. Each PlayerPrefs call looks the module up anew through Store and passes
 * the request to its PrefsDatabase. The typed reads there answer with an empty optional for an
 * absent or differently typed key, which the getters turn into the caller's default.
 */
#include "engine/storage/PlayerPrefs.h"

#include <cstdlib>

namespace engine {

namespace {
PrefsDatabase& Store() {
    return Engine::Current().Module<PrefsModule>().database();
}
}  // namespace

PrefsModule::PrefsModule(Engine& engine)
    : _database(std::make_unique<PrefsDatabase>(StorePath(engine.settings()))) {}

std::filesystem::path PrefsModule::StorePath(const EngineSettings& settings) {
    if (!settings.dataDir.empty()) return settings.dataDir / "prefs.sqlite";
    std::filesystem::path base;
    // A variable set to empty text counts as unset. Without XDG_DATA_HOME, HOME=/home/u gives the
    // base /home/u/.local/share; with neither, the system's temporary folder is used.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".local" / "share";
    } else {
        base = std::filesystem::temp_directory_path();
    }
    return base / "kvrunner" / "prefs.sqlite";
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
    Store().SetInt(key, value);
}
int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
    return Store().GetInt(key).value_or(defaultValue);
}
void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Store().SetFloat(key, value);
}
float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    return Store().GetFloat(key).value_or(defaultValue);
}
void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Store().SetString(key, value);
}
void PlayerPrefs::ReserveText(std::string_view key, std::size_t size) {
    Store().ReserveText(key, size);
}
std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    auto value = Store().GetString(key);
    return value ? std::move(*value) : std::string(defaultValue);
}
bool PlayerPrefs::HoldsInt(std::string_view key) {
    // An int row whose value was out of range or not an integer counts as not held, although its
    // key exists.
    return Store().GetInt(key).has_value();
}
bool PlayerPrefs::HasKey(std::string_view key) {
    return Store().HasKey(key);
}
bool PlayerPrefs::FirstWrongTypeRead(std::string_view key) {
    return Store().FirstWrongTypeRead(key);
}
void PlayerPrefs::DeleteKey(std::string_view key) {
    Store().DeleteKey(key);
}
void PlayerPrefs::DeleteAll() {
    Store().DeleteAll();
}
void PlayerPrefs::Save() {
    Store().Save();
}

}  // namespace engine

/*
 * Looks for missing content at start-up and turns each gap into a line of text that names the
 * place to mend. Services inspects the hub object and its manager slots, and GameScene inspects
 * the active scene through the static KVBehaviour slots plus the character templates. Both gather
 * every fault into a list instead of stopping at the first, and an empty list means the check
 * passed. They return early only when the hub or the whole scene is absent, because the later
 * tests would then have nothing to look at.
 */
#include "app/ContentChecks.h"

#include <fmt/format.h>

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "game/maps/ResourcesManager.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "services/KVConfig.h"
#include "services/KVManager.h"
#include "services/abtesting/ABTestingManager.h"
#include "services/ads/AdsManager.h"
#include "services/analytics/AnalyticsManager.h"
#include "services/analytics/RequestManager.h"
#include "services/bridges/FBManager.h"
#include "services/bridges/MmpManager.h"
#include "services/consent/GdprManager.h"
#include "services/consent/NoInternetManager.h"
#include "services/consent/PushNotificationManager.h"
#include "services/data/KVDataManager.h"
#include "services/haptics/VibrationManager.h"
#include "services/i18n/I18nManager.h"
#include "services/settings/SettingManager.h"
#include "services/sound/SoundManager.h"

namespace ContentChecks {

namespace {

constexpr const char* kScene = "Scenes/Game.json";
constexpr const char* kHub = "Resources/KVManager.json";

// Dereferences the GAME slot without a test, so the caller must have found it set. Adds one line
// per empty screen field, so a Game with two screens missing gives two faults.
void CheckScreens(std::vector<std::string>& faults) {
    Game* game = KVBehaviour::GAME.get();
    // Each field name is paired with whether its reference is set, so the message can name the
    // exact field to fill in.
    const std::pair<const char*, bool> screens[] = {{"menuHome", bool(game->menuHome)},
                                                    {"menuGame", bool(game->menuGame)},
                                                    {"menuLose", bool(game->menuLose)},
                                                    {"menuWin", bool(game->menuWin)}};
    for (const auto& [field, present] : screens)
        if (!present)
            faults.push_back(fmt::format("{}: object '{}', component 'Game', field '{}': no screen", kScene,
                                         game->gameObject()->name(), field));
}

// Needs the RESOURCESMANAGER slot to be set, as the caller makes sure. An empty list and an empty
// entry are separate faults.
void CheckMaps(std::vector<std::string>& faults) {
    ResourcesManager* maps = KVBehaviour::RESOURCESMANAGER.get();
    // Shared start of both messages below; the entry number is added only when one entry is at
    // fault.
    const std::string where = fmt::format("{}: object '{}', component 'ResourcesManager', field 'mapOrder'",
                                          kScene, maps->gameObject()->name());
    if (maps->mapOrder.empty()) faults.push_back(where + ": no map");
    // Entries count from 0: with three entries and the middle one unset, the fault reads "entry
    // 1". An empty list skips the loop, so it gives just the one fault above.
    for (size_t i = 0; i < maps->mapOrder.size(); ++i)
        if (!maps->mapOrder[i]) faults.push_back(fmt::format("{}, entry {}: no map", where, i));
}

// Judges one template. An object without a Character component passes untouched, so other objects
// may sit in the same folder; only a Character lacking an Animator on the same object is a fault.
void CheckCharacter(const engine::GameObject& original, std::vector<std::string>& faults) {
    if (!original.GetComponent<Character>() || original.GetComponent<engine::Animator>()) return;
    faults.push_back(fmt::format("Resources/{}.json: object '{}', component 'Character': no Animator",
                                 engine::Resources::PathOf(&original), original.name()));
}

}  // namespace

std::vector<std::string> Services() {
    KVManager* hub = KVManager::instance.get();
    // Everything below dereferences the hub, so its absence is the only fault returned.
    if (!hub) return {fmt::format("{}: the services hub didn't start (see the error above)", kHub)};
    std::vector<std::string> faults;
    // Named as in its file, not as its copy.
    const engine::GameObject* original = engine::Resources::Load<engine::GameObject>("KVManager");
    // Falls back to the live hub's name when the template can't be loaded, so the message still
    // names an object.
    const std::string where =
        fmt::format("{}: object '{}'", kHub, original ? original->name() : hub->gameObject()->name());
    if (!hub->kvConfig)
        faults.push_back(where + ", component 'KVManager', field 'kvConfig': no configuration asset");
    // The managers reach each other through these slots without a test.
    const std::pair<const char*, bool> managers[] = {
        {"ABTestingManager", hub->abTestingManager() != nullptr},
        {"AdsManager", hub->adsManager() != nullptr},
        {"AnalyticsManager", hub->analyticsManager() != nullptr},
        {"FBManager", hub->fbManager() != nullptr},
        {"GdprManager", hub->gdprManager() != nullptr},
        {"I18nManager", hub->i18nManager() != nullptr},
        {"MmpManager", hub->mmpManager() != nullptr},
        {"NoInternetManager", hub->noInternetManager() != nullptr},
        {"PushNotificationManager", hub->pushNotificationManager() != nullptr},
        {"RequestManager", hub->requestManager() != nullptr},
        {"SettingManager", hub->settingManager() != nullptr},
        {"SoundManager", hub->soundManager() != nullptr},
        {"VibrationManager", hub->vibrationManager() != nullptr},
        {"KVDataManager", hub->dataManager() != nullptr},
    };
    // Each empty slot gives its own line, so one start shows all the managers that are missing.
    for (const auto& [type, present] : managers)
        if (!present) faults.push_back(fmt::format("{}: no active {} below the hub", where, type));
    // Logged rather than added to the faults, so the game still starts. A missing sound manager
    // was already counted by the loop above, hence the null test here.
    if (SoundManager* sound = hub->soundManager(); sound && !sound->pfSoundElement)
        engine::Log::Warning(
            "{}: object '{}', component 'SoundManager', field 'pfSoundElement': no effect "
            "source; sound effects stay silent",
            kHub, sound->gameObject()->name());
    return faults;
}

std::vector<std::string> GameScene() {
    // A scene file that failed to load has said why; what it lacks then says nothing more.
    if (engine::SceneManager::GetActiveScene().rootCount() == 0)
        return {fmt::format("{}: the game scene couldn't be loaded (see the errors above)", kScene)};
    std::vector<std::string> faults;
    // Holds the fault list by reference and appends to it at once, so the faults keep the order of
    // the checks below.
    const auto missing = [&](const char* type, const char* role) {
        faults.push_back(fmt::format("{}: no object with a {} component ({})", kScene, type, role));
    };
    // The slot is tested first because CheckScreens relies on it; without a Game there is one
    // fault, not four more about its screens.
    if (KVBehaviour::GAME) {
        CheckScreens(faults);
    } else {
        missing("Game", "the level flow");
    }
    if (!KVBehaviour::DATAMANAGER) missing("DataManager", "the saved progress");
    if (KVBehaviour::RESOURCESMANAGER) {
        CheckMaps(faults);
    } else {
        missing("ResourcesManager", "the map choice");
    }
    if (!KVBehaviour::PLAYER) missing("Player", "the player");
    // Checks the templates under Resources/Characters, not copies in the scene, so a broken
    // character is found even if no level has used it yet.
    for (engine::GameObject* character : engine::Resources::LoadAll<engine::GameObject>("Characters"))
        CheckCharacter(*character, faults);
    return faults;
}

}  // namespace ContentChecks

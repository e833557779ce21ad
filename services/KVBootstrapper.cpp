#include "services/KVBootstrapper.h"

#include <filesystem>

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "services/KVManager.h"

namespace {

constexpr const char* kTemplate = "KVManager";
constexpr const char* kTemplateFile = "Resources/KVManager.json";

// Every manager reaches the hub through its static slot while it wakes: without the hub's own component
// the first of them would stop the game, so such a template is refused before anything wakes.
bool HasHub(engine::GameObject& hub) {
    return hub.GetComponent<KVManager>() != nullptr;
}

}  // namespace

void KVBootstrapper::ExecuteKVManager() {
    engine::GameObject* original = engine::Resources::Load<engine::GameObject>(kTemplate);
    if (!original) {
        std::error_code ec;
        if (std::filesystem::exists(engine::Resources::Root() / "KVManager.json", ec)) {
            engine::Log::Error("[KV] {}: the services template \"{}\" couldn't be loaded (see above)",
                               kTemplateFile, kTemplate);
        } else {
            engine::Log::Error("[KV] {}: the services template \"{}\" is missing from the resources",
                               kTemplateFile, kTemplate);
        }
        return;
    }
    if (!HasHub(*original)) {
        engine::Log::Error("[KV] {}: object '{}': no KVManager component", kTemplateFile, original->name());
        return;
    }
    engine::GameObject* hub = engine::Instantiate(original);
    engine::SceneManager::DontDestroyOnLoad(hub);
}

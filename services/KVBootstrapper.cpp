#include "services/KVBootstrapper.h"

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

void KVBootstrapper::ExecuteKVManager() {
    engine::GameObject* original = engine::Resources::Load<engine::GameObject>("KVManager");
    if (!original) {
        engine::Log::Error("[KV] the services template \"KVManager\" is missing from the resources");
        return;
    }
    engine::GameObject* hub = engine::Instantiate(original);
    engine::SceneManager::DontDestroyOnLoad(hub);
}

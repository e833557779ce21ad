/*
 * Decides which map template the next level uses. Awake first brings the random draw's lower bound
 * into range, and GetMap relies on that bound later. A choice is stored in mapLast and returned
 * unchanged until mapLast is cleared elsewhere.
 */
#include "game/maps/ResourcesManager.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "game/foundation/AResourcesManager.h"
#include "game/maps/Map.h"
#include "game/progress/DataManager.h"

using namespace engine;

namespace {
const TypeRegistration<ResourcesManager, KVBehaviour> kType{"ResourcesManager"};
const KVBehaviour::SceneSlot<ResourcesManager> kSlot{KVBehaviour::RESOURCESMANAGER};
}

void ResourcesManager::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("forceMap", forceMap);
    f("ignoreFirstMapRandom", ignoreFirstMapRandom);
    f("numberMapsControl", numberMapsControl);
    f("mapOrder", mapOrder);
}

void ResourcesManager::Awake() {
    KVBehaviour::Awake();
    _maps.assign(mapOrder.size(), Ref<Map>());
    const int n = static_cast<int>(mapOrder.size());
    if (n > 0 && (ignoreFirstMapRandom < 0 || ignoreFirstMapRandom >= n)) {
        // With 5 maps, 7 becomes 4 and -2 becomes 0, so the random draw in GetMap starts at an
        // existing entry.
        const int clamped = std::clamp(ignoreFirstMapRandom, 0, n - 1);
        Log::Warning("[ResourcesManager] object '{}': ignoreFirstMapRandom {} is outside the {} maps of "
                     "mapOrder; using {}",
                     gameObject()->name(), ignoreFirstMapRandom, n, clamped);
        ignoreFirstMapRandom = clamped;
    }
}

Map* ResourcesManager::GetMap() {
    if (mapLast) return mapLast.get();
    const int n = static_cast<int>(mapOrder.size());
    if (n == 0) return nullptr;
    // Without a data manager the choice goes on with the default level.
    const int level = DATAMANAGER ? DATAMANAGER->GetLevel() : DataManager::DEFAULT_LEVEL;
    // With 10 maps, level 3 takes index 2, while level 11 and any level below 1 go to the random
    // draw.
    const int index = level >= 1 && level - 1 < n ? level - 1 : Random::Range(ignoreFirstMapRandom, n);
    mapLast = mapOrder[static_cast<size_t>(index)];
    return mapLast.get();
}

Map* ResourcesManager::_GetMap(int num) {
    const size_t i = static_cast<size_t>(num % static_cast<int>(_maps.size()));
    if (!_maps[i]) _maps[i] = AResourcesManager::Load<Map>(PATH_MAP + "Map" + std::to_string(i));
    return _maps[i].get();
}

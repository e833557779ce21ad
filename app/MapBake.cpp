#include "app/MapBake.h"

#include <memory>

#include "engine/assets/Instantiate.h"
#include "engine/core/Engine.h"
#include "engine/nav/NavMeshSurface.h"
#include "game/core/KVBehaviour.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"

using namespace engine;

namespace {

bool BakeForm(GameObject* original, bool easy, NavMeshData& out) {
    // Placed as the game places a level's map, so that its colliders are where a level has them.
    GameObject* map = Instantiate(original, KVBehaviour::GAME->transform());
    if (Map* m = map->GetComponent<Map>(); m && easy) m->Easy();
    // The map's first frame: its objects settle into the form a level plays.
    Engine::Current().Frame(0.0f);
    auto* surface = map->GetComponent<NavMeshSurface>();
    const bool baked = surface && surface->Bake(out);
    Object::DestroyImmediate(map);
    return baked;
}

}  // namespace

bool BakeMapNavMesh(GameObject* original, NavMeshData& out) {
    if (!original || !KVBehaviour::GAME) return false;
    if (!BakeForm(original, false, out)) return false;
    out.otherForms.clear();
    if (!original->GetComponent<Map>()) return true;
    auto easy = std::make_unique<NavMeshData>();
    if (BakeForm(original, true, *easy) && easy->sourceChecksum != out.sourceChecksum)
        out.otherForms.push_back(std::move(easy));
    return true;
}

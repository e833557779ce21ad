/*
 * Tracks a level's living samurai, switches the level to its easier form and finds the nearest
 * checkpoint. Awake fills the samurai list, then listens for kills to shorten it until OnDestroy,
 * and readies the copies that the pieces ask for. Start and Easy share `_easy`, so they may run in
 * either order.
 */
#include "game/maps/Map.h"

#include <algorithm>

#include "engine/assets/CopyPlan.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "game/enemies/Samurai.h"
#include "game/foundation/KVTool.h"

using namespace engine;

namespace {
const TypeRegistration<Map, KVBehaviour> kType{"Map"};
}

void Map::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("_objectsToHide", _objectsToHide);
    f("_objectsToShow", _objectsToShow);
    f("_checkpointContainer", _checkpointContainer);
    f("samuraiParent", samuraiParent);
    f("coinsPos", coinsPos);
    f("coin", coin);
    f("coinPosIndex", coinPosIndex);
    f("tRoofs", tRoofs);
}

void Map::Awake() {
    KVBehaviour::Awake();
    if (samuraiParent) {
        std::vector<Samurai*> found = samuraiParent->gameObject()->GetComponentsInChildren<Samurai>(false);
        samurais.assign(found.begin(), found.end());
    }
    // Bound to the map as well, so a map destroyed without its OnDestroy is never called.
    _samuraiKilledToken = Samurai::onSamuraiKilled.Add(this, [this](Samurai* s) { OnSamuraiKilled(s); });
    ReadyCopies();
}

void Map::ReadyCopies() {
    // One plan gathers the requests of all pieces before a single Prepare. A TNT asks for 1
    // explosion; a DamagingParticle emitting 10 per second, without bursts and with room for 20
    // particles, asks for 10 × 2 + 1 = 21 effects.
    CopyPlan plan;
    for (const KVBehaviour* piece : gameObject()->GetComponentsInChildren<KVBehaviour>(true))
        piece->PlanCopies(plan);
    plan.Prepare();
}

void Map::OnDestroy() {
    KVBehaviour::OnDestroy();
    Samurai::onSamuraiKilled.Remove(_samuraiKilledToken);
}

void Map::OnSamuraiKilled(Samurai* samurai) {
    // The kill event is shared by all maps, so a samurai missing from this list is ignored.
    auto it = std::find_if(samurais.begin(), samurais.end(),
                           [samurai](const Ref<Samurai>& s) { return s.get() == samurai; });
    if (it != samurais.end()) samurais.erase(it);
}

void Map::Start() {
    // When Easy ran first, hiding these objects now would undo it.
    if (_easy) return;
    for (const Ref<GameObject>& go : _objectsToShow)
        if (go) go->SetActive(false);
}

void Map::Easy() {
    _easy = true;
    for (const Ref<GameObject>& go : _objectsToHide)
        if (go) go->SetActive(false);
    // Showing comes last, so an object in both lists ends up active.
    for (const Ref<GameObject>& go : _objectsToShow)
        if (go) go->SetActive(true);
}

Transform* Map::GetCheckpoint(const glm::vec3& position) const {
    std::vector<Transform*> checkpoints;
    if (_checkpointContainer) {
        const auto& children = _checkpointContainer->children();
        checkpoints.assign(children.begin(), children.end());
    }
    return KVTool::GetClosestTransform(checkpoints, position);
}

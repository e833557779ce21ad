#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/core/KVBehaviour.h"

class Samurai;

/// The root of a level map: the course, its samurai, its checkpoints and its finish line. Keeps the list
/// of the map's living samurai, answers the checkpoint nearest to a position and switches the map to its
/// easier form for a retry. When it wakes it readies, in the copy pool, the copies its pieces make during
/// play (see `KVBehaviour::PlanCopies`): as many of each template as its pieces can have live at once,
/// bounded by `engine::CopyPlan::kMaxPerTemplate`, so that a first play takes nothing from the heap.
class Map : public KVBehaviour {
public:
    // Level data.
    /// Removed by the easier form.
    std::vector<engine::Ref<engine::GameObject>> _objectsToHide;
    /// Present only in the easier form: hidden from the first frame unless `Easy` ran first.
    std::vector<engine::Ref<engine::GameObject>> _objectsToShow;
    /// Its direct children are the checkpoints, in child order.
    engine::Ref<engine::Transform> _checkpointContainer;
    /// The map's samurai sit below it.
    engine::Ref<engine::Transform> samuraiParent;
    std::vector<engine::Ref<engine::Transform>> coinsPos;
    engine::Ref<engine::GameObject> coin;
    std::vector<int> coinPosIndex;
    engine::Ref<engine::Transform> tRoofs;

    /// The living samurai, in hierarchy order; a samurai is dropped when it dies.
    std::vector<engine::Ref<Samurai>> samurais;

    void Fields(engine::FieldVisitor& f) override;

    /// The checkpoint nearest to `position` (world), the first of equals; nullptr without checkpoints.
    engine::Transform* GetCheckpoint(const glm::vec3& position) const;
    /// Switches to the easier form: hides the objects to hide, shows the objects to show, for good.
    void Easy();

    void Awake() override;
    void OnDestroy() override;

protected:
    void Start() override;

private:
    void ReadyCopies();
    void OnSamuraiKilled(Samurai* samurai);

    bool _easy = false;
    engine::ListenerToken _samuraiKilledToken;
};

#pragma once

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/core/KVBehaviour.h"

class Map;

/// Chooses the level map for the saved level and remembers the choice, so that a lost level replays the
/// same map until it is won or skipped. One per scene, reached through `KVBehaviour::RESOURCESMANAGER`.
class ResourcesManager : public KVBehaviour {
public:
    /// The resource folder of the numbered map templates.
    static inline const std::string PATH_MAP = "Maps/";

    // Level data.
    engine::Ref<Map> forceMap;
    /// The lowest index a random choice may take; the maps before it come only at their own levels.
    int ignoreFirstMapRandom = 0;
    int numberMapsControl = 0;
    /// The maps in level order: entry i is the map of level i + 1.
    std::vector<engine::Ref<Map>> mapOrder;

    /// The template chosen for the level in progress; none until the first choice, cleared by a win or
    /// a skip.
    engine::Ref<Map> mapLast;

    int ExecutionOrder() const override { return -1; }
    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;

    /// The map template to create for the next Home: the remembered one while set, else the saved
    /// level's own map up to the end of `mapOrder`, else a random one from `ignoreFirstMapRandom` on;
    /// none when `mapOrder` is empty (the start-up checks refuse such a scene).
    Map* GetMap();

private:
    /// The template "Maps/Map<num mod n>", loaded once.
    Map* _GetMap(int num);

    std::vector<engine::Ref<Map>> _maps;
};

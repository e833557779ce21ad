#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "game/core/KVBehaviour.h"

/// A lever set off by a damaging object ("Killer") or by an object carrying a particle effect: the lever
/// turns, then a row of walls sinks (type 0) or the course's movers slow down and stop (type 1). It
/// activates once; every contact knocks on it.
class ObstacleInteractif : public KVBehaviour {
public:
    enum Type { LowerWalls = 0, StopMovers = 1 };

    /// The lever that turns.
    engine::Ref<engine::GameObject> turnParent;
    bool hasActivated = false;
    /// Euler angles (degrees) added to the lever's rotation.
    glm::vec3 turn{0.0f};
    /// How far the first wall goes (along minus this vector); each next wall goes `mul` steps further.
    glm::vec3 dist{0.0f};
    /// 0: lower the walls; 1: stop the movers; any other value: only the lever turns.
    int type = 0;
    /// The walls (type 0) or the movers (type 1).
    std::vector<engine::Ref<engine::GameObject>> obst;
    /// Step of the per-wall multiplier.
    int mul = 0;

    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;

    /// Activates the obstacle; does nothing once it has been activated.
    void GetActived();

protected:
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void LowerTheWalls();
    void StopTheMovers();
    void PlayObstacleSound(const char* soundName);

    std::string _soundKey;
};

#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"

class Cam;
class Game;

namespace kvtest {

/// A new detached object under `parent` at a local position (templates and scenes built in code).
engine::GameObject* DetachedChild(engine::GameObject* parent, const std::string& name,
                                  const glm::vec3& localPosition = glm::vec3(0.0f));

/// The camera rig as the game scene has it (camera with its brain, the two virtual cameras and the
/// target), detached; attach it with the other roots.
engine::GameObject* BuildCamRig(Cam*& cam, const glm::vec3& targetPosition = glm::vec3(0.0f));

/// The four screens of `game` as plain placeholder screens under `gameRoot`.
void AddPlaceholderScreens(Game* game, engine::GameObject* gameRoot);

}  // namespace kvtest

#pragma once

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "services/StringMap.h"

namespace engine {
class AudioClip;
}

/// The sound clips by name, loaded once from "Sounds/Effects" and "Sounds/Musics" when it wakes.
class SoundResourcesManager : public engine::Behaviour {
public:
    StringMap<engine::Ref<engine::AudioClip>> effects;
    StringMap<engine::Ref<engine::AudioClip>> musics;

    int ExecutionOrder() const override { return -15; }
    void Awake() override;
};

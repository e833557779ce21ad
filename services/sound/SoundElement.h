#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"

namespace engine {
class AudioSource;
}

/// One pooled effect source of the sound manager, kept per entry key and reused.
class SoundElement : public engine::Behaviour {
public:
    /// The audio source on the template.
    engine::Ref<engine::AudioSource> audioSource;
    /// Scaled game time (seconds) before which this entry does not play again.
    double time = 0.0;
    /// Run when the object is destroyed.
    engine::Event<> onDestroyAction;
    /// Its entry key holds the caller's own key (an object's instance id), not the sound name alone.
    bool callerKeyed = false;

    void Fields(engine::FieldVisitor& f) override;
    bool ResetForReuse() override;
    void OnDestroy() override;
};

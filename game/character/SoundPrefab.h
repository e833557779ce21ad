#pragma once

#include "engine/audio/AudioClip.h"
#include "game/core/KVBehaviour.h"

/// Plays its clip once when the object carrying it is created; each instance has its own key.
class SoundPrefab : public KVBehaviour {
public:
    /// Only the clip's name is used.
    engine::Ref<engine::AudioClip> audio;

    void Fields(engine::FieldVisitor& f) override;
    bool ResetForReuse() override { return KVBehaviour::ResetForReuse(); }

protected:
    void Start() override;
};

#pragma once

#include <glm/glm.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/math/AnimationCurve.h"

namespace engine {

enum class AudioRolloffMode { Logarithmic, Linear, Custom };

/// Plays clips at its object's position (it follows the object as it moves). `Play` plays `clip` (and
/// restarts it when it already plays); `PlayOneShot` plays a clip once beside whatever else the source
/// plays, so one-shots overlap. Playback runs in unscaled time. Disabling the source or deactivating
/// its object stops it.
class AudioSource : public Component {
public:
    Ref<AudioClip> clip;
    /// 0..1.
    float volume = 1.0f;
    /// Playback speed factor (1 normal).
    float pitch = 1.0f;
    /// Repeats `clip` (not the one-shots).
    bool loop = false;
    bool mute = false;
    /// Plays `clip` when the source is enabled.
    bool playOnAwake = true;
    /// 0 plain stereo (2D), 1 fully placed in the world (3D).
    float spatialBlend = 0.0f;
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    /// Within this distance (world units) the volume is full.
    float minDistance = 1.0f;
    /// Beyond this distance the volume no longer falls; the custom curve spans 0..maxDistance.
    float maxDistance = 500.0f;
    /// Custom roll-off: volume factor against distance / maxDistance (0..1).
    AnimationCurve customRolloff = AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f);

    void Play();
    /// Plays `oneShotClip` once at `volumeScale` × volume; overlaps anything the source already plays.
    void PlayOneShot(AudioClip* oneShotClip, float volumeScale = 1.0f);
    /// Pauses everything the source plays, one-shots included.
    void Pause();
    void UnPause();
    /// Stops everything the source plays, one-shots included.
    void Stop();
    /// True while `clip` or a one-shot plays and the source is not paused.
    bool isPlaying() const;
    /// Playback position of `clip` in seconds (0 when it does not play).
    float time() const;

    const AnimationCurve& GetCustomCurve() const { return customRolloff; }
    void SetCustomCurve(AnimationCurve curve) { customRolloff = std::move(curve); }

    /// Volume factor 0..1 of distance and roll-off at `listener` (world position), blended by
    /// `spatialBlend`.
    float Attenuation(const glm::vec3& listener) const;

    void Fields(FieldVisitor& f) override;
    /// What it plays is stopped when it is disabled; the rest is its fields.
    bool ResetForReuse() override { return Component::ResetForReuse(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    bool ReceivesFrameHooks() const override { return false; }
};

/// Where the sound is heard from. The first active listener counts; without one, 3D sources are heard
/// unattenuated.
class AudioListener : public Component {
public:
    bool ReceivesFrameHooks() const override { return false; }
    void OnEnable() override;
    void OnDisable() override;

    /// The master volume, 0..1.
    static float volume();
    static void SetVolume(float value);
};

}  // namespace engine

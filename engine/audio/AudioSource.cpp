/*
 * Turns play, pause and stop requests on a source into calls on the engine's mixer, which holds
 * the voices; the source itself keeps only settings. Starting a clip needs an active, enabled
 * source, while stopping, pausing and querying look the mixer up and do nothing, or report
 * silence, when there is none. Enabling may start the clip, and disabling or destroying stops
 * everything. Attenuation turns the distance to a listener into a volume factor. Listeners
 * register with the same mixer, whose master volume they expose.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"

namespace engine {

namespace {
const TypeRegistration<AudioSource, Component> kAudioSourceType{"AudioSource"};
const TypeRegistration<AudioListener, Component> kAudioListenerType{"AudioListener"};

// Yields nullptr without an engine or mixer, so a source disabled or destroyed during teardown can
// still call Stop.
AudioMixer* FindMixer() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->FindModule<AudioMixer>() : nullptr;
}
}  // namespace

void AudioSource::Play() {
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource: cannot play a disabled audio source ({})", gameObject()->name());
        return;
    }
    AudioMixer& mixer = AudioMixer::Current();
    // Ends only the main clip, so one-shots ring on. With a null clip, Play amounts to this stop.
    mixer.StopSource(*this, false);
    if (clip) mixer.Start(*this, *clip, false, 1.0f);
}

void AudioSource::PlayOneShot(AudioClip* oneShotClip, float volumeScale) {
    if (!oneShotClip) {
        Log::Warning("AudioSource: PlayOneShot was called with a null clip ({})", gameObject()->name());
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource: cannot play a disabled audio source ({})", gameObject()->name());
        return;
    }
    AudioMixer::Current().Start(*this, *oneShotClip, true, volumeScale);
}

void AudioSource::Pause() {
    if (auto* mixer = FindMixer()) mixer->SetPaused(*this, true);
}

void AudioSource::UnPause() {
    if (auto* mixer = FindMixer()) mixer->SetPaused(*this, false);
}

void AudioSource::Stop() {
    if (auto* mixer = FindMixer()) mixer->StopSource(*this, true);
}

bool AudioSource::isPlaying() const {
    auto* mixer = FindMixer();
    return mixer && mixer->IsPlaying(*this);
}

float AudioSource::time() const {
    auto* mixer = FindMixer();
    const AudioVoice* voice = mixer ? mixer->MainVoice(*this) : nullptr;
    return voice ? static_cast<float>(voice->position) : 0.0f;
}

float AudioSource::Attenuation(const glm::vec3& listener) const {
    float blend = Mathf::Clamp01(spatialBlend);
    if (blend <= 0.0f) return 1.0f;
    float d = glm::length(transform()->position() - listener);
    float lo = std::max(0.0f, minDistance), hi = std::max(lo, maxDistance);
    float att = 1.0f;
    switch (rolloffMode) {
        case AudioRolloffMode::Logarithmic:
            // With lo 1 and hi 500, distance 4 gives 0.25 and everything past 500 stays at 0.002.
            // A lo of 0 would silence every distance, so it counts as full volume instead.
            att = (d <= lo || lo <= 0.0f) ? 1.0f : lo / std::min(d, hi);
            break;
        case AudioRolloffMode::Linear:
            // With lo 1 and hi 5, distance 2 gives 0.75. Equal limits would divide by zero, so
            // they become a hard cut at lo.
            att = hi > lo ? Mathf::Clamp01((hi - d) / (hi - lo)) : (d <= lo ? 1.0f : 0.0f);
            break;
        case AudioRolloffMode::Custom:
            att = Mathf::Clamp01(customRolloff.Evaluate(hi > 0.0f ? std::min(d / hi, 1.0f) : 0.0f));
            break;
    }
    // Moves from full volume towards att: att 0.2 at blend 0.5 gives 0.6.
    return 1.0f + (att - 1.0f) * blend;
}

void AudioSource::OnEnable() {
    // Applies at each enable, not just the first, so re-enabling starts the clip from the
    // beginning.
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}
void AudioSource::OnDestroy() {
    Stop();
}

void AudioSource::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("clip", clip);
    f("volume", volume);
    f("pitch", pitch);
    f("loop", loop);
    f("mute", mute);
    f("playOnAwake", playOnAwake);
    f("spatialBlend", spatialBlend);
    f("rolloffMode", rolloffMode);
    f("minDistance", minDistance);
    f("maxDistance", maxDistance);
    f("customRolloff", customRolloff);
}

void AudioListener::OnEnable() {
    AudioMixer::Current().AddListener(this);
}
void AudioListener::OnDisable() {
    if (auto* mixer = FindMixer()) mixer->RemoveListener(this);
}

float AudioListener::volume() {
    return AudioMixer::Current().masterVolume;
}
void AudioListener::SetVolume(float value) {
    AudioMixer::Current().masterVolume = Mathf::Clamp01(value);
}

}  // namespace engine

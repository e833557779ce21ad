/*
 * Sums the mixer's voices into stereo float samples for an SDL output device. The main thread
 * keeps a private voice list in step with the mixer's, matched by id, and changes it under the
 * device lock because SDL runs the callback on its audio thread. Each voice takes its position
 * from the mixer once, when it joins; from then on mixing advances the cursor, and frame updates
 * change only gain, pause, loop and speed. Without a device the lock does nothing and the caller
 * drives the mixing.
 */
#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

namespace engine {

SdlAudioBackend::~SdlAudioBackend() {
    // A detached backend never started the SDL subsystem, so it has nothing to shut down. The
    // device must close before the members are destroyed, because the callback reads _voices.
    if (_device) {
        SDL_CloseAudioDevice(_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend(44100));
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = CHANNELS;
    want.samples = 1024;
    want.callback = &SdlAudioBackend::Callback;
    want.userdata = backend.get();
    SDL_AudioSpec got{};
    // Only the frequency may differ from the request; SDL converts the rest, so Mix can count on
    // stereo floats. The device opens paused, which leaves time to store the granted rate before
    // the first callback.
    backend->_device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!backend->_device) {
        if (error) *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    backend->_frequency = got.freq;
    SDL_PauseAudioDevice(backend->_device, 0);
    return backend;
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Detached(int frequency) {
    // At least 1, because Refresh divides by the frequency.
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(std::max(1, frequency)));
}

void SdlAudioBackend::Lock() {
    if (_device) SDL_LockAudioDevice(_device);
}

void SdlAudioBackend::Unlock() {
    if (_device) SDL_UnlockAudioDevice(_device);
}

void SdlAudioBackend::Refresh(Voice& v, const AudioVoice& voice) const {
    const AudioSource* source = voice.source.get();
    const AudioClip* clip = voice.clip.get();
    v.gain = voice.gain;
    v.paused = voice.paused;
    v.loop = !voice.oneShot && source && source->loop;
    // The sign is dropped: a pitch of -1 plays forwards at normal speed.
    const float pitch = source ? std::fabs(source->pitch) : 1.0f;
    const int clipRate = clip ? clip->frequency() : _frequency;
    // A 22050 Hz clip at pitch 1 on a 44100 Hz device steps 0.5, so each clip frame is output
    // twice; pitch 2 steps 1.0.
    v.step = static_cast<double>(clipRate) * pitch / static_cast<double>(_frequency);
}

// The clip must not be null; both callers check that, and that it has samples, first.
SdlAudioBackend::Voice SdlAudioBackend::MakeVoice(const AudioVoice& voice) const {
    const AudioClip* clip = voice.clip.get();
    Voice v;
    v.id = voice.id;
    v.clip = voice.clip;
    v.samples = clip->data().data();
    v.channels = std::max(1, clip->channels());
    v.frames = static_cast<int64_t>(clip->data().size()) / v.channels;
    v.cursor = voice.position * clip->frequency();
    Refresh(v, voice);
    return v;
}

void SdlAudioBackend::VoiceStarted(const AudioVoice& voice) {
    const AudioClip* clip = voice.clip.get();
    if (!clip || clip->data().empty()) return;
    const Voice v = MakeVoice(voice);
    Lock();
    _voices.push_back(v);
    Unlock();
}

void SdlAudioBackend::VoiceStopped(const AudioVoice& voice) {
    Lock();
    std::erase_if(_voices, [&](const Voice& v) { return v.id == voice.id; });
    Unlock();
}

void SdlAudioBackend::Update(const std::vector<AudioVoice>& voices) {
    Lock();
    // A clip destroyed under a voice must never be read again.
    std::erase_if(_voices, [](const Voice& v) { return !v.clip; });
    for (const AudioVoice& voice : voices) {
        auto known = std::find_if(_voices.begin(), _voices.end(), [&](const Voice& v) { return v.id == voice.id; });
        if (known != _voices.end()) {
            Refresh(*known, voice);
        } else if (voice.clip && !voice.clip->data().empty()) {
            // Started before this backend was installed (the music at boot): join where it is.
            _voices.push_back(MakeVoice(voice));
        }
    }
    Unlock();
}

void SdlAudioBackend::Callback(void* self, uint8_t* stream, int bytes) {
    auto* backend = static_cast<SdlAudioBackend*>(self);
    backend->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float) * CHANNELS));
}

void SdlAudioBackend::Mix(float* out, int frames) {
    std::memset(out, 0, sizeof(float) * static_cast<size_t>(frames) * CHANNELS);
    for (Voice& v : _voices) {
        if (v.paused || v.frames <= 0) continue;
        for (int i = 0; i < frames; ++i) {
            if (v.cursor >= static_cast<double>(v.frames)) {
                // The rest of the buffer stays as it is, and the voice remains listed until
                // VoiceStopped or Update removes it.
                if (!v.loop) break;
                // The remainder keeps the fraction, so looping does not drift: cursor 100.5 in a
                // 100-frame clip resumes at 0.5.
                v.cursor = std::fmod(v.cursor, static_cast<double>(v.frames));
            }
            const int64_t frame = static_cast<int64_t>(v.cursor);
            const float* s = v.samples + frame * v.channels;
            const float left = s[0];
            // Mono goes to both sides; channels past the second are not heard.
            const float right = v.channels > 1 ? s[1] : s[0];
            out[i * CHANNELS] += left * v.gain;
            out[i * CHANNELS + 1] += right * v.gain;
            v.cursor += v.step;
        }
    }
    // Clamped only after all voices are summed: 0.8 and 0.6 add up to 1.4 and go out as 1.0.
    for (int i = 0; i < frames * CHANNELS; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace engine

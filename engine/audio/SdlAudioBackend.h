#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"

namespace engine {

/// Sends the mixer's voices to the sound card through SDL2: each voice plays its clip from its start
/// (a voice already playing when the backend is installed joins at its position), at the gain, pitch
/// and pause state the mixer gives it each frame, looping when its source loops.
/// The device's callback runs on SDL's audio thread; the main thread changes the voices only with the
/// device locked.
class SdlAudioBackend : public AudioBackend {
public:
    /// Device format: stereo float samples.
    static constexpr int CHANNELS = 2;

    ~SdlAudioBackend() override;

    /// Opens the default output device; nullptr (and `error` says why) when there is none.
    static std::unique_ptr<SdlAudioBackend> Open(std::string* error = nullptr);
    /// A backend without a device, mixed by calling `Mix` (tests).
    static std::unique_ptr<SdlAudioBackend> Detached(int frequency);

    void VoiceStarted(const AudioVoice& voice) override;
    void VoiceStopped(const AudioVoice& voice) override;
    void Update(const std::vector<AudioVoice>& voices) override;

    /// Fills `frames` stereo frames of `out` with the sum of the voices and advances them.
    void Mix(float* out, int frames);
    int frequency() const { return _frequency; }
    /// Voices still sounding.
    int voiceCount() const { return static_cast<int>(_voices.size()); }

private:
    struct Voice {
        int id = 0;
        Ref<AudioClip> clip;  // checked on the main thread only
        const float* samples = nullptr;
        int64_t frames = 0;
        int channels = 1;
        double step = 1.0;  // clip frames per device frame
        double cursor = 0.0;
        float gain = 1.0f;
        bool loop = false;
        bool paused = false;
    };

    explicit SdlAudioBackend(int frequency) : _frequency(frequency) { _voices.reserve(32); }
    static void Callback(void* self, uint8_t* stream, int bytes);
    void Lock();
    void Unlock();
    void Refresh(Voice& v, const AudioVoice& voice) const;
    Voice MakeVoice(const AudioVoice& voice) const;

    uint32_t _device = 0;
    int _frequency = 44100;
    std::vector<Voice> _voices;
};

}  // namespace engine

#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Engine.h"
#include "engine/core/RecentEntries.h"

namespace engine {

class AudioSource;
class AudioListener;

/// One clip playing on a source.
struct AudioVoice {
    int id = 0;
    Ref<AudioSource> source;
    Ref<AudioClip> clip;
    /// Seconds into the clip.
    double position = 0.0;
    float volumeScale = 1.0f;
    bool oneShot = false;
    bool paused = false;
    /// Effective gain this frame: volume × scale × distance × master, 0 when muted.
    float gain = 0.0f;
    int startFrame = 0;
};

/// What a mixer reports to the device behind it. The headless backend records; the desktop window's
/// backend sends the voices to the sound card.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void VoiceStarted(const AudioVoice& /*voice*/) {}
    virtual void VoiceStopped(const AudioVoice& /*voice*/) {}
    /// After the voices advanced for this frame.
    virtual void Update(const std::vector<AudioVoice>& /*voices*/) {}
};

/// One start of a clip, as the recording backend saw it.
struct AudioPlayRecord {
    std::string clip;
    std::string source;
    int sourceId = 0;
    /// Scaled and unscaled game time of the start, seconds.
    double time = 0.0;
    double unscaledTime = 0.0;
    /// The source's volume times the one-shot scale.
    float volume = 1.0f;
    float pitch = 1.0f;
    bool oneShot = false;
    bool loop = false;
    /// Gain with distance, mute and master volume applied.
    float gain = 1.0f;
};

/// Records every start and stop (headless runs and tests).
class RecordingAudioBackend : public AudioBackend {
public:
    void VoiceStarted(const AudioVoice& voice) override;
    void VoiceStopped(const AudioVoice& voice) override;

    /// The latest starts, oldest first (at most the engine's `recorderCapacity`).
    const RecentEntries<AudioPlayRecord>& played() const { return _played; }
    /// Starts of a clip name.
    int CountPlayed(std::string_view clip) const;
    int stoppedCount() const { return _stopped; }
    void Clear() {
        _played.clear();
        _stopped = 0;
    }

private:
    RecentEntries<AudioPlayRecord> _played;
    int _stopped = 0;
};

/// The engine's audio module: the voices of every source, advanced once per frame in unscaled time,
/// the listener, the master volume and the clips loaded by path. Its backend is the recording one
/// until another is set.
class AudioMixer : public EngineModule {
public:
    explicit AudioMixer(Engine& engine);
    ~AudioMixer() override;

    static AudioMixer& Current();
    /// The recording backend of the current engine, or nullptr when another backend is set.
    static RecordingAudioBackend* Recorder();

    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& backend() { return *_backend; }

    void Start(AudioSource& source, AudioClip& clip, bool oneShot, float volumeScale);
    /// Stops the source's voices: all, or only the main clip.
    void StopSource(const AudioSource& source, bool oneShotsToo);
    void SetPaused(const AudioSource& source, bool paused);
    bool IsPlaying(const AudioSource& source) const;
    const AudioVoice* MainVoice(const AudioSource& source) const;
    const std::vector<AudioVoice>& voices() const { return _voices; }

    void AddListener(AudioListener* listener);
    void RemoveListener(AudioListener* listener);
    AudioListener* listener() const { return _listeners.empty() ? nullptr : _listeners.front(); }
    float masterVolume = 1.0f;

    AudioClip* LoadClip(const std::string& resourcePath);
    std::vector<AudioClip*> LoadClips(const std::string& folder);

private:
    void Step();
    float GainOf(const AudioVoice& voice) const;

    Engine& _engine;
    std::unique_ptr<AudioBackend> _backend;
    std::vector<AudioVoice> _voices;
    std::vector<AudioListener*> _listeners;
    int _nextVoice = 1;
    std::unordered_set<std::string> _reportedMissing;
};

}  // namespace engine

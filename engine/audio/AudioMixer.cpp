/*
 * Keeps the list of sounding voices and tells a replaceable backend about them. Start adds a voice
 * and announces it; Step, run in the Render phase, refreshes gains, advances positions and drops
 * finished voices before handing the rest to the backend. The mixer does the timing itself, so a
 * voice ends at the same point whichever backend is set. The default backend only records what was
 * started and counts what stopped.
 */
#include "engine/audio/AudioMixer.h"

#include "engine/assets/Resources.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
// Room kept in each recorded name: clip and object names are shorter.
constexpr size_t kRecordedNameRoom = 48;
}  // namespace

// ---- RecordingAudioBackend --------------------------------------------------------------------

void RecordingAudioBackend::VoiceStarted(const AudioVoice& voice) {
    const AudioSource* source = voice.source.get();
    const Engine& engine = Engine::Current();
    const size_t capacity = engine.settings().recorderCapacity;
    // The whole ring at once, its names' buffers included, so that recording allocates nothing while the
    // game plays.
    if (_played.empty())
        _played.Reserve(capacity, [](AudioPlayRecord& r) {
            r.clip.reserve(kRecordedNameRoom);
            r.source.reserve(kRecordedNameRoom);
        });
    // The record may have been used before, so each field below is written on both outcomes, and
    // names are assigned or cleared in place to keep their buffers.
    AudioPlayRecord& r = _played.Append(capacity);
    if (voice.clip) {
        r.clip.assign(voice.clip->name());
    } else {
        r.clip.clear();
    }
    if (source) {
        r.source.assign(source->gameObject()->name());
    } else {
        r.source.clear();
    }
    r.sourceId = source ? source->GetInstanceID() : 0;
    r.time = engine.time().time;
    r.unscaledTime = engine.time().unscaledTime;
    // The volume as requested, without the clamp, distance and master volume that go into gain.
    r.volume = source ? source->volume * voice.volumeScale : voice.volumeScale;
    r.pitch = source ? source->pitch : 1.0f;
    r.oneShot = voice.oneShot;
    // One-shots never loop, even on a looping source, which matches Step.
    r.loop = source && !voice.oneShot && source->loop;
    r.gain = voice.gain;
}

void RecordingAudioBackend::VoiceStopped(const AudioVoice&) {
    ++_stopped;
}

int RecordingAudioBackend::CountPlayed(std::string_view clip) const {
    return static_cast<int>(
        std::count_if(_played.begin(), _played.end(), [&](const auto& r) { return r.clip == clip; }));
}

// ---- AudioMixer -------------------------------------------------------------------------------

AudioMixer::AudioMixer(Engine& engine)
    : _engine(engine), _backend(std::make_unique<RecordingAudioBackend>()) {
    // Room to start with, not a limit on voices.
    _voices.reserve(32);
    engine.AddPhaseHandler(FramePhase::Render, [this] { Step(); });
}

AudioMixer::~AudioMixer() = default;

AudioMixer& AudioMixer::Current() {
    return Engine::Current().Module<AudioMixer>();
}

// Null once a backend of another kind has been set.
RecordingAudioBackend* AudioMixer::Recorder() {
    return dynamic_cast<RecordingAudioBackend*>(&Current().backend());
}

void AudioMixer::SetBackend(std::unique_ptr<AudioBackend> backend) {
    // A null backend is ignored, so _backend can be used everywhere without a check.
    if (backend) _backend = std::move(backend);
}

float AudioMixer::GainOf(const AudioVoice& voice) const {
    const AudioSource* source = voice.source.get();
    if (!source || source->mute) return 0.0f;
    float distance = 1.0f;
    if (AudioListener* l = listener()) distance = source->Attenuation(l->transform()->position());
    return std::clamp(source->volume, 0.0f, 1.0f) * voice.volumeScale * distance * masterVolume;
}

void AudioMixer::Start(AudioSource& source, AudioClip& clip, bool oneShot, float volumeScale) {
    AudioVoice voice;
    voice.id = _nextVoice++;
    voice.source = &source;
    voice.clip = &clip;
    voice.oneShot = oneShot;
    voice.volumeScale = std::max(0.0f, volumeScale);
    voice.startFrame = _engine.time().frameCount;
    // Needs the source and scale set above, and must come before VoiceStarted, which records the
    // gain.
    voice.gain = GainOf(voice);
    _voices.push_back(voice);
    _backend->VoiceStarted(_voices.back());
}

// Ends the source's main voices and, if asked, its one-shots. The backend is called while the list
// is being compacted, so VoiceStopped must not start or stop voices.
void AudioMixer::StopSource(const AudioSource& source, bool oneShotsToo) {
    std::erase_if(_voices, [&](const AudioVoice& v) {
        bool stop = v.source.get() == &source && (oneShotsToo || !v.oneShot);
        if (stop) _backend->VoiceStopped(v);
        return stop;
    });
}

void AudioMixer::SetPaused(const AudioSource& source, bool paused) {
    for (AudioVoice& v : _voices)
        if (v.source.get() == &source) v.paused = paused;
}

// A source whose voices are all paused counts as not playing, though they stay in the list.
bool AudioMixer::IsPlaying(const AudioSource& source) const {
    for (const AudioVoice& v : _voices)
        if (v.source.get() == &source && !v.paused) return true;
    return false;
}

// The pointer refers into the voice list and is good only until voices are next added or removed.
const AudioVoice* AudioMixer::MainVoice(const AudioSource& source) const {
    for (const AudioVoice& v : _voices)
        if (v.source.get() == &source && !v.oneShot) return &v;
    return nullptr;
}

void AudioMixer::AddListener(AudioListener* l) {
    // Adding a listener twice keeps one entry, so a single removal is enough.
    if (std::find(_listeners.begin(), _listeners.end(), l) == _listeners.end()) _listeners.push_back(l);
}

void AudioMixer::RemoveListener(AudioListener* l) {
    std::erase(_listeners, l);
}

void AudioMixer::Step() {
    if (_voices.empty()) return;
    // Unscaled time, so changing the game's time scale doesn't alter how long a sound lasts.
    const double dt = _engine.time().unscaledDeltaTime;
    const int frame = _engine.time().frameCount;
    std::erase_if(_voices, [&](AudioVoice& v) {
        const AudioSource* source = v.source.get();
        const AudioClip* clip = v.clip.get();
        // The source or clip may disappear while the voice sounds; the voice then ends here.
        if (!source || !clip) {
            _backend->VoiceStopped(v);
            return true;
        }
        v.gain = GainOf(v);
        // Paused voices still get a fresh gain but don't move. A voice started in this frame waits
        // too, as the frame's delta covers time before it began.
        if (v.paused || v.startFrame == frame) return false;
        double length = clip->length();
        // A negative pitch advances the position as fast as the positive one.
        v.position += dt * std::fabs(source->pitch);
        if (v.position < length) return false;
        if (!v.oneShot && source->loop && length > 0.0) {
            // Keeps the overshoot so loops don't drift: position 2.2 in a 2-second clip becomes
            // 0.2. The length test above avoids a remainder by zero, and an empty clip ends even
            // when looping.
            v.position = std::fmod(v.position, length);
            return false;
        }
        _backend->VoiceStopped(v);
        return true;
    });
    _backend->Update(_voices);
}

AudioClip* AudioMixer::LoadClip(const std::string& resourcePath) {
    AudioClip* clip = Resources::Load<AudioClip>(resourcePath);
    // Resources reports unreadable files; a missing one is reported here, once per run.
    if (!clip && _reportedMissing.insert(resourcePath).second) {
        std::filesystem::path file = Resources::Root() / (resourcePath + ".wav");
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) Log::Error("AudioClip: cannot load \"{}\": no such file", file.string());
    }
    return clip;
}

std::vector<AudioClip*> AudioMixer::LoadClips(const std::string& folder) { return Resources::LoadAll<AudioClip>(folder); }

}  // namespace engine

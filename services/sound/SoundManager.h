#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "services/BaseManager.h"
#include "services/StringMap.h"

namespace engine {
class AudioClip;
class AudioSource;
class Transform;
}  // namespace engine
class SoundElement;
class SoundResourcesManager;

/// Plays every sound by name: short effects (2D or placed in 3D under an object, optionally looped),
/// each entry with a minimum re-trigger interval in scaled time, and one looping music track. Effects
/// and music each need the configuration's switch and the user's saved setting.
///
/// The forms that take a `loop` flag only accept a real `bool` there, so a text literal meant as a key
/// never turns into `loop = true`: it selects the keyed form, or fails to compile.
class SoundManager : public BaseManager {
public:
    /// The settings of one effect call.
    struct SoundEffectSetup {
        /// Minimum seconds of scaled time before the same entry plays again.
        float delta = 0.03f;
        /// Appended to the sound name to form the entry key; valid for the call only.
        std::string_view key;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
        /// When set, the source plays in 3D attached to this transform.
        engine::Transform* spacialParent = nullptr;
        float spacialMaxDistance = 10.0f;
    };

    /// The template of an effect source; its audio source carries the roll-off curve of 3D effects.
    engine::Ref<SoundElement> pfSoundElement;

    int ExecutionOrder() const override { return -10; }
    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;

    /// Full form. Returns the source that plays, or nullptr.
    template <class Loop = bool>
    requires std::same_as<Loop, bool> engine::AudioSource* PlayEffect(
        std::string_view soundName, float volume, float pitch, engine::Transform* spacialParent,
        float spacialMaxDistance, Loop loop = false, std::string_view key = "", float delta = 0.03f) {
        return _PlayEffect(soundName, {delta, key, volume, pitch, loop, spacialParent, spacialMaxDistance});
    }
    /// 2D at pitch 1.
    engine::AudioSource* PlayEffect(std::string_view soundName, float volume = 1.0f,
                                    std::string_view key = "", float delta = 0.03f) {
        return _PlayEffect(soundName, {delta, key, volume, 1.0f, false, nullptr, 10.0f});
    }
    /// 2D with a pitch.
    engine::AudioSource* PlayEffect(std::string_view soundName, float volume, float pitch,
                                    std::string_view key = "", float delta = 0.03f) {
        return _PlayEffect(soundName, {delta, key, volume, pitch, false, nullptr, 10.0f});
    }
    /// 2D, looping per `loop`.
    template <class Loop>
    requires std::same_as<Loop, bool> engine::AudioSource* PlayEffect(std::string_view soundName,
                                                                      float volume, float pitch, Loop loop,
                                                                      std::string_view key = "",
                                                                      float delta = 0.03f) {
        return _PlayEffect(soundName, {delta, key, volume, pitch, loop, nullptr, 10.0f});
    }

    /// These look the entry up under the bare sound name: they reach effects played with the empty key.
    void PauseEffect(std::string_view soundName);
    void UnPauseEffect(std::string_view soundName);
    void StopEffect(std::string_view soundName);
    engine::AudioSource* GetEffectAudioSource(std::string_view soundName);
    engine::AudioClip* GetEffectAudioClip(std::string_view soundName) const;
    engine::AudioClip* GetMusicAudioClip(std::string_view soundName) const;

    void PlayMusic(std::string_view musicName, float volume = 0.5f);
    void PauseMusic();
    /// Resumes only when music is allowed by the configuration and the saved setting.
    void UnPauseMusic();
    /// Resumes or pauses the music by the saved setting alone.
    void CheckStartStopMusic();
    void StopMusic();
    engine::AudioSource* GetMusicAudiosource() const;

private:
    /// The looping effect playing under that name; logs and answers nullptr for one that is not looping.
    engine::AudioSource* LoopingEffectSource(std::string_view soundName);
    engine::AudioSource* _PlayEffect(std::string_view soundName, const SoundEffectSetup& setup);
    SoundElement* CreateElement(std::string_view soundName, const std::string& entryKey, bool callerKeyed);
    /// Drops destroyed entries, and the idle 2D entries of callers' own keys (see _PlayEffect).
    void SweepEntries(double now);
    void DropEntry(StringMap<engine::Ref<SoundElement>>::iterator entry);
    bool CanMusic() const;
    template <class T>
    T* AddChildObject(std::string_view n = "");

    engine::Ref<engine::AudioSource> _audioSourceMusics;
    StringMap<engine::Ref<SoundElement>> _effects;
    engine::Ref<SoundResourcesManager> _rc;
    std::string _keyBuffer;
    std::string _nameBuffer;
    // Entries dropped, kept to hold the next keys without a new allocation.
    std::vector<StringMap<engine::Ref<SoundElement>>::node_type> _spareEntries;
};

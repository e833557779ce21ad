/*
 * Plays effects and music from clips looked up by name in a resources component created on waking.
 * An effect call sweeps the entry table, checks the switches, finds the clip, then reuses or
 * creates the source stored under sound name plus key. Dropped entries become spare nodes that
 * later entries are built from, so the table and the spare list feed each other. Awake has to run
 * before any effect or music is played, since it creates the clip tables. Music stays outside the
 * entry table, on one source made at the first track.
 */
#include "services/sound/SoundManager.h"

#include <algorithm>

#include "engine/assets/Instantiate.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "services/KVConfig.h"
#include "services/KVManager.h"
#include "services/ScaledClock.h"
#include "services/data/KVDataManager.h"
#include "services/sound/SoundElement.h"
#include "services/sound/SoundResourcesManager.h"

using engine::AudioClip;
using engine::AudioSource;

namespace {
const engine::TypeRegistration<SoundManager, BaseManager> kType{"SoundManager"};

AudioClip* Lookup(const StringMap<engine::Ref<AudioClip>>& table, std::string_view name) {
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second.get();
}
}  // namespace

void SoundManager::Fields(engine::FieldVisitor& f) {
    BaseManager::Fields(f);
    f("pfSoundElement", pfSoundElement);
}

void SoundManager::Awake() {
    KVMANAGER->SetSlot(this);
    _rc = AddChildObject<SoundResourcesManager>();
    // A source per sound name played (kept for the run) and per obstacle, samurai and sound object (made
    // all level long): some are made ready up front, so that new keys take nothing from the heap.
    constexpr size_t kPreparedSources = 48;
    if (pfSoundElement) engine::PrepareCopies(pfSoundElement->gameObject(), kPreparedSources);
    // As many table entries, with room for long keys, and the texts built per call.
    constexpr size_t kKeyRoom = 48;
    _keyBuffer.reserve(kKeyRoom);
    _nameBuffer.reserve(kKeyRoom);
    _effects.reserve(kPreparedSources);
    // Room for 96 nodes: the 48 made below and as many again coming back from dropped entries
    // before the vector has to grow.
    _spareEntries.reserve(2 * kPreparedSources);
    for (size_t i = 0; i < kPreparedSources; ++i) {
        std::string key;
        key.reserve(kKeyRoom);
        key.assign(1, '\0').append(std::to_string(i));  // no sound has such a name
        // Inserting and at once extracting yields a standalone node. The moved key brings its
        // reserved buffer along, and the table is empty again after each round.
        _spareEntries.push_back(_effects.extract(_effects.emplace(std::move(key), nullptr).first));
    }
}

template <class T>
T* SoundManager::AddChildObject(std::string_view n) {
    std::string name(n);
    if (name.empty()) {
        const engine::TypeInfo* info = engine::TypeRegistry::Get().Find(typeid(T));
        name = info ? info->name : "GameObject";
    }
    engine::GameObject* go = engine::GameObject::Create(name);
    go->transform()->SetParent(transform(), false);
    return go->AddComponent<T>();
}

// Extracting invalidates the iterator passed in. The spare node keeps its key buffer and its old
// element reference until CreateElement overwrites both.
void SoundManager::DropEntry(StringMap<engine::Ref<SoundElement>>::iterator entry) {
    _spareEntries.push_back(_effects.extract(entry));
}

// A 2D element under a caller's own key (a sound object's instance id) would otherwise stay for the whole
// run, one per object ever played: once its sound is over and its throttle has passed, it is released; a
// later call with that key makes a fresh one, which plays the same.
void SoundManager::SweepEntries(double now) {
    for (auto it = _effects.begin(); it != _effects.end();) {
        // The loop steps forward before the entry may be dropped, because an extracted iterator
        // can no longer be advanced.
        auto entry = it++;
        SoundElement* element = entry->second.get();
        if (!element || !element->audioSource) {
            DropEntry(entry);
            continue;
        }
        // An element moved under another object by a 3D call fails the parent test and is kept.
        // Entries under the bare sound name are kept too, as callerKeyed is false for them.
        const bool idle = element->callerKeyed && element->transform()->parent() == transform() &&
                          !ScaledClock::Before(now, element->time) && !element->audioSource->isPlaying();
        if (!idle) continue;
        // The entry leaves the table before the destroy call, so the element's destroy callback
        // finds no match and cannot change the table under this loop.
        DropEntry(entry);
        engine::Object::Destroy(element->gameObject());
    }
}

AudioSource* SoundManager::_PlayEffect(std::string_view soundName, const SoundEffectSetup& setup) {
    // Sweeping comes first because the throttle test below reads the found element without a null
    // check. It also runs while effects are switched off, so idle entries are still released.
    SweepEntries(ScaledClock::Now());

    if (!KVMANAGER->kvConfig->SoundEffect || !KVMANAGER->dataManager()->GetSoundEffect()) return nullptr;

    AudioClip* clip = Lookup(_rc->effects, soundName);
    if (!clip) {
        engine::Log::Error("[SOUNDMANAGER] EFFECT NOT FOUND {}", soundName);
        return nullptr;
    }

    // The sound name "Hit" with key "12" gives the entry "Hit12", which has its own source and its
    // own throttle; without a key the entry is plain "Hit".
    _keyBuffer.assign(soundName).append(setup.key);
    const double now = ScaledClock::Now();
    auto it = _effects.find(_keyBuffer);
    // With the default delta of 0.03, a play at 5.00 sets the entry's time to 5.03, so a call at
    // 5.01 returns nullptr even though the earlier sound may still be heard.
    if (it != _effects.end() && ScaledClock::Before(now, it->second->time)) return nullptr;

    SoundElement* element =
        it != _effects.end() ? it->second.get() : CreateElement(soundName, _keyBuffer, !setup.key.empty());
    if (!element || !element->audioSource) return nullptr;  // a broken source template
    element->time = now + setup.delta;
    AudioSource* source = element->audioSource.get();
    source->volume = setup.volume;
    source->pitch = setup.pitch;

    if (setup.spacialParent) {
        element->transform()->SetParent(setup.spacialParent, false);
        // The source sits on the parent's origin and moves with it.
        element->transform()->SetLocalPosition(glm::vec3(0.0f));
        source->maxDistance = setup.spacialMaxDistance;
        source->spatialBlend = 1.0f;
        source->rolloffMode = engine::AudioRolloffMode::Custom;
    }

    if (setup.loop) {
        source->clip = clip;
        // LoopingEffectSource recognises a looping entry by this flag, so pausing and resuming by
        // name depend on it.
        source->loop = true;
        source->Play();
    } else {
        source->PlayOneShot(clip);
    }
    return source;
}

SoundElement* SoundManager::CreateElement(std::string_view soundName, const std::string& entryKey,
                                          bool callerKeyed) {
    // Without a source template (reported once at start-up) effects stay silent.
    if (!pfSoundElement) return nullptr;
    // The copy starts as a child of this object, which SweepEntries relies on to tell 2D elements
    // from those attached elsewhere.
    SoundElement* element = engine::Instantiate(pfSoundElement.get(), transform());
    if (!element) return nullptr;
    // The object name gets a buffer of its own: entryKey refers to _keyBuffer, whose text is still
    // needed for the table below.
    _nameBuffer.assign("AudioSourceEffects-").append(soundName);
    element->gameObject()->SetName(_nameBuffer);
    element->callerKeyed = callerKeyed;
    // The callback holds the id rather than the pointer, so it can search the table without
    // touching the element being destroyed.
    const int id = element->GetInstanceID();
    element->onDestroyAction.Add(this, [this, id] {
        // Only this element's entry: its key may already hold a newer element.
        for (auto it = _effects.begin(); it != _effects.end(); ++it) {
            if (it->second && it->second->GetInstanceID() == id) {
                // The search has to end here, since the dropped iterator is no longer valid for
                // the loop.
                DropEntry(it);
                return;
            }
        }
    });
    // Both branches expect the key to be absent from the table, which _PlayEffect has just
    // checked; inserting a duplicate would leave the new element without an entry. The spare node
    // avoids an allocation as long as the key fits the buffer it already has.
    if (_spareEntries.empty()) {
        _effects.emplace(entryKey, element);
    } else {
        auto node = std::move(_spareEntries.back());
        _spareEntries.pop_back();
        node.key().assign(entryKey);
        node.mapped() = element;
        _effects.insert(std::move(node));
    }
    return element;
}

AudioSource* SoundManager::LoopingEffectSource(std::string_view soundName) {
    auto it = _effects.find(soundName);
    // An effect without an entry gives nullptr silently; the error below is for an entry that
    // exists but has no looping source.
    if (it == _effects.end()) return nullptr;
    AudioSource* source = it->second ? it->second->audioSource.get() : nullptr;
    if (!source || !source->loop) {
        engine::Log::Error("[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING {}", soundName);
        return nullptr;
    }
    return source;
}

void SoundManager::PauseEffect(std::string_view soundName) {
    if (AudioSource* source = LoopingEffectSource(soundName)) source->Pause();
}

void SoundManager::UnPauseEffect(std::string_view soundName) {
    if (AudioSource* source = LoopingEffectSource(soundName)) source->UnPause();
}

void SoundManager::StopEffect(std::string_view soundName) {
    if (AudioSource* source = GetEffectAudioSource(soundName)) source->Stop();
}

AudioSource* SoundManager::GetEffectAudioSource(std::string_view soundName) {
    auto it = _effects.find(soundName);
    AudioSource* source = (it != _effects.end() && it->second) ? it->second->audioSource.get() : nullptr;
    if (!source) engine::Log::Error("[SOUNDMANAGER] EFFECT NOT FOUND {}", soundName);
    return source;
}

AudioClip* SoundManager::GetEffectAudioClip(std::string_view soundName) const {
    return Lookup(_rc->effects, soundName);
}

AudioClip* SoundManager::GetMusicAudioClip(std::string_view soundName) const {
    return Lookup(_rc->musics, soundName);
}

bool SoundManager::CanMusic() const {
    return KVMANAGER->kvConfig->SoundMusic && KVMANAGER->dataManager()->GetSoundMusic();
}

void SoundManager::PlayMusic(std::string_view musicName, float volume) {
    // Nothing is remembered while music is off: no track is selected, so hearing this one after
    // the setting is turned on takes another PlayMusic call.
    if (!CanMusic()) return;
    if (!_audioSourceMusics) {
        _audioSourceMusics = AddChildObject<AudioSource>("AudioSourceMusics");
        _audioSourceMusics->loop = true;
    }
    AudioClip* clip = Lookup(_rc->musics, musicName);
    // An unknown name leaves the current track as it was.
    if (!clip) {
        engine::Log::Error("[SOUNDMANAGER] MUSIC NOT FOUND {}", musicName);
        return;
    }
    _audioSourceMusics->clip = clip;
    _audioSourceMusics->volume = volume;
    _audioSourceMusics->Play();
}

void SoundManager::PauseMusic() {
    if (_audioSourceMusics) _audioSourceMusics->Pause();
}

void SoundManager::UnPauseMusic() {
    if (_audioSourceMusics && CanMusic()) _audioSourceMusics->UnPause();
}

void SoundManager::CheckStartStopMusic() {
    if (!_audioSourceMusics) return;
    if (KVMANAGER->dataManager()->GetSoundMusic()) {
        _audioSourceMusics->UnPause();
    } else {
        _audioSourceMusics->Pause();
    }
}

void SoundManager::StopMusic() {
    if (!_audioSourceMusics) return;
    _audioSourceMusics->Stop();
    // The source itself is kept for the next PlayMusic, but no longer refers to the stopped track.
    _audioSourceMusics->clip = nullptr;
}

AudioSource* SoundManager::GetMusicAudiosource() const {
    return _audioSourceMusics.get();
}

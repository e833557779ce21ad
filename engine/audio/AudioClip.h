#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

/// Sound data: interleaved samples in -1..1 at a sample rate. Loaded from WAV files (PCM 8, 16, 24 or
/// 32 bits, or 32-bit float) under the resource folders.
class AudioClip : public Object {
public:
    /// Samples per second.
    int frequency() const { return _frequency; }
    int channels() const { return _channels; }
    /// Length in samples per channel.
    int samples() const { return static_cast<int>(_data.size() / static_cast<size_t>(_channels)); }
    /// Length in seconds.
    float length() const {
        return _frequency > 0 ? static_cast<float>(samples()) / static_cast<float>(_frequency) : 0.0f;
    }
    /// Interleaved samples, -1..1.
    const std::vector<float>& data() const { return _data; }

    /// A clip made in code (silence of `lengthSamples` samples per channel), owned by the caller.
    static std::unique_ptr<AudioClip> Create(std::string name, int lengthSamples, int channels,
                                             int frequency);
    /// Parses a WAV file; on failure returns nullptr and, when `error` is given, why.
    static std::unique_ptr<AudioClip> LoadWav(const std::filesystem::path& file,
                                              std::string* error = nullptr);
    /// The clip at a resource path without extension ("Sounds/Effects/Jump" reads
    /// assets/Resources/Sounds/Effects/Jump.wav), loaded once per engine run and owned by the engine.
    /// A missing or malformed file logs an error with its path and gives nullptr.
    static AudioClip* Load(std::string_view resourcePath);
    /// Every clip of a resource folder (not its subfolders), in file-name order, each named after its
    /// file. Files that fail to load are reported with their path and skipped.
    static std::vector<AudioClip*> LoadAll(std::string_view folder);

private:
    int _frequency = 44100;
    int _channels = 1;
    std::vector<float> _data;
};

}  // namespace engine

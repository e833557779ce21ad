/*
 * Makes clips, either silent ones of a given size or ones decoded from WAV files. LoadWav reads
 * the whole file into memory, walks its chunks to find the format and the sample bytes, checks
 * that the two fit together and lets DecodeSamples turn them into interleaved floats. Load and
 * LoadAll don't parse anything themselves but ask the current engine's AudioMixer.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {

const TypeRegistration<AudioClip> kAudioClipType{"AudioClip"};

// Assembles the bytes by hand, so the result doesn't depend on the machine's byte order or on
// alignment. Each byte is widened to unsigned first, because shifting a set top bit by 24 would
// not fit a signed int.
uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The reason is optional: a null error just drops it.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
};

// Converts little-endian samples to floats, dividing integers by half their range. The caller must
// have checked the format: bits below 8 would make the width zero, and unlisted widths would fall
// into the 32-bit branch.
void DecodeSamples(const Format& fmt, const unsigned char* p, size_t bytes, std::vector<float>& out) {
    const size_t width = fmt.bits / 8u;
    const size_t count = bytes / width;
    out.resize(count);
    for (size_t i = 0; i < count; ++i, p += width) {
        float v;
        // The tag is tested before the width because 32 bits can mean float or integer. The bits
        // are copied as they are, without scaling.
        if (fmt.tag == 3) {
            uint32_t bitsValue = Le32(p);
            std::memcpy(&v, &bitsValue, sizeof v);
        } else if (fmt.bits == 8) {
            // 8-bit samples are unsigned with silence at 128, so 0 gives -1 and 192 gives 0.5.
            v = (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        } else if (fmt.bits == 16) {
            v = static_cast<float>(static_cast<int16_t>(Le16(p))) / 32768.0f;
        } else if (fmt.bits == 24) {
            // The three bytes go into the top of the word so that the sign bit lands in place, and
            // the shift back extends it: FF FF FF becomes 0xFFFFFF00, which is -256, then -1.
            int32_t s =
                static_cast<int32_t>(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
            v = static_cast<float>(s) / 8388608.0f;
        } else {
            v = static_cast<float>(static_cast<int32_t>(Le32(p))) / 2147483648.0f;
        }
        out[i] = v;
    }
}

}  // namespace

std::unique_ptr<AudioClip> AudioClip::Create(std::string name, int lengthSamples, int channels,
                                             int frequency) {
    auto clip = std::make_unique<AudioClip>();
    clip->SetName(std::move(name));
    // At least one channel is kept because samples() divides by it. 100 samples on 2 channels give
    // 200 zeros, and a negative length gives an empty clip.
    clip->_channels = std::max(1, channels);
    clip->_frequency = std::max(1, frequency);
    clip->_data.assign(static_cast<size_t>(std::max(0, lengthSamples)) * static_cast<size_t>(clip->_channels),
                       0.0f);
    return clip;
}

std::unique_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Fail(error, "file not found");
        return nullptr;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        Fail(error, "not a RIFF/WAVE file");
        return nullptr;
    }
    Format fmt;
    bool haveFormat = false;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + pos;
        uint32_t size = Le32(chunk + 4);
        // The loop condition guarantees 8 bytes after pos, so the subtraction can't wrap.
        if (size > bytes.size() - pos - 8) {
            Fail(error, "chunk runs past the end of the file");
            return nullptr;
        }
        const unsigned char* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) {
                Fail(error, "format chunk too short");
                return nullptr;
            }
            fmt.tag = Le16(body);
            fmt.channels = Le16(body + 2);
            fmt.rate = Le32(body + 4);
            fmt.blockAlign = Le16(body + 12);
            fmt.bits = Le16(body + 14);
            // The sub-format sits at offset 24 and belongs to a 40-byte body, hence the size test.
            if (fmt.tag == 0xFFFE && size >= 40)
                fmt.tag = Le16(body + 24);  // extensible: the sub-format's tag
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = body;
            dataSize = size;
        }
        // Chunks are padded to an even length: a size of 5 advances by 8 + 5 + 1 = 14. A missing
        // pad at the end of the file merely ends the loop.
        pos += 8 + size + (size & 1u);
    }
    if (!haveFormat) {
        Fail(error, "no format chunk");
        return nullptr;
    }
    if (!data) {
        Fail(error, "no data chunk");
        return nullptr;
    }
    bool pcm = fmt.tag == 1 && (fmt.bits == 8 || fmt.bits == 16 || fmt.bits == 24 || fmt.bits == 32);
    bool floats = fmt.tag == 3 && fmt.bits == 32;
    if (!pcm && !floats) {
        Fail(error, "unsupported sample format (tag " + std::to_string(fmt.tag) + ", " +
                        std::to_string(fmt.bits) + " bits)");
        return nullptr;
    }
    // For 16-bit stereo the block must be 2 * (16 / 8) = 4 bytes. This also rules out a zero block
    // size, which the remainder below divides by.
    if (fmt.channels == 0 || fmt.channels > 8 || fmt.rate == 0 ||
        fmt.blockAlign != fmt.channels * (fmt.bits / 8)) {
        Fail(error, "inconsistent format chunk");
        return nullptr;
    }
    auto clip = std::make_unique<AudioClip>();
    clip->SetName(file.stem().string());
    clip->_channels = fmt.channels;
    clip->_frequency = static_cast<int>(fmt.rate);
    // Drops a trailing partial frame, so every channel has equally many samples: 10 bytes with
    // 4-byte blocks leave 8.
    size_t whole = dataSize - dataSize % fmt.blockAlign;
    DecodeSamples(fmt, data, whole, clip->_data);
    return clip;
}

AudioClip* AudioClip::Load(std::string_view resourcePath) {
    return Engine::Current().Module<AudioMixer>().LoadClip(std::string(resourcePath));
}

std::vector<AudioClip*> AudioClip::LoadAll(std::string_view folder) {
    return Engine::Current().Module<AudioMixer>().LoadClips(std::string(folder));
}

}  // namespace engine

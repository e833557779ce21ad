/*
 * Makes the inputs for tests of the user interface and sound: canvases, rectangles and buttons at
 * plain coordinates, and WAV files built byte by byte. MakeButton builds on MakeRect, and MakeWav
 * writes its header and samples through the small Put helpers. WriteFile stores such bytes on
 * disk.
 */
#include "support/InteractionHelpers.h"

#include <cstring>
#include <fstream>

namespace kvtest {

using namespace engine;

Canvas* MakeCanvas(const std::string& name, float match, int sortingOrder) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<RectTransform>();
    auto* canvas = go->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    auto* scaler = go->AddComponent<CanvasScaler>();
    scaler->matchWidthOrHeight = match;
    return canvas;
}

GameObject* MakeRect(GameObject* parent, const std::string& name, glm::vec2 position, glm::vec2 size) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    auto* rt = go->AddComponent<RectTransform>();
    // With both anchors and the pivot at the lower-left corner, sizeDelta is the size itself.
    // Position (10, 20) and size (100, 50) cover x 10 to 110 and y 20 to 70.
    rt->anchorMin = rt->anchorMax = glm::vec2(0.0f);
    rt->pivot = glm::vec2(0.0f);
    rt->anchoredPosition = position;
    rt->sizeDelta = size;
    return go;
}

Button* MakeButton(GameObject* parent, const std::string& name, glm::vec2 position, glm::vec2 size) {
    GameObject* go = MakeRect(parent, name, position, size);
    auto* image = go->AddComponent<Image>();
    auto* button = go->AddComponent<Button>();
    button->targetGraphic = image;
    return button;
}

namespace {
// WAV numbers are little-endian, so 0x1234 becomes 34 12. Bits above the lowest 16 are dropped.
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) {
    // Chunk names are exactly four bytes without a terminator, which is why "fmt " carries a
    // space.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}
}  // namespace

std::vector<uint8_t> MakeWav(int frames, int channels, int rate, int bits) {
    const uint32_t width = static_cast<uint32_t>(bits / 8);
    const uint32_t dataSize = static_cast<uint32_t>(frames * channels) * width;
    std::vector<uint8_t> b;
    PutTag(b, "RIFF");
    // Counts all bytes after this field: 4 for WAVE, 24 for the format chunk, 8 for the data
    // header, then the samples.
    Put32(b, 36 + dataSize);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    // Format 3 is IEEE float and 1 is integer PCM.
    Put16(b, bits == 32 ? 3 : 1);
    Put16(b, static_cast<uint32_t>(channels));
    Put32(b, static_cast<uint32_t>(rate));
    Put32(b, static_cast<uint32_t>(rate * channels) * width);
    Put16(b, static_cast<uint32_t>(channels) * width);
    Put16(b, static_cast<uint32_t>(bits));
    PutTag(b, "data");
    Put32(b, dataSize);
    for (int i = 0; i < frames * channels; ++i) {
        // Rises from -0.5 to 0.49 and repeats every 100 values. The index runs over interleaved
        // samples, so two channels get alternate steps.
        float v = static_cast<float>(i % 100) / 100.0f - 0.5f;
        if (bits == 8) {
            // 8-bit WAV samples are unsigned around 128, so -0.5 becomes 64.
            b.push_back(static_cast<uint8_t>(128 + static_cast<int>(v * 128.0f)));
        } else if (bits == 16) {
            Put16(b, static_cast<uint16_t>(static_cast<int16_t>(v * 32768.0f)));
        } else {
            uint32_t raw;
            // Copies the float's bits unchanged instead of converting its value.
            std::memcpy(&raw, &v, sizeof raw);
            Put32(b, raw);
        }
    }
    return b;
}

void WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace kvtest

#pragma once

// Helpers for tests of touches, the user interface and sound.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace kvtest {

/// A root canvas scaled to the 1248 x 2688 reference (match `match`).
engine::Canvas* MakeCanvas(const std::string& name = "Canvas", float match = 0.0f, int sortingOrder = 0);

/// A child of `parent` with a RectTransform anchored at the parent's lower-left corner: `position` is
/// its lower-left corner and `size` its size, in the parent's canvas units.
engine::GameObject* MakeRect(engine::GameObject* parent, const std::string& name, glm::vec2 position,
                             glm::vec2 size);

/// A button with an image (its hit area) at `position`/`size` as in MakeRect.
engine::Button* MakeButton(engine::GameObject* parent, const std::string& name, glm::vec2 position,
                           glm::vec2 size);

/// A PCM WAV file of `frames` samples per channel (`bits` 8 or 16, or 32 for float), a ramp signal.
std::vector<uint8_t> MakeWav(int frames, int channels = 1, int rate = 8000, int bits = 16);
void WriteFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

}  // namespace kvtest

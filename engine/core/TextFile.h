#pragma once

#include <filesystem>
#include <string>

namespace engine {

/// Reads the whole of `file` into `text`. False (and `text` empty) when the file is missing, is not a
/// regular file (a directory), or a read fails; never throws.
bool ReadTextFile(const std::filesystem::path& file, std::string& text);

}  // namespace engine

#include "engine/core/TextFile.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace engine {

bool ReadTextFile(const std::filesystem::path& file, std::string& text) {
    text.clear();
    // A directory opens as a stream and fails (or throws) only at the first read.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) return false;
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            text.clear();
            return false;
        }
        return true;
    } catch (const std::exception&) {
        text.clear();
        return false;
    }
}

}  // namespace engine

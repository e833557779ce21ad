// Lets `Resources` (and asset references in files) load sprites by resource path.

#include <memory>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/ui/Sprite.h"

namespace engine {

namespace {

const bool kRegistered = [] {
    Resources::RegisterImporter(
        {{".png", ".jpg", ".jpeg"}, [](const std::filesystem::path& file, std::string& error) {
             return std::unique_ptr<Object>(Sprite::LoadFile(file, &error));
         }});
    return true;
}();

}  // namespace

}  // namespace engine

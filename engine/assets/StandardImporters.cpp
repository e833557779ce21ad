// The importers of the engine's own asset kinds, so that `Resources` (and asset references in files)
// can load sound clips and sprites by resource path.

#include <memory>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/ui/Sprite.h"

namespace engine {

namespace {

const bool kRegistered = [] {
    Resources::RegisterImporter({{".wav"}, [](const std::filesystem::path& file, std::string& error) {
                                     return std::unique_ptr<Object>(AudioClip::LoadWav(file, &error));
                                 }});
    Resources::RegisterImporter(
        {{".png", ".jpg", ".jpeg"}, [](const std::filesystem::path& file, std::string& error) {
             return std::unique_ptr<Object>(Sprite::LoadFile(file, &error));
         }});
    return true;
}();

}  // namespace

}  // namespace engine

// Lets `Resources` (and asset references in files) load sound clips by resource path.

#include <memory>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"

namespace engine {

namespace {

const bool kRegistered = [] {
    Resources::RegisterImporter({{".wav"}, [](const std::filesystem::path& file, std::string& error) {
                                     return std::unique_ptr<Object>(AudioClip::LoadWav(file, &error));
                                 }});
    return true;
}();

}  // namespace

}  // namespace engine

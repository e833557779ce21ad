// The importers of the engine's own asset kinds, so that `Resources` (and asset references in files)
// can load sound clips, sprites and animator controllers by resource path. A controller is a
// ".controller" file holding the JSON that `AnimatorController::FromJson` reads.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/anim/AnimatorController.h"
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
    Resources::RegisterImporter({{".controller"}, [](const std::filesystem::path& file, std::string& error) {
                                     std::ifstream in(file, std::ios::binary);
                                     if (!in) {
                                         error = "can't be read";
                                         return std::unique_ptr<Object>();
                                     }
                                     std::stringstream text;
                                     text << in.rdbuf();
                                     return std::unique_ptr<Object>(
                                         AnimatorController::FromText(text.str(), file.string(), error));
                                 }});
    return true;
}();

}  // namespace

}  // namespace engine

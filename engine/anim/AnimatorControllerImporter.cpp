// Lets `Resources` (and asset references in files) load animator controllers by resource path. A
// controller is a ".controller" file holding the JSON that `AnimatorController::FromJson` reads.

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/anim/AnimatorController.h"
#include "engine/assets/Resources.h"

namespace engine {

namespace {

const bool kRegistered = [] {
    Resources::RegisterImporter({{".controller"}, [](const std::filesystem::path& file, std::string& error) {
                                     std::ifstream in(file, std::ios::binary);
                                     if (!in) {
                                         error = "can't be read";
                                         return std::unique_ptr<Object>();
                                     }
                                     std::stringstream text;
                                     text << in.rdbuf();
                                     auto controller =
                                         AnimatorController::FromText(text.str(), file.string(), error);
                                     // The resource loader puts the file before the error already.
                                     const std::string prefix = file.string() + ": ";
                                     if (error.rfind(prefix, 0) == 0) error.erase(0, prefix.size());
                                     return std::unique_ptr<Object>(std::move(controller));
                                 }});
    return true;
}();

}  // namespace

}  // namespace engine

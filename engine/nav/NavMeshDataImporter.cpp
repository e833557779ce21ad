// Lets `Resources` (and asset references in files) load baked navigation meshes by resource path.

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/nav/NavMeshData.h"

namespace engine {

namespace {

const bool kRegistered = [] {
    Resources::RegisterImporter({{".navmesh"}, [](const std::filesystem::path& file, std::string& error) {
                                     std::ifstream in(file, std::ios::binary);
                                     if (!in) {
                                         error = "can't be read";
                                         return std::unique_ptr<Object>();
                                     }
                                     std::string bytes((std::istreambuf_iterator<char>(in)),
                                                       std::istreambuf_iterator<char>());
                                     auto data = std::make_unique<NavMeshData>();
                                     if (!NavMeshData::Parse(bytes, *data, error)) return std::unique_ptr<Object>();
                                     return std::unique_ptr<Object>(std::move(data));
                                 }});
    return true;
}();

}  // namespace

}  // namespace engine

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
                                     std::ifstream in(file, std::ios::binary | std::ios::ate);
                                     const std::streamoff size =
                                         in ? static_cast<std::streamoff>(in.tellg()) : -1;
                                     if (size < 0) {  // a directory opens, but has no length
                                         error = "can't be read";
                                         return std::unique_ptr<Object>();
                                     }
                                     // In one read: a mesh is a few hundred kilobytes.
                                     std::string bytes(static_cast<size_t>(size), '\0');
                                     in.seekg(0);
                                     if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
                                         error = "can't be read";
                                         return std::unique_ptr<Object>();
                                     }
                                     auto data = std::make_unique<NavMeshData>();
                                     std::string damage;
                                     // A damaged mesh is still a mesh: one that fits no map, so that the
                                     // level warns and builds its own.
                                     if (!NavMeshData::Parse(bytes, *data, damage)) {
                                         data = std::make_unique<NavMeshData>();
                                         data->damage = damage;
                                     }
                                     return std::unique_ptr<Object>(std::move(data));
                                 }});
    return true;
}();

}  // namespace

}  // namespace engine

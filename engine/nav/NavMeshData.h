#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace engine {

struct NavMeshBuildSettings;
struct NavMeshSource;

/// A navigation mesh baked with the content ("Resources/<path>.navmesh"): the Detour tiles of one build,
/// with the checksum of what it was built from (the source triangles and the build settings), so that a
/// level can tell whether the mesh still fits its map. A map whose objects can start in another form
/// (an easier form for a retry switches some on and others off) carries one more mesh per form.
class NavMeshData : public Object {
public:
    /// Bumped whenever the build or this format changes: older files are then rebuilt.
    static constexpr uint32_t kVersion = 3;

    struct Tile {
        std::vector<unsigned char> data;
    };

    uint32_t version = kVersion;
    uint64_t sourceChecksum = 0;
    /// The Detour mesh's parameters: origin, tile size, tile and polygon capacity.
    glm::vec3 origin{0.0f};
    float tileWidth = 0.0f;
    float tileHeight = 0.0f;
    int maxTiles = 0;
    int maxPolys = 0;
    int polygons = 0;
    std::vector<Tile> tiles;
    /// The meshes of the map's other forms (same version; their own checksums and tiles; none of their own).
    std::vector<std::unique_ptr<NavMeshData>> otherForms;
    /// Why the file this was read from is unusable (damaged, cut short, of another kind), or empty. Such
    /// a mesh matches no map, so the level builds its own.
    std::string damage;

    /// The checksum of a build's input: every vertex and triangle of `source` and the build settings.
    static uint64_t Checksum(const NavMeshSource& source, const NavMeshBuildSettings& settings);

    /// True when this mesh was built by this version from input with `checksum`; otherwise `reason`
    /// says what differs.
    bool Matches(uint64_t checksum, std::string* reason = nullptr) const;
    /// The mesh (this one or one of `otherForms`) built from input with `checksum` by this version, or
    /// null with `reason` set.
    const NavMeshData* Find(uint64_t checksum, std::string* reason = nullptr) const;

    /// The file's bytes, and back. Parse fails (with `error`) on a file of another kind, a cut one, one
    /// whose bytes differ from what was written (the file carries a checksum of its own bytes) and one
    /// whose counts or indexes Detour could not read safely: only checked tiles reach Detour.
    std::string Serialize() const;
    static bool Parse(std::string_view bytes, NavMeshData& out, std::string& error);
};

}  // namespace engine

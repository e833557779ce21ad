/*
 * Checks the parameters and tiles of a baked mesh before Detour gets them, because Detour follows
 * the indexes inside a tile without testing them. CheckNavMeshTile works from the outside in:
 * header, counts, section sizes, then the indexes in each array. Each stage relies on the one
 * before, as the counts bound the size arithmetic and the matching size makes the array copies
 * stay inside the data. The first failure ends the check and leaves its description in `error`.
 */
#include "engine/nav/NavMeshTileCheck.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// Detour needs at least this many bits of each polygon reference for the tile's salt.
constexpr unsigned int kSaltBits = 10;
// Counts above this are damage, not content: a tile of a phone game's map holds a few thousand.
constexpr int kMaxCount = 1 << 20;

// Bits needed to number `capacity` slots, rounded up to a power of two: 1000 becomes 1024 and
// gives 10, 1025 becomes 2048 and gives 11. The capacity must be above 0.
unsigned int BitsFor(int capacity) {
    return dtIlog2(dtNextPow2(static_cast<unsigned int>(capacity)));
}

// Rounds up to a multiple of 4, as Detour pads its sections: 5 becomes 8, and 8 stays 8.
std::int64_t Aligned(std::int64_t size) {
    return (size + 3) & ~std::int64_t{3};
}

/// The section sizes of a tile as Detour lays it out, in that order.
struct Layout {
    std::int64_t header, verts, polys, links, detailMeshes, detailVerts, detailTris, bvTree, offMeshCons;

    // The products are taken in 64 bits, so counts that passed CountsAreSane cannot overflow them.
    explicit Layout(const dtMeshHeader& h)
        : header(Aligned(sizeof(dtMeshHeader))),
          verts(Aligned(std::int64_t{sizeof(float)} * 3 * h.vertCount)),
          polys(Aligned(std::int64_t{sizeof(dtPoly)} * h.polyCount)),
          links(Aligned(std::int64_t{sizeof(dtLink)} * h.maxLinkCount)),
          detailMeshes(Aligned(std::int64_t{sizeof(dtPolyDetail)} * h.detailMeshCount)),
          detailVerts(Aligned(std::int64_t{sizeof(float)} * 3 * h.detailVertCount)),
          detailTris(Aligned(std::int64_t{4} * h.detailTriCount)),
          bvTree(Aligned(std::int64_t{sizeof(dtBVNode)} * h.bvNodeCount)),
          offMeshCons(Aligned(std::int64_t{sizeof(dtOffMeshConnection)} * h.offMeshConCount)) {}

    std::int64_t total() const {
        return header + verts + polys + links + detailMeshes + detailVerts + detailTris + bvTree +
               offMeshCons;
    }
};

/// A tile's arrays, copied out of its bytes (the bytes need not be aligned for Detour's types).
template <class T>
void ReadArray(std::span<const unsigned char> data, std::int64_t offset, int count, std::vector<T>& out) {
    // The caller must have matched the layout with the data's size; the copy itself tests no
    // bounds.
    out.resize(static_cast<size_t>(count));
    if (count > 0) std::memcpy(out.data(), data.data() + offset, sizeof(T) * static_cast<size_t>(count));
}

bool CountsAreSane(const dtMeshHeader& h, int maxPolys, std::string& error) {
    for (int count : {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount,
                      h.detailTriCount, h.bvNodeCount, h.offMeshConCount}) {
        if (count < 0 || count > kMaxCount) {
            error = "a tile has a count of " + std::to_string(count);
            return false;
        }
    }
    if (h.polyCount > maxPolys) {
        error = "a tile has more polygons than the mesh allows";
        return false;
    }
    // Ground polygons come first, with one detail mesh each, and off-mesh connections take the
    // polygons after them. With 12 polygons and 2 connections, detailMeshCount and offMeshBase
    // must both be 10. DetailIsSane needs this to pair detail mesh i with polygon i.
    if (h.offMeshConCount > h.polyCount || h.detailMeshCount != h.polyCount - h.offMeshConCount ||
        h.offMeshBase != h.detailMeshCount) {
        error = "a tile's polygon, detail mesh and off-mesh connection counts disagree";
        return false;
    }
    return true;
}

bool PolygonsAreSane(const std::vector<dtPoly>& polys, const dtMeshHeader& h, std::string& error) {
    for (const dtPoly& p : polys) {
        const bool offMesh = p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
        // The upper limit also protects the loop below, which reads fixed arrays of
        // DT_VERTS_PER_POLYGON entries.
        if (p.vertCount < (offMesh ? 2 : 3) || p.vertCount > DT_VERTS_PER_POLYGON) {
            error = "a polygon has " + std::to_string(p.vertCount) + " vertices";
            return false;
        }
        for (int j = 0; j < p.vertCount; ++j) {
            // Neighbours are numbered from 1, with 0 for none, so a value equal to polyCount is
            // still valid, while vertex indexes start at 0. An external edge holds flags for a
            // tile border and not a polygon number.
            const bool external = (p.neis[j] & DT_EXT_LINK) != 0;
            if (p.verts[j] >= h.vertCount || (!external && p.neis[j] > h.polyCount)) {
                error = "a polygon points outside its tile";
                return false;
            }
        }
    }
    return true;
}

bool DetailIsSane(const std::vector<dtPoly>& polys, const std::vector<dtPolyDetail>& details,
                  const std::vector<unsigned char>& tris, const dtMeshHeader& h, std::string& error) {
    for (size_t i = 0; i < details.size(); ++i) {
        const dtPolyDetail& d = details[i];
        // Added in 64 bits, since a large base in 32 bits could wrap round to a small sum and
        // pass.
        if (std::int64_t{d.vertBase} + d.vertCount > h.detailVertCount ||
            std::int64_t{d.triBase} + d.triCount > h.detailTriCount) {
            error = "a detail mesh points outside its tile";
            return false;
        }
        // A detail triangle numbers the polygon's own vertices first and the extra detail vertices
        // after them: with 5 and 3, indexes 0 to 7 are valid. Each triangle takes four bytes, and
        // the fourth holds edge flags, not an index.
        const int vertices = polys[i].vertCount + d.vertCount;
        for (unsigned int t = d.triBase; t < d.triBase + d.triCount; ++t)
            for (int k = 0; k < 3; ++k)
                if (tris[t * 4 + static_cast<unsigned int>(k)] >= vertices) {
                    error = "a detail triangle points outside its mesh";
                    return false;
                }
    }
    return true;
}

// A skip may land exactly on the end of the array, which finishes the walk. With 7 nodes, node 2
// may hold -5 (2 + 5 = 7) but not -6.
bool TreeIsSane(const std::vector<dtBVNode>& nodes, const dtMeshHeader& h, std::string& error) {
    const auto size = static_cast<std::int64_t>(nodes.size());
    for (std::int64_t n = 0; n < size; ++n) {
        const int i = nodes[static_cast<size_t>(n)].i;
        // A leaf names its polygon; an inner node the distance to the node after its subtree.
        const bool fits = i >= 0 ? i < h.polyCount : n - std::int64_t{i} <= size;
        if (!fits) {
            error = "a bounding-volume node points outside its tile";
            return false;
        }
    }
    return true;
}

bool ConnectionsAreSane(const std::vector<dtOffMeshConnection>& cons, const dtMeshHeader& h,
                        std::string& error) {
    for (const dtOffMeshConnection& c : cons) {
        // With offMeshBase 10 and polyCount 12, just polygons 10 and 11 can belong to a
        // connection.
        if (c.poly < h.offMeshBase || c.poly >= h.polyCount) {
            error = "an off-mesh connection points outside its tile";
            return false;
        }
    }
    return true;
}

}  // namespace

bool CheckNavMeshParams(int maxTiles, int maxPolys, float tileWidth, float tileHeight, std::string& error) {
    // The sign tests come first because BitsFor needs positive input. The bits left for tile and
    // polygon are 32 - 10 = 22: 1024 tiles with 4096 polygons take 10 + 12 and fit, while 8192
    // polygons would need 23.
    if (maxTiles <= 0 || maxPolys <= 0 || maxTiles > kMaxCount || maxPolys > kMaxCount ||
        BitsFor(maxTiles) + BitsFor(maxPolys) > 32 - kSaltBits) {
        error = "the mesh's tile or polygon capacity is out of range";
        return false;
    }
    // NaN compares false with everything, so the `<= 0` tests alone would let it pass.
    if (!std::isfinite(tileWidth) || !std::isfinite(tileHeight) || tileWidth <= 0.0f || tileHeight <= 0.0f) {
        error = "the mesh's tile size is out of range";
        return false;
    }
    return true;
}

bool CheckNavMeshTile(std::span<const unsigned char> data, int maxPolys, std::string& error) {
    dtMeshHeader h;
    if (data.size() < sizeof h) {
        error = "a tile is shorter than its header";
        return false;
    }
    // Copied out because the bytes may not be aligned for the header type.
    std::memcpy(&h, data.data(), sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) {
        error = "a tile is not a Detour tile of this version";
        return false;
    }
    if (!CountsAreSane(h, maxPolys, error)) return false;
    const Layout layout(h);
    // An exact match is required, as the offsets below are sums of these section sizes.
    if (layout.total() != static_cast<std::int64_t>(data.size())) {
        error = "a tile's counts do not fit its size";
        return false;
    }
    std::vector<dtPoly> polys;
    std::vector<dtPolyDetail> details;
    std::vector<unsigned char> tris;
    std::vector<dtBVNode> nodes;
    std::vector<dtOffMeshConnection> cons;
    // Vertex positions hold no indexes and Detour rebuilds the links when it adds a tile, so those
    // sections are stepped over.
    std::int64_t at = layout.header + layout.verts;
    ReadArray(data, at, h.polyCount, polys);
    at += layout.polys + layout.links;
    ReadArray(data, at, h.detailMeshCount, details);
    at += layout.detailMeshes + layout.detailVerts;
    ReadArray(data, at, h.detailTriCount * 4, tris);
    at += layout.detailTris;
    ReadArray(data, at, h.bvNodeCount, nodes);
    at += layout.bvTree;
    ReadArray(data, at, h.offMeshConCount, cons);
    return PolygonsAreSane(polys, h, error) && DetailIsSane(polys, details, tris, h, error) &&
           TreeIsSane(nodes, h, error) && ConnectionsAreSane(cons, h, error);
}

}  // namespace engine

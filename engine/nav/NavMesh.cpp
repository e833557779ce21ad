/*
 * Turns triangle geometry into a tiled Detour navigation mesh, moves the registered agents over it
 * and answers position and path queries. Build runs the Recast pipeline tile by tile, while Load
 * rebuilds a mesh from tiles that Save copied out. Both hand the finished mesh to ReplaceMesh,
 * which swaps mesh, query and crowd together and places the registered agents in the new crowd. A
 * failed Build leaves the world without a mesh, but a failed Load keeps the one in use. Step
 * advances the crowd during the Animation phase, and the static NavMesh functions work on the
 * current world.
 */
#include "engine/nav/NavMesh.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshData.h"
#include "engine/nav/NavMeshTileCheck.h"

namespace engine {

namespace {

// Every walkable polygon carries this flag; the default query filter only passes polygons with a flag
// set, so a polygon without one would silently stop every agent.
constexpr unsigned short kWalkFlag = 0x01;
// Bounds both the polygons of a path and the corners of its straightened line in CalculatePath,
// whose buffers live on the stack.
constexpr int kMaxPathPolys = 256;

// Frees a Recast object when its scope ends, so the many early returns of BuildTile need no
// cleanup of their own. The pointer may be null after a failed allocation, so test p before
// dereferencing.
template <class T, void (*Free)(T*)>
struct Owned {
    T* p = nullptr;
    explicit Owned(T* ptr) : p(ptr) {}
    ~Owned() {
        if (p) Free(p);
    }
    // A copy would free the same object twice.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
};

// Smallest power of two not below v: 6 gives 8, 8 stays 8, and anything up to 1 gives 1.
int NextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Rounds down: 8 gives 3 and 9 also gives 3. Build passes it a power of two, so the result there
// is exact.
int Log2(int v) {
    int r = 0;
    while ((1 << (r + 1)) <= v) ++r;
    return r;
}

// Result of one tile, with three outcomes: failed is set, data is filled, or neither, which means
// the tile has nothing to walk on and is not an error. Whoever receives data must free it with
// dtFree or pass it to a mesh.
struct TileBuild {
    unsigned char* data = nullptr;
    int size = 0;
    int polygons = 0;
    bool failed = false;
};

// Builds one tile of the Recast pipeline: rasterise, filter, regions, contours, polygons, detail.
TileBuild BuildTile(rcContext& ctx, const rcConfig& base, const NavMeshSource& src,
                    const std::vector<unsigned char>& areas, const float* tileMin, const float* tileMax,
                    int tx, int ty) {
    TileBuild out;
    rcConfig cfg = base;
    rcVcopy(cfg.bmin, tileMin);
    rcVcopy(cfg.bmax, tileMax);
    // The tile is grown by a border on each side so that erosion and regions near its edge take
    // the neighbouring geometry into account; without it, adjacent tiles would not line up. With a
    // tileSize of 64 and a border of 6 the grid is 76 cells wide.
    cfg.bmin[0] -= static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[2] -= static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmax[0] += static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmax[2] += static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;

    Owned<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!solid.p ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        out.failed = true;
        return out;
    }
    // Recast reads the vertices as a flat float array, which relies on three packed floats per
    // vertex. The whole source goes to every tile, and rasterising clips it to the tile's bounds.
    const float* verts = &src.vertices[0].x;
    int nv = static_cast<int>(src.vertices.size());
    int nt = static_cast<int>(src.triangles.size() / 3);
    if (!rcRasterizeTriangles(&ctx, verts, nv, src.triangles.data(), areas.data(), nt, *solid,
                              cfg.walkableClimb)) {
        out.failed = true;
        return out;
    }
    // The order matters: this filter can make low obstacles such as kerbs walkable again, and the
    // two after it then remove ledges and spans without headroom. Run last, it could undo their
    // work.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf.p || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        out.failed = true;
        return out;
    }
    if (chf->spanCount == 0) return out;  // nothing walkable here
    // Erosion pulls the walkable area back by the agent's radius, so an agent's centre can follow
    // the mesh edge without its body entering a wall. The distance field must exist before the
    // regions are built from it.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) {
        out.failed = true;
        return out;
    }
    Owned<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
    if (!cset.p || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        out.failed = true;
        return out;
    }
    if (cset->nconts == 0) return out;
    Owned<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh.p || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        out.failed = true;
        return out;
    }
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh.p ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        out.failed = true;
        return out;
    }
    if (pmesh->npolys == 0) return out;
    // Recast's polygons index vertices with 16 bits, and 0xffff is kept to mark an unused corner.
    if (pmesh->nverts >= 0xffff) {
        Log::Error("NavMesh: tile {},{} has too many vertices; lower the tile size", tx, ty);
        out.failed = true;
        return out;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        // Recast's walkable marker becomes Detour area 0, and the flag makes the polygon pass the
        // query filter. A polygon with any other area keeps flag 0 and fails the tile in the next
        // loop.
        if (pmesh->areas[i] == RC_WALKABLE_AREA) {
            pmesh->areas[i] = 0;
            pmesh->flags[i] = kWalkFlag;
        }
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        if (pmesh->flags[i] == 0) {
            Log::Error("NavMesh: polygon {} of tile {},{} has no walkable flag", i, tx, ty);
            out.failed = true;
            return out;
        }
    }

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof params);
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour wants world units, so the cell counts are converted back. The rounding stays in: a
    // climb of 0.4 with ch 0.125 became 3 cells and is stored as 0.375.
    params.walkableHeight = static_cast<float>(cfg.walkableHeight) * cfg.ch;
    params.walkableRadius = static_cast<float>(cfg.walkableRadius) * cfg.cs;
    params.walkableClimb = static_cast<float>(cfg.walkableClimb) * cfg.ch;
    params.tileX = tx;
    params.tileY = ty;
    params.tileLayer = 0;
    // These bounds come from the polygon mesh, not from cfg, because contour building has already
    // taken the border off them.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
        out.failed = true;
        return out;
    }
    out.polygons = pmesh->npolys;
    return out;
}

void FreeMesh(dtNavMesh* mesh) {
    if (mesh) dtFreeNavMesh(mesh);
}

}  // namespace

NavMeshWorld::NavMeshWorld(Engine& engine) : _engine(engine) {
    _engine.AddPhaseHandler(FramePhase::Animation, [this] { Step(); });
}

NavMeshWorld::~NavMeshWorld() {
    // Agents may outlive the world, so their links to it are cut. Emptying the list before
    // ReplaceMesh keeps that call from touching them again.
    for (NavMeshAgent* a : _agents) {
        a->_world = nullptr;
        a->_crowdIndex = -1;
    }
    _agents.clear();
    ReplaceMesh(nullptr, 0);
}

// Takes ownership of mesh, or leaves the world empty when it is null. Registered agents stay in
// the list either way.
void NavMeshWorld::ReplaceMesh(dtNavMesh* mesh, int polygons, const GameObject* owner) {
    // The indices refer to slots of the crowd about to be freed.
    for (NavMeshAgent* a : _agents) a->_crowdIndex = -1;
    _meshOwner.Reset(const_cast<GameObject*>(owner));
    // Crowd and query both point into the mesh, so they are freed before it.
    if (_crowd) dtFreeCrowd(_crowd);
    if (_query) dtFreeNavMeshQuery(_query);
    FreeMesh(_mesh);
    _crowd = nullptr;
    _query = nullptr;
    _mesh = mesh;
    _polygons = polygons;
    if (!_mesh) return;
    _query = dtAllocNavMeshQuery();
    _query->init(_mesh, 4096);
    _crowd = dtAllocCrowd();
    // The crowd is sized for the widest agent registered at this moment, or for the settings'
    // radius if that is larger. With a widest radius of 0.5 it is given 1.0, and the floor of 0.1
    // keeps the value above zero.
    float maxRadius = settings.agentRadius;
    for (NavMeshAgent* a : _agents) maxRadius = std::max(maxRadius, a->_radius);
    _crowd->init(std::max(1, settings.maxAgents), std::max(maxRadius, 0.1f) * 2.0f, _mesh);
    for (NavMeshAgent* a : _agents) a->Place();
}

void NavMeshWorld::Clear() {
    ReplaceMesh(nullptr, 0);
}

// Builds the new mesh beside the old one, which stays installed until the outcome is known. Every
// failure logs an error, removes the old mesh too and returns false.
bool NavMeshWorld::Build(const NavMeshSource& source, const GameObject* owner) {
    const NavMeshBuildSettings& s = settings;
    if (source.empty()) {
        Log::Error("NavMesh: nothing to build from");
        ReplaceMesh(nullptr, 0);
        return false;
    }
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof cfg);
    // Sizes left at zero or below are derived: a third of the agent's radius for the cell, and
    // half a cell for its height.
    cfg.cs = s.cellSize > 0.0f ? s.cellSize : s.agentRadius / 3.0f;
    cfg.ch = s.cellHeight > 0.0f ? s.cellHeight : cfg.cs * 0.5f;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up and climb rounds down, so the grid never grants an agent more
    // room than it has. With cs 0.25 and ch 0.125, a height of 1.8 gives 15 cells, a climb of 0.4
    // gives 3 and a radius of 0.6 gives 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    cfg.mergeRegionArea = static_cast<int>(20.0f / (cfg.cs * cfg.cs));
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = std::max(16, s.tileSize);
    // Must exceed walkableRadius, since erosion eats that many cells inwards from the grid's edge.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;

    float bmin[3], bmax[3];
    rcCalcBounds(&source.vertices[0].x, static_cast<int>(source.vertices.size()), bmin, bmax);
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    int gw = 0, gh = 0;
    rcCalcGridSize(bmin, bmax, cfg.cs, &gw, &gh);
    // Rounds up so that a partly filled last tile counts: 100 cells with a tileSize of 64 need 2
    // tiles.
    int tilesX = (gw + cfg.tileSize - 1) / cfg.tileSize;
    int tilesZ = (gh + cfg.tileSize - 1) / cfg.tileSize;
    // Tile and polygon numbers share 22 bits of a 32-bit Detour reference, leaving 10 for the salt
    // that exposes stale references; Detour refuses fewer. A grid of 3 by 2 tiles rounds up to 8,
    // so it takes 3 bits and leaves 19 for the polygons of each tile.
    int tileBits = std::min(Log2(NextPow2(tilesX * tilesZ)), 14);
    int polyBits = 22 - tileBits;
    float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;

    dtNavMeshParams mp;
    std::memset(&mp, 0, sizeof mp);
    rcVcopy(mp.orig, bmin);
    mp.tileWidth = tileWorld;
    mp.tileHeight = tileWorld;
    mp.maxTiles = 1 << tileBits;
    mp.maxPolys = 1 << polyBits;
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(&mp))) {
        FreeMesh(mesh);
        Log::Error("NavMesh: cannot create a mesh of {} by {} tiles", tilesX, tilesZ);
        ReplaceMesh(nullptr, 0);
        return false;
    }

    int nt = static_cast<int>(source.triangles.size() / 3);
    // Zero means not walkable. The marking below only sets triangles within the slope limit, once
    // for all tiles, and leaves the others at zero.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    rcContext ctx(false);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, &source.vertices[0].x,
                            static_cast<int>(source.vertices.size()), source.triangles.data(), nt,
                            areas.data());

    int polygons = 0;
    bool failed = false;
    for (int ty = 0; ty < tilesZ && !failed; ++ty) {
        for (int tx = 0; tx < tilesX && !failed; ++tx) {
            // Tiles split the ground in x and z only, and each spans the full height of the
            // source. With tileWorld 16, tile (1, 0) covers x from 16 to 32 beyond the minimum.
            float tmin[3] = {bmin[0] + static_cast<float>(tx) * tileWorld, bmin[1],
                             bmin[2] + static_cast<float>(ty) * tileWorld};
            float tmax[3] = {bmin[0] + static_cast<float>(tx + 1) * tileWorld, bmax[1],
                             bmin[2] + static_cast<float>(ty + 1) * tileWorld};
            TileBuild tile = BuildTile(ctx, cfg, source, areas, tmin, tmax, tx, ty);
            if (tile.failed) {
                failed = true;
                break;
            }
            if (!tile.data) continue;
            // On success the mesh owns the data and frees it with itself. On failure ownership
            // stays here, hence the dtFree.
            if (dtStatusFailed(mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(tile.data);
                failed = true;
                break;
            }
            polygons += tile.polygons;
        }
    }
    if (failed || polygons == 0) {
        FreeMesh(mesh);
        Log::Error("NavMesh: {}", failed ? "the build failed" : "nothing in the source can be walked on");
        ReplaceMesh(nullptr, 0);
        return false;
    }
    ReplaceMesh(mesh, polygons, owner);
    return true;
}

namespace {

// Whether Detour can take the mesh's parameters and every tile without reading outside them.
bool CanLoad(const NavMeshData& data) {
    // Required by the checks, but its text is dropped: the caller learns only that the data was
    // refused.
    std::string error;
    if (!CheckNavMeshParams(data.maxTiles, data.maxPolys, data.tileWidth, data.tileHeight, error))
        return false;
    if (data.tiles.size() > static_cast<size_t>(data.maxTiles)) return false;
    for (const NavMeshData::Tile& tile : data.tiles)
        if (!CheckNavMeshTile(tile.data, data.maxPolys, error)) return false;
    return true;
}

}  // namespace

// Installs a saved mesh without running Recast. ReplaceMesh is reached only after every tile has
// been added, so any failure returns false with the present mesh, crowd and agents untouched.
bool NavMeshWorld::Load(const NavMeshData& data, const GameObject* owner) {
    dtNavMeshParams mp;
    std::memset(&mp, 0, sizeof mp);
    rcVcopy(mp.orig, &data.origin.x);
    mp.tileWidth = data.tileWidth;
    mp.tileHeight = data.tileHeight;
    mp.maxTiles = data.maxTiles;
    mp.maxPolys = data.maxPolys;
    if (!CanLoad(data)) return false;
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || data.tiles.empty() || dtStatusFailed(mesh->init(&mp))) {
        FreeMesh(mesh);
        return false;
    }
    for (const NavMeshData::Tile& tile : data.tiles) {
        // Detour keeps the tile's links inside its data, so each tile gets its own copy to own.
        const int size = static_cast<int>(tile.data.size());
        auto* copy = static_cast<unsigned char*>(dtAlloc(tile.data.size(), DT_ALLOC_PERM));
        if (!copy) {
            FreeMesh(mesh);
            return false;
        }
        std::memcpy(copy, tile.data.data(), tile.data.size());
        if (dtStatusFailed(mesh->addTile(copy, size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(copy);
            FreeMesh(mesh);
            return false;
        }
    }
    ReplaceMesh(mesh, data.polygons, owner);
    return true;
}

// Copies the live mesh into out in the form Load takes back. Without a mesh it returns false and
// leaves out as it was.
bool NavMeshWorld::Save(uint64_t sourceChecksum, NavMeshData& out) const {
    if (!_mesh) return false;
    const dtNavMeshParams* mp = _mesh->getParams();
    out.version = NavMeshData::kVersion;
    out.sourceChecksum = sourceChecksum;
    out.origin = glm::vec3(mp->orig[0], mp->orig[1], mp->orig[2]);
    out.tileWidth = mp->tileWidth;
    out.tileHeight = mp->tileHeight;
    out.maxTiles = mp->maxTiles;
    out.maxPolys = mp->maxPolys;
    out.polygons = _polygons;
    out.tiles.clear();
    for (int i = 0; i < _mesh->getMaxTiles(); ++i) {
        // The cast selects Detour's public const overload of getTile; the non-const one is
        // private. Slots that hold no tile have no header and are skipped, so out.tiles can be
        // shorter than maxTiles.
        const dtMeshTile* tile = static_cast<const dtNavMesh*>(_mesh)->getTile(i);
        if (!tile || !tile->header || !tile->data) continue;
        out.tiles.push_back({std::vector<unsigned char>(tile->data, tile->data + tile->dataSize)});
    }
    return true;
}

// Searches a box reaching extents to each side of point. Returns 0, with nearest unwritten, when
// there is no mesh or no polygon in reach, so callers need a single test for both.
unsigned int NavMeshWorld::NearestPolygon(const glm::vec3& point, const glm::vec3& extents,
                                          glm::vec3* nearest) const {
    if (!_query) return 0;
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    float pt[3];
    dtStatus status = _query->findNearestPoly(&point.x, &extents.x, &filter, &ref, pt);
    // A successful query may still find nothing: the reference then stays 0.
    if (dtStatusFailed(status) || ref == 0) return 0;
    if (nearest) *nearest = glm::vec3(pt[0], pt[1], pt[2]);
    return ref;
}

// Registering twice keeps one list entry. Without a crowd the agent just waits in the list, and
// ReplaceMesh places it when a mesh arrives.
void NavMeshWorld::Register(NavMeshAgent* agent) {
    if (std::find(_agents.begin(), _agents.end(), agent) == _agents.end()) _agents.push_back(agent);
    agent->_world = this;
    if (_crowd) agent->Place();
}

void NavMeshWorld::Unregister(NavMeshAgent* agent) {
    // The crowd slot is given up while the agent still has its world pointer.
    agent->RemoveFromCrowd();
    agent->_world = nullptr;
    std::erase(_agents, agent);
}

void NavMeshWorld::Step() {
    if (!_crowd || _agents.empty()) return;
    float dt = _engine.time().deltaTime;
    if (dt <= 0.0f) return;
    bool allRest = true;
    // BeforeStep must run for each agent, and &= does not short-circuit as && would, so an agent
    // that is not at rest does not stop the later ones from being called.
    for (NavMeshAgent* a : _agents) allRest &= a->BeforeStep();
    // A crowd whose agents all rest alone would keep every one where it is.
    if (allRest) return;
    _crowd->update(dt, nullptr);
    // The size is read again on each pass, which keeps the index in range if AfterStep changes the
    // list.
    for (size_t i = 0; i < _agents.size(); ++i) _agents[i]->AfterStep(dt);
}

// ---- Static access -------------------------------------------------------------------------------

bool NavMesh::SamplePosition(const glm::vec3& source, NavMeshHit& hit, float maxDistance) {
    hit = NavMeshHit{};
    glm::vec3 nearest{0.0f};
    if (!NavMeshWorld::Current().NearestPolygon(source, glm::vec3(maxDistance), &nearest)) return false;
    float d = glm::distance(source, nearest);
    // The search box reaches further at its corners than maxDistance. With a maxDistance of 1, a
    // point 0.9 away in both x and z can be found, but its distance of about 1.27 is rejected
    // here, and hit keeps its default values.
    if (d > maxDistance) return false;
    hit = NavMeshHit{nearest, d, true};
    return true;
}

// Finds the polygons to cross, then pulls a straight line through them to get the corners, start
// and end included. Corners are cleared first, so an invalid path leaves them empty.
NavMeshPathStatus NavMesh::CalculatePath(const glm::vec3& from, const glm::vec3& to,
                                         std::vector<glm::vec3>& corners) {
    corners.clear();
    NavMeshWorld& w = NavMeshWorld::Current();
    glm::vec3 start{0.0f}, end{0.0f};
    dtPolyRef startRef = w.NearestPolygon(from, w.settings.queryExtents, &start);
    dtPolyRef endRef = w.NearestPolygon(to, w.settings.queryExtents, &end);
    if (!startRef || !endRef) return NavMeshPathStatus::PathInvalid;
    dtQueryFilter filter;
    dtPolyRef path[kMaxPathPolys];
    int npath = 0;
    dtStatus status =
        w.query()->findPath(startRef, endRef, &start.x, &end.x, &filter, path, &npath, kMaxPathPolys);
    if (dtStatusFailed(status) || npath == 0) return NavMeshPathStatus::PathInvalid;
    // The search succeeds even when the goal is cut off, returning the way to the closest polygon
    // it reached. Comparing the last polygon also catches a path cut short by the buffer.
    bool partial = dtStatusDetail(status, DT_PARTIAL_RESULT) || path[npath - 1] != endRef;
    glm::vec3 target = end;
    // A partial path aims for the point of its last polygon closest to the goal, since the goal
    // itself lies outside the corridor.
    if (partial) w.query()->closestPointOnPoly(path[npath - 1], &end.x, &target.x, nullptr);
    float straight[kMaxPathPolys * 3];
    int nstraight = 0;
    w.query()->findStraightPath(&start.x, &target.x, path, npath, straight, nullptr, nullptr, &nstraight,
                                kMaxPathPolys);
    for (int i = 0; i < nstraight; ++i)
        corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    return partial ? NavMeshPathStatus::PathPartial : NavMeshPathStatus::PathComplete;
}

}  // namespace engine

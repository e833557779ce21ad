#pragma once

#include <limits>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/nav/NavMeshSource.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;

namespace engine {

class GameObject;
class NavMeshAgent;
class NavMeshData;

/// How the navigation mesh is built: the agent it is made for and the voxel resolution. Lengths in
/// metres, angles in degrees.
struct NavMeshBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    /// Highest step the agent walks up.
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;
    /// Horizontal voxel size; 0: a third of the agent's radius.
    float cellSize = 0.0f;
    /// Vertical voxel size; 0: half the cell size.
    float cellHeight = 0.0f;
    /// Walkable islands smaller than this (square metres) are dropped.
    float minRegionArea = 2.0f;
    /// Tile edge in voxels; big levels are built tile by tile.
    int tileSize = 64;
    /// Agents that can move at once.
    int maxAgents = 128;
    /// Half size of the box searched around a destination or a sample point for the nearest polygon.
    glm::vec3 queryExtents{2.0f, 4.0f, 2.0f};
};

enum class NavMeshPathStatus { PathComplete, PathPartial, PathInvalid };

struct NavMeshHit {
    glm::vec3 position{0.0f};
    float distance = std::numeric_limits<float>::infinity();
    bool hit = false;
};

/// The navigation state of one engine: the Detour mesh and its query, the crowd that moves the agents,
/// and the agents registered. Agents move in the frame's animation phase (after Update and the
/// routines, before LateUpdate), in scaled time.
class NavMeshWorld : public EngineModule {
public:
    explicit NavMeshWorld(Engine& engine);
    ~NavMeshWorld() override;

    NavMeshBuildSettings settings;

    /// Builds the mesh from `source` and replaces the current one; agents are placed again on the new
    /// mesh and keep their destinations. False (and no mesh) when nothing in it can be walked on.
    /// `owner` is the object whose surface the mesh covers (see `meshOwner`).
    bool Build(const NavMeshSource& source, const GameObject* owner = nullptr);
    /// Replaces the current mesh with a baked one, as `Build` does; false (and the current mesh kept)
    /// when its tiles can't be read.
    bool Load(const NavMeshData& data, const GameObject* owner = nullptr);
    /// The object whose surface the current mesh was made for, or nullptr (a mesh made for no surface,
    /// or that object destroyed). An agent below another surface waits for that surface's own mesh
    /// rather than being placed on this one.
    const GameObject* meshOwner() const { return _meshOwner.get(); }
    /// The current mesh as baked data, marked with the checksum of what it was built from; false when
    /// there is no mesh.
    bool Save(uint64_t sourceChecksum, NavMeshData& out) const;
    void Clear();
    bool hasMesh() const { return _mesh != nullptr; }
    int polygonCount() const { return _polygons; }

    const dtNavMesh* mesh() const { return _mesh; }
    dtNavMeshQuery* query() const { return _query; }
    dtCrowd* crowd() const { return _crowd; }

    /// The nearest polygon to `point` within `extents` and the nearest point on it; 0 when none.
    unsigned int NearestPolygon(const glm::vec3& point, const glm::vec3& extents, glm::vec3* nearest) const;

    void Register(NavMeshAgent* agent);
    const std::vector<NavMeshAgent*>& agents() const { return _agents; }
    void Unregister(NavMeshAgent* agent);

    static NavMeshWorld& Current() { return Engine::Current().Module<NavMeshWorld>(); }

private:
    void Step();
    void ReplaceMesh(dtNavMesh* mesh, int polygons, const GameObject* owner = nullptr);

    Engine& _engine;
    dtNavMesh* _mesh = nullptr;
    dtNavMeshQuery* _query = nullptr;
    dtCrowd* _crowd = nullptr;
    int _polygons = 0;
    Ref<GameObject> _meshOwner;
    std::vector<NavMeshAgent*> _agents;
};

/// Static access to the current engine's navigation mesh.
class NavMesh {
public:
    /// The build settings of the current engine's mesh (change them before building).
    static NavMeshBuildSettings& settings() { return NavMeshWorld::Current().settings; }
    /// Builds the mesh from triangles; see `NavMeshWorld::Build`.
    static bool Build(const NavMeshSource& source) { return NavMeshWorld::Current().Build(source); }
    /// Builds the mesh from the static colliders under `root` (every scene when nullptr), as a level map
    /// is created.
    static bool BuildFromColliders(const GameObject* root = nullptr);
    static void Clear() { NavMeshWorld::Current().Clear(); }
    static bool hasMesh() { return NavMeshWorld::Current().hasMesh(); }

    /// The nearest point of the mesh within `maxDistance` of `source` (metres).
    static bool SamplePosition(const glm::vec3& source, NavMeshHit& hit, float maxDistance);
    /// The corners of the shortest path from `from` to `to` (both taken to their nearest polygons).
    /// Partial when `to` cannot be reached: the path then ends at the nearest reachable point.
    static NavMeshPathStatus CalculatePath(const glm::vec3& from, const glm::vec3& to,
                                           std::vector<glm::vec3>& corners);
};

}  // namespace engine

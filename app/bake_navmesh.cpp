// Bakes the navigation mesh of level maps: loads each map as a level does, builds its mesh (one per form
// the map can start in) with the engine's own build and writes it beside the map
// ("Resources/<map>_NavMesh.navmesh", which the map's NavMeshSurface names). The map generator runs it
// after writing the maps.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/MapBake.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshData.h"
#include "engine/core/Scene.h"
#include "game/core/KVBehaviour.h"
#include "services/KVBootstrapper.h"

namespace {

// Bakes one map and writes its mesh file. Each failure prints its own line and returns false, so
// the caller can go on with the other maps.
bool Bake(const std::string& mapPath) {
    engine::GameObject* original = engine::Resources::Load<engine::GameObject>(mapPath);
    if (!original) {
        std::fprintf(stderr, "bake-navmesh: no map at Resources/%s\n", mapPath.c_str());
        return false;
    }
    engine::NavMeshData data;
    if (!BakeMapNavMesh(original, data)) {
        std::fprintf(stderr, "bake-navmesh: %s has no walkable NavMeshSurface\n", mapPath.c_str());
        return false;
    }
    // "Maps/Map0" becomes "Maps/Map0_NavMesh.navmesh" under the resource root. The suffix is
    // joined to the string first, as a path's `/` would make it a separate file.
    const std::filesystem::path file = engine::Resources::Root() / (mapPath + "_NavMesh.navmesh");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    const std::string bytes = data.Serialize();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // This catches a file that did not open as well, since writing to such a stream leaves it
    // failed.
    if (!out) {
        std::fprintf(stderr, "bake-navmesh: can't write %s\n", file.string().c_str());
        return false;
    }
    std::printf("%s: %d polygons in %zu tiles, %zu other forms\n", file.string().c_str(), data.polygons,
                data.tiles.size(), data.otherForms.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    engine::EngineSettings settings;
    std::vector<std::string> maps;
    for (int i = 1; i < argc; ++i) {
        // An `--assets` without a value falls through to the last branch, like any unknown option.
        // That branch empties the list and ends the loop, which leads to the usage text and exit
        // code 2.
        if (std::strcmp(argv[i], "--assets") == 0 && i + 1 < argc)
            settings.assetsDir = argv[++i];
        else if (argv[i][0] != '-')
            maps.emplace_back(argv[i]);
        else
            maps.clear(), i = argc;
    }
    if (maps.empty()) {
        std::fprintf(stderr, "usage: bake-navmesh [--assets DIR] MAP...   (MAP: a resource path, Maps/Map0)\n");
        return 2;
    }
    // The engine gets a data directory of its own under the system's temporary one, so a bake does
    // not work on a player's saved data.
    const std::filesystem::path dataDir = std::filesystem::temp_directory_path() / "kv-bake-navmesh";
    settings.dataDir = dataDir;
    settings.projectSettingsFile = "ProjectSettings.json";
    bool ok = true;
    {
        // The engine lives in this inner block so that it is destroyed before its data directory
        // is removed below.
        engine::Engine engine(settings);
        engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
        if (!engine.projectSettingsRead()) {
            std::fprintf(stderr,
                         "bake-navmesh: the project settings couldn't be read (see the error above)\n");
            return 1;
        }
        KVBootstrapper::ExecuteKVManager();
        engine::SceneManager::LoadScene("Game");
        // Baking places each map under the game's transform, so the scene must be loaded and hold
        // a Game first.
        if (!KVBehaviour::GAME) {
            std::fprintf(stderr, "bake-navmesh: the scene \"Game\" has no Game\n");
            return 1;
        }
        // `Bake` stands on the left of `&&` so that it runs for every map. The other way round,
        // the first failure would skip the rest.
        for (const std::string& map : maps) ok = Bake(map) && ok;
    }
    std::error_code ec;
    // With an error code the removal does not throw on a file system error, and a leftover
    // directory does not change the exit code.
    std::filesystem::remove_all(dataDir, ec);
    return ok ? 0 : 1;
}

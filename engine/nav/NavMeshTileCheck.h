#pragma once

#include <span>
#include <string>

namespace engine {

/// Whether a Detour mesh with these parameters can be made: tile and polygon capacities above 0 and
/// small enough for Detour's 32-bit polygon references; tile sizes finite and above 0. Otherwise
/// `error` says what is wrong.
bool CheckNavMeshParams(int maxTiles, int maxPolys, float tileWidth, float tileHeight, std::string& error);

/// Whether `data` is a Detour tile that Detour can take without reading outside it: its header's
/// counts fit the data's size exactly, and every index inside (polygon vertices and neighbours, detail
/// meshes and triangles, bounding-volume nodes, off-mesh connections) points inside its array. A tile
/// holding more than `maxPolys` polygons is refused too. Otherwise `error` says what is wrong.
bool CheckNavMeshTile(std::span<const unsigned char> data, int maxPolys, std::string& error);

}  // namespace engine

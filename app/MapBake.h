#pragma once

#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshData.h"

/// Bakes the navigation mesh of a level map template, in every form a level can start it in: as a level
/// creates it, and in its easier form (which a retry switches on before the map's first frame) when that
/// form's walkable geometry differs. Each form is copied into the game as a level places it, baked, and
/// destroyed again. False when the map has no walkable NavMeshSurface.
bool BakeMapNavMesh(engine::GameObject* original, engine::NavMeshData& out);

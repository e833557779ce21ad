#pragma once

namespace engine {

/// The physics layer's memory: Bullet allocates from the engine's recycled memory (see RecycledMemory),
/// installed as its aligned allocator once per process before any Bullet object exists, so that colliders
/// and bodies joining and leaving the world take nothing from the heap once warmed up.
namespace PhysicsMemory {

/// Makes Bullet allocate through the recycled memory. A static initialiser of the physics layer does it
/// before any other; calling it again does nothing.
void Install();

}  // namespace PhysicsMemory

}  // namespace engine

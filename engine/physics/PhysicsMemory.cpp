#include "engine/physics/PhysicsMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include "engine/core/RecycledMemory.h"

namespace engine::PhysicsMemory {

namespace {

bool g_installed = false;

void* AllocateForBullet(std::size_t size, int alignment) {
    return RecycledMemory::Allocate(size, static_cast<std::size_t>(alignment > 0 ? alignment : 1));
}

void FreeForBullet(void* block) {
    RecycledMemory::Free(block);
}

// Before every other static initialiser (of any file), so that no Bullet object made by one of them
// comes from Bullet's default allocator and is freed here later.
struct InstallAtStart {
    InstallAtStart() { Install(); }
};
__attribute__((init_priority(101))) const InstallAtStart kInstallAtStart;

}  // namespace

void Install() {
    if (g_installed) return;
    g_installed = true;
    btAlignedAllocSetCustomAligned(&AllocateForBullet, &FreeForBullet);
}

}  // namespace engine::PhysicsMemory

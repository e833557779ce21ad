// The preference store writes during play (an achievement's score): SQLite's memory comes from the engine's
// recycled memory, so that a write takes nothing from the heap once warmed up. Installed before any other
// static initialiser, as SQLite takes its allocator only before its first use.

#include "engine/storage/SqliteMemory.h"

#include <cstring>

#include <sqlite3.h>

#include "engine/core/RecycledMemory.h"

namespace engine {

namespace {

void* Malloc(int size) {
    return RecycledMemory::Allocate(static_cast<std::size_t>(size > 0 ? size : 1));
}

void Free(void* block) {
    RecycledMemory::Free(block);
}

void* Realloc(void* block, int size) {
    if (!block) return Malloc(size);
    const std::size_t wanted = static_cast<std::size_t>(size > 0 ? size : 1);
    const std::size_t usable = RecycledMemory::UsableSize(block);
    if (wanted <= usable) return block;
    void* bigger = Malloc(size);
    std::memcpy(bigger, block, usable);
    Free(block);
    return bigger;
}

int Size(void* block) {
    return block ? static_cast<int>(RecycledMemory::UsableSize(block)) : 0;
}

int Roundup(int size) {
    return (size + 15) & ~15;
}

int Init(void*) {
    return SQLITE_OK;
}

void Shutdown(void*) {}

bool g_installed = false;

struct InstallAtStart {
    InstallAtStart() { SqliteMemory::Install(); }
};
__attribute__((init_priority(102))) const InstallAtStart kInstallAtStart;

}  // namespace

void SqliteMemory::Install() {
    if (g_installed) return;
    g_installed = true;
    static const sqlite3_mem_methods methods{Malloc, Free, Realloc, Size, Roundup, Init, Shutdown, nullptr};
    sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);  // refused once SQLite has started: it keeps its own
}

}  // namespace engine

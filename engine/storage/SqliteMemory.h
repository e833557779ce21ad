#pragma once

namespace engine::SqliteMemory {

/// Makes SQLite allocate from the engine's recycled memory. A static initialiser does it before any other
/// (SQLite takes an allocator only before its first use); calling it again does nothing.
void Install();

}  // namespace engine::SqliteMemory

#pragma once

#include <cstddef>

namespace engine {

/// Small blocks for objects made and dropped all the time on the main thread (routine frames, tween
/// steps): a freed block waits, by size class of 64 bytes up to 4 KiB, for the next one of its class, so
/// that after warm-up nothing comes from the heap; a class with none free takes several blocks from the
/// heap at once, so that a new peak of use seldom reaches it. Bigger blocks go to the heap directly.
namespace BlockPool {
void* Allocate(std::size_t size);
/// `size` is the size the block was asked for.
void Free(void* block, std::size_t size) noexcept;
/// Puts `count` blocks of `size`'s class on its list, for a first busy moment to find them there.
void Prepare(std::size_t size, std::size_t count);
}  // namespace BlockPool

}  // namespace engine

// Counts the heap allocations of the executable it is linked into, by standing in front of the C
// library's allocator: malloc and its kin are defined here and pass every call on to glibc's own entry
// points. Operator new allocates through malloc, and shared libraries (the physics library, SQLite) call
// these too, so nothing escapes the count. Under the sanitizers, which replace the allocator themselves,
// nothing is counted.

#include <cerrno>
#include <cstddef>

#include "support/AllocationCounter.h"

#if defined(__SANITIZE_ADDRESS__)

namespace kvtest {
bool AllocationsCounted() { return false; }
uint64_t AllocationCount() { return 0; }
}  // namespace kvtest

#else

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

namespace {
// Static TLS of the executable: reading it never allocates, even in a thread's first allocation.
thread_local uint64_t t_allocations __attribute__((tls_model("initial-exec"))) = 0;
}  // namespace

namespace kvtest {
bool AllocationsCounted() { return true; }
uint64_t AllocationCount() { return t_allocations; }
}  // namespace kvtest

extern "C" {

void* malloc(size_t size) {
    ++t_allocations;
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    ++t_allocations;
    return __libc_calloc(count, size);
}

void* realloc(void* p, size_t size) {
    ++t_allocations;
    return __libc_realloc(p, size);
}

void* memalign(size_t alignment, size_t size) {
    ++t_allocations;
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    ++t_allocations;
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment % sizeof(void*) != 0) return EINVAL;
    ++t_allocations;
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t size) {
    ++t_allocations;
    return __libc_valloc(size);
}

void* pvalloc(size_t size) {
    ++t_allocations;
    return __libc_pvalloc(size);
}

}  // extern "C"

#endif

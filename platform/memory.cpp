// Large-page hints and large-page blocks (Linux: transparent huge pages through madvise).
#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace plat {

void adviseLargePages(void* data, size_t bytes)
{
    if (data == nullptr || bytes < kLargePageBytes)
        return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~(kLargePageBytes - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);   // a hint: failure changes nothing
}

void* mapLargeBlock(size_t bytes)
{
    if (bytes == 0 || bytes % kLargePageBytes != 0)
        return nullptr;
    // Map one large page more than asked and give back the unaligned ends.
    const size_t mapped = bytes + kLargePageBytes;
    void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kLargePageBytes - 1) & ~(kLargePageBytes - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const uintptr_t tail = aligned + bytes;
    if (start + mapped > tail)
        munmap(reinterpret_cast<void*>(tail), start + mapped - tail);
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

void releaseLargeBlock(void* block, size_t bytes)
{
    if (block != nullptr && bytes != 0)
        munmap(block, bytes);
}

} // namespace plat

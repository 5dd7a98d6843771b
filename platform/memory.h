// Memory for the big, long-lived arrays of a world: large pages where the system offers them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

// Set in an address-sanitizer build (gcc names it, clang answers __has_feature): big buffers
// then come from the heap, where the sanitizer sees overruns.
#if defined(__SANITIZE_ADDRESS__)
#define PLAT_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAT_ADDRESS_SANITIZER 1
#endif
#endif

namespace plat {

// The size of a large page (the unit the hints below work in).
constexpr size_t kLargePageBytes = size_t(2) << 20;

// Asks the system to back the whole large pages inside [data, data + bytes) with large pages
// when they are first touched. A hint only: memory already touched keeps its pages, and
// where large pages are not offered nothing changes. Call it before filling the range.
void adviseLargePages(void* data, size_t bytes);

// A fresh block of `bytes` (a multiple of kLargePageBytes), aligned to a large page, zero
// and untouched, advised as above; none when the system refuses. Freed only by
// releaseLargeBlock with the same size.
void* mapLargeBlock(size_t bytes);
void releaseLargeBlock(void* block, size_t bytes);

// Whole large pages for `bytes`.
constexpr size_t largePageRound(size_t bytes) { return (bytes + kLargePageBytes - 1) & ~(kLargePageBytes - 1); }

// An allocator for big buffers that are filled soon after they are made (the saved-game
// writers' blocks and the loader's): a request of kLargeRequestBytes or more is a block of
// its own from mapLargeBlock, rounded up to whole large pages, so that none of it lies on
// small pages at its ends (outside whole large pages a heap block's first touch is a fault
// per 4 KB); smaller requests come from the heap. The choice depends only on the size, so
// deallocate finds the way back. An address-sanitizer build takes everything from the heap,
// where overruns are seen. A vector's resize(n) leaves the new elements default-initialised
// (bytes as they are): the buffers it serves are written before they are read, and zeroing
// fresh memory first would touch every page of a bound that is mostly never used.
template <class T>
struct LargePageAllocator {
    using value_type = T;
#if defined(PLAT_ADDRESS_SANITIZER)
    static constexpr size_t kLargeRequestBytes = SIZE_MAX;
#else
    static constexpr size_t kLargeRequestBytes = size_t(1) << 20;
#endif

    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

    T* allocate(size_t n)
    {
        if (n > (SIZE_MAX - kLargePageBytes) / sizeof(T))
            throw std::bad_array_new_length();
        if (n * sizeof(T) < kLargeRequestBytes)
            return std::allocator<T>().allocate(n);
        void* block = mapLargeBlock(largePageRound(n * sizeof(T)));
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (n * sizeof(T) < kLargeRequestBytes)
            std::allocator<T>().deallocate(p, n);
        else
            releaseLargeBlock(p, largePageRound(n * sizeof(T)));
    }
    template <class U>
    void construct(U* p) noexcept(noexcept(U())) { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) { ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...); }
    template <class U>
    bool operator==(const LargePageAllocator<U>&) const noexcept { return true; }
};

} // namespace plat

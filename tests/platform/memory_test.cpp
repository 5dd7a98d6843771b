// Large-page memory: the big buffers' allocator.
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A buffer that grows from the heap into blocks of its own keeps its bytes on the way, and
// once it is big its data starts on a large page, so no part of it lies on small pages
// before the first whole large page.
TEST(LargePageAllocator, GrowingBufferKeepsItsBytesAndBigOnesStartOnALargePage)
{
    using Bytes = std::vector<uint8_t, plat::LargePageAllocator<uint8_t>>;
    Bytes bytes;
    for (size_t size : {size_t(1000), size_t(3) << 20, size_t(9) << 20 | 123}) {
        const size_t before = bytes.size();
        bytes.resize(size);
        for (size_t i = before; i < size; ++i)
            bytes[i] = uint8_t(i * 7 + 3);
        for (size_t i = 0; i < size; i += 4093)
            ASSERT_EQ(bytes[i], uint8_t(i * 7 + 3)) << size << " at " << i;
        if (bytes.capacity() >= plat::LargePageAllocator<uint8_t>::kLargeRequestBytes) {   // never under the sanitizer
            EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes.data()) % plat::kLargePageBytes, 0u) << size;
        }
    }
    Bytes copy = bytes;   // a second block of the same size, freed with the first
    EXPECT_EQ(copy, bytes);
}

} // namespace

// Memory for the big, long-lived arrays of a world: large pages where the system offers them.
#pragma once
#include <cstddef>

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

} // namespace plat

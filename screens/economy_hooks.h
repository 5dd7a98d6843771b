// The economy departments' lists: the order of the product list.
#pragma once
#include <cstdint>
#include <vector>

struct Region;

// The region's products as the product list shows them: those whose row kinds meet the
// filter mask (0: all; kind 1 every product, 2 one with production), largest first by sort
// column 1 (production), 2 (demand) or otherwise the product number.
std::vector<int> productListOrder(const Region& region, int sortColumn, uint32_t mask);

// The resource strip's panel for a window whose right edge is at `windowRight`: the widest
// of the five that fits.
const char* resourceStripName(int32_t windowRight);

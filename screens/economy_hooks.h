// The economy departments' rows: the resource strip's choice of panel.
#pragma once
#include <cstdint>

// The resource strip's panel for a window whose right edge is at `windowRight`: the widest
// of the five that fits.
const char* resourceStripName(int32_t windowRight);

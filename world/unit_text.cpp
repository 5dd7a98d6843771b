// Display texts of units: empty until the unit presentation is built.
#include "world/unit_text.h"

const char* formatUnitName(int /*flag*/, uint32_t /*unitOrType*/) { return ""; }

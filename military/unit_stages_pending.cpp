// Operations whose own work comes with logistics: each does nothing until it lands.
#include "military/unit_stages.h"

#include "world/unit_record.h"

void boardUnit(World&, CUnitList&, CUnitList*) {}

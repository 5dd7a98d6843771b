// The order-type table.
#include "military/order_types.h"

#include <cstring>

// Keeps the order kinds' rows and frees their names before zeroing them.
OrderType gOrderTypes[kOrderTypeCount]{};

void releaseOrderTypes()
{
    for (OrderType& t : gOrderTypes)
        freeRecordText(t.name);
    std::memset(gOrderTypes, 0, sizeof gOrderTypes);
}

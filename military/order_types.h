// The order-type table (sections ORDERS and ORDERSTEXT): one record per order kind.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/record_text.h"

#pragma pack(push, 1)
struct OrderType {
    uint32_t flags;              // ORed into a unit's order flags when the order is issued
    uint32_t typeBits;           // ORed into the order's type bits when issued
    TextHandle name;             // a kind without a name is never listed
    uint32_t menuFlags;          // bit 0 listed in menu 0, bit 1 in menu 1
    uint8_t classAllowed[4];     // per unit class 0..3: the class may take the order
    uint32_t requirementFlags;   // bit 31: the order asks for a target on the hex
    uint8_t relations[12];       // owner, facility and unit relations (own, allied, other, war)
    int16_t value;
    int16_t picture;
};
#pragma pack(pop)
static_assert(sizeof(OrderType) == 40);
static_assert(offsetof(OrderType, relations) == 24);

constexpr int kOrderTypeCount = 256;
static_assert(kOrderTypeCount > UINT8_MAX);   // an order's level (one byte) always names a row
extern OrderType gOrderTypes[kOrderTypeCount];

// Frees the order names and zeroes the table.
void releaseOrderTypes();

// The 24-byte map cell of the world's hex array, and the packed hex position.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct Hex {
    uint8_t owner;               // owner region index
    uint8_t secondRegion;
    uint8_t mapByte2;
    uint8_t featurePresent;
    uint8_t supplyLevel;
    uint8_t terrain;             // bits 0..4 terrain type, bit 5 supply source, bit 6 water access
    uint8_t unitBits;            // run time: bit 5 coastal water, unit-class and facility bits
    uint8_t flags;               // bits 0..1 visibility class, bit 3 road, bit 7 has a text
    uint8_t featureDetail[2];
    uint8_t mapByte10;
    uint8_t featureSlots;        // slot 0 low nibble, slot 1 high nibble
    uint16_t value;              // bits 2..15 quantity, bit 1 x256, bit 0 x16
    uint8_t mapBytes14[2];
    uint32_t text;               // text id in memory; text-pool offset in a file
    uint32_t units;              // head of the hex's unit list (unit handle); 0 in a file

    uint8_t terrainType() const { return terrain & 0x1F; }
};
#pragma pack(pop)
static_assert(sizeof(Hex) == 24);
constexpr uint8_t kHexUrban = 0x40;   // flags: urban; a city, and so a capital, may stand here
constexpr uint8_t kHexHasText = 0x80; // flags: the hex has a name (its text)
static_assert(offsetof(Hex, value) == 12);
static_assert(offsetof(Hex, text) == 16);
static_assert(offsetof(Hex, units) == 20);

// A hex position packed into 32 bits: x in the low 16 bits, y in the high 16 bits, both signed.
inline uint32_t packHex(int x, int y) { return (uint32_t(uint16_t(int16_t(x)))) | (uint32_t(uint16_t(int16_t(y))) << 16); }
inline int16_t packedHexX(uint32_t packed) { return int16_t(packed & 0xFFFF); }
inline int16_t packedHexY(uint32_t packed) { return int16_t(packed >> 16); }

// The grid: columns of flat-topped hexes, odd columns half a hex lower. Direction d (0..5)
// moves kHexDx[d] columns and kHexDyEven[d] or kHexDyOdd[d] rows by the column's parity;
// directions 6 and 7 stay on the hex. hexNeighbour (world.h) applies the map's edges.
constexpr int kHexDx[8] = {-1, 0, 1, -1, 0, 1, 0, 0};
constexpr int kHexDyEven[8] = {-1, -1, -1, 0, 1, 0, 0, 0};
constexpr int kHexDyOdd[8] = {0, -1, 0, 1, 1, 1, 0, 0};

// The population word of a hex (its value): bits 2..15 a quantity, scaled by 16 to the
// power of bits 0..1. Encoding keeps the largest scale-free quantity that fits.
inline uint32_t decodeHexPopulation(uint16_t code) { return uint32_t(code & 0xFFFC) << (4 * (code & 3)); }
inline uint16_t encodeHexPopulation(uint32_t population)
{
    uint32_t value = population;
    uint32_t scale = 0;
    while (value >= 65536 && scale < 3) {
        value = population >> (4 * (scale + 1));
        ++scale;
    }
    if (value >= 65536)
        value = 0xFFFF;
    return uint16_t((value & 0xFFFC) | scale);
}

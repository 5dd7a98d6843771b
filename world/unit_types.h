// The unit-type and terrain-type records of the world's type tables, their fixed type
// numbers, and the raw-production block that hangs off a unit type.
#pragma once
#include <cstddef>
#include <cstdint>

// Table sizes. Unit types are addressed directly by their type number.
constexpr int kUnitTypeSlots = 22000;
constexpr int kFirstUnitTypeNumber = 1;
constexpr int kLastUnitTypeNumber = 21999;
constexpr int kTerrainTypeSlots = 256;

// Fixed unit-type numbers the simulation looks up by number.
constexpr int kUnitTypeSmallestSettlement = 21700;
constexpr int kUnitTypeCityFirst = 21701;     // city sizes 21701..21709, ascending
constexpr int kUnitTypeCityEnd = 21710;       // one past the last size ...
constexpr int kUnitTypeCapital = 21710;       // ... and the capital city itself
constexpr int kUnitTypeRoad = 21901;
constexpr int kUnitTypeFeatureA = 21903;
constexpr int kUnitTypeFeatureB = 21904;

inline bool isUnitTypeNumber(long n) { return n >= kFirstUnitTypeNumber && n <= kLastUnitTypeNumber; }

// The bit of a unit type's second flag word that lets it have a raw-production block. Every
// reader of unit types keeps to it: a block given to a type without it is left out.
constexpr uint32_t kUnitTypeMayHaveRawProduction = 0x1;

#pragma pack(push, 1)

// One unit type: 236 bytes, stored raw in saved games. Fields named colN are filled by
// column N of a UNITS row (column 1 follows the type number); what they mean in play
// belongs to the code that reads them. Fields named extraN are not filled by a column:
// the finishing step after each row derives some of them.
struct UnitType {
    uint32_t name;              // col 1: text handle of the type's name (0 = empty slot)
    uint8_t unitCategory;       // col 2
    uint8_t col6;               // 5
    uint8_t col4;               // 6
    uint8_t col5;               // 7
    uint8_t col7;               // 8
    uint8_t extra9;             // 9
    uint8_t classByte;          // col 8: movement class (13 has special movement rules)
    uint8_t col9;               // 11
    uint8_t col10;              // 12
    uint8_t col11;              // 13
    uint8_t extra14[2];         // 14
    uint32_t allowedRegions;    // col 12: region letters as read (a text), then a bit mask
    uint16_t col13;             // 20
    uint16_t col14;             // 22
    uint16_t col15;             // 24
    uint16_t col16;             // 26
    uint16_t col17;             // 28
    uint16_t col18;             // 30
    uint16_t col19;             // 32
    uint16_t col20;             // 34
    uint16_t col21[2];          // 36
    uint16_t col22[2];          // 40
    float col23;                // 44
    float col24;                // 48
    float col26;                // 52
    float col25;                // 56
    float col27;                // 60
    float col28;                // 64
    float col29;                // 68
    float col30;                // 72
    float col31;                // 76
    float extra80[2];           // 80
    float col32;                // 88
    float col33;                // 92
    float col34;                // 96
    uint16_t col35[9];          // 100
    uint16_t extra118;          // 118
    uint16_t defenceByMode[4];  // col 36, 120
    float rangeByClass[4];      // col 37, 128
    uint32_t flags;             // cols 38..65, one bit each (kUnitFlagColumnMasks)
    uint32_t flags2;            // cols 66..89, one bit each (kUnitFlags2ColumnMasks)
    uint8_t col90;              // 152
    uint8_t col91;              // 153
    uint8_t extra154[2];        // 154
    float sizeThreshold;        // col 92: float size threshold of the city sizes, 156
    uint8_t col93to102[10];     // cols 93..102, one byte each, 160
    uint16_t col103;            // 170
    uint32_t rawProduction;     // handle of the type's RawProduction block (0 = none), 172
    uint16_t prerequisiteTechs[2];  // col 104, 176
    uint32_t col105;            // written in hexadecimal, 180
    uint8_t col106[6];          // 184
    uint8_t col107[4];          // 190
    uint16_t col3;              // 194
    uint8_t knownBy[32];        // 256-bit set of regions that may build the type, 196
    uint8_t extra228[8];        // 228
};

// One terrain type: 136 bytes, stored raw in saved games. Slot k is the k-th TERRAIN row.
struct TerrainType {
    uint32_t name;                  // col 1: text handle (0 = none)
    uint8_t col2;                   // 4
    uint8_t col3;                   // 5
    uint8_t extra6[2];              // 6
    uint8_t col4;                   // 8
    uint8_t col5;                   // 9
    uint8_t col6;                   // 10
    uint8_t col7;                   // 11
    int32_t moveCost[16];           // col 8: cost per movement class, 12
    float defenceFactorByMode[4];   // col 9, 76
    int32_t landSupplyCost;         // col 10, 92: supply transfer cost over land
    int32_t seaSupplyCost;          // col 11, 96: supply transfer cost over water
    int32_t col12;                  // 100
    uint8_t extra104[4];            // 104
    uint32_t terrainFlags;          // cols 13..18: bits 0x1 (water) .. 0x20, 108
    uint8_t extra112[8];            // 112
    // Imagery atlas cell: read as x, y, width, height; the row's finisher turns the
    // last two into right and bottom edges.
    int32_t atlasLeft;              // col 19, 120
    int32_t atlasTop;               // col 20, 124
    int32_t atlasRight;             // col 21, 128
    int32_t atlasBottom;            // col 22, 132
};

// The raw-production block of a unit type: twelve values of one RAWPROD row.
struct RawProduction {
    float values[12];
};

#pragma pack(pop)

static_assert(sizeof(UnitType) == 236);
static_assert(offsetof(UnitType, unitCategory) == 4);
static_assert(offsetof(UnitType, classByte) == 10);
static_assert(offsetof(UnitType, allowedRegions) == 16);
static_assert(offsetof(UnitType, col21) == 36);
static_assert(offsetof(UnitType, col23) == 44);
static_assert(offsetof(UnitType, col25) == 56);
static_assert(offsetof(UnitType, col32) == 88);
static_assert(offsetof(UnitType, col35) == 100);
static_assert(offsetof(UnitType, defenceByMode) == 120);
static_assert(offsetof(UnitType, rangeByClass) == 128);
static_assert(offsetof(UnitType, flags) == 144);
static_assert(offsetof(UnitType, flags2) == 148);
static_assert(offsetof(UnitType, col90) == 152);
static_assert(offsetof(UnitType, sizeThreshold) == 156);
static_assert(offsetof(UnitType, col93to102) == 160);
static_assert(offsetof(UnitType, col103) == 170);
static_assert(offsetof(UnitType, rawProduction) == 172);
static_assert(offsetof(UnitType, prerequisiteTechs) == 176);
static_assert(offsetof(UnitType, col105) == 180);
static_assert(offsetof(UnitType, col106) == 184);
static_assert(offsetof(UnitType, col107) == 190);
static_assert(offsetof(UnitType, col3) == 194);
static_assert(offsetof(UnitType, knownBy) == 196);
static_assert(offsetof(UnitType, extra228) == 228);

static_assert(sizeof(TerrainType) == 136);
static_assert(offsetof(TerrainType, col4) == 8);
static_assert(offsetof(TerrainType, moveCost) == 12);
static_assert(offsetof(TerrainType, defenceFactorByMode) == 76);
static_assert(offsetof(TerrainType, landSupplyCost) == 92);
static_assert(offsetof(TerrainType, terrainFlags) == 108);
static_assert(offsetof(TerrainType, atlasLeft) == 120);
static_assert(offsetof(TerrainType, atlasBottom) == 132);

static_assert(sizeof(RawProduction) == 48);

// The bit each flag column sets: columns 38..65 in `flags`, 66..89 in `flags2`.
constexpr uint32_t kUnitFlagColumnMasks[28] = {
    0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x400, 0x800, 0x2000,
    0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x200000, 0x400000, 0x800000,
    0x1000000, 0x2000000, 0x4000000, 0x8000000, 0x10000000, 0x20000000, 0x40000000,
    0x80000000};
constexpr uint32_t kUnitFlags2ColumnMasks[24] = {
    0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000,
    0x2000, 0x10000, 0x20000, 0x40000, 0x80000, 0x100000, 0x1000000, 0x2000000,
    0x4000000, 0x8000000, 0x10000000};
constexpr int kUnitFlagFirstColumn = 38;
constexpr int kUnitFlags2FirstColumn = 66;
constexpr int kUnitsColumnCount = 107;
constexpr int kTerrainColumnCount = 22;
constexpr uint32_t kTerrainFlagColumnMasks[6] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20};
constexpr uint32_t kTerrainWater = 0x1;   // terrain flag: water (sea and lakes)

// Terrain row finisher: the atlas cell's width and height become right and bottom edges.
void finishTerrainTypeRecord(TerrainType& terrain);

// A region-letter text ("*" or letters from 'A') as a 32-bit mask: "*" anywhere gives
// every bit; letters set bit (code - 0x40) up to the first character below 0x40; letters
// whose bit would lie past the word are ignored; an empty result is 1.
uint32_t regionLetterMask(const char* text);

// The military's finishing step for a UNITS row, run by the loader after each row (empty in
// a run that has not wired it).
using UnitTypeFinisher = void (*)(UnitType& type);
void setUnitTypeFinisher(UnitTypeFinisher finisher);
void finishUnitTypeRow(UnitType& type);

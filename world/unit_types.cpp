// Row finishing of the terrain-type table.
#include "world/unit_types.h"

// Finishes rows of the type tables: atlas sizes become edges, region letters become a mask, and a
// unit row goes to the registered finisher, if there is one. The terrain step must run once per
// row, since a second run would add the left and top edges again.
void finishTerrainTypeRecord(TerrainType& terrain)
{
    // Wrapping sums, as the stored 32-bit fields would give; never signed overflow.
    terrain.atlasRight = static_cast<int32_t>(static_cast<uint32_t>(terrain.atlasLeft) +
                                              static_cast<uint32_t>(terrain.atlasRight));
    terrain.atlasBottom = static_cast<int32_t>(static_cast<uint32_t>(terrain.atlasTop) +
                                               static_cast<uint32_t>(terrain.atlasBottom));
}

uint32_t regionLetterMask(const char* text)
{
    uint32_t mask = 0;
    if (text) {
        // The star is sought first because the letter loop ends at any character below 0x40, and
        // '*' is one.
        for (const char* c = text; *c; ++c)
            if (*c == '*')
                return 0xFFFFFFFFu;
        // "AC" sets bits 1 and 3, giving 0xA. Read as unsigned, bytes above 0x7F are skipped
        // instead of ending the loop as negative values.
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c >= 0x40; ++c) {
            const unsigned bit = *c - 0x40u;
            if (bit < 32)
                mask |= 1u << bit;
        }
    }
    return mask ? mask : 1u;
}

namespace {
UnitTypeFinisher gUnitTypeFinisher = nullptr;
}

void setUnitTypeFinisher(UnitTypeFinisher finisher) { gUnitTypeFinisher = finisher; }

void finishUnitTypeRow(UnitType& type)
{
    if (gUnitTypeFinisher)
        gUnitTypeFinisher(type);
}

// The world-market record (world values and the eleven product records) over the world's
// record buffer.
#pragma once
#include <cstddef>
#include <cstdint>

class World;

#pragma pack(push, 1)
struct WorldMarketProduct {
    float wmbasecost;
    float wmfullcost;
    float wmnodeproduction;      // also the product's capacity scale
    float wmurbanproduction;     // urban production factor
    float wmprodperpersonmax;
    float wmprodperpersonmin;
    float producefrom[12];
    float wmmargin;
    uint32_t bwmterrain;         // resource yield from terrain
    float supply;
    float demand;
    float sellerFill;
    float buyerFill;
    float worldPrice;
    float previousPrice;
    uint8_t reserved[8];
};

struct WorldMarket {
    float gdpcbase;
    float gdpcReference;         // GDP per head the wealth index compares with
    float primerate;
    float hexresmults[8];
    float battstrdefault[22];    // default battle strength by unit class
    uint8_t reserved132[112];
    WorldMarketProduct products[11];
};
#pragma pack(pop)
static_assert(sizeof(WorldMarketProduct) == 112);
static_assert(sizeof(WorldMarket) == 1476);
static_assert(offsetof(WorldMarket, products) == 244);

// The world's market record; none before a map is allocated.
WorldMarket* worldMarketOf(World& world);

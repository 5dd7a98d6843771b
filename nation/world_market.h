// The world-market record (sections WMDATA and WMPRODDATA): world values and one block
// per product, held in the world's market block.
#pragma once
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct WorldMarketProduct {
    float wmbasecost;
    float wmfullcost;
    float wmnodeproduction;
    float wmurbanproduction;
    float wmprodperpersonmax;
    float wmprodperpersonmin;
    float producefrom[12];
    float wmmargin;
    uint32_t flags;              // kMarketTerrain (bwmterrain)
    // Computed by the daily market pass.
    float supply;
    float demand;
    float sellerFill;
    float buyerFill;
    float price;
    float previousPrice;
    float wmlimit;
    uint8_t reserved108[4];
};

struct WorldMarket {
    float gdpcbase;
    float primerate;
    float hexresmults[8];
    float battstrdefault[22];
    uint8_t reserved128[4];
    WorldMarketProduct products[12];   // products 0..10; 11 is read and kept spare
};
#pragma pack(pop)
static_assert(sizeof(WorldMarketProduct) == 112);
static_assert(sizeof(WorldMarket) == 1476);
static_assert(offsetof(WorldMarket, products) == 132);

constexpr uint32_t kMarketTerrain = 0x1;
constexpr int kMarketProductBlocks = 12;

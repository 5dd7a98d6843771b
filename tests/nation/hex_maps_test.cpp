// Game-start hex maps: the population code of a hex and the spread of each region's
// civilian population over its supplied land hexes.
#include <gtest/gtest.h>

#include "nation/hex_maps.h"
#include "tests/sim_fixture.h"

TEST(HexMaps, PopulationCode) {
    const struct Case {
        uint32_t population;
        uint16_t code;
        uint32_t readBack;
    } cases[] = {
        {0, 0, 0},
        {3, 0, 0},                                  // below the value's granularity
        {65535, 65532, 65532},
        {65536, 4096 | 1, 65536},
        {100000, 6248 | 1, 99968},
        {5000000, 19528 | 2, 4999168},
        {100000000, 24412 | 3, 24412u << 12},
        {300000000, 0xFFFF, 0xFFFCu << 12},         // beyond every scale: the largest code
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodeHexPopulation(c.population), c.code) << c.population;
        EXPECT_EQ(decodeHexPopulation(c.code), c.readBack) << c.population;
    }
}

// Region 1 spreads 100,000 people over its supplied land hexes by the eighth power of
// their supply; water and unsupplied hexes hold nobody. Region 2 has too few people to spread.
TEST(HexMaps, PopulationSpread) {
    SimWorld f;
    World& w = *f.world;
    constexpr uint8_t kWater = 1;
    w.terrainTypes[kWater].terrainFlags |= 0x1;
    const struct { int hex, owner, supply; uint8_t terrain; } hexes[] = {
        {0, 1, 100, 0}, {1, 1, 50, 0}, {2, 1, 0, 0}, {3, 1, 100, kWater}, {10, 2, 100, 0},
    };
    for (const auto& h : hexes) {
        w.hexes[h.hex].owner = uint8_t(h.owner);
        w.hexes[h.hex].supplyLevel = uint8_t(h.supply);
        w.hexes[h.hex].terrain = h.terrain;
    }
    f.region(1).civilianPopulation = 100000;
    f.region(1).refpopulation = 120000;
    f.region(2).civilianPopulation = 1000;
    f.region(2).refpopulation = 1500;

    hexSpreadPass(w);

    const uint32_t strong = decodeHexPopulation(w.hexes[0].value);
    const uint32_t weak = decodeHexPopulation(w.hexes[1].value);
    EXPECT_GT(weak, 0u);
    EXPECT_GT(strong, 200 * weak) << "twice the supply weighs 2^8 times";
    EXPECT_LE(strong + weak, 100000u);
    EXPECT_GE(strong + weak, 100000u - 32u) << "only the codes' granularity is lost";
    EXPECT_EQ(w.hexes[2].value, 0) << "no supply";
    EXPECT_EQ(w.hexes[3].value, 0) << "water";
    EXPECT_EQ(f.region(1).civilianPopulation, 0.0f);
    EXPECT_EQ(f.region(1).work.populationBase, 120000.0f);
    EXPECT_EQ(f.region(1).work.populationWeightSum, 120000.0f);

    EXPECT_EQ(w.hexes[10].value, 0);
    EXPECT_EQ(f.region(2).civilianPopulation, 1000.0f);
    EXPECT_EQ(f.region(2).work.populationBase, 0.0f);
}

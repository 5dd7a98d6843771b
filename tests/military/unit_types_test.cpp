// Unit-type derivation, the fielding test, column values and mesh texture names.
#include <gtest/gtest.h>

#include "military/unit_meshes.h"
#include "tests/military/military_fixture.h"

TEST(UnitTypes, FinishingDerivesFlagsGroupsAndRatios)
{
    UnitType t{};
    t.col7 = 1;        // subclass: air
    t.col10 = 12;      // deck capacity
    t.col19 = 500;     // speed
    t.col27 = 4.0f;    // shots per load
    t.col28 = 8.0f;    // load per item
    t.col30 = 1000.0f; // range
    t.col32 = 2.0f;    // fuel per item
    t.col29 = 3.5f;    // value in millions
    t.flags = kTypeMissile;
    t.col35[1] = 5;
    t.col35[6] = 9;
    finishUnitTypeRecord(t);
    EXPECT_EQ(typeClassGroup(t), 1);
    EXPECT_TRUE(t.flags & 0x1000);
    EXPECT_EQ(t.col13, 1);
    EXPECT_TRUE(t.flags & 0x200);
    EXPECT_FLOAT_EQ(typeShotLoadPerItem(t), 2.0f);
    EXPECT_FLOAT_EQ(typeMoveBase(t), 1.0f);   // 2 / (1000 / 500)
    EXPECT_FLOAT_EQ(typeValueMillions(t), 3500000.0f);
    EXPECT_EQ(typeDerivedBits(t), 1);        // a1 < a6
}

TEST(UnitTypes, FieldingTestsAndColumnValues)
{
    MilitaryWorld f({"...."});
    World& w = *f.world;
    UnitType& rifles = w.unitTypes[kRifles];
    rifles.allowedRegions = newRecordText("*");
    f.region(1).worldavail = 0x2;
    // Region -1 skips the region tests; the type is not known to region 1.
    EXPECT_EQ(canFieldUnitType(w, rifles, -1, 10, -1, false, -1, false, 0), 1);
    EXPECT_EQ(canFieldUnitType(w, rifles, -1, 10, 1, false, 1, false, 0), 0);
    rifles.knownBy[0] = 0x2;
    EXPECT_EQ(canFieldUnitType(w, rifles, -1, 10, 1, false, 1, false, 0), 1);
    EXPECT_EQ(canFieldUnitType(w, rifles, 1, 10, 1, false, 1, false, 0), 0);   // carrier kind 0 only
    // A fieldable successor makes the type unfieldable when the check is on.
    rifles.col15 = kCruiser;
    w.unitTypes[kCruiser].knownBy[0] = 0x2;
    EXPECT_EQ(canFieldUnitType(w, rifles, -1, 10, 1, true, 1, false, 0), 0);
    EXPECT_EQ(canFieldUnitType(w, rifles, -1, 10, 1, false, 1, false, 0), 1);
    // A facility never, and nothing with the options' "none" flag.
    EXPECT_EQ(canFieldUnitType(w, w.unitTypes[kAirbase], -1, 10, -1, false, -1, false, 0), 0);
    EXPECT_EQ(canFieldUnitType(w, rifles, -1, 10, -1, false, -1, true, 0, 0x800), 0);

    for (int id : {0, 15, 16, 91})
        EXPECT_EQ(unitTypeColumnValue(w, id, rifles), 0.0f) << id;
    EXPECT_EQ(unitTypeColumnValue(w, 30, rifles), unitTypeColumnValue(w, 89, rifles));
    EXPECT_FLOAT_EQ(unitTypeColumnValue(w, 4, rifles), 50.0f);
    EXPECT_FLOAT_EQ(unitTypeColumnValue(w, 7, rifles), 7.5f);   // attack x 1.5
    EXPECT_FLOAT_EQ(unitTypeColumnValue(w, 23, rifles), 55.0f);   // 70 - 5 x manpower 3
}

TEST(UnitTypes, MeshTextureNamesArePlainFileNames)
{
    UnitMeshRecord m{};
    m.textures[0] = newRecordText("tank01");
    m.textures[1] = newRecordText("..\\secret");
    m.textures[2] = newRecordText("-shared");
    loadMeshRecordTextures(m);
    EXPECT_FLOAT_EQ(m.scale, 1.0f);
    EXPECT_STREQ(recordText(m.textures[0]), "GRAPHICS\\MESHES\\tank01.DDS");
    EXPECT_EQ(m.textures[1], 0u);
    EXPECT_STREQ(recordText(m.textures[2]), "GRAPHICS\\MESHES\\shared.DDS");
    for (TextHandle& t : m.textures)
        freeRecordText(t);
}

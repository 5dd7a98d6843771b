// The unit record's stored image and its re-linking.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#include "world/hex_path_record.h"
#include "world/unit_record.h"
#include "world/world.h"

// Follows a unit record through its stored form and its memory. A record is written to a
// fixed-size image, where links to other units stand as ids. readUnitImage then fills a new record
// and a UnitImageLinks, and relinkUnitImage turns those ids back into pointers, which needs the
// linked units to be in the world's list already. The remaining tests cover links that would form
// a loop, an image that must be refused, the release of what a record owns, and the reuse of
// places in the record blocks.
TEST(UnitRecord, ImageRoundTripRelinksUnitsById)
{
    World world;
    auto carrier = std::make_unique<CUnitList>();
    carrier->id = 0x03000010;
    auto unit = std::make_unique<CUnitList>();
    unit->id = 0x03000011;
    unit->unitType = 21003;
    unit->owner = 3;
    unit->position = packHex(-2, 7);
    unit->strength = 12.5f;
    unit->stateFlags = kUnitPlaced;
    unit->editsInFlight = 2;
    unit->simOrder.targetHex = 0x11;
    unit->viewOrder.targetHex = 0x22;
    unit->scheduleWords[7] = 0xFFFFFFFFu;
    unit->serial = 9;
    unit->carrier = carrier.get();
    unit->nextInHex = carrier.get();
    unit->name = newRecordText("First Guards");
    unit->rest[90] = 0x5A;   // a byte no field names survives
    unit->path = new HexPath;

    uint8_t image[kUnitImageSize];
    writeUnitImage(*unit, image);
    uint32_t word;
    std::memcpy(&word, image + 72, 4);
    EXPECT_EQ(word, 0x03000010u);   // carrier stored as its id
    for (size_t offset : {0, 4, 8, 16, 316, 400, 408}) {
        std::memcpy(&word, image + offset, 4);
        EXPECT_EQ(word, 0u) << offset;
    }

    // Stored and listed before the relink below, which has to find 0x03000010 in this world to
    // turn the saved id into a pointer.
    CUnitList* storedCarrier = world.storeUnit(std::move(carrier));
    CLListItem::addsorted(world.units, storedCarrier);
    auto copy = std::make_unique<CUnitList>();
    UnitImageLinks links;
    ASSERT_TRUE(readUnitImage(*copy, image, links));
    relinkUnitImage(world, *copy, links);
    EXPECT_EQ(copy->id, unit->id);
    EXPECT_EQ(copy->unitType, 21003);
    EXPECT_EQ(packedHexX(copy->position), -2);
    EXPECT_EQ(packedHexY(copy->position), 7);
    EXPECT_EQ(copy->strength, 12.5f);
    EXPECT_EQ(copy->editsInFlight, 2);
    EXPECT_EQ(copy->simOrder.targetHex, 0x11u);
    EXPECT_EQ(copy->viewOrder.targetHex, 0x22u);
    EXPECT_EQ(copy->scheduleWords[7], 0xFFFFFFFFu);
    EXPECT_EQ(copy->serial, 9);
    EXPECT_EQ(copy->carrier, storedCarrier);
    EXPECT_EQ(copy->nextInHex, storedCarrier);
    EXPECT_EQ(copy->base, nullptr);
    EXPECT_EQ(copy->name, 0u);
    EXPECT_EQ(copy->path, nullptr);
    uint8_t again[kUnitImageSize];
    writeUnitImage(*copy, again);
    // The source had a name and a path and the copy has neither, so equal bytes mean that neither
    // leaves a trace in the image. The byte in rest and both links must also have come through
    // unchanged.
    EXPECT_EQ(std::memcmp(image, again, kUnitImageSize), 0);
}

TEST(UnitRecord, RelinkRefusesLinksThatCloseALoop)
{
    World world;
    // Slot 0 stays unset and is never read, so that u[i] is the unit whose id ends in i.
    CUnitList* u[4];
    for (uint32_t i = 1; i <= 3; ++i) {
        auto unit = std::make_unique<CUnitList>();
        unit->id = 0x03000000u + i;
        u[i] = world.storeUnit(std::move(unit));
        CLListItem::addsorted(world.units, u[i]);
    }
    auto relink = [&](int i, uint32_t carrier, uint32_t next) {
        UnitImageLinks links;
        // Zero stands for no link; any other number becomes a full id, so 2 gives 0x03000002.
        links.carrier = carrier ? 0x03000000u + carrier : 0;
        links.nextInHex = next ? 0x03000000u + next : 0;
        relinkUnitImage(world, *u[i], links);
    };
    // Hex list 1 -> 2 -> 1 and carrier chain 1 in 2 in 3 in 1, linked in file order.
    relink(1, 2, 2);
    // Unit 1 already leads to 2 in the hex list, so 2 -> 1 is dropped there. The carrier link 2 in
    // 3 stands, because 3 has no carrier yet. The two kinds of link are judged separately.
    relink(2, 3, 1);
    // By now 1 is in 2 and 2 is in 3, so putting 3 in 1 would close a loop of three; the check
    // must follow the whole chain, not just one step.
    relink(3, 1, 0);
    EXPECT_EQ(u[1]->nextInHex, u[2]);
    EXPECT_EQ(u[2]->nextInHex, nullptr);
    EXPECT_EQ(u[1]->carrier, u[2]);
    EXPECT_EQ(u[2]->carrier, u[3]);
    EXPECT_EQ(u[3]->carrier, nullptr);
    // A unit that names itself.
    relink(3, 3, 3);
    EXPECT_EQ(u[3]->carrier, nullptr);
    EXPECT_EQ(u[3]->nextInHex, nullptr);
    // Relinking in another order still leaves no loop: 2 -> 1 may stand once 1 no longer
    // leads to 2.
    relink(1, 0, 0);
    relink(2, 1, 1);
    // Unit 2 now leads to 1 both ways, so this time unit 1 is the one that loses its links: the
    // link that comes last gives way.
    relink(1, 2, 2);
    EXPECT_EQ(u[2]->nextInHex, u[1]);
    EXPECT_EQ(u[1]->nextInHex, nullptr);
    EXPECT_EQ(u[1]->carrier, nullptr);
}

TEST(UnitRecord, ImageWithBadTypeIsRefused)
{
    uint8_t image[kUnitImageSize] = {};
    const int16_t type = -1;
    // The type is the only non-zero value in the image, so the refusal can only come from it.
    std::memcpy(image + 12, &type, 2);
    CUnitList unit;
    UnitImageLinks links;
    EXPECT_FALSE(readUnitImage(unit, image, links));
}

TEST(UnitRecord, NewRecordHasEqualOrdersAndFreesWhatItOwns)
{
    const uint32_t textsBefore = recordTextCount();
    {
        CUnitList unit;
        EXPECT_EQ(std::memcmp(&unit.simOrder, &unit.viewOrder, sizeof(UnitOrder)), 0);
        EXPECT_FALSE(unit.isLinked());
        unit.name = newRecordText("Named");
        // The paths, the steps and the cache are handed over to the record; nothing here deletes
        // them, so its destructor has to.
        unit.path = new HexPath;
        unit.path->steps = new uint8_t[16];
        unit.path2 = new HexPath;
        unit.combatCache = new uint8_t[8];
    }
    EXPECT_EQ(recordTextCount(), textsBefore);
}

// Records are made in shared blocks: many alive at once (past one block) never overlap and
// keep what is written into them; freed places are taken again by the next records.
TEST(UnitRecord, RecordsAliveAtOnceNeverOverlapAndFreedPlacesAreReused)
{
    constexpr int kRecords = 5000;   // several blocks' worth
    std::vector<std::unique_ptr<CUnitList>> units;
    for (int i = 0; i < kRecords; ++i) {
        units.push_back(std::make_unique<CUnitList>());
        units.back()->id = uint32_t(i + 1);
        // The fill repeats after 256 records, but neighbours always differ: record 255 holds 0xFF
        // and record 256 holds 0. The id tells apart records with the same fill.
        std::memset(units.back()->rest, i & 0xFF, sizeof units.back()->rest);
    }
    std::vector<const CUnitList*> places;
    for (int i = 0; i < kRecords; ++i) {
        const CUnitList& u = *units[size_t(i)];
        ASSERT_EQ(u.id, uint32_t(i + 1));
        for (const uint8_t b : u.rest)
            ASSERT_EQ(b, uint8_t(i & 0xFF)) << "record " << i;
        places.push_back(&u);
    }
    std::sort(places.begin(), places.end());
    // With the addresses sorted, comparing neighbours is enough to rule out an overlap between any
    // two records.
    for (size_t i = 1; i < places.size(); ++i)
        ASSERT_GE(reinterpret_cast<uintptr_t>(places[i]) - reinterpret_cast<uintptr_t>(places[i - 1]), sizeof(CUnitList));

    // Every other record freed; as many new ones take exactly those places.
    std::vector<const CUnitList*> freed;
    for (int i = 0; i < kRecords; i += 2) {
        freed.push_back(units[size_t(i)].get());
        units[size_t(i)].reset();
    }
    std::vector<std::unique_ptr<CUnitList>> again;
    std::vector<const CUnitList*> taken;
    for (size_t i = 0; i < freed.size(); ++i) {
        again.push_back(std::make_unique<CUnitList>());
        EXPECT_EQ(again.back()->id, 0u);   // a fresh record, whatever stood there before
        taken.push_back(again.back().get());
    }
#if !defined(__SANITIZE_ADDRESS__)
    // Places may be handed out again in any order, so both lists are sorted and compared as sets.
    std::sort(freed.begin(), freed.end());
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, freed);
#endif
}

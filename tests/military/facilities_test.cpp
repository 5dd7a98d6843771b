// Facilities in the hex slots, improvements, base counters and the facility and hex commands.
#include <gtest/gtest.h>

#include <cstring>

#include "military/facilities.h"
#include "military/facility_commands.h"
#include "military/hex_transfer.h"
#include "sim/executor.h"
#include "world/dataload.h"
#include "world/state_hash.h"
#include "world/world_market.h"
#include "tests/military/military_fixture.h"

namespace {

constexpr int kPlainFacility = 30;   // an ordinary facility, base category from the case
constexpr int kPrereqA = 31, kPrereqB = 32;
constexpr int kNeedsBoth = 33;       // needs kPrereqA and kPrereqB
constexpr int kHarbour = 34;         // a base type

struct FacilityWorld : MilitaryWorld {
    explicit FacilityWorld(const std::vector<std::string>& rows = {".....", ".....", "..~~~"}) : MilitaryWorld(rows)
    {
        World& w = *world;
        for (Hex& h : w.hexes)
            h.supplyLevel = 3;
        auto type = [&](int n, uint32_t flags2, uint8_t category) -> UnitType& {
            UnitType& t = w.unitTypes[size_t(n)];
            t.name = newRecordText("Facility");
            t.flags = kTypeFacility;
            t.flags2 = flags2;
            t.col106[0] = category;
            t.col23 = 10.0f;   // build work per item
            return t;
        };
        type(kDefaultBaseBit0, 0x1000, 0x1);
        type(kDefaultBaseBit1, 0x1000, 0x2);
        type(kDefaultBaseBit2, 0x1000, 0x4);
        type(kDefaultBaseBit3, 0x1000, 0x8);   // a base for water hexes only
        type(kHarbour, 0x1000, 0x7);
        type(kWaterBaseType, 0x1000, 0x8);
        type(kPlainFacility, 0, 0x1);
        type(kPrereqA, 0, 0x1);
        type(kPrereqB, 0, 0x1);
        UnitType& both = type(kNeedsBoth, 0, 0x1);
        both.col22[0] = kPrereqA;
        both.col22[1] = kPrereqB;
        type(kUnitTypeFeatureA, 0, 0).col23 = 1.0f;
        type(kUnitTypeFeatureB, 0, 0).col23 = 1.0f;
        type(kPendingSplitType, 0, 0).flags = 0x1000;   // a standard size of 1
    }

    // A finished facility of the type in a slot of hex (x, y).
    CUnitList& facility(uint32_t id, int type, int slot, int x, int y)
    {
        CUnitList& u = placeUnit(id, hex(x, y).owner, int16_t(type), x, y);
        u.stateFlags |= kUnitPlaced;
        u.kind = uint8_t(slot);
        return u;
    }

    // Runs a command both ways, as every peer does.
    void run(GameCommand cmd, CommandData data = {})
    {
        CommandData copy = data;
        executeCommand(*world, cmd, data, 0);
        executeCommand(*world, cmd, copy, 1);
    }

    std::vector<uint32_t> queuedBuilds()
    {
        std::vector<uint32_t> types;
        for (CLListItem* i = world->commandQueue.first; i; i = i->next) {
            const GameCommand& c = static_cast<CCmdQueList*>(i)->command;
            if (c.type == kCmdPlaceFacility)
                types.push_back(c.a0);
        }
        return types;
    }

    uint32_t issueBuild(int type, int x, int y)
    {
        GameCommand cmd = command(kCmdPlaceFacility, 1, uint32_t(type), floatWord(1.0f), 0, packHex(x, y));
        cmd.time = world->minuteNow() + world->state.commandLead;
        return issueCommand(*world, cmd, false);
    }
};

} // namespace

TEST(Facilities, DefaultBaseFollowsTheCategoryBitsHighestFirst)
{
    const struct {
        uint8_t category;
        int base;
    } cases[] = {{0x8, kDefaultBaseBit3}, {0xF, kDefaultBaseBit3}, {0x4, kDefaultBaseBit2}, {0x6, kDefaultBaseBit2},
                 {0x2, kDefaultBaseBit1}, {0x3, kDefaultBaseBit1}, {0x1, kDefaultBaseBit0}};
    for (const auto& c : cases) {
        FacilityWorld f;
        f.world->unitTypes[kPlainFacility].col106[0] = c.category;
        // The build of the facility issues the build of its base from inside its own
        // immediate run, under the (re-entrant) command-queue lock.
        f.issueBuild(kPlainFacility, 1, 1);
        const std::vector<uint32_t> builds = f.queuedBuilds();
        ASSERT_EQ(builds.size(), 2u) << int(c.category);
        EXPECT_EQ(builds[0], uint32_t(kPlainFacility));
        EXPECT_EQ(builds[1], uint32_t(c.base)) << int(c.category);
    }
    // A category with no bit has no base, and a default base marked as no default refuses.
    FacilityWorld f;
    f.world->unitTypes[kPlainFacility].col106[0] = 0x1;
    f.world->unitTypes[kDefaultBaseBit0].flags2 |= 1u << 24;
    EXPECT_EQ(placeFacility(*f.world, f.hex(1, 1), false, 0, kPlainFacility, 1.0f, true, false, false), 0);
}

TEST(Facilities, PrerequisitesTakeFreeSlotsAndBasesAreSingle)
{
    FacilityWorld f;
    World& w = *f.world;
    f.facility(0x01000100, kHarbour, kBaseSlot, 1, 1);
    for (int s = 0; s < 4; ++s)
        f.facility(0x01000101 + uint32_t(s), kPlainFacility, s, 1, 1);
    f.facility(0x01000110, kHarbour, kBaseSlot, 2, 1);
    for (int s = 0; s < 3; ++s)
        f.facility(0x01000111 + uint32_t(s), kPlainFacility, s, 2, 1);
    // Two free slots for a type whose two prerequisites are missing: three are needed.
    EXPECT_EQ(placeFacility(w, f.hex(1, 1), true, 0, kNeedsBoth, 1.0f, true, false, false), 0);
    EXPECT_EQ(placeFacility(w, f.hex(2, 1), true, 0, kNeedsBoth, 1.0f, true, false, false), 1);
    // A prerequisite in place frees its slot.
    f.facility(0x01000120, kPrereqA, 4, 1, 1);
    w.unitTypes[kNeedsBoth].col22[1] = 0;
    EXPECT_EQ(placeFacility(w, f.hex(1, 1), true, 0, kNeedsBoth, 1.0f, true, false, false), 1);
    // One base to a hex.
    EXPECT_EQ(placeFacility(w, f.hex(1, 1), true, 0, kDefaultBaseBit0, 1.0f, true, false, false), 0);
    EXPECT_EQ(placeFacility(w, f.hex(3, 0), true, 0, kDefaultBaseBit0, 1.0f, true, false, false), 1);
    // A base whose category shares no bit with the facility's refuses it.
    w.unitTypes[kHarbour].col106[0] = 0x2;
    EXPECT_EQ(placeFacility(w, f.hex(1, 1), true, 0, kPlainFacility, 1.0f, true, false, false), 0);
    // Low hexes take only types allowed there.
    f.hex(3, 1).supplyLevel = 1;
    EXPECT_EQ(placeFacility(w, f.hex(3, 1), true, 0, kDefaultBaseBit0, 1.0f, true, false, false), 0);
    w.unitTypes[kDefaultBaseBit0].flags2 |= 1u << 7;
    EXPECT_EQ(placeFacility(w, f.hex(3, 1), true, 0, kDefaultBaseBit0, 1.0f, true, false, false), 1);
}

TEST(Facilities, BuildCommandPlacesTheSameFacilityOnEveryPeer)
{
    // Two peers: the issuer (local region 1) and a peer whose local player is region 2.
    FacilityWorld a, b;
    b.world->state.localRegion = 2;
    for (FacilityWorld* f : {&a, &b})
        f->facility(0x01000100, kHarbour, kBaseSlot, 1, 1);
    GameCommand cmd = CommandWorld::command(kCmdPlaceFacility, 1, kPlainFacility, floatWord(2.0f), 0, packHex(1, 1));
    cmd.id = 0x01000200;
    for (FacilityWorld* f : {&a, &b}) {
        const uint64_t peers = peerStateHash(*f->world);
        CommandData none;
        executeCommand(*f->world, cmd, none, 0);
        CUnitList* u = f->world->findUnitById(cmd.id);
        ASSERT_NE(u, nullptr);
        EXPECT_TRUE(u->stateFlags & kUnitExcluded);
        // Made at issue, it stands in the hex behind the harbour on the issuing machine alone:
        // what the peers compare at a day's end is unchanged until the command's minute.
        EXPECT_EQ(f->world->findUnitById(0x01000100)->nextInHex, u);
        EXPECT_EQ(peerStateHash(*f->world), peers);
        executeCommand(*f->world, cmd, none, 1);
    }
    const CUnitList* ua = a.world->findUnitById(cmd.id);
    const CUnitList* ub = b.world->findUnitById(cmd.id);
    ASSERT_TRUE(ua && ub);
    for (const CUnitList* u : {ua, ub}) {
        EXPECT_EQ(u->unitType, kPlainFacility);
        EXPECT_EQ(u->kind, 0);
        EXPECT_EQ(u->owner, 1);
        EXPECT_FALSE(u->stateFlags & kUnitExcluded);
        EXPECT_FLOAT_EQ(u->fullCount, 2.0f);
        EXPECT_FLOAT_EQ(u->itemCount, 0.0f);   // built up from nothing, switched off
        EXPECT_TRUE(u->simOrder.statusBits & kOrderStatusReserve);
        EXPECT_TRUE(u->inHexList);
    }
    EXPECT_EQ(ua->workLeft, ub->workLeft);
    EXPECT_EQ(std::memcmp(&ua->simOrder, &ub->simOrder, sizeof(UnitOrder)), 0);

    // A placement refused in the simulated run leaves nothing in production.
    FacilityWorld c;
    c.world->state.localRegion = 2;
    GameCommand water = CommandWorld::command(kCmdPlaceFacility, 1, kPlainFacility, floatWord(1.0f), 0, packHex(3, 2));
    water.id = 0x01000300;
    c.run(water);
    const CUnitList* left = c.world->findUnitById(water.id);
    EXPECT_TRUE(left == nullptr || (left->stateFlags & kUnitRemoved));
}

TEST(Facilities, WaterHexImprovementBringsItsBase)
{
    FacilityWorld f({"..~~", "..~~"});
    World& w = *f.world;
    // A bridge needs a neighbour with a bridge slot and a land neighbour.
    EXPECT_EQ(startHexImprovement(w, f.hex(2, 0), true, 0, kUnitTypeFeatureA, 2, true, false), 0);
    ASSERT_EQ(startHexImprovement(w, f.hex(1, 0), true, 0, kUnitTypeFeatureA, 2, true, false), 1);
    EXPECT_EQ(f.hex(1, 0).featurePresent, kImprovementCompleteCondition);
    EXPECT_EQ(improvementNibble(f.hex(1, 0), 1, true), 0x1);
    EXPECT_EQ(f.hex(1, 0).mapByte10, f.hex(1, 0).featureSlots);

    GameCommand cmd = CommandWorld::command(0x121, 1, kUnitTypeFeatureA, 3, 0, packHex(2, 0));
    cmd.id = 0x01000400;
    f.run(cmd);
    EXPECT_EQ(improvementNibble(f.hex(2, 0), 1, true), 0x5);   // linked, under construction
    const CUnitList* base = hexFacilityInSlot(w, f.hex(2, 0), kBaseSlot, true);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->unitType, kWaterBaseType);
    // The same type again in the same direction is refused; a new direction takes link 1.
    EXPECT_EQ(startHexImprovement(w, f.hex(2, 0), true, 0, kUnitTypeFeatureA, 3, false, false), 0);
    EXPECT_EQ(startHexImprovement(w, f.hex(2, 0), true, 0, kUnitTypeFeatureA, 4, false, false), 1);
    EXPECT_EQ((f.hex(2, 0).featureDetail[1] >> 3) & 7, 4);
}

TEST(Facilities, RemovingALinkKeepsTheNeighboursOtherSlot)
{
    FacilityWorld f({"...."});
    World& w = *f.world;
    Hex& a = f.hex(1, 0);
    Hex& b = f.hex(2, 0);
    // a links to b (direction 2); b's slot 1 points back (3), its slot 0 holds a railway
    // going elsewhere.
    int nx, ny;
    ASSERT_TRUE(hexNeighbour(w, 1, 0, 2, nx, ny));
    ASSERT_EQ(nx, 2);
    ASSERT_EQ(ny, 0);
    a.featureDetail[1] = 0xB0 | 2;
    b.featureDetail[1] = 0xB0 | 3;
    b.featureDetail[0] = 0xF0 | 1;
    a.featureSlots = 0x10;
    b.featureSlots = 0x11;
    a.featurePresent = b.featurePresent = 1;
    a.unitBits = 0;
    w.unitTypes[kUnitTypeFeatureA].col23 = 0.01f;   // wears out at once
    wearHexImprovement(w, a, 1);
    EXPECT_EQ(a.featureSlots, 0);
    EXPECT_EQ(b.featureSlots & 0x0F, 0x1);   // the railway stays
    EXPECT_EQ(b.featureSlots & 0xF0, 0);
    EXPECT_EQ(b.featureDetail[0] & 7, 1);
    // A type without build work does not wear.
    b.featurePresent = 5;
    w.unitTypes[kUnitTypeFeatureB].col23 = 0.0f;
    wearHexImprovement(w, b, 0);
    EXPECT_EQ(b.featurePresent, 5);
}

// A facility on a hex without land cost holds the hex's improvement at its own share
// (240 a count): a count past anything an int holds (a peer's placement) leaves it alone.
TEST(Facilities, AFacilityOfAHugeCountWearsWithoutOverflow)
{
    FacilityWorld f;
    CUnitList& u = f.facility(0x01000040, kPlainFacility, 0, 3, 2);   // a sea hex
    u.itemCount = u.fullCount = 1.0e10f;
    f.hex(3, 2).featurePresent = 100;
    dailyUnitHexPass(*f.world, u);
    EXPECT_EQ(f.hex(3, 2).featurePresent, 100);
    EXPECT_GT(u.itemCount, 0.0f);
}

TEST(Facilities, BaseCountersClampAndPendingSplits)
{
    FacilityWorld f;
    World& w = *f.world;
    CUnitList& base = f.facility(0x01000100, kHarbour, kBaseSlot, 1, 1);
    unitSkills(base)[1] = 3;
    unitSkills(base)[2] = 10;
    EXPECT_EQ(adjustHexBaseCounter(w, f.hex(1, 1), 1, -5), 0);
    EXPECT_EQ(adjustHexBaseCounter(w, f.hex(1, 1), 2, 300), 255);
    EXPECT_EQ(adjustHexBaseCounter(w, f.hex(2, 1), 2, 1), 0);   // no base
    // The counters are kept in the stored image.
    uint8_t image[kUnitImageSize];
    writeUnitImage(base, image);
    CUnitList back;
    UnitImageLinks links;
    ASSERT_TRUE(readUnitImage(back, image, links));
    EXPECT_EQ(unitSkills(back)[2], 255);

    const struct {
        float pending;
        std::vector<float> amounts;
    } cases[] = {{2.5f, {1.0f, 1.0f, 0.5f}}, {2.1f, {1.0f, 1.1f}}};
    for (const auto& c : cases) {
        FacilityWorld g;
        CUnitList& b = g.facility(0x01000100, kHarbour, kBaseSlot, 1, 1);
        b.pendingCount = c.pending;
        drainBasePending(*g.world, b);
        EXPECT_EQ(b.pendingCount, 0.0f);
        std::vector<float> got;
        for (CLListItem* i = g.world->units.first; i; i = i->next)
            if (static_cast<CUnitList*>(i)->unitType == kPendingSplitType)
                got.push_back(static_cast<CUnitList*>(i)->itemCount);
        ASSERT_EQ(got.size(), c.amounts.size()) << c.pending;
        std::sort(got.begin(), got.end());
        std::vector<float> want = c.amounts;
        std::sort(want.begin(), want.end());
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], want[k], 1e-5f) << c.pending;
    }
}

TEST(FacilityCommands, SlotCommandsFollowTheirRules)
{
    FacilityWorld f;
    CUnitList& base = f.facility(0x01000100, kHarbour, kBaseSlot, 1, 1);
    const uint32_t at = packHex(1, 1);
    // The base level stays within 0..7.
    base.simOrder.level = base.viewOrder.level = 7;
    f.run(CommandWorld::command(0x12E, 1, 1, 0, 0, at));
    EXPECT_EQ(base.simOrder.level, 7);
    base.simOrder.level = base.viewOrder.level = 0;
    f.run(CommandWorld::command(0x12E, 1, 0, 0, 0, at));
    EXPECT_EQ(base.simOrder.level, 0);
    f.run(CommandWorld::command(0x12E, 1, 1, 0, 0, at));
    EXPECT_EQ(base.simOrder.level, 1);
    // Another region's command changes nothing.
    f.run(CommandWorld::command(0x12E, 2, 1, 0, 0, at));
    EXPECT_EQ(base.simOrder.level, 1);

    // Switching on an under-strength facility files a request and leaves it off.
    CUnitList& plant = f.facility(0x01000101, kPlainFacility, 0, 1, 1);
    plant.itemCount = 3.0f;
    plant.fullCount = 10.0f;
    plant.simOrder.statusBits = plant.viewOrder.statusBits = kOrderStatusReserve;
    f.run(CommandWorld::command(0x124, 1, 0, 0, 0, at));
    EXPECT_TRUE(plant.simOrder.statusBits & kOrderStatusReserve);
    EXPECT_TRUE(plant.simOrder.statusBits & kOrderStatusArriving);
    EXPECT_FLOAT_EQ(plant.workLeft, 70.0f);
    EXPECT_EQ(plant.editsInFlight, 0);

    // 0x12c writes the slot facility's destination: a hex on the map, or 0 to clear it.
    f.run(CommandWorld::command(0x12C, 1, packHex(4, 2), 0, 0, at));
    EXPECT_EQ(plant.simOrder.destHex, packHex(4, 2));
    EXPECT_EQ(plant.viewOrder.destHex, packHex(4, 2));
    f.run(CommandWorld::command(0x12C, 2, packHex(3, 1), 0, 0, at));
    EXPECT_EQ(plant.simOrder.destHex, packHex(4, 2));
    // A peer's hex off the map (past the last column or row, or a negative column) is refused.
    for (uint32_t off : {packHex(5, 1), packHex(2, 3), packHex(0, 4), uint32_t(0xFFFF0000u | 2u)}) {
        f.run(CommandWorld::command(0x12C, 1, off, 0, 0, at));
        EXPECT_EQ(plant.simOrder.destHex, packHex(4, 2)) << std::hex << off;
        EXPECT_EQ(plant.viewOrder.destHex, packHex(4, 2)) << std::hex << off;
    }
    f.run(CommandWorld::command(0x12C, 1, 0, 0, 0, at));
    EXPECT_EQ(plant.simOrder.destHex, 0u);
}

TEST(FacilityCommands, RepairDependsOnTheCondition)
{
    const struct {
        uint8_t condition;
        uint8_t nibble;
    } cases[] = {{240, 0x1}, {237, 0x5}};
    for (const auto& c : cases) {
        FacilityWorld f;
        Hex& h = f.hex(1, 1);
        h.featureDetail[0] = 0xB6;
        h.featureSlots = h.mapByte10 = 0x0D;   // linked, under construction, marked
        h.featurePresent = c.condition;
        f.run(CommandWorld::command(0x128, 1, 0, 0, 0, packHex(1, 1)));
        EXPECT_EQ(improvementNibble(h, 0, true), c.nibble) << int(c.condition);
        EXPECT_EQ(improvementNibble(h, 0, false), c.nibble) << int(c.condition);
    }
}

TEST(FacilityCommands, RenameIsBoundedAndEqualOnEveryPeer)
{
    FacilityWorld a, b;
    b.world->state.localRegion = 2;
    auto text = [](const char* s, bool terminated) {
        CommandData d(s, s + std::strlen(s));
        if (terminated)
            d.push_back(0);
        return d;
    };
    for (FacilityWorld* f : {&a, &b})
        f->run(CommandWorld::command(kCmdRenameHex, 1, 0, 0, 0, packHex(2, 1)), text("Harbour Hill", true));
    EXPECT_STREQ(recordText(a.hex(2, 1).text), "Harbour Hill");
    EXPECT_STREQ(recordText(b.hex(2, 1).text), "Harbour Hill");
    // Unterminated and overlong texts are refused.
    a.run(CommandWorld::command(kCmdRenameHex, 1, 0, 0, 0, packHex(2, 1)), text("Lost", false));
    a.run(CommandWorld::command(kCmdRenameHex, 1, 0, 0, 0, packHex(2, 1)), text(std::string(64, 'x').c_str(), true));
    EXPECT_STREQ(recordText(a.hex(2, 1).text), "Harbour Hill");
    // A name from the map file stays.
    Hex& named = a.hex(3, 1);
    named.text = newRecordText("Old Town");
    a.run(CommandWorld::command(kCmdRenameHex, 1, 0, 0, 0, packHex(3, 1)), text("New Town", true));
    EXPECT_STREQ(recordText(named.text), "Old Town");
}

// A test-only placement of a producing type asks whether the hex's resources leave room: the
// capacity for the hex's resource level against what the producers there already make.
TEST(Facilities, ProducersNeedRoomInTheHexResources)
{
    FacilityWorld f;
    World& w = *f.world;
    WorldMarket& market = *worldMarketOf(w);
    for (int level = 0; level < 4; ++level) {
        market.hexresmults[level] = 0.5f * float(level);   // base yield by level
        market.hexresmults[4 + level] = 1.5f * float(level); // capacity by level: 3 at level 2
    }
    RawProduction table{};
    table.values[1] = 1.0f;   // makes product 1
    const uint32_t block = addRawProductionBlock(table);
    UnitType& mine = w.unitTypes[kPrereqA];
    mine.flags2 = 0x1;
    mine.rawProduction = block;
    UnitType& other = w.unitTypes[kPrereqB];   // an existing producer, kept apart with 0x400
    other.flags2 = 0x1;
    f.facility(0x01000100, kHarbour, kBaseSlot, 1, 1);
    f.facility(0x01000100 + 10, kHarbour, kBaseSlot, 2, 1);
    const struct {
        uint16_t resources;
        float existing;
        bool separate;
        uint32_t baseFlag;
        bool passes;
    } cases[] = {
        {0x8, 0.0f, false, 0, true},    // level 2: capacity 3, nothing used
        {0x8, 2.0f, false, 0, true},    // 2 used
        {0x8, 2.0f, false, 1, false},   // 2 + a base yield of 1 reaches 3
        {0x8, 4.0f, false, 0, false},   // above the capacity: all of it used
        {0x8, 3.0f, true, 0, false},    // separate output counts in full
        {0x0, 0.0f, false, 0, false},   // level 0: no capacity
    };
    for (const auto& k : cases) {
        Hex& h = f.hex(1, 1);
        h.mapBytes14[0] = uint8_t(k.resources & 0xFF);
        h.mapBytes14[1] = uint8_t(k.resources >> 8);
        market.products[1].bwmterrain = k.baseFlag;
        RawProduction made{};
        made.values[1] = k.existing;
        other.rawProduction = addRawProductionBlock(made);
        other.flags2 = k.separate ? (0x1 | 0x400) : 0x1;
        CUnitList& producer = f.facility(0x01000200, kPrereqB, 0, 1, 1);
        producer.stateFlags |= kUnitTypeFlag1000;
        EXPECT_EQ(facilityResourceTest(w, h, mine), k.passes) << k.resources << " " << k.existing;
        EXPECT_EQ(placeFacility(w, h, true, 0, kPrereqA, 1.0f, true, false, false), k.passes ? 1 : 0);
        unlinkUnitFromHex(w, h, producer);
        w.removeUnit(&producer);
    }
    // A type without a product table is not asked.
    other.rawProduction = 0;
    EXPECT_EQ(placeFacility(w, f.hex(2, 1), true, 0, kPrereqB, 1.0f, true, false, false), 1);
}

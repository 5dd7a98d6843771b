// Unit orders: the two copies and their counter through the real command path, the setters'
// rules, malformed commands, issuing a whole order, and the screens' flag requests.
#include <gtest/gtest.h>

#include "sim/executor.h"
#include "military/order_types.h"
#include "military/unit_orders.h"
#include "military/unit_routes.h"
#include "tests/military/military_fixture.h"

namespace {
void run(World& world, GameCommand cmd, int flag, CommandData data = {}) { executeCommand(world, cmd, data, flag); }
} // namespace

TEST(UnitOrders, LocalIssueShowsAtOnceAndResyncsAtTheMinute)
{
    MilitaryWorld f({"........"});
    World& w = *f.world;
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 2, 0);
    // Two edits of one unit issued in the same minute by the local player.
    issueCommand(w, MilitaryWorld::command(0x15F, 1, u.id, 7), false);
    issueCommand(w, MilitaryWorld::command(0x162, 1, u.id, 0x3), false);
    EXPECT_EQ(u.viewOrder.level, 7);
    EXPECT_EQ(u.viewOrder.settings, 3u);
    EXPECT_EQ(u.simOrder.level, 0);
    EXPECT_EQ(u.editsInFlight, 2);

    w.state.minuteCounter += w.state.commandLead;
    {
        // The first simulated run does not overwrite the view copy yet.
        GameCommand first = MilitaryWorld::command(0x15F, 1, u.id, 7);
        run(w, first, 1);
        EXPECT_EQ(u.editsInFlight, 1);
        EXPECT_EQ(u.viewOrder.settings, 3u);
        GameCommand second = MilitaryWorld::command(0x162, 1, u.id, 0x3);
        run(w, second, 1);
    }
    EXPECT_EQ(u.editsInFlight, 0);
    EXPECT_EQ(std::memcmp(&u.viewOrder, &u.simOrder, sizeof(UnitOrder)), 0);

    // A peer's command runs only simulated: the counter stays 0 and the view follows at once.
    run(w, MilitaryWorld::command(0x15F, 1, u.id, 9), 1);
    EXPECT_EQ(u.editsInFlight, 0);
    EXPECT_EQ(u.viewOrder.level, 9);
}

// Clearing a counted request (bit 31) in the simulated run gives the count back: a missile's to
// the region's special count, another unit's to its count of units building; never below 0,
// and the view copy's run gives nothing back.
TEST(UnitOrders, ClearingACountedRequestReleasesIt)
{
    MilitaryWorld f({"........"});
    World& w = *f.world;
    Region& r = f.region(1);
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 2, 0);
    CUnitList& m = f.placeUnit(0x01000002, 1, kRifles, 3, 0);
    m.stateFlags |= kUnitTypeFlag800;
    r.builtUnits = 1;
    r.armyCounters[1] = 2;
    for (CUnitList* x : {&u, &m})
        x->simOrder.stateFlags = x->viewOrder.stateFlags = 0x80000000u;
    run(w, MilitaryWorld::command(0x152, 1, u.id, 0x80000000u, 0), 0);
    EXPECT_EQ(r.builtUnits, 1) << "the view copy's run";
    run(w, MilitaryWorld::command(0x152, 1, u.id, 0x80000000u, 0), 1);
    EXPECT_EQ(r.builtUnits, 0);
    EXPECT_EQ(u.simOrder.stateFlags, 0u);
    run(w, MilitaryWorld::command(0x152, 1, u.id, 0x80000000u, 0), 1);
    EXPECT_EQ(r.builtUnits, 0) << "released once";
    run(w, MilitaryWorld::command(0x152, 1, m.id, 0x80000000u, 0), 1);
    EXPECT_EQ(r.armyCounters[1], 1);
}

TEST(UnitOrders, SetterRules)
{
    MilitaryWorld f({"........"});
    World& w = *f.world;
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 2, 0);
    // 0x160 clamps to 0..255.
    u.simOrder.level = 250;
    run(w, MilitaryWorld::command(0x160, 1, u.id, 10), 1);
    EXPECT_EQ(u.simOrder.level, 255);
    run(w, MilitaryWorld::command(0x160, 1, u.id, uint32_t(-300)), 1);
    EXPECT_EQ(u.simOrder.level, 0);
    // Request bits 0x40000000 / 0x20000000 only while arriving.
    run(w, MilitaryWorld::command(0x152, 1, u.id, 0x40000000u, 1), 1);
    EXPECT_EQ(u.simOrder.stateFlags, 0u);
    u.simOrder.statusBits = kOrderStatusArriving;
    run(w, MilitaryWorld::command(0x152, 1, u.id, 0x40000010u, 1), 1);
    EXPECT_EQ(u.simOrder.stateFlags, 0x40000010u);
    // 0x15e masks the value into its own two bits; 0x15d always sets bit 31.
    run(w, MilitaryWorld::command(0x15E, 1, u.id, 2, 3), 1);
    EXPECT_EQ(u.simOrder.settings, 3u << 4);
    run(w, MilitaryWorld::command(0x15D, 1, u.id, 5), 1);
    EXPECT_EQ(u.simOrder.optionFlags, 0x80000005u);
    // Target and linked units are kept as ids.
    CUnitList& other = f.placeUnit(0x01000002, 1, kRifles, 3, 0);
    run(w, MilitaryWorld::command(0x157, 1, u.id, other.id), 1);
    EXPECT_EQ(u.simOrder.targetUnit, other.id);
    run(w, MilitaryWorld::command(0x157, 1, u.id, 0x0100FFFF), 1);
    EXPECT_EQ(u.simOrder.targetUnit, 0u);   // unknown id: none
    EXPECT_EQ(u.editsInFlight, 0);
}

TEST(UnitOrders, MalformedCommandsAreRefusedAndStillCount)
{
    MilitaryWorld f({"........", "........"});
    World& w = *f.world;
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 2, 0);
    u.path = new HexPath;
    auto route = [](uint32_t word, uint32_t value) {
        CommandData image(kHexPathImageSize, 0);
        std::memcpy(image.data() + 4, &value, 4);   // goal (a valid one unless replaced below)
        if (word != 1)
            std::memcpy(image.data() + word * 4, &value, 4);
        return image;
    };
    struct Case {
        const char* what;
        uint32_t type, a1, a2, position;
        CommandData data;
    };
    const Case cases[] = {
        {"route hex off the map", 0x154, 0, 0, 0, route(1, packHex(30, 0))},
        {"route waypoint index 8", 0x154, 0, 0, 0, route(13, 8)},
        {"route with steps", 0x154, 0, 0, 0, route(12, 3)},
        {"route unknown flags", 0x154, 0, 0, 0, route(14, 0x40)},
        {"route short", 0x154, 0, 0, 0, CommandData(60, 0)},
        {"steps direction 7", 0x155, 0, 0, 0, CommandData{1, 7, 2}},
        {"steps stray bits", 0x155, 0, 0, 0, CommandData{0x81}},
        {"steps empty", 0x155, 0, 0, 0, CommandData{}},
        {"steps too many", 0x155, 0, 0, 0, CommandData(2049, 1)},
        {"setting 16", 0x15E, 16, 1, 0, {}},
        {"issue kind 256", 0x164, 256, 0, packHex(1, 1), {}},
        {"issue hex off the map", 0x164, 1, 0, packHex(8, 0), {}},
        {"kind 256", 0x161, 256, 0, 0, {}},
        {"destination off the map", 0x153, 0, 0, packHex(0, 2), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const UnitOrder before = u.simOrder;
        CommandData data = c.data;
        GameCommand cmd = MilitaryWorld::command(c.type, 1, u.id, c.a1, c.a2, c.position);
        executeCommand(w, cmd, data, 0);
        EXPECT_EQ(u.editsInFlight, 1);
        executeCommand(w, cmd, data, 1);
        EXPECT_EQ(u.editsInFlight, 0);
        EXPECT_EQ(std::memcmp(&before, &u.simOrder, sizeof before), 0);
        EXPECT_EQ(u.path->stepCount, 0);
    }
    // A well-formed step buffer is taken whole.
    CommandData steps{1, 1, 0x42};
    GameCommand cmd = MilitaryWorld::command(0x155, 1, u.id);
    executeCommand(w, cmd, steps, 1);
    EXPECT_EQ(u.path->stepCount, 3);
    EXPECT_TRUE(steps.empty());
}

TEST(UnitOrders, IssueRoutesTheSimulatedRunOnlyAndSetsKindFlagsAndLevel)
{
    MilitaryWorld f({"........", "...#....", "........"});
    World& w = *f.world;
    gOrderTypes[1] = OrderType{};
    gOrderTypes[1].flags = 0x00010000;            // a destination bit: the order moves the unit
    gOrderTypes[7] = OrderType{};
    gOrderTypes[7].flags = 0x00110000;            // a patrol
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 1, 1);

    run(w, MilitaryWorld::command(0x164, 1, u.id, 1, 0, packHex(3, 1)), 0);
    EXPECT_EQ(u.path, nullptr);                   // an immediate run builds no route
    EXPECT_EQ(u.viewOrder.destHex, packHex(3, 1));
    EXPECT_EQ(u.viewOrder.kind, 1u);

    // Mountains at (3, 1): the walk steps back toward the unit to the first hex it may enter.
    GameCommand cmd = MilitaryWorld::command(0x164, 1, u.id, 1, 0, packHex(3, 1));
    cmd.more[1] = 4;   // level
    run(w, cmd, 1);
    ASSERT_NE(u.path, nullptr);
    EXPECT_EQ(u.simOrder.destHex, packHex(2, 1));
    EXPECT_EQ(u.path->goal, packHex(2, 1));
    EXPECT_EQ(u.simOrder.orderFlags, 0x00010000u);
    EXPECT_EQ(u.simOrder.level, 4);
    EXPECT_EQ(u.simOrder.kind, 1u);
    EXPECT_EQ(u.editsInFlight, 0);

    // A patrol to another hex runs back and forth; to its own hex it loops.
    run(w, MilitaryWorld::command(0x164, 1, u.id, 7, 0, packHex(5, 0)), 1);
    EXPECT_TRUE(u.path->flags & kPathBackAndForth);
    run(w, MilitaryWorld::command(0x164, 1, u.id, 7, 0, packHex(1, 1)), 1);
    EXPECT_TRUE(u.path->flags & kPathLoop);
    EXPECT_EQ(u.path->start, u.path->goal);
}

// An order toward another region's land ends where the unit's entry rights end: the walk back
// from the ordered hex stops at the first hex whose owner those rights admit, the same rights
// the unit step holds the unit to (a war against the owner alone opens nothing; the policy
// word says which sets count).
TEST(UnitOrders, IssueStopsWhereTheEntryRightsEnd)
{
    struct Case {
        const char* name;
        uint32_t policy;
        bool atWar, passage;
        uint32_t dest;
    };
    const Case cases[] = {
        {"at war, war set not admitted", 0, true, false, packHex(3, 1)},
        {"at war, war set admitted", 0x80, true, false, packHex(6, 1)},
        {"war set admitted, not at war", 0x80, false, false, packHex(3, 1)},
        {"passage granted, passage admitted", 0x20, false, true, packHex(6, 1)},
        {"passage granted, not admitted", 0, false, true, packHex(3, 1)},
        {"unowned hexes admitted", 0x100, false, false, packHex(5, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MilitaryWorld f({"........", "........", "........"});
        World& w = *f.world;
        gOrderTypes[1] = OrderType{};
        gOrderTypes[1].flags = 0x00010000;
        for (int x = 4; x < 8; ++x)
            f.hex(x, 1).owner = x == 4 ? 2 : 0;   // (4, 1) region 2, then unowned land
        f.hex(6, 1).owner = 2;
        Region& r1 = f.region(1);
        setRegionFlagsOf(r1, c.policy);
        if (c.atWar)
            r1.simulated.atWar.add(2);
        if (c.passage)
            r1.work.passage[0].add(2);
        CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 1, 1);
        run(w, MilitaryWorld::command(0x164, 1, u.id, 1, 0, packHex(6, 1)), 1);
        EXPECT_EQ(u.simOrder.destHex, c.dest);
        ASSERT_NE(u.path, nullptr);
        EXPECT_EQ(u.path->goal, c.dest);
    }
}

TEST(UnitOrders, FlagRequestsQueueFourCommandsForTheUnit)
{
    MilitaryWorld f({"...."});
    World& w = *f.world;
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 1, 0);
    queueOrderFlagCommands(w, u);
    std::vector<GameCommand> queued;
    for (CLListItem* item = w.commandQueue.first; item; item = item->next)
        queued.push_back(static_cast<CCmdQueList*>(item)->command);
    ASSERT_EQ(queued.size(), 4u);
    const uint32_t types[4] = {0x152, 0x152, 0x152, 0x111}, bits[4] = {0x80000000u, 0x40000000u, 0x20000000u, 0};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(queued[i].type, types[i]);
        EXPECT_EQ(queued[i].a0, u.id);
        EXPECT_EQ(queued[i].a1, bits[i]);
        EXPECT_EQ(queued[i].time, w.state.minuteCounter + w.state.commandLead);
    }
}

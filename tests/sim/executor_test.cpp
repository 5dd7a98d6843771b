// The command executor: the immediate-run filter, counters, the block offsets each
// command writes, clamps, hex wrap, unit orders and path installation, and the commands
// that must do nothing but count.
#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "tests/command_fixture.h"
#include "sim/executor.h"
#include "world/hex_path_record.h"
#include "core/record_text.h"
#include "world/loans.h"
#include "nation/research_queue.h"
#include "military/unit_orders.h"

namespace {

void run(World& world, GameCommand cmd, int flag, CommandData data = {}) {
    executeCommand(world, cmd, data, flag);
}

// The first byte offset where the two blocks differ, none when they are equal.
std::optional<size_t> firstChange(const RegionBlock& before, const RegionBlock& after) {
    const auto* a = reinterpret_cast<const uint8_t*>(&before);
    const auto* b = reinterpret_cast<const uint8_t*>(&after);
    for (size_t i = 0; i < sizeof(RegionBlock); ++i)
        if (a[i] != b[i]) return i;
    return std::nullopt;
}

} // namespace

TEST(Executor, ImmediateRunFilter) {
    struct Case {
        uint32_t type;
        uint8_t region;
        uint32_t status;
        bool network, host;
        bool runs;
    };
    const Case cases[] = {
        {0x14, 1, kRegionHuman, true, false, true},         // the local region
        {0x14, 3, kRegionComputer, false, false, true},     // single player: every live region
        {0x14, 3, kRegionEliminated, false, false, false},  // an eliminated region: not even counted
        {0x14, 3, kRegionComputer, true, false, false},     // a computer region on a client
        {0x14, 3, kRegionComputer, true, true, true},       // ... on the host
        {0x14, 2, kRegionHuman, true, true, false},         // another person's region on the host
        {0x110, 3, kRegionComputer, true, false, true},     // the six types that always run
        {0x113, 2, kRegionHuman, true, false, true},
        {0x120, 2, kRegionHuman, true, false, true},
        {0x180, 2, kRegionHuman, true, false, true},
        {0x8003, 2, kRegionHuman, true, false, true},
        {0x8004, 3, kRegionEliminated, true, false, true},
    };
    for (const Case& c : cases) {
        CommandWorld f;
        if (c.network) f.networked(c.host);
        f.region(c.region).status = c.status;
        run(*f.world, CommandWorld::command(c.type, c.region), 0);
        EXPECT_EQ(f.region(c.region).editsInFlight, c.runs ? 1 : 0) << std::hex << c.type << " region " << int(c.region);
        // The simulated run always applies.
        run(*f.world, CommandWorld::command(c.type, c.region), 1);
        EXPECT_EQ(f.region(c.region).editsInFlight, 0);
    }
}

TEST(Executor, CounterRaisedByHigherIdsOnly) {
    CommandWorld f;
    f.region(2).commandCounter = 10;
    GameCommand cmd = CommandWorld::command(0x14, 2);
    cmd.id = 0x0200000F;
    run(*f.world, cmd, 1);
    EXPECT_EQ(f.region(2).commandCounter, 15u);
    cmd.id = 0x02000003;
    run(*f.world, cmd, 1);
    EXPECT_EQ(f.region(2).commandCounter, 15u);
}

TEST(Executor, EachRegionCommandWritesItsBlockOffset) {
    struct Case {
        uint32_t type, a0, a1, a2, position;
        size_t offset;
    };
    const uint32_t one = floatWord(1.1f);   // its lowest byte is not 0
    const Case cases[] = {
        {0x13, 3, one, 0, 0, 0x48 + 12}, {0x14, one, 0, 0, 0, 0x68},     {0x15, one, 0, 0, 0, 0x6C},
        {0x19, 7, one, 0, 0, 0x98 + 28}, {0x33, 2, one, 0, 0, 0x120 + 88}, {0x36, 0, one, 0, 0, 0x124},
        {0x37, 0, one, 0, 0, 0x128},     {0x39, 0, one, 0, 0, 0x12C},       {0x3B, 10, one, 0, 0, 0x120 + 440 + 36},
        {0x3D, 0, 1, 0, 0, 0x130},       {0x41, 0, one, 0, 0, 0x134},       {0x44, 0, one, 0, 0, 0x140},
        {0x45, 1, 0, 0, 0, 0x330},       {0x68, 4, 0, 0, 0, 0x11C},         {0x80, 1, 0, 0, 0, 0xD8},
        {0x84, one, 0, 0, 0, 0xE0},      {0x85, one, 0, 0, 0, 0xE8},        {0x86, one, 0, 0, 0, 0xE4},
        {0x87, one, 0, 0, 0, 0x358},     {0x88, 2, one, 0, 0, 0xFC},        {0x8B, 1, 0, 0, 0, 0xD4},
        {0x8E, 3, 100, 0, 0, 0x357},     {0x90, 1, 0, 0, 0, 0x34C},         {0x99, 1, 0, 0, 0, 0x34C},
        {0x96, 31, 1, 0, 0, 0x34F},      {0x9B, 7, 0, 0, 0, 0x350},         {0x9D, 0x10, 5, 1, 0, 0x35C + 120},
        {0x9E, 3, 1, 0, 0, 0xD5},        {0x9F, 2, 9, 0, 0, 0x10A},         {0xA0, 0, 4, 0, 0, 0x111},
        {0xA4, 9, 1, 0, 0, 0x2C55},      {0xA4, 9, 0, 0, 0, 0x25},          {0xA5, 200, 1, 0, 0, 0x2C74 + 25},
        {0xB8, 15, 0, 0, 77, 0x2C94 + 60}, {0x100, 5, 1, 0, 0, 0x2B5C + 100}, {0x101, 0, 5, 0, 0, 0x2B5E},
        {0x102, 0, 5, 0, 0, 0x2B68},     {0x103, 0, 5, 0, 0, 0x2B64},       {0x104, 0, 6, 0, 0, 0x104},
        {0x105, 1, 4, 1, 0, 0x2B5C + 28}, {0x114, 2, 0, 0, 0, 0x117},
    };
    for (const Case& c : cases) {
        CommandWorld f;
        Region& region = f.region(2);
        region.editsInFlight = 2;   // another of the region's commands is still in flight
        const RegionBlock before = region.simulated;
        run(*f.world, CommandWorld::command(c.type, 2, c.a0, c.a1, c.a2, c.position), 1);
        EXPECT_EQ(firstChange(before, region.simulated), std::optional<size_t>(c.offset)) << std::hex << c.type;
        EXPECT_EQ(firstChange(before, region.immediate), std::nullopt) << std::hex << c.type;
    }
}

// A region command's simulated run ends its edit: while another of the region's commands is
// in flight the immediate block keeps what the player set; the last one copies the simulated
// block (with what the daily passes wrote there) over it. A player's loan counts once: its
// simulated run ends the edit itself and the executor leaves the counter be.
TEST(Executor, TheLastSimulatedRunCopiesTheBlockAndALoanCountsOnce) {
    CommandWorld f;
    World& w = *f.world;
    Region& r = f.region(1);
    const GameCommand tax = CommandWorld::command(0x14, 1, floatWord(0.03f));
    const GameCommand readiness = CommandWorld::command(0x80, 1, 3);
    run(w, tax, 0);
    run(w, readiness, 0);
    EXPECT_EQ(r.editsInFlight, 2);
    r.simulated.budgetBalance = 123.0f;   // a daily pass's figure
    run(w, tax, 1);
    EXPECT_EQ(r.editsInFlight, 1);
    EXPECT_EQ(r.immediate.defcon, 3) << "the player's readiness stays shown";
    EXPECT_NE(r.immediate.budgetBalance, 123.0f);
    run(w, readiness, 1);
    EXPECT_EQ(r.editsInFlight, 0);
    EXPECT_EQ(firstChange(r.simulated, r.immediate), std::nullopt);

    // a region the market lends to, in a game set up with loans
    r.creditrating = r.worldintegrity = r.diplomaticRating = 1.0f;
    r.gdp = 1.0e10f;
    r.simulated.incomeTotal = r.simulated.expenseTotal = 100.0f;
    w.setup.head.initialfunds = 2;
    const GameCommand loan = CommandWorld::command(0x1E, 1, 12);
    run(w, loan, 0);
    EXPECT_EQ(r.editsInFlight, 1);
    run(w, loan, 1);
    EXPECT_EQ(r.editsInFlight, 0);
    EXPECT_EQ(w.loans.count, 1);
    EXPECT_EQ(firstChange(r.simulated, r.immediate), std::nullopt);
}

// The missile permissions and automatic-build levels are bytes of their own: setting them
// orders no special programme and asks for no programme build.
TEST(Executor, MissileSettingsLeaveTheSpecialProgrammesAlone) {
    CommandWorld f;
    RegionBlock& block = f.region(2).simulated;
    block.categoryBytes[1] = 2;
    block.categoryBytes[kProgrammeRequestEntry] = 0x4;
    run(*f.world, CommandWorld::command(0xA0, 2, 0x1F, 0x0F), 1);
    for (uint32_t kind = 0; kind < 4; ++kind)
        run(*f.world, CommandWorld::command(0x9F, 2, kind, 50 * (kind + 1), 250), 1);
    EXPECT_EQ(block.platformPermission, 0x1F);
    EXPECT_EQ(block.missilePermission, 0x0F);
    EXPECT_EQ(std::to_array(block.autoBuildLevels), (std::array<uint8_t, 4>{50, 100, 150, 200}));
    EXPECT_EQ(std::to_array(block.autoBuildLevels2), (std::array<uint8_t, 4>{250, 250, 250, 250}));
    EXPECT_EQ(block.categoryBytes[1], 2);
    EXPECT_EQ(block.categoryBytes[kProgrammeRequestEntry], 0x4);
}

TEST(Executor, ProductFlagCommandsLeaveTheImportPriceLimit) {
    CommandWorld f;
    ProductPolicy& policy = f.region(2).simulated.products[3];
    policy.importPriceLimit = 6.0f;
    run(*f.world, CommandWorld::command(0x40, 2, 3, 1), 1);   // mark for import
    run(*f.world, CommandWorld::command(0x3D, 2, 3, 1), 1);
    EXPECT_EQ(policy.policyFlags, 0x1u | kProductPolicyImport);
    EXPECT_EQ(policy.importPriceLimit, 6.0f);
    run(*f.world, CommandWorld::command(0x3B, 2, 3, floatWord(7.5f)), 1);
    EXPECT_EQ(policy.importPriceLimit, 7.5f);
    run(*f.world, CommandWorld::command(0x40, 2, 3, 0), 1);
    EXPECT_EQ(policy.policyFlags, 0x1u);
}

TEST(Executor, DefconHeldByTheAtWarSet) {
    CommandWorld f;
    RegionBlock& block = f.region(1).simulated;
    run(*f.world, CommandWorld::command(0x80, 1, 5), 1);
    EXPECT_EQ(block.defcon, 3);
    run(*f.world, CommandWorld::command(0x80, 1, 2), 1);
    EXPECT_EQ(block.defcon, 2);
    block.atWar.add(3);
    run(*f.world, CommandWorld::command(0x80, 1, 1), 1);
    EXPECT_EQ(block.defcon, 2);
    run(*f.world, CommandWorld::command(0x80, 1, 5), 1);
    EXPECT_EQ(block.defcon, 5);
}

TEST(Executor, HexCommandsWrapXAndRenameInTheSimulatedRun) {
    CommandWorld f;
    World& w = *f.world;
    Hex& edge = w.hexes[3 * 10 + 9];
    edge.owner = 1;
    const std::string name = "Harbour";
    const CommandData text(name.begin(), name.end() + 1);
    run(w, CommandWorld::command(0x130, 1, 0, 0, 0, packHex(-1, 3)), 0, text);
    EXPECT_EQ(edge.text, 0u);   // the immediate run only counts
    EXPECT_EQ(f.region(1).editsInFlight, 1);
    run(w, CommandWorld::command(0x130, 1, 0, 0, 0, packHex(-1, 3)), 1, text);
    ASSERT_NE(edge.text, 0u);
    EXPECT_STREQ(recordText(edge.text), "Harbour");
    EXPECT_EQ(f.region(1).editsInFlight, 0);
    freeRecordText(edge.text);
}

TEST(Executor, UnitOrderCountsOnTheUnitAndCopiesTheSimulatedOrder) {
    CommandWorld f;
    World& w = *f.world;
    CUnitList& unit = f.addUnit(0x01000007, 1);
    run(w, CommandWorld::command(0x153, 1, 0x01000007, 0, 0, packHex(4, 2)), 0);
    EXPECT_EQ(unit.viewOrder.destHex, packHex(4, 2));
    EXPECT_EQ(unit.simOrder.destHex, 0u);
    EXPECT_EQ(unit.editsInFlight, 1);
    run(w, CommandWorld::command(0x15D, 1, 0x01000007, 9), 0);
    EXPECT_EQ(unit.editsInFlight, 2);

    run(w, CommandWorld::command(0x153, 1, 0x01000007, 0, 0, packHex(4, 2)), 1);
    EXPECT_EQ(unit.editsInFlight, 1);
    EXPECT_EQ(unit.viewOrder.optionFlags, 0x80000009u);   // still the view's own edit
    run(w, CommandWorld::command(0x15D, 1, 0x01000007, 9), 1);
    EXPECT_EQ(unit.editsInFlight, 0);
    EXPECT_EQ(std::memcmp(&unit.viewOrder, &unit.simOrder, sizeof(UnitOrder)), 0);
    EXPECT_EQ(unit.simOrder.optionFlags, 0x80000009u);

    // Resetting an order counts three times (after the target, the action and the settings).
    run(w, CommandWorld::command(0x150, 1, 0x01000007), 0);
    EXPECT_EQ(unit.editsInFlight, 3);
    EXPECT_EQ(unit.viewOrder.destHex, 0u);
}

TEST(Executor, PathInstallationSetsTheMovementValues) {
    CommandWorld f;
    World& w = *f.world;
    w.header.mapScale = 10;
    w.header.mapScaleRoot = 2.0f;
    UnitType& type = w.unitTypes[1];
    type.name = newRecordText("Rifles");
    putAt<uint16_t>(&type, 32, 100);    // speed
    putAt<float>(&type, 84, 10.0f);     // range
    w.effects[1][13] = 1.0f;
    CUnitList& unit = f.addUnit(0x01000002, 1);
    unit.itemCount = 1.0f;
    unit.load0 = 4.0f;
    CommandData path(64, 0);
    putAt<uint32_t>(path.data(), 4, packHex(5, 5));
    putAt<uint32_t>(path.data(), 60, 0xDEADBEEF);   // the step buffer slot is not taken over

    run(w, CommandWorld::command(0x154, 1, 0x01000002), 0, path);
    EXPECT_EQ(unit.path, nullptr);   // the immediate run only counts
    GameCommand cmd = CommandWorld::command(0x154, 1, 0x01000002);
    executeCommand(w, cmd, path, 1);
    ASSERT_NE(unit.path, nullptr);
    EXPECT_TRUE(path.empty());       // the command gave up its block
    EXPECT_EQ(unit.path->steps, nullptr);
    EXPECT_EQ(unit.path->goal, packHex(5, 5));
    EXPECT_EQ(unit.simOrder.speedPercent, 50);
    // s = 1200, r = 120 x 0.015277778, f = 0.5: rate = r x f x Q.
    EXPECT_FLOAT_EQ(unit.moveRate, 1.8333334f);
    EXPECT_FLOAT_EQ(unit.moveRatePerHex, 1.0f);
    EXPECT_FLOAT_EQ(unit.speedFactor, 1.0f);
    EXPECT_EQ(unit.moveMinutes, 4);   // int(10 x 0.4 + 0.9)
    EXPECT_EQ(unit.editsInFlight, 0);
}

TEST(Executor, OutOfRangeAndForeignCommandsDoNothingButCount) {
    struct Case {
        uint32_t type, a0, a1, a2, position;
        size_t dataLength;
    };
    const uint32_t foreignUnit = 0x02000001, ownUnit = 0x01000001;
    const Case cases[] = {
        {0x13, 10, 1, 0, 0, 0},      {0x19, 8, 1, 0, 0, 0},       {0x33, 11, 1, 0, 0, 0},
        {0x3D, 11, 1, 0, 0, 0},      {0x88, 3, 1, 0, 0, 0},       {0x8E, 4, 1, 0, 0, 0},
        {0x96, 32, 1, 0, 0, 0},      {0x9D, 1, 256, 1, 0, 0},     {0x9E, 4, 1, 0, 0, 0},
        {0x9F, 4, 1, 1, 0, 0},       {0xA4, 256, 1, 0, 0, 0},     {0xA5, 256, 1, 0, 0, 0},
        {0xB8, 16, 0, 0, 5, 0},      {0x100, 6, 1, 1, 0, 0},      {0x105, 6, 1, 1, 0, 0},
        {0x114, 8, 0, 0, 0, 0},      {0x115, 11, 1, 0, 0, 0},     {0x110, 4, 0, 0, 0, 0},
        {0x153, foreignUnit, 0, 0, packHex(1, 1), 0},              // another region's unit
        {0x15D, 0x01000099, 5, 0, 0, 0},                           // no such unit
        {0x153, ownUnit, 0, 0, packHex(1, 6), 0},                  // y outside the map
        {0x161, ownUnit, 256, 0, 0, 0},                            // no such order kind
        {0x154, ownUnit, 0, 0, 0, 63},                             // a short path block
        {0x120, 0, 0, 0, packHex(2, 2), 0},                        // a hex of another region
        {0x130, 0, 0, 0, packHex(3, 2), 4},                        // rename another region's hex
        {0x130, 0, 0, 0, packHex(0, -1), 4},                       // y outside the map
    };
    for (const Case& c : cases) {
        for (int flag = 0; flag <= 1; ++flag) {
            CommandWorld f;
            World& w = *f.world;
            f.addUnit(foreignUnit, 2);
            CUnitList& own = f.addUnit(ownUnit, 1);
            w.hexes[2 * 10 + 2].owner = 2;
            w.hexes[2 * 10 + 3].owner = 2;
            f.region(1).editsInFlight = 1;
            const RegionBlock imm = f.region(1).immediate, sim = f.region(1).simulated;
            const UnitOrder view = own.viewOrder, simOrder = own.simOrder;
            run(w, CommandWorld::command(c.type, 1, c.a0, c.a1, c.a2, c.position), flag, CommandData(c.dataLength, 'a'));
            EXPECT_EQ(firstChange(imm, f.region(1).immediate), std::nullopt) << std::hex << c.type;
            EXPECT_EQ(firstChange(sim, f.region(1).simulated), std::nullopt) << std::hex << c.type;
            EXPECT_EQ(std::memcmp(&view, &own.viewOrder, sizeof(UnitOrder)), 0) << std::hex << c.type;
            EXPECT_EQ(std::memcmp(&simOrder, &own.simOrder, sizeof(UnitOrder)), 0) << std::hex << c.type;
            EXPECT_EQ(w.hexes[2 * 10 + 3].text, 0u);
            EXPECT_EQ(f.region(1).editsInFlight, flag == 0 ? 2 : 0) << std::hex << c.type;
        }
    }
    // A command naming no region changes nothing at all.
    CommandWorld f;
    run(*f.world, CommandWorld::command(0x14, 200, floatWord(1.0f)), 0);
    EXPECT_EQ(f.world->region(200), nullptr);
}

TEST(Executor, ResearchFlagsChangeOnlyTheCommandRegionsOwnProjects) {
    CommandWorld f;
    World& w = *f.world;
    auto add = [&](int region, uint32_t id) {
        auto* project = new CResearchList;
        project->id = id;
        CLListItem::addtail(w.researchLists[region], project);
        return project;
    };
    CResearchList* own = add(1, 0x01000004u);
    CResearchList* foreign = add(2, 0x02000004u);
    for (int flag = 0; flag <= 1; ++flag) {
        run(w, CommandWorld::command(0x182, 1, 0x01000004u, 0x10, 1), flag);
        run(w, CommandWorld::command(0x182, 1, 0x02000004u, 0x10, 1), flag);
        EXPECT_EQ(own->flags[flag], 0x10u);
        EXPECT_EQ(foreign->flags[flag], 0u);
    }
}

// Command 0xBA cancels a loan only for a party to it, and only in the simulated run.
TEST(Executor, LoanCancelTakesOnlyTheRegionsOwnLoans) {
    struct Case {
        uint8_t borrower, counterparty, region;
        int flag;
        bool cancelled;
    };
    const Case cases[] = {
        {1, 0, 1, 1, true},    // the borrower's own loan
        {2, 1, 1, 1, true},    // a loan it gave
        {2, 3, 1, 1, false},   // a loan between two others
        {1, 0, 1, 0, false},   // the immediate run looks only
    };
    for (const Case& c : cases) {
        CommandWorld f;
        auto* loan = new CLoans();
        loan->state = kLoanOpen;
        loan->borrower = c.borrower;
        loan->counterparty = c.counterparty;
        loan->loanId = 0x02000007;
        CLListItem::addtail(f.world->loans, loan);
        run(*f.world, CommandWorld::command(0xBA, c.region, loan->loanId), c.flag);
        EXPECT_EQ(loan->state == kLoanClosed, c.cancelled) << int(c.borrower) << "/" << int(c.counterparty);
        EXPECT_EQ(f.world->findLoanById(0x02000007), loan);
        clearList(f.world->loans);
    }
}

// A peer's command may carry any word: amounts at the ends of the int range, -1, counts far
// past anything the game sends. Those that add to a byte, set a level or name a project kind
// keep the result the game computes for the amounts it sends and do nothing (or stop at the
// byte's ends) past them; the sanitizer build checks each sum.
TEST(Executor, ExtremeAmountsStopAtTheirRange) {
    constexpr uint32_t kMax = 0x7FFFFFFF, kMin = 0x80000000, kMinusOne = 0xFFFFFFFF;
    struct Case {
        uint32_t type, a0, a1;
        uint8_t byteBefore;   // categoryBytes[a0] (0x115), the order level (0x160)
        int32_t want;         // the byte, the level or the readiness after; -1 unchanged
    };
    const Case cases[] = {
        {0x115, 0, kMax, 255, 255},  {0x115, 0, kMax - 4, 255, 255}, {0x115, 1, kMin, 200, 0},
        {0x115, 2, kMinusOne, 200, 199}, {0x115, 2, 55, 200, 255},  {0x115, 2, 56, 200, 255},
        {0x115, 2, kMinusOne, 0, 0},  {0x160, 0, kMax, 7, 255},      {0x160, 0, kMin, 7, 0},
        {0x160, 0, kMinusOne, 7, 6},  {0x80, kMax, 0, 0, -1},        {0x80, kMin, 0, 0, -1},
        {0x80, kMinusOne, 0, 0, -1},  {0x80, 6, 0, 0, -1},           {0x80, 0, 0, 0, 0},
        {0x80, 5, 0, 0, 3},
    };
    for (const Case& c : cases) {
        for (int flag = 0; flag <= 1; ++flag) {
            CommandWorld f;
            Region& r = f.region(1);
            CUnitList& unit = f.addUnit(0x01000001, 1);
            RegionBlock& block = r.block(flag == 1);
            block.categoryBytes[c.a0 < 11 ? c.a0 : 0] = c.byteBefore;
            orderCopy(unit, flag).level = c.byteBefore;
            block.defcon = 4;
            const uint32_t a0 = c.type == 0x160 ? unit.id : c.a0;
            run(*f.world, CommandWorld::command(c.type, 1, a0, c.a1), flag);
            const int32_t got = c.type == 0x115 ? block.categoryBytes[c.a0]
                                : c.type == 0x160 ? orderCopy(unit, flag).level
                                                  : block.defcon;
            EXPECT_EQ(got, c.want == -1 ? 4 : c.want) << std::hex << c.type << " " << c.a0 << " " << c.a1 << " flag " << flag;
        }
    }
    // A research project's kind is a byte: a kind past it is no kind and makes no project
    // (it would be read as a technology whose number nobody checked); a kind without an item
    // within it makes one without a cost.
    CommandWorld f;
    GameCommand project = CommandWorld::command(0x180, 1, 0, kMax);
    project.id = 0x01000009;
    for (uint32_t kind : {0x101u, kMax, kMinusOne}) {
        project.a0 = kind;
        run(*f.world, project, 0);
    }
    EXPECT_EQ(f.world->researchLists[1].count, 0);
    project.a0 = 7;
    run(*f.world, project, 0);
    EXPECT_EQ(f.world->researchLists[1].count, 1);
}

// Every command type, in one world, with amounts, counts and indexes at the ends of their
// words (and the region's own unit, a region and a hex it owns where one is named): nothing
// overflows, reads outside its table or crashes, and each command's edit is counted back.
TEST(Executor, EveryCommandTakesExtremeWords) {
    CommandWorld f;
    World& w = *f.world;
    for (Hex& hex : w.hexes) hex.owner = 1;
    for (uint8_t& b : f.region(1).simulated.categoryBytes) b = 255;
    f.region(1).immediate = f.region(1).simulated;
    const uint32_t unitId = f.addUnit(0x01000001, 1).id;
    const uint32_t words[] = {0, 2, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x7FFFFFFB, floatWord(3.0e38f),
                              floatWord(-1.0f), 0x7FC00000 /* NaN */};
    for (uint32_t type = 0x10; type < 0x190; ++type) {
        for (uint32_t a0 : words) {
            for (uint32_t a1 : words) {
                for (uint32_t a2 : {0u, 1u, 0x80000000u, 0xFFFFFFFFu}) {
                    const uint32_t first = type >= 0x150 && type <= 0x165 ? unitId : a0;
                    const GameCommand cmd = CommandWorld::command(type, 1, first, a1, a2, packHex(3, 2));
                    run(w, cmd, 0);
                    run(w, cmd, 1);
                    ASSERT_EQ(f.region(1).editsInFlight, 0) << std::hex << type << " " << a0 << " " << a1 << " " << a2;
                }
            }
        }
    }
}

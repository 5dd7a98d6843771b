// The world object: state reset, cursor, speed levels, lookups, region index, technology
// effects, the shift-register generator and the players' lag test.
#include <gtest/gtest.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include "tests/test_world.h"
#include "tests/command_fixture.h"
#include "sim/executor.h"
#include "core/log.h"
#include "core/record_text.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "world/loans.h"
#include "world/region.h"
#include "nation/research_queue.h"
#include "nation/world_market.h"
#include "screens/game_app.h"
#include "world/game_options.h"

namespace {
// Exercises the world object from its reset through cursor, speed, lookups, region indexes,
// technology effects and text ownership. Most tests start from a small empty map, add regions,
// units or projects by hand, call one world method and compare the resulting state. Regions sit in
// slots, ids point to slots, and the index that region() takes is valid only after
// rebuildRegionIndex has run. The speed tests also go through the global gGameApp, so they set its
// mode, lock and screen flags themselves and put them back where a later test could be affected.
std::unique_ptr<World> smallWorld(int width, int height)
{
    auto world = std::make_unique<World>();
    giveEmptyMap(*world, width, height);
    return world;
}
} // namespace

TEST(World, ResetStateAndNeutralRegion)
{
    auto world = smallWorld(4, 4);
    EXPECT_EQ(world->state.size, 1360u);
    EXPECT_EQ(world->state.version, 210u);
    EXPECT_EQ(world->state.dayCount, 1u);
    EXPECT_EQ(world->state.shiftRegister, 1u);
    EXPECT_GT(world->state.today.dayNumber, 2299160u);
    EXPECT_EQ(world->state.startDay, world->state.today.dayNumber);
    EXPECT_EQ(world->state.currentDay, world->state.today.dayNumber);
    Region* neutral = world->region(0);
    ASSERT_NE(neutral, nullptr);
    EXPECT_EQ(neutral->status, kRegionWorld);
    EXPECT_EQ(world->findRegionById(0), neutral);
    EXPECT_EQ(world->unitTypes.size(), 22000u);
    EXPECT_EQ(world->terrainTypes[17].atlasLeft, 32);
    EXPECT_EQ(world->terrainTypes[17].atlasBottom, 64);

    // A new map frees the previous regions and units.
    world->obtainRegion(44);
    CLListItem::addtail(world->units, world->storeUnit(std::make_unique<CUnitList>()));
    world->state.minuteCounter = 500;
    world->allocateForMap();
    // The neutral region in slot 0 is made anew with each map, so the count falls to 1 and not to
    // 0.
    EXPECT_EQ(world->regionSlotCount(), 1);
    EXPECT_EQ(world->storedUnitCount(), 0u);
    EXPECT_EQ(world->units.count, 0);
    EXPECT_EQ(world->state.minuteCounter, 0u);
    EXPECT_EQ(world->findRegionById(44), nullptr);
}

TEST(World, CursorWrapsXAndRefusesY)
{
    auto world = smallWorld(100, 10);
    // The column wraps around the map width, so -1 becomes 99, and the index is row times width
    // plus column: 3 * 100 + 99 = 399.
    world->setCursorHex(-1, 3);
    EXPECT_EQ(world->state.cursorX, 99);
    EXPECT_EQ(world->state.cursorY, 3);
    EXPECT_EQ(world->state.cursorIndex, 399u);
    EXPECT_EQ(world->cursorHex, &world->hexes[399]);
    world->setCursorHex(205, 4);
    EXPECT_EQ(world->state.cursorX, 5);
    // Each accepted move keeps the hex the cursor came from, here the one at index 399.
    EXPECT_EQ(world->previousCursorHex, &world->hexes[399]);
    // A row outside 0..9 does not wrap. The cursor stays where it was, while the hover is cleared.
    for (int y : {-1, 10, 30000}) {
        world->setCursorHex(1, y);
        EXPECT_EQ(world->state.cursorY, 4) << y;
        world->setHoverHex(1, y);
        EXPECT_EQ(world->hoverHex, nullptr) << y;
    }
    world->setHoverHex(0, 0);   // index 0 has no hovered hex
    EXPECT_EQ(world->hoverHex, nullptr);
    world->setHoverHex(-3, 1);
    // Column -3 wraps to 97, and 1 * 100 + 97 = 197.
    EXPECT_EQ(world->state.hoverIndex, 197u);
    EXPECT_EQ(world->hoverHex, &world->hexes[197]);
}

TEST(World, SpeedLevels)
{
    GameOptions options{};
    options.setDefaults();   // 0, 5, 10, 30, 80, 200, 2000
    WorldState state{};
    // The level is the first one whose speed is not below the current speed: 6 is above 5, so it
    // takes level 2 (10). With the doubling flag the table counts twice: 400 still fits 2 * 200 at
    // level 5, but 401 goes to level 6. Halving 401 as an integer would give 200 and the wrong
    // level.
    const struct { uint32_t speed; bool doubled; int level; } cases[] = {
        {0, false, 0}, {5, false, 1}, {6, false, 2}, {200, false, 5}, {201, false, 6},
        {2000, false, 6}, {10, true, 1}, {400, true, 5}, {401, true, 6},
    };
    // The options object is shared by all cases, so the flag has to be cleared as well as set.
    for (const auto& c : cases) {
        state.speed = c.speed;
        if (c.doubled)
            options.flags0 |= optFlags0::bspeeddouble;
        else
            options.flags0 &= ~optFlags0::bspeeddouble;
        EXPECT_EQ(speedLevelFor(state, options), c.level) << c.speed << " " << c.doubled;
    }
}

TEST(World, SetGameSpeed)
{
    GameOptions options{};
    options.setDefaults();
    World world;
    // The application object is global, so the mode is set explicitly; in a running game the same
    // call goes through the command queue, as a later test shows.
    gGameApp.mode = kAppMenus;
    // A level past the end of the table is held to the last one, 6, whose speed is 2000.
    setGameSpeed(world, 9, false, options);
    EXPECT_EQ(world.state.speed, 2000u);
    setGameSpeed(world, 3, false, options);
    EXPECT_EQ(world.state.speed, 30u);
    EXPECT_EQ(world.state.lastSpeed, 30);
    setGameSpeed(world, 0, false, options);
    EXPECT_EQ(world.state.speed, 0u);
    EXPECT_EQ(world.state.lastSpeed, 30);   // the last non-zero speed stays

    world.networkSession = true;   // the speed command sets it on every peer
    // In a network session a plain request is ignored and the speed stays 0. Only with the third
    // argument true, as when the command is carried out, is the value stored.
    setGameSpeed(world, 2, false, options);
    EXPECT_EQ(world.state.speed, 0u);
    setGameSpeed(world, 2, true, options);
    EXPECT_EQ(world.state.speed, 10u);

    world.networkSession = false;
    // With this game state, level 4 is ignored until the running flag is set, so the speed stays
    // 10 first and becomes 80 after.
    world.state.gameState = 1;   // play in turns: only while the turn runs
    setGameSpeed(world, 4, false, options);
    EXPECT_EQ(world.state.speed, 10u);
    world.state.stateFlags = kStateFlagRunning;
    setGameSpeed(world, 4, false, options);
    EXPECT_EQ(world.state.speed, 80u);
}

TEST(World, GameSpeedPausedFlagRefreshAndLock)
{
    GameOptions options{};
    options.setDefaults();
    World world;
    gGameApp.mode = kAppMenus;
    gGameApp.fullRefresh = false;
    setGameSpeed(world, 0, false, options);
    EXPECT_TRUE(gGameApp.screenFlags & kScreenPaused);
    // Changing to or from a pause alters what is on screen, so the call also asks for a full
    // redraw.
    EXPECT_TRUE(gGameApp.fullRefresh);
    setGameSpeed(world, 2, false, options);
    EXPECT_FALSE(gGameApp.screenFlags & kScreenPaused);
    EXPECT_EQ(world.state.speed, 10u);

    // While the lock is set nothing changes, the paused flag included.
    setGameSpeed(world, 0, false, options);
    // The world is paused at this point, so a level 5 request that got through would show in the
    // speed, in the paused flag and in the refresh flag, which is cleared just below.
    gGameApp.speedChangeLock = true;
    gGameApp.fullRefresh = false;
    setGameSpeed(world, 5, false, options);
    gGameApp.speedChangeLock = false;
    EXPECT_EQ(world.state.speed, 0u);
    EXPECT_TRUE(gGameApp.screenFlags & kScreenPaused);
    EXPECT_FALSE(gGameApp.fullRefresh);
    // The flags are global and would carry the pause into the next test.
    gGameApp.screenFlags = 0;
}

TEST(World, GameSpeedInARunningGameIssuesTheSpeedCommand)
{
    GameOptions options{};
    options.setDefaults();
    CommandWorld f;   // a running game; region 1 is the local player's
    World& w = *f.world;
    w.state.minuteCounter = 100;
    // Walks n links from the head of the queue and gives null when the queue is shorter. The
    // pointer reaches into the list item, so it holds only while that item exists.
    const auto queued = [&](int n) {
        CLListItem* item = w.commandQueue.first;
        for (int i = 0; item && i < n; ++i) item = item->next;
        return item ? &static_cast<CCmdQueList*>(item)->command : nullptr;
    };

    // Alone: stored at once, queued for its minute, nothing sent.
    setGameSpeed(w, 3, false, options);
    EXPECT_EQ(w.state.speed, 30u);
    const GameCommand* local = queued(0);
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->type, uint32_t(kCmdGameSpeed));
    EXPECT_EQ(local->a0, 30u);
    EXPECT_EQ(local->region, 1);
    // The command is due 25 minutes after the current one: 100 + 25 = 125.
    EXPECT_EQ(local->time, 125u);
    // The top byte of a command id is the number of the issuing region.
    EXPECT_EQ(local->id >> 24, 1u);
    EXPECT_TRUE(f.sent.empty());

    // In a network game the value comes with the command, which goes to every peer: a
    // faster speed as soon as it is issued, a pause only at the command's minute.
    f.networked(true);
    setGameSpeed(w, 0, false, options);
    EXPECT_EQ(w.state.speed, 30u);
    // The pause request above has sent its own command; clearing the record leaves just the next
    // message to count.
    f.sent.clear();
    setGameSpeed(w, 5, false, options);
    EXPECT_EQ(w.state.speed, 200u);
    ASSERT_EQ(f.sent.size(), 1u);
    ASSERT_EQ(f.sent[0].size(), sizeof(GameCommand));
    GameCommand wire;
    // The bytes sent are the command record itself, copied out because a byte buffer need not be
    // aligned for it.
    std::memcpy(&wire, f.sent[0].data(), sizeof wire);
    EXPECT_EQ(wire.kind, kGameCommandKind);
    EXPECT_EQ(wire.type, uint32_t(kCmdGameSpeed));
    EXPECT_EQ(wire.a0, 200u);
    // The first local command, the network pause and the network speed 200 are all still waiting,
    // since no minute has run.
    EXPECT_EQ(w.commandQueue.count, 3);

    // The lock stops the request before a command is made, so neither the messages nor the queue
    // grow.
    gGameApp.speedChangeLock = true;
    setGameSpeed(w, 1, false, options);
    gGameApp.speedChangeLock = false;
    EXPECT_EQ(f.sent.size(), 1u);
    EXPECT_EQ(w.commandQueue.count, 3);
    gGameApp.screenFlags = 0;
}

TEST(World, UnitAndLoanLookups)
{
    auto world = smallWorld(4, 4);
    for (uint32_t id : {0x01000001u, 0x01000002u, 0x02000001u}) {
        auto unit = std::make_unique<CUnitList>();
        unit->id = id;
        CLListItem::addsorted(world->units, world->storeUnit(std::move(unit)));
    }
    CUnitList* found = world->findUnitById(0x01000002u);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->id, 0x01000002u);
    EXPECT_EQ(world->findUnitById(0x01000002u), found);   // from the cache
    EXPECT_EQ(world->findUnitById(0), nullptr);
    EXPECT_EQ(world->findUnitById(0x7F000000u), nullptr);

    world->removeUnit(found);   // unlinked and marked, still allocated
    // The lookups above left this unit in the cache, so the removal must clear the cache too, or
    // the id would still be found.
    EXPECT_EQ(world->findUnitById(0x01000002u), nullptr);
    EXPECT_TRUE(found->stateFlags & kUnitRemoved);
    EXPECT_EQ(world->units.count, 2);
    // Removal takes the unit off the list but keeps its place in the store, so a handle held
    // elsewhere still resolves.
    EXPECT_EQ(world->unitFromHandle(found->handle), found);
    EXPECT_EQ(world->unitFromHandle(0), nullptr);
    EXPECT_EQ(world->unitFromHandle(99), nullptr);

    auto* loan = new CLoans;
    loan->loanId = 77;
    CLListItem::addtail(world->loans, loan);
    EXPECT_EQ(world->findLoanById(77), loan);
    EXPECT_EQ(world->findLoanById(0), nullptr);
    EXPECT_EQ(world->findLoanById(78), nullptr);
    CLoans copy;
    // Copies the loan's data without its list links; the copy on the stack must not appear to be
    // part of the world's list.
    copy.copyFields(*loan);
    EXPECT_EQ(copy.loanId, 77u);
    EXPECT_FALSE(copy.isLinked());
}

TEST(World, ResearchLookupByIdWithItsCache)
{
    auto world = smallWorld(4, 4);
    // The region passed here picks the list, separately from the id, so that a project can be put
    // where its id does not belong.
    const auto add = [&](int region, uint32_t id) {
        auto* project = new CResearchList;
        project->id = id;
        CLListItem::addtail(world->researchLists[region], project);
        return project;
    };
    CResearchList* first = add(1, 0x01000001u);
    CResearchList* newest = add(1, 0x01000004u);
    CResearchList* other = add(2, 0x02000004u);
    // The lookup takes the region from the top byte of the id. This id says region 1, so list 1 is
    // searched and the project in list 2 is missed.
    add(2, 0x01000009u);   // in the wrong region's list: never found

    EXPECT_EQ(findResearchById(*world, 0x01000004u), newest);
    EXPECT_EQ(findResearchById(*world, 0x01000001u), first);
    EXPECT_EQ(findResearchById(*world, 0x02000004u), other);
    EXPECT_EQ(findResearchById(*world, 0x01000009u), nullptr);
    EXPECT_EQ(findResearchById(*world, 0xFF000001u), nullptr);
    EXPECT_EQ(findResearchById(*world, 0), nullptr);
    // A lookup that finds nothing leaves the cache empty and does not keep the previous hit.
    EXPECT_EQ(world->researchCache, nullptr);

    // A new map empties the lists and the cache together: no stale project is found.
    EXPECT_EQ(findResearchById(*world, 0x01000001u), first);
    // The lookup just before put the project back in the cache, so a cache that outlived the lists
    // would be caught here.
    world->allocateForMap();
    EXPECT_EQ(world->researchCache, nullptr);
    EXPECT_EQ(world->researchLists[1].count, 0);
    EXPECT_EQ(world->researchLists[2].count, 0);
    EXPECT_EQ(findResearchById(*world, 0x01000001u), nullptr);
}

TEST(World, StartingMarketValues)
{
    auto world = smallWorld(4, 4);
    WorldMarket* market = worldMarketOf(*world);
    ASSERT_NE(market, nullptr);
    const struct { int product; float base, full, margin; } rows[] = {
        {0, 2.0f, 5.0f, 1.2f}, {7, 0.5f, 3.0f, 0.9f}, {10, 1.0f, 4.0f, 0.0f},
    };
    for (const auto& r : rows) {
        market->products[r.product].wmbasecost = r.base;
        market->products[r.product].wmfullcost = r.full;
        market->products[r.product].wmmargin = r.margin;
        // A starting price that no row can produce, so a product the call passes over would show.
        market->products[r.product].worldPrice = 99.0f;
    }
    world->initWorldProductValues();
    const Region& neutral = *world->region(0);
    for (const auto& r : rows) {
        const WorldMarketProduct& p = market->products[r.product];
        // The world price is margin times full cost: 1.2 * 5 = 6 for product 0, and 0 for product
        // 10, whose margin is 0. The neutral region takes the base and full costs unchanged.
        EXPECT_FLOAT_EQ(p.worldPrice, r.margin * r.full) << r.product;
        EXPECT_FLOAT_EQ(p.previousPrice, p.worldPrice) << r.product;
        EXPECT_FLOAT_EQ(neutral.products[r.product].domesticPrice, r.base) << r.product;
        EXPECT_FLOAT_EQ(neutral.products[r.product].fullUnitCost, r.full) << r.product;
    }
    EXPECT_FLOAT_EQ(market->products[3].worldPrice, 0.0f);

    World empty;   // no map yet: nothing to fill
    empty.initWorldProductValues();
}

TEST(World, RegionLookupsAndIndexRebuild)
{
    auto world = smallWorld(4, 4);
    // Slots are given out in the order of the calls, so ids 100, 250 and 300 get slots 1, 2 and 3.
    Region* a = world->obtainRegion(100);
    Region* b = world->obtainRegion(250);
    Region* c = world->obtainRegion(300);
    ASSERT_TRUE(a && b && c);
    c->scenarioFlags = kRegionNonPlayable;
    // Region 300 was merged into region 100.
    ASSERT_TRUE(world->pointRegionId(300, 1));   // 300 -> slot of 100
    // Pointing an id at another slot does not renumber the regions; this call does, giving indexes
    // without gaps to the regions that are still reached by their own id.
    world->rebuildRegionIndex();
    EXPECT_EQ(world->state.highestRegionIndex, 2u);
    EXPECT_EQ(a->index, 1);
    EXPECT_EQ(b->index, 2);
    EXPECT_EQ(c->index, 0);   // reached by no id that maps to itself
    EXPECT_EQ(world->region(1), a);
    EXPECT_EQ(world->region(2), b);
    // Region 300 still occupies slot 3, but region() goes by index, and only 1 and 2 were given
    // out.
    EXPECT_EQ(world->region(3), nullptr);
    EXPECT_EQ(world->findRegionById(300), a);   // one region reached by two ids: one index
    EXPECT_EQ(world->playableRegionCount(), 2);
    // Ids run from 0 to 12899, so 12900 is the first one outside; obtainRegion refuses it as well.
    EXPECT_EQ(world->findRegionById(12900), nullptr);
    EXPECT_EQ(world->findRegionById(-1), nullptr);
    EXPECT_EQ(world->findRegionById(5), nullptr);
    EXPECT_EQ(world->obtainRegion(12900), nullptr);
}

TEST(World, RegionIdChainsCollapse)
{
    auto world = smallWorld(4, 4);
    Region* a = world->obtainRegion(10);   // slot 1
    Region* b = world->obtainRegion(20);   // slot 2
    Region* c = world->obtainRegion(30);   // slot 3
    c->scenarioFlags = kRegionNonPlayable;
    world->pointRegionId(10, 2);   // 10 merged into 20
    world->pointRegionId(20, 3);   // 20 merged into 30
    // Id 10 leads to the region of id 20, and id 20 to that of id 30, which maps to itself. The
    // rebuild follows this to the end, so 10 finds region 30 directly.
    world->rebuildRegionIndex();
    EXPECT_EQ(world->findRegionById(10), c);
    EXPECT_EQ(world->findRegionById(20), c);
    EXPECT_EQ(c->index, 1);
    EXPECT_EQ(a->index, 0);
    EXPECT_EQ(b->index, 0);
    EXPECT_EQ(world->state.highestRegionIndex, 1u);
    // The one region that keeps an index is marked non-playable, so it counts towards the highest
    // index but not here.
    EXPECT_EQ(world->playableRegionCount(), 0);
}

TEST(World, RegionRecordWithAnIdOutsideTheTablesIsSkipped)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time from writing to one another's log.
    const fs::path log = fs::temp_directory_path() / ("dunmark-region-ids-" + std::to_string(::getpid()) + ".log");
    std::snprintf(gAppWindow.logFileName, sizeof gAppWindow.logFileName, "%s", log.c_str());
    gAppWindow.logEnabled = 1;
    gAppWindow.logStartFresh = 1;

    auto world = smallWorld(4, 4);
    Region* bad = world->obtainRegion(5);   // slot 1
    Region* good = world->obtainRegion(6);  // slot 2
    ASSERT_TRUE(bad && good);
    bad->id = 40000;                        // as a record read from a file may carry
    world->pointRegionId(7, 1);             // another id reaching the bad record
    world->rebuildRegionIndex();
    // The bad record takes no index, so the region in slot 2 moves up to index 1 and no gap is
    // left.
    EXPECT_EQ(world->state.highestRegionIndex, 1u);
    EXPECT_EQ(good->index, 1);
    EXPECT_EQ(bad->index, 0);
    EXPECT_EQ(world->region(1), good);

    // Closed before the file is read back, so that the whole message is on disk, and the global
    // log settings are then cleared for later tests.
    closeLogFile(gAppWindow);
    gAppWindow.logEnabled = 0;
    gAppWindow.logFileName[0] = '\0';
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Region record skipped: id 40000 is outside 0..12899\n"), std::string::npos);
    // With an error code given, a file that cannot be removed does not throw and fail the test.
    std::error_code ec;
    fs::remove(log, ec);
}

TEST(World, TechnologyEffects)
{
    auto world = smallWorld(4, 4);
    Region* r1 = world->obtainRegion(1);
    Region* r2 = world->obtainRegion(2);
    r1->status = kRegionHuman;
    r2->status = kRegionEliminated;
    world->rebuildRegionIndex();
    // Four entries with the first left blank, so that technologies are numbered from 1.
    world->technologies.assign(4, Technology{});
    Technology& known = world->technologies[1];
    known.level = 1;
    known.effectKinds[0] = 7;
    known.effectValues[0] = 0.5f;
    known.effectKinds[1] = 203;
    known.knownBy.add(1);
    known.knownBy.add(2);
    Technology& alsoKnown = world->technologies[2];
    alsoKnown.level = 2;
    alsoKnown.effectKinds[0] = 7;
    alsoKnown.effectValues[0] = 1.0f;
    alsoKnown.effectKinds[1] = 150;   // no effect
    alsoKnown.knownBy.add(1);
    Technology& unknown = world->technologies[3];
    unknown.level = 1;
    unknown.effectKinds[0] = 8;
    unknown.effectValues[0] = 1.0f;
    // A marker value: if the eliminated region were recalculated, the 9 would be replaced.
    world->effects[2][7] = 9.0f;

    world->applyTechnologyEffects();
    // Effects of one kind multiply, starting from 1: (1 + 0.5) * (1 + 1.0) = 3.0, where adding
    // them would give 2.5. Kind 8 stays at 1 because region 1 does not know that technology.
    EXPECT_FLOAT_EQ(world->effects[1][7], 3.0f);
    EXPECT_FLOAT_EQ(world->effects[1][8], 1.0f);
    // Kinds from 200 up set a flag instead of a factor: 203 sets bit 203 - 200 = 3.
    EXPECT_EQ(r1->technologyFlags, 1u << 3);
    EXPECT_FLOAT_EQ(world->effects[2][7], 9.0f);   // eliminated regions are left alone
    EXPECT_EQ(r2->technologyFlags, 0u);
}

TEST(World, ShiftRegisterRunsThroughEveryNonZeroState)
{
    std::set<uint32_t> seen;
    uint32_t state = 1;
    // Both results fit a shift right by one with a new top bit of 0x800: 1 shifts out to 0 and
    // gains it, and 0x800 becomes 0x400 plus 0x800.
    EXPECT_EQ(stepShiftRegister(1), 0x800u);
    EXPECT_EQ(stepShiftRegister(0x800), 0xC00u);
    // Twelve bits have 4095 non-zero states. Coming back to 1 after 4095 steps with 4095 different
    // values seen proves a single full cycle, which never falls into 0.
    for (int i = 0; i < 4095; ++i) {
        state = stepShiftRegister(state);
        ASSERT_GE(state, 1u);
        ASSERT_LE(state, 4095u);
        seen.insert(state);
    }
    EXPECT_EQ(state, 1u);
    EXPECT_EQ(seen.size(), 4095u);
}

TEST(World, PlayersInStep)
{
    WorldState state{};
    state.commandLead = 25;
    PlayerSlot slots[kPlayerSlotCount]{};
    slots[1].state = kSlotPerson;
    slots[2].state = kSlotComputer;   // computer slots never hold the game back
    state.minuteCounter = 100;
    slots[1].ackMinute = 76;
    // A player may lag by at most the lead less 2, here 23 minutes. At minute 100 an
    // acknowledgement of 76 is 24 behind and holds the game; 77 is 23 behind and does not.
    EXPECT_FALSE(playersInStep(state, slots, true));
    // With the last argument false the lag is not looked at, so the same slots pass.
    EXPECT_TRUE(playersInStep(state, slots, false));
    slots[1].ackMinute = 77;
    EXPECT_TRUE(playersInStep(state, slots, true));
    state.minuteCounter = 23;   // not beyond lead - 2 yet
    slots[1].ackMinute = 0;
    EXPECT_TRUE(playersInStep(state, slots, true));
    state.minuteCounter = 24;
    EXPECT_FALSE(playersInStep(state, slots, true));
}

TEST(World, PersonNames)
{
    auto world = smallWorld(2, 2);
    uint8_t* person = world->person(5);
    ASSERT_NE(person, nullptr);
    EXPECT_STREQ(formatPersonName(person, false), "Mr Pellick");
    const uint32_t names[2] = {newRecordText("Ada"), newRecordText("Quennell-Whitmore-Abernathy-Lowe")};
    // A person is a raw byte record, with the text handles of the two names in the four-byte
    // fields at 8 and 12. The record takes over both texts, and freePersons gives them back.
    std::memcpy(person + 8, names, sizeof names);
    // The result is cut at 31 characters: the full name loses its last part here, and the surname
    // alone, asked for with true, loses just its final letter.
    EXPECT_STREQ(formatPersonName(person, false), "Ada Quennell-Whitmore-Abernathy");
    EXPECT_STREQ(formatPersonName(person, true), "Quennell-Whitmore-Abernathy-Low");
    EXPECT_EQ(world->person(1024), nullptr);
    const uint32_t texts = recordTextCount();
    world->freePersons();
    EXPECT_EQ(recordTextCount(), texts - 2);
}

TEST(World, StartedRegionsKeepLetterMasksNotTexts)
{
    auto world = smallWorld(4, 4);
    TextHandle kept = newRecordText("kept");
    Region* fresh = world->obtainRegion(100);
    Region* started = world->obtainRegion(101);
    replaceRecordText(fresh->worldavail, "AB");
    // This flag decides how the letter fields are read: as text handles before the region has
    // started, as bit masks after.
    started->simulated.policyFlags |= kPolicyStarted;
    started->worldavail = kept;   // a letter mask that happens to equal a live text's handle
    started->armsavail = kept;
    const uint32_t before = recordTextCount();
    // Freeing by field alone would also release the text whose handle equals the mask, so the
    // started region's two fields must be passed over.
    world->freeSlots();
    EXPECT_STREQ(recordText(kept), "kept");
    EXPECT_EQ(recordTextCount(), before - 1);   // only the fresh region's letter text
    freeRecordText(kept);
}

// A fresh map gives back the texts of the last map's unit types and technologies.
TEST(World, NewMapFreesTheTypeTablesTexts)
{
    auto world = std::make_unique<World>();
    // The first call builds the tables, so that the count taken next includes whatever a new map
    // itself holds.
    world->allocateForMap();
    const uint32_t before = recordTextCount();
    world->unitTypes[5].name = newRecordText("Rifles");
    world->unitTypes[5].allowedRegions = newRecordText("AB");
    Technology technology{};
    technology.name = newRecordText("Radar");
    technology.description = newRecordText("Sees far");
    // The list entry copies the two handles and not the texts, so the count rises by four in all:
    // two for the unit type and two for the technology.
    world->technologies.push_back(technology);
    EXPECT_EQ(recordTextCount(), before + 4);
    world->allocateForMap();
    EXPECT_EQ(recordTextCount(), before);
    EXPECT_TRUE(world->technologies.empty());
    EXPECT_EQ(world->unitTypes[5].name, 0u);
}

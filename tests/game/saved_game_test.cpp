// Saved games of a running game: a game saved, loaded into a fresh session and run on
// computes the same world as the game run straight; the loaded records equal the saved ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ai/ai_state.h"
#include "ai/ai_tables.h"
#include "core/checksum.h"
#include "core/record_text.h"
#include "core/log.h"
#include "game/headless_game.h"
#include "game/network_resume.h"
#include "game/session.h"
#include "game/session_stop.h"
#include "military/hex_units.h"
#include "military/unit_operations.h"
#include "military/facilities.h"
#include "nation/news.h"
#include "net/chat.h"
#include "net/net_stage.h"
#include "nation/research_queue.h"
#include "nation/technology_tree.h"
#include "platform/files.h"
#include "platform/floatmode.h"
#include "platform/messages.h"
#include "platform/threads.h"
#include "screens/game_app.h"
#include "world/commands.h"
#include "world/hex_path_record.h"
#include "world/loans.h"
#include "world/map_file.h"
#include "world/people.h"
#include "world/region.h"
#include "world/saved_game.h"
#include "world/scenario.h"
#include "world/user_files.h"
#include "world/session_files.h"
#include "world/settings.h"
#include "world/state_hash.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "world/dataload.h"
#include "tests/file_bytes.h"
#include "tests/test_dates.h"
#include "tests/test_world.h"

#include <lzo/lzo1x.h>

namespace {

size_t hexPackedIndex(const World& world, const Hex& hex) { return size_t(&hex - world.hexes.data()); }

// One hash per kind of record, so that a difference names what differs.
std::map<std::string, uint64_t> recordHashes(World& world)
{
    std::map<std::string, uint64_t> hashes;
    auto add = [&hashes](const std::string& key, const void* data, size_t size) {
        StateHasher h;
        auto it = hashes.find(key);
        if (it != hashes.end()) {
            // Chain the running value.
            h.add(&it->second, sizeof it->second);
        }
        h.add(data, size);
        hashes[key] = h.value();
    };
    WorldState state = world.state;
    std::memset(&state.today, 0, sizeof state.today);
    state.cursorX = state.cursorY = state.hoverX = state.hoverY = 0;
    state.cursorIndex = state.hoverIndex = 0;
    add("state", &state, sizeof state);
    for (int i = 0; i <= world.lastRegionIndex(); ++i)
        if (const Region* region = world.region(i)) {
            auto copy = std::make_unique<Region>();
            std::memcpy(static_cast<void*>(copy.get()), region, sizeof *region);
            copy->regionname = 0;
            if (!(region->simulated.policyFlags & kPolicyStarted))
                copy->worldavail = copy->armsavail = 0;
            add("region " + std::to_string(i), copy.get(), sizeof *copy);
        }
    for (const Hex& hex : world.hexes) {
        Hex copy = hex;
        copy.text = 0;
        copy.units = 0;
        add("hexes", &copy, sizeof copy);
        const char* text = recordText(hex.text);
        add("hex texts", text ? text : "", text ? std::strlen(text) : 0);
    }
    // A removed unit stays in the lists until the session ends; no saved game holds it.
    const auto kept = [](const CUnitList* unit) {
        while (unit && (unit->stateFlags & kUnitRemoved))
            unit = unit->nextInHex;
        return unit;
    };
    for (const CLListItem* item = world.units.first; item; item = item->next) {
        const CUnitList& unit = *static_cast<const CUnitList*>(item);
        if (unit.stateFlags & kUnitRemoved)
            continue;
        uint8_t image[kUnitImageSize];
        writeUnitImage(unit, image);
        const CUnitList* next = kept(unit.nextInHex);
        const uint32_t nextId = next ? next->id : 0;
        std::memcpy(image + unit_image::kNextInHex, &nextId, sizeof nextId);
        add("units", image, sizeof image);
        if (unit.path) add("unit routes", unit.path, offsetof(HexPath, steps));
        const char* name = recordText(unit.name);
        add("unit names", name ? name : "", name ? std::strlen(name) : 0);
        add("unit in hex", &unit.inHexList, 1);
    }
    for (const Hex& hex : world.hexes) {
        const CUnitList* first = kept(world.unitFromHandle(hex.units));
        const uint32_t id = first ? first->id : 0;
        add("hex unit heads", &id, 4);
    }
    for (const CLListItem* item = world.loans.first; item; item = item->next)
        add("loans", static_cast<const LoanFields*>(static_cast<const CLoans*>(item)), sizeof(LoanFields));
    for (const CLListItem* item = world.commandQueue.first; item; item = item->next) {
        const CCmdQueList& q = *static_cast<const CCmdQueList*>(item);
        add("commands", &q.command, sizeof q.command);
        add("commands", q.data.data(), q.data.size());
    }
    for (const CLListHead& list : world.newsLists)
        for (const CLListItem* item = list.first; item; item = item->next) {
            NewsRecordImage image;
            static_cast<const CNewsList*>(item)->writeImage(image);
            add("news", &image, sizeof image);
        }
    for (const CLListHead& list : world.researchLists)
        for (const CLListItem* item = list.first; item; item = item->next) {
            const CResearchList& p = *static_cast<const CResearchList*>(item);
            add("research", &p.item, 4);
            add("research", p.flags, 8);
            add("research", &p.remainingCost, 4);
            add("research", &p.id, 4);
        }
    // The schedule tables, entry for entry, units by id: who steps when and in what order.
    for (const UnitScheduleTable* table : {&world.activeSchedules, &world.reserveSchedules, &world.arrivingSchedules})
        for (const auto& row : table->arrays)
            for (const UnitScheduleArray& array : row)
                for (uint32_t i = 1; i < array.count(); ++i) {
                    UnitScheduleEntry e = array.entries[i];
                    e.storedCountdown = scheduleCountdown(array, i);
                    e.storedElapsed = scheduleElapsed(array, i);
                    const CUnitList* unit = world.unitFromHandle(e.unit);
                    e.unit = unit ? unit->id : 0;
                    add("schedules", &e, sizeof e);
                }
    add("offers", world.sentOffers, sizeof world.sentOffers);
    add("market", world.worldMarket(), kWorldMarketSize);
    add("effects", world.effects, sizeof world.effects);
    add("technology flags", world.technologyFlags, sizeof world.technologyFlags);
    for (int i = 0; i < world.personCount; ++i) {
        PersonRecord p;
        std::memcpy(&p, world.person(i), sizeof p);
        p.firstName = p.lastName = 0;
        add("persons", &p, sizeof p);
    }
    for (UnitType t : world.unitTypes) {
        t.name = t.allowedRegions = t.rawProduction = 0;
        add("unit types", &t, sizeof t);
    }
    for (Technology t : world.technologies) {
        t.name = t.description = 0;
        add("technologies", &t, sizeof t);
    }
    return hashes;
}

class SavedGameRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::setGameFolder(DUNMARK_DATA_DIR);
        plat::forceFloatMode();
        loadRegistrySettings(nullptr, gRegistrySettings, gNetworkSettings);
        gRegistrySettings.sysSleepTurnprocDef = 0;
        folder_ = std::filesystem::temp_directory_path() / ("dunmark-saved-game-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        gRegistrySettings.saveGamePath = (folder_ / "").string();
    }
    void TearDown() override
    {
        stopSession(theWorld(), gGameApp);
        releaseWorldTables(theWorld());
        plat::clearMessages();
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    std::vector<uint8_t> fileBytes(const std::string& name)
    {
        std::ifstream in(folder_ / (name + ".SAV"), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    void writeBytes(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(folder_ / (name + ".SAV"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::filesystem::path folder_;
};

uint32_t get32(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value = 0;
    if (offset + 4 <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

template <class T>
void poke(std::vector<uint8_t>& bytes, size_t offset, T value)
{
    ASSERT_LE(offset + sizeof value, bytes.size());
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// A saved file as a reader before the checksums finds it (their block zero): the damage the
// tests make then reaches the checks of the reading itself.
std::vector<uint8_t> withoutChecksums(std::vector<uint8_t> file)
{
    if (file.size() >= kSaveChecksumOffset + sizeof(SaveChecksums))
        std::fill_n(file.begin() + std::ptrdiff_t(kSaveChecksumOffset), sizeof(SaveChecksums), uint8_t(0));
    return file;
}

// The units of the world that a saved game holds: all but the removed ones.
uint32_t keptUnitCount(const World& world)
{
    uint32_t n = 0;
    for (const CLListItem* item = world.units.first; item; item = item->next)
        if (!(static_cast<const CUnitList*>(item)->stateFlags & kUnitRemoved))
            ++n;
    return n;
}

// A new program has read no rules file before it loads a saved game: the computer players'
// tables are empty. Every game of these tests runs in one process, where the tables of the
// first scenario would stay and hide a saved game that lacks them.
void forgetComputerPlayerTables()
{
    std::memset(gBuildSequence, 0, sizeof gBuildSequence);
    std::memset(gUnitWeighting, 0, sizeof gUnitWeighting);
    std::memset(gMissileWeighting, 0, sizeof gMissileWeighting);
    std::memset(gAiResponse, 0, sizeof gAiResponse);
}

// The key property, with the computer players on: N days, saved, loaded in a new session
// and run M more end where N + M days straight end; and what is read back equals what was
// saved, record by record. 1 + 1 is the shortest split at which a computer player's choice
// (a design to research) depends on what the saved game carries.
TEST_F(SavedGameRun, SavedLoadedAndContinuedMatchesTheStraightRun)
{
    for (const auto& [firstDays, restDays] : {std::pair{1, 1}, std::pair{30, 30}}) {
        SCOPED_TRACE(std::to_string(firstDays) + " + " + std::to_string(restDays) + " days");
        HeadlessOptions straight;
        straight.days = firstDays + restDays;
        straight.computerPlayers = true;
        const HeadlessResult whole = runHeadlessGame(straight);
        ASSERT_TRUE(whole.ok) << whole.error;
        releaseWorldTables(theWorld());

        HeadlessOptions first = straight;
        first.days = firstDays;
        first.saveName = "halfway";
        const HeadlessResult half = runHeadlessGame(first);
        ASSERT_TRUE(half.ok) << half.error;
        EXPECT_EQ(half.savedAs, "halfway-QV");

        if (firstDays == 30) {
            // The stopped game saved again and read back holds the same records (the cursor,
            // which a load clears, is not among them). The stop dropped the queued commands:
            // the edits they held in flight come down with them, as a load brings them down.
            settleEditsInFlight(theWorld());
            ASSERT_EQ(saveSessionAs("roundtrip"), S_OK);
            const auto before = recordHashes(theWorld());
            const uint32_t unitsBefore = keptUnitCount(theWorld());
            releaseWorldTables(theWorld());
            ASSERT_EQ(loadSavedGame(theWorld(), "roundtrip-QV", "", 0), S_OK);
            EXPECT_EQ(recordHashes(theWorld()), before);
            EXPECT_EQ(uint32_t(theWorld().units.count), unitsBefore);
        }
        releaseWorldTables(theWorld());
        forgetComputerPlayerTables();

        HeadlessOptions second = straight;
        second.days = restDays;
        second.loadName = "halfway";
        const HeadlessResult rest = runHeadlessGame(second);
        ASSERT_TRUE(rest.ok) << rest.error;
        EXPECT_EQ(rest.daysRun, restDays);
        EXPECT_EQ(rest.stateHash, whole.stateHash);
        releaseWorldTables(theWorld());
    }
}

// A region's edits in flight are commands of its own still queued: a file written when the
// counts could run ahead of the queue (the tutorials' game was one) loads with each count
// brought down to the commands it holds, and a region left at none gets its simulated block
// copied for the screens. A sound count and its region's blocks are read as they stand.
TEST_F(SavedGameRun, EditCountsAboveTheQueuedCommandsComeDownToThem)
{
    HeadlessOptions run;
    run.days = 1;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    World& world = theWorld();
    {
        const plat::Lock queue(world.commandQueueLock);
        clearList(world.commandQueue);
        GameCommand queued{};
        queued.kind = kGameCommandKind;
        queued.length = kGameCommandSize;
        queued.type = kCmdRegionStatus;
        queued.time = world.state.minuteCounter + 5000;
        queued.region = 2;
        queued.id = 2u << 24 | 1;
        queued.a0 = kRegionHuman;
        CLListItem::addtail(world.commandQueue, new CCmdQueList(queued, CommandData{}));
    }
    Region &stuck = *world.region(1), &ahead = *world.region(2), &sound = *world.region(3);
    stuck.editsInFlight = 2;      // none of its commands queued
    ahead.editsInFlight = 4;      // one queued
    sound.editsInFlight = 0;
    for (Region* region : {&stuck, &ahead, &sound})
        region->immediate.taxRates[0] = region->simulated.taxRates[0] + 0.125f;
    ASSERT_EQ(saveSessionAs("stuck"), S_OK);
    releaseWorldTables(world);

    ASSERT_EQ(loadSavedGame(world, "stuck-QV", "", 0), S_OK) << savedGameLoadError();
    const Region &stuckNow = *world.region(1), &aheadNow = *world.region(2), &soundNow = *world.region(3);
    EXPECT_EQ(stuckNow.editsInFlight, 0);
    EXPECT_EQ(std::memcmp(&stuckNow.immediate, &stuckNow.simulated, sizeof(RegionBlock)), 0);
    EXPECT_EQ(aheadNow.editsInFlight, 1);
    EXPECT_NE(aheadNow.immediate.taxRates[0], aheadNow.simulated.taxRates[0]);
    EXPECT_EQ(soundNow.editsInFlight, 0);
    EXPECT_NE(soundNow.immediate.taxRates[0], soundNow.simulated.taxRates[0]);
}

// Every saved game the game folder carries (the tutorials' among them) loads and plays two
// days with the model's invariants holding after each.
TEST_F(SavedGameRun, EveryBundledSavePlaysTwoDaysSound)
{
    std::vector<std::filesystem::path> saves;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DUNMARK_DATA_DIR)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::toupper);
        if (entry.is_regular_file() && extension == ".SAV")
            saves.push_back(entry.path());
    }
    ASSERT_FALSE(saves.empty());
    for (const std::filesystem::path& save : saves) {
        SCOPED_TRACE(save.string());
        HeadlessOptions run;
        run.days = 2;
        run.loadName = save.stem().string();
        run.loadFolder = save.parent_path().string() + "/";
        run.loadNameExact = true;
        run.checkInvariants = true;
        const HeadlessResult result = runHeadlessGame(run);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.daysChecked, 2);
        EXPECT_EQ(result.invariantFaults, 0);
        for (const std::string& note : result.invariantNotes)
            ADD_FAILURE() << note;
        releaseWorldTables(theWorld());
        forgetComputerPlayerTables();
    }
}

// The bundled world's towns are settlements on the map: each stays a supply source day
// after day, since its owner's finished structure stands on it.
TEST_F(SavedGameRun, TownsOfTheBundledWorldStaySupplySources)
{
    HeadlessOptions run;
    run.days = 3;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    World& world = theWorld();
    int towns = 0;
    for (const Hex& hex : world.hexes) {
        if (!(hex.flags & kHexUrban) || hex.owner == 0)
            continue;
        ++towns;
        bool settled = false;
        for (const CUnitList* u = world.unitFromHandle(hex.units); u; u = u->nextInHex)
            settled |= u->owner == hex.owner && u->kind == kUnitKindStructure && (u->stateFlags & kUnitPlaced);
        EXPECT_TRUE(settled) << hexPackedIndex(world, hex);
        EXPECT_NE(hex.terrain & 0x20, 0) << hexPackedIndex(world, hex);
    }
    EXPECT_GT(towns, 16);
}

// The special programmes stand in the per-category bytes the operations page's commands
// write. Files of the two earlier layouts kept them elsewhere: where the missile settings
// stand (layout 0) or in bytes of their own (layout 1); such a file still loads with its
// programmes added to what the commands wrote, and with the missile settings as the commands
// left them. A file of a later layout is refused.
TEST_F(SavedGameRun, RegionRecordsOfEarlierLayoutsKeepTheirProgrammes)
{
    HeadlessOptions run;
    run.days = 1;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    World& world = theWorld();
    RegionBlock& block = world.region(1)->simulated;
    block.autoBuildLevels[0] = 3;   // as the first layout held one programme ordered three times
    block.platformPermission = 0x1F;
    block.formerProgrammeOrders[2] = 4;   // as the second layout held one ordered four times
    block.formerProgrammeRequests = 0x2;
    block.categoryBytes[1] = 1;            // ordered on the operations page
    block.categoryBytes[kProgrammeRequestEntry] = 0;
    ASSERT_EQ(saveSessionAs("part"), S_OK);
    std::ifstream in(folder_ / "part-QV.SAV", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const size_t layoutWord = get32(bytes, 80) + 1556;   // in the game part's head
    ASSERT_EQ(get32(bytes, layoutWord), 2u);
    const auto write = [&](uint32_t layout) {
        std::vector<uint8_t> copy = withoutChecksums(bytes);   // as the earlier layouts were written
        poke<uint32_t>(copy, layoutWord, layout);
        std::ofstream(folder_ / "old.SAV", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(copy.data()), std::streamsize(copy.size()));
    };

    const auto programmes = [](const RegionBlock& b) {
        return std::array<uint8_t, 4>{b.categoryBytes[0], b.categoryBytes[1], b.categoryBytes[2],
                                      b.categoryBytes[kProgrammeRequestEntry]};
    };
    ASSERT_EQ(loadSavedGame(world, "part-QV", "", 0), S_OK);
    EXPECT_EQ(programmes(world.region(1)->simulated), (std::array<uint8_t, 4>{0, 1, 0, 0}));

    write(1);
    ASSERT_EQ(loadSavedGame(world, "old", "", 0), S_OK);
    EXPECT_EQ(programmes(world.region(1)->simulated), (std::array<uint8_t, 4>{0, 1, 4, 0x2}));
    EXPECT_EQ(world.region(1)->simulated.formerProgrammeOrders[2], 0);

    write(0);
    ASSERT_EQ(loadSavedGame(world, "old", "", 0), S_OK);
    const RegionBlock& old = world.region(1)->simulated;
    EXPECT_EQ(programmes(old), (std::array<uint8_t, 4>{3, 1, 0, 0x7}));
    EXPECT_EQ(old.autoBuildLevels[0], 3);
    EXPECT_EQ(old.platformPermission, 0x1F);

    write(3);
    const uint64_t hash = worldStateHash(world);
    EXPECT_EQ(loadSavedGame(world, "old", "", 0), E_FAIL);
    EXPECT_EQ(worldStateHash(world), hash);
}

// A saved game is outside input: each damaged file is refused and the world stays as it was.
TEST_F(SavedGameRun, DamagedSavesAreRefusedAndLeaveTheWorldAlone)
{
    HeadlessOptions run;
    run.days = 2;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    ASSERT_EQ(saveSessionAs("good"), S_OK);
    const std::vector<uint8_t> good = withoutChecksums(fileBytes("good-QV"));
    ASSERT_GT(good.size(), 4096u);
    SaveDescriptor descriptor;
    std::memcpy(&descriptor, good.data(), sizeof descriptor);
    EXPECT_EQ(descriptor.version, 210u);
    EXPECT_EQ(descriptor.gameOffset, 1024u);
    EXPECT_EQ(descriptor.extraOffset, 0u);
    const size_t game = descriptor.gameOffset;

    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"truncated in the header", [](auto& b) { b.resize(700); }},
        {"truncated in the game part", [&](auto& b) { b.resize(game + 3000); }},
        {"truncated in the map part", [&](auto& b) { b.resize(descriptor.mapOffset + 100); }},
        {"version 199", [&](auto& b) { poke<uint32_t>(b, game + 8, 199); }},
        {"version 211", [&](auto& b) { poke<uint32_t>(b, game + 8, 211); }},
        {"descriptor size", [](auto& b) { poke<uint32_t>(b, 0, 127); }},
        {"map offset past the end", [&](auto& b) { poke<uint32_t>(b, 88, uint32_t(b.size() + 10)); }},
        {"extra offset past the end", [&](auto& b) { poke<uint32_t>(b, 92, uint32_t(b.size() + 10)); }},
        {"block A length past the end", [&](auto& b) { poke<uint32_t>(b, game + 56, 0x7FFFFFF0u); }},
        {"block B length past the end", [&](auto& b) { poke<uint32_t>(b, game + 60, uint32_t(b.size())); }},
        {"huge text pool", [&](auto& b) { poke<uint32_t>(b, game + 68, 0xFFFFFF00u); }},
        {"texts past a small pool", [&](auto& b) { poke<uint32_t>(b, game + 68, 256u); }},
        {"unit count past the block", [&](auto& b) { poke<uint32_t>(b, game + 96, 0x00FFFFFFu); }},
        {"loan count past the block", [&](auto& b) { poke<uint32_t>(b, game + 100, 0x10000000u); }},
        {"command count past the block", [&](auto& b) { poke<uint32_t>(b, game + 104, 0x10000000u); }},
        {"person count past the table", [&](auto& b) { poke<uint32_t>(b, game + 88, 5000u); }},
        {"highest region index", [&](auto& b) { poke<uint32_t>(b, game + 1052, 300u); }},
        {"region count without records", [&](auto& b) { poke<uint32_t>(b, game + 1052, 40u); }},
        {"garbage in block A", [&](auto& b) { for (size_t i = game + 2048; i < game + 2400; ++i) b[i] ^= 0x5A; }},
        {"block B's size one byte short", [&](auto& b) { poke<uint32_t>(b, game + 2040, get32(b, game + 2040) - 1); }},
        {"block B's size past its length", [&](auto& b) { poke<uint32_t>(b, game + 2040, 0x3FFFFFFFu); }},
    };
    const uint64_t hash = worldStateHash(theWorld());
    const uint32_t texts = recordTextCount();
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        writeBytes("bad", bytes);
        // The check a running game asks before it is ended refuses what the load refuses, in
        // the same words.
        EXPECT_EQ(checkSavedGame("bad", ""), E_FAIL) << c.what;
        const std::string checked = savedGameLoadError();
        EXPECT_EQ(loadSavedGame(theWorld(), "bad", "", 0), E_FAIL) << c.what;
        EXPECT_EQ(savedGameLoadError(), checked) << c.what;
        EXPECT_EQ(worldStateHash(theWorld()), hash) << c.what;
        EXPECT_EQ(recordTextCount(), texts) << c.what;
    }
    EXPECT_EQ(loadSavedGame(theWorld(), "missing", "", 0), E_FAIL);
    EXPECT_EQ(loadSavedGame(theWorld(), "../good-QV", "", 0), E_FAIL);
    EXPECT_EQ(checkSavedGame("missing", ""), E_FAIL);
    EXPECT_EQ(savedGameLoadError().rfind("there is no saved game ", 0), 0u) << savedGameLoadError();
    // A good file passes the check, and the world stays the game it is (here moved on from
    // the saved one) until it is loaded.
    theWorld().state.minuteCounter += 7;
    const uint64_t moved = worldStateHash(theWorld());
    ASSERT_NE(moved, hash);
    EXPECT_EQ(checkSavedGame("good-QV", ""), S_OK) << savedGameLoadError();
    EXPECT_EQ(worldStateHash(theWorld()), moved);
    theWorld().state.minuteCounter -= 7;

    // The oldest version read is 200; the session value is the sum the peers compare. A
    // file that does not record block B's size is read too.
    std::vector<uint8_t> old = good;
    poke<uint32_t>(old, game + 8, 200);
    poke<uint32_t>(old, game + 2040, 0u);
    writeBytes("old", old);
    ASSERT_EQ(loadSavedGame(theWorld(), "old", "", 0), S_OK);
    const World& world = theWorld();
    float radius;
    std::memcpy(&radius, reinterpret_cast<const uint8_t*>(&world.state) + 1148, sizeof radius);
    const uint32_t expected = uint32_t(std::lround(radius)) + world.state.shiftRegister + world.state.minuteCounter +
                              world.setup.head.randomId;
    EXPECT_EQ(lastSaveDescriptor().sessionValue, expected != 0 ? expected : 1u);
    EXPECT_EQ(world.state.speed, 0u);
}

// Every block of a saved game carries its checksum behind the descriptor: the block is laid
// out as stored records are, and each sum covers the bytes of its block as they stand. One
// flipped bit in any block refuses the file with its name and leaves the world alone; a file
// from before the checksums (their bytes zero) still loads.
TEST_F(SavedGameRun, AFlippedBitInAnyBlockRefusesTheFileAndOlderSavesLoad)
{
    HeadlessOptions run;
    run.days = 2;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    ASSERT_EQ(saveSessionAs("summed"), S_OK);
    const std::vector<uint8_t> good = fileBytes("summed-QV");
    const size_t game = get32(good, 80), map = get32(good, 88);
    ASSERT_EQ(get32(good, 92), 0u);
    const size_t lengthA = get32(good, game + 56), lengthB = get32(good, game + 60), lengthP = get32(good, game + 64);
    const size_t blockA = game + 2048, blockB = blockA + lengthA, pool = blockB + lengthB;
    ASSERT_EQ(pool + lengthP, map);

    const auto crc = [&good](size_t from, size_t size) { return crc32Of(good.data() + from, size); };
    std::vector<uint8_t> header(good.begin(), good.begin() + 1024);
    std::fill_n(header.begin() + 128, 64, uint8_t(0));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(good.data() + 128), 4), "DKS1");
    EXPECT_EQ(get32(good, 132), 64u);
    EXPECT_EQ(get32(good, 136), crc32Of(header.data(), header.size()));
    EXPECT_EQ(get32(good, 140), crc(game, 2048));
    EXPECT_EQ(get32(good, 144), crc(blockA, lengthA));
    EXPECT_EQ(get32(good, 148), crc(blockB, lengthB));
    EXPECT_EQ(get32(good, 152), crc(pool, lengthP));
    EXPECT_EQ(get32(good, 156), crc(map, good.size() - map));
    for (size_t at = 160; at < 192; at += 4)
        EXPECT_EQ(get32(good, at), 0u) << at;   // no extra records; the reserved words

    struct Case {
        const char* block;
        size_t at;
    };
    const Case cases[] = {
        {"the descriptor's time stamp", 20},           {"the checksum block", 150},
        {"the game set-up head", 512 + 20},            {"the game part's head", game + 1100},
        {"the region block", blockA + lengthA / 2},    {"the unit and record block", blockB + lengthB / 2},
        {"the text pool", pool + lengthP / 2},         {"the map part", map + (good.size() - map) / 2},
    };
    World& world = theWorld();
    const uint64_t hash = worldStateHash(world);
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        bytes[c.at] ^= 0x10;
        writeBytes("flipped", bytes);
        EXPECT_EQ(loadSavedGame(world, "flipped", "", 0), E_FAIL) << c.block;
        EXPECT_NE(savedGameLoadError().find((folder_ / "flipped.SAV").string() + " is damaged"), std::string::npos)
            << c.block << ": " << savedGameLoadError();
        EXPECT_EQ(worldStateHash(world), hash) << c.block;
    }
    writeBytes("older", withoutChecksums(good));
    EXPECT_EQ(loadSavedGame(world, "older", "", 0), S_OK) << savedGameLoadError();
    EXPECT_EQ(loadSavedGame(world, "summed-QV", "", 0), S_OK) << savedGameLoadError();
}

// Copies of the world's units on the map, stacked on their hexes, until it holds `count`,
// their ids `idStep` apart after the highest: the last id given (0 when there is no unit to
// copy).
uint32_t addUnitCopies(World& world, int32_t count, uint32_t idStep)
{
    std::vector<const CUnitList*> models;
    uint32_t id = 0;
    for (const CLListItem* item = world.units.first; item; item = item->next) {
        const auto* unit = static_cast<const CUnitList*>(item);
        if (unit->inHexList && !unit->carrier && !(unit->stateFlags & kUnitRemoved))
            models.push_back(unit);
        id = std::max(id, unit->id);
    }
    if (models.empty())
        return 0;
    for (size_t made = 0; world.units.count < count; ++made) {
        CUnitList* copy = world.storeUnit(std::make_unique<CUnitList>());
        if (copy == nullptr)
            return 0;
        unitRecordCopy(*copy, *models[made % models.size()]);
        copy->next = copy->prev = nullptr;
        copy->nextInHex = copy->nextCarried = nullptr;
        copy->inHexList = false;
        copy->scheduleEntry = nullptr;
        copy->scheduleArray = nullptr;
        copy->path = copy->path2 = nullptr;
        copy->name = newRecordText("copy " + std::to_string(made));
        copy->combatCache = nullptr;
        id += idStep;
        copy->id = id;
        CLListItem::addtail(world.units, copy);
        linkUnitIntoHex(world, *copy);
    }
    return id;
}

// A world of many more units than the bundled one (a big world's unit images are read in
// parallel ranges), with ids close together and far apart: every record comes back as it
// was, and one bad unit image far into the block refuses the file and leaves the world alone.
TEST_F(SavedGameRun, ManyUnitsComeBackAndALateBadOneRefusesTheFile)
{
    for (const uint32_t idStep : {1u, 4096u}) {
        SCOPED_TRACE("ids " + std::to_string(idStep) + " apart");
        HeadlessOptions run;
        run.days = 1;
        ASSERT_TRUE(runHeadlessGame(run).ok);
        World& world = theWorld();
        const uint32_t id = addUnitCopies(world, 20000, idStep);
        ASSERT_NE(id, 0u);
        settleEditsInFlight(world);   // as a load does: the stopped game's queue is gone
        ASSERT_EQ(saveSessionAs("many"), S_OK);
        const auto before = recordHashes(world);
        releaseWorldTables(world);
        ASSERT_EQ(loadSavedGame(world, "many-QV", "", 0), S_OK);
        EXPECT_EQ(recordHashes(world), before);
        EXPECT_EQ(world.units.count, 20000);

        // A unit near the end with a type no table has, or with the id of the unit before it.
        CUnitList* late = world.findUnitById(id - 5 * idStep);
        ASSERT_NE(late, nullptr);
        const int16_t type = late->unitType;
        const uint32_t lateId = late->id;
        const uint64_t hash = worldStateHash(world);
        const uint32_t texts = recordTextCount();
        struct Damage {
            const char* refusal;
            std::function<void(CUnitList&)> damage;
        };
        const Damage damages[] = {{"unknown type", [](CUnitList& u) { u.unitType = -1; }},
                                  {"one id", [idStep](CUnitList& u) { u.id -= idStep; }}};
        for (const Damage& d : damages) {
            d.damage(*late);
            ASSERT_EQ(saveSessionAs("many-bad"), S_OK);
            late->unitType = type;
            late->id = lateId;
            EXPECT_EQ(loadSavedGame(world, "many-bad-QV", "", 0), E_FAIL) << d.refusal;
            EXPECT_NE(savedGameLoadError().find(d.refusal), std::string::npos) << savedGameLoadError();
            EXPECT_EQ(worldStateHash(world), hash) << d.refusal;
            EXPECT_EQ(recordTextCount(), texts) << d.refusal;
            EXPECT_EQ(world.units.count, 20000);
        }
        releaseWorldTables(world);
    }
}

// Removed units are not saved; the save name gets its suffix once and stays a plain name.
// The computer players' section is outside input too: a cursor, mask or switch out of its
// range (a research cursor once drove a shift of up to 254 bits) refuses the file.
TEST_F(SavedGameRun, ComputerPlayerValuesOutOfRangeAreRefused)
{
    HeadlessOptions run;
    run.days = 1;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    struct Case {
        const char* what;
        std::function<void(AiRegionState&)> set;
    };
    const Case cases[] = {
        {"research category cursor", [](AiRegionState& s) { s.techCategoryCursor = 200; }},
        {"design group cursor", [](AiRegionState& s) { s.designGroupCursor = 21; }},
        {"design platform cursor", [](AiRegionState& s) { s.designPlatformCursor = 4; }},
        {"design target cursor", [](AiRegionState& s) { s.designTargetCursor = 3; }},
        {"build cursor", [](AiRegionState& s) { s.buildCursors[2] = 16; }},
        {"missile platform cursor", [](AiRegionState& s) { s.missilePlatformCursor = 5; }},
        {"notice kind", [](AiRegionState& s) { s.held = new RegionNotice{RegionNoticeData{0, 0, 0, 10, kAiResponseRows, 0, 0, 0, 0, {}}}; }},
    };
    AiRegionState& state = aiRegionState(2);
    for (const Case& c : cases) {
        releaseAiState();   // every cursor back in range, no notice held
        c.set(state);
        ASSERT_EQ(saveSessionAs("ai-bad"), S_OK) << c.what;
        const uint64_t hash = worldStateHash(theWorld());
        EXPECT_EQ(loadSavedGame(theWorld(), "ai-bad-QV", "", 0), E_FAIL) << c.what;
        EXPECT_EQ(worldStateHash(theWorld()), hash) << c.what;
    }
    releaseAiState();
    ASSERT_EQ(saveSessionAs("ai-good"), S_OK);
    EXPECT_EQ(loadSavedGame(theWorld(), "ai-good-QV", "", 0), S_OK);
}

// A saved file's game part with its three blocks decompressed, to build hostile files from
// a good one: the head, the region block, block B and the text pool.
struct UnpackedGamePart {
    std::vector<uint8_t> head, a, b, pool;
    bool recordBlockBSize = true;   // false: as a writer that did not record it
    // When not empty: block B compressed already (b is then unused), of bSize bytes.
    std::vector<uint8_t> packedB;
    size_t bSize = 0;
};

std::vector<uint8_t> inflate(const uint8_t* data, size_t size, size_t expected)
{
    std::vector<uint8_t> out(expected);
    lzo_uint length = expected;
    EXPECT_EQ(lzo1x_decompress_safe(data, size, out.data(), &length, nullptr), LZO_E_OK);
    EXPECT_EQ(length, expected);
    return out;
}

std::vector<uint8_t> deflate(const uint8_t* in, size_t size)
{
    // The room for the worst case is taken but not filled: only what the compressor writes
    // is touched.
    const std::unique_ptr<uint8_t[]> out(new uint8_t[size + size / 16 + 64 + 3]);
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint length = 0;
    EXPECT_EQ(lzo1x_1_compress(in, size, out.get(), &length, work.data()), LZO_E_OK);
    return std::vector<uint8_t>(out.get(), out.get() + length);
}

std::vector<uint8_t> deflate(const std::vector<uint8_t>& in) { return deflate(in.data(), in.size()); }

// `start` followed by zeros up to `size` bytes, compressed without holding the zeros: the
// untouched pages of a fresh mapping read as zero and take no memory.
std::vector<uint8_t> deflateWithZeros(const std::vector<uint8_t>& start, size_t size)
{
    void* in = start.size() <= size
                   ? mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)
                   : MAP_FAILED;
    if (in == MAP_FAILED) {
        ADD_FAILURE() << "no room for " << size << " bytes";
        return {};
    }
    std::memcpy(in, start.data(), start.size());
    std::vector<uint8_t> out = deflate(static_cast<const uint8_t*>(in), size);
    munmap(in, size);
    return out;
}

UnpackedGamePart unpack(const std::vector<uint8_t>& file)
{
    EXPECT_EQ(lzo_init(), LZO_E_OK);
    const size_t game = get32(file, 80);
    const uint8_t* part = file.data() + game;
    UnpackedGamePart u;
    u.head.assign(part, part + 2048);
    const uint32_t lengthA = get32(u.head, 56), lengthB = get32(u.head, 60), lengthP = get32(u.head, 64);
    const uint32_t highest = get32(u.head, 1052);
    u.a = inflate(part + 2048, lengthA, kWorldMarketSize + size_t(highest + 1) * sizeof(Region));
    u.b = inflate(part + 2048 + lengthA, lengthB, get32(u.head, 2040));
    u.pool = inflate(part + 2048 + lengthA + lengthB, lengthP, get32(u.head, 68));
    return u;
}

// The file again with the game part made from `u`: blocks compressed, lengths, block B's
// size and the pool's size written into the head; the map part moves along.
std::vector<uint8_t> repack(const std::vector<uint8_t>& file, const UnpackedGamePart& u)
{
    const size_t game = get32(file, 80), map = get32(file, 88);
    const std::vector<uint8_t> a = deflate(u.a), b = u.packedB.empty() ? deflate(u.b) : u.packedB, pool = deflate(u.pool);
    const size_t bSize = u.packedB.empty() ? u.b.size() : u.bSize;
    std::vector<uint8_t> head = u.head;
    poke<uint32_t>(head, 56, uint32_t(a.size()));
    poke<uint32_t>(head, 60, uint32_t(b.size()));
    poke<uint32_t>(head, 64, uint32_t(pool.size()));
    poke<uint32_t>(head, 68, uint32_t(u.pool.size()));
    poke<uint32_t>(head, 2040, u.recordBlockBSize ? uint32_t(bSize) : 0u);
    std::vector<uint8_t> out = withoutChecksums(std::vector<uint8_t>(file.begin(), file.begin() + std::ptrdiff_t(game)));
    for (const std::vector<uint8_t>* piece : std::initializer_list<const std::vector<uint8_t>*>{&head, &a, &b, &pool})
        out.insert(out.end(), piece->begin(), piece->end());
    const size_t newMap = out.size();
    out.insert(out.end(), file.begin() + std::ptrdiff_t(map), file.end());
    poke<uint32_t>(out, 88, uint32_t(newMap));
    return out;
}

// Block B with its unit images replaced by `count` made from the first one by `make`.
void replaceUnits(UnpackedGamePart& u, uint32_t count, const std::function<void(uint8_t*, uint32_t)>& make)
{
    const uint32_t had = get32(u.head, 96);
    ASSERT_GT(had, 0u);
    std::vector<uint8_t> first(u.b.begin(), u.b.begin() + kUnitImageSize);
    poke<uint32_t>(first, unit_image::kNextInHex, 0u);
    std::vector<uint8_t> b(size_t(count) * kUnitImageSize);
    for (uint32_t i = 0; i < count; ++i) {
        std::memcpy(b.data() + size_t(i) * kUnitImageSize, first.data(), kUnitImageSize);
        make(b.data() + size_t(i) * kUnitImageSize, i);
    }
    b.insert(b.end(), u.b.begin() + std::ptrdiff_t(size_t(had) * kUnitImageSize), u.b.end());
    u.b = std::move(b);
    poke<uint32_t>(u.head, 96, count);
}

// A saved file's game part unpacked, its units replaced by `count` copies of the first,
// each with an id of its own (and named by no hex's unit list) and six random bytes where the
// reader copies them unchecked, so that the block compresses about as a saved world's does.
UnpackedGamePart withDistinctUnits(const std::vector<uint8_t>& file, uint32_t count)
{
    UnpackedGamePart u = unpack(file);
    std::mt19937 random(77);
    replaceUnits(u, count, [&random](uint8_t* unit, uint32_t i) {
        const uint32_t id = 0x01000000u + i;
        std::memcpy(unit + unit_image::kId, &id, 4);
        for (size_t at = unit_image::kCondition; at < unit_image::kCondition + 6; ++at)
            unit[at] = uint8_t(random());
    });
    return u;
}

// Block B with its `length` bytes from `at` replaced by `section`.
void replaceInBlockB(UnpackedGamePart& u, size_t at, size_t length, const std::vector<uint8_t>& section)
{
    std::vector<uint8_t> b(u.b.begin(), u.b.begin() + std::ptrdiff_t(at));
    b.insert(b.end(), section.begin(), section.end());
    b.insert(b.end(), u.b.begin() + std::ptrdiff_t(at + length), u.b.end());
    u.b = std::move(b);
}

// The place of the last `mark` in block B (the writer's closing records start with one); 0
// when there is none.
size_t lastMarkInBlockB(const UnpackedGamePart& u, uint32_t mark)
{
    for (size_t at = u.b.size() >= 4 ? u.b.size() - 4 : 0; at > 0; --at)
        if (get32(u.b, at) == mark)
            return at;
    return 0;
}

// Block B's schedule tables replaced by `arrays` empty arrays (8 bytes each: table 0, region
// 0, category 0, no entries).
UnpackedGamePart withScheduleArrays(const std::vector<uint8_t>& file, uint32_t arrays)
{
    UnpackedGamePart u = unpack(file);
    const size_t schedules = lastMarkInBlockB(u, 0x33584B44u), formations = lastMarkInBlockB(u, 0x34584B44u);
    EXPECT_GT(schedules, 0u);
    EXPECT_GT(formations, schedules);
    std::vector<uint8_t> section(8 + size_t(arrays) * 8, 0);
    poke<uint32_t>(section, 0, 0x33584B44u);
    poke<uint32_t>(section, 4, arrays);
    replaceInBlockB(u, schedules, formations - schedules, section);
    return u;
}

// Block B's news templates replaced by a count of `count` over as many records of id 0: the
// records before them, in the writer's order, measured from the head's counts and the
// per-region counts that lead the news, research and cell lists.
UnpackedGamePart withNewsTemplates(const std::vector<uint8_t>& file, uint32_t count)
{
    UnpackedGamePart u = unpack(file);
    size_t at = size_t(get32(u.head, 96)) * kUnitImageSize + size_t(get32(u.head, 100)) * kLoanImageSize +
                size_t(get32(u.head, 104)) * kGameCommandSize;
    for (const size_t record : {kNewsRecordSize, size_t(24)}) {   // news, then research
        size_t records = 0;
        for (int r = 0; r < kMaxRegions; ++r)
            records += get32(u.b, at + 4 * size_t(r));
        at += 4 * size_t(kMaxRegions) + records * record;
    }
    size_t cellItems = 0;
    for (size_t i = 0; i < 2560; ++i)
        cellItems += get32(u.b, at + 4 * i);
    at += 4 * 2560 + 4 * cellItems;
    at += size_t(get32(u.head, 88)) * sizeof(PersonRecord) + size_t(get32(u.head, 84)) * sizeof(UnitType) +
          size_t(get32(u.head, 80)) * sizeof(Technology) + size_t(get32(u.head, 76)) * sizeof(TerrainType);
    const size_t had = 4 + size_t(get32(u.b, at)) * (4 + sizeof(NewsTemplate));
    EXPECT_LE(at + had, u.b.size());
    EXPECT_GT(get32(u.b, at + 4), 0u);   // the first template's id: the count was found
    std::vector<uint8_t> section(4 + size_t(count) * (4 + sizeof(NewsTemplate)), 0);
    poke<uint32_t>(section, 0, count);
    replaceInBlockB(u, at, had, section);
    return u;
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0 && line.size() > std::strlen(key) && line[std::strlen(key)] == ':')
            return std::atol(line.c_str() + std::strlen(key) + 1);
    return 0;
}

// Runs `body` in a child process: its exit status (0 when `body` gave true, -1 when it
// ended the program). What the body made and freed stays out of this process's heap, where
// it would give the tests that limit a child's room more than they ask for.
int runInChild(const std::function<bool()>& body)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0)
        _exit(body() ? 0 : 2);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Runs `load` in a child process whose address space is limited to what it holds now and
// `room` more bytes: the child's exit status (0 when `load` gave true). The child prints how
// long `load` took and the most memory it held beyond what it held before.
int loadInLimitedRoom(const char* what, rlim_t room, const std::function<bool()>& load)
{
    return runInChild([&] {
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + room;
        const rlimit limits{limit, limit};
        if (setrlimit(RLIMIT_AS, &limits) != 0) {
            std::fprintf(stderr, "%s: the address space could not be limited\n", what);
            return false;
        }
        std::ofstream("/proc/self/clear_refs") << "5";   // the peak starts again from here
        const long before = statusKb("VmRSS");
        const auto start = std::chrono::steady_clock::now();
        const bool ok = load();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "%s: %.2f s, at most %ld MB held beyond what the test held\n", what, seconds,
                     (statusKb("VmHWM") - before) >> 10);
        return ok;
    });
}

// A unit type has a raw-production block only when its flag allows one, as the rules' reader
// holds: a block a saved game gives a type without the flag is left out, with a log line
// naming the file and the type, and the game loads; no reader of the blocks finds one for it.
TEST_F(SavedGameRun, ARawProductionBlockOfATypeThatMayHaveNoneIsLeftOut)
{
    HeadlessOptions run;
    run.days = 1;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    World& world = theWorld();
    std::vector<size_t> industries;
    for (size_t i = 0; i < world.unitTypes.size(); ++i)
        if (unitTypeRawProduction(world.unitTypes[i]) != nullptr)
            industries.push_back(i);
    ASSERT_GE(industries.size(), 2u);
    const size_t kept = industries[0], dropped = industries[1];
    world.unitTypes[dropped].flags2 &= ~kUnitTypeMayHaveRawProduction;
    ASSERT_NE(world.unitTypes[dropped].rawProduction, 0u);   // the writer saves the block it holds
    ASSERT_EQ(saveSessionAs("raw"), S_OK);
    const std::string name = recordText(world.unitTypes[dropped].name);

    const std::filesystem::path log = folder_ / "raw.log";
    std::snprintf(gAppWindow.logFileName, sizeof gAppWindow.logFileName, "%s", log.c_str());
    gAppWindow.logEnabled = 1;
    gAppWindow.logStartFresh = 1;
    const HRESULT loaded = loadSavedGame(world, "raw-QV", "", 0);
    closeLogFile(gAppWindow);
    gAppWindow.logEnabled = 0;
    gAppWindow.logFileName[0] = '\0';
    ASSERT_EQ(loaded, S_OK) << savedGameLoadError();
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Saved game " + (folder_ / "raw-QV.SAV").string() + ": unit type " + std::to_string(dropped) +
                        " (" + name + ") may have no raw production"),
              std::string::npos)
        << text;
    EXPECT_EQ(world.unitTypes[dropped].rawProduction, 0u);
    EXPECT_EQ(typeProductTable(world, world.unitTypes[dropped]), nullptr);
    EXPECT_NE(typeProductTable(world, world.unitTypes[kept]), nullptr);

    // Loaded to be played on, the game's session log opens after the load: the line is in it.
    HeadlessOptions resume;
    resume.days = 1;
    resume.loadName = "raw-QV";
    ASSERT_TRUE(runHeadlessGame(resume).ok);
    std::string sessionLogs;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        if (entry.path().filename().string().rfind("LOG-", 0) == 0) {
            std::ifstream session(entry.path());
            sessionLogs.append(std::istreambuf_iterator<char>(session), {});
        }
    EXPECT_NE(sessionLogs.find("unit type " + std::to_string(dropped) + " (" + name + ") may have no raw production"),
              std::string::npos)
        << sessionLogs;
}

// The place of block B's raw-production record (its count, then a type and its block each),
// reached from the writer's closing records that lead to it.
size_t rawProductionInBlockB(const UnpackedGamePart& u)
{
    const World& world = theWorld();
    size_t at = lastMarkInBlockB(u, 0x32584B44u);
    EXPECT_GT(at, 0u);
    at += 4 + sizeof world.sentOffers + 8 + sizeof world.effects + sizeof world.technologyFlags +
          sizeof world.researchFactor + sizeof world.regionSettings + sizeof world.localGovType;
    at += 4 + size_t(get32(u.b, at)) * 3;   // the merged region ids
    at += 4 + size_t(get32(u.b, at)) * 8;   // the hex unit lists
    return at;
}

// A saved game gives a unit type one raw-production block at most, as the writer writes
// them: a file that gives a type a second one is refused, naming the type, whether the type
// may have a block (both were kept) or not (each was left out with a line of its own). A
// file of 500,000 blocks for a type that may have none (a few hundred kB) loaded holding
// some 160 MB and wrote as many lines (68 MB) into the log at every load; it is refused at
// its second block, in little room, with one line.
TEST_F(SavedGameRun, ATypeGivenASecondRawProductionBlockRefusesTheFile)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve address space of their own";
#endif
    HeadlessOptions run;
    run.days = 1;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    World& world = theWorld();
    std::vector<uint32_t> industries;
    for (size_t i = 0; i < world.unitTypes.size(); ++i)
        if (unitTypeRawProduction(world.unitTypes[i]) != nullptr)
            industries.push_back(uint32_t(i));
    ASSERT_GE(industries.size(), 2u);
    const uint32_t kept = industries[0], dropped = industries[1];
    world.unitTypes[dropped].flags2 &= ~kUnitTypeMayHaveRawProduction;
    ASSERT_EQ(saveSessionAs("raw"), S_OK);
    const std::vector<uint8_t> good = fileBytes("raw-QV");

    // The record again with the type's block `copies` times where it stood.
    const auto repeated = [&](uint32_t type, uint32_t copies) {
        UnpackedGamePart u = unpack(good);
        const size_t at = rawProductionInBlockB(u), entry = 4 + sizeof(RawProduction);
        const uint32_t n = get32(u.b, at);
        std::vector<uint8_t> section(4);
        bool found = false;
        for (uint32_t i = 0; i < n; ++i) {
            const auto from = u.b.begin() + std::ptrdiff_t(at + 4 + i * entry);
            const bool it = get32(u.b, at + 4 + i * entry) == type;
            found = found || it;
            for (uint32_t c = 0; c < (it ? copies : 1u); ++c)
                section.insert(section.end(), from, from + std::ptrdiff_t(entry));
        }
        EXPECT_TRUE(found) << "type " << type << " has a block in the file";
        poke<uint32_t>(section, 0, uint32_t((section.size() - 4) / entry));
        replaceInBlockB(u, at, 4 + n * entry, section);
        return repack(good, u);
    };
    struct Case {
        const char* file;
        uint32_t type, copies;
    };
    const Case cases[] = {{"dropped-many", dropped, 500000}, {"kept-twice", kept, 2}};
    const uint64_t hash = worldStateHash(world);
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = repeated(c.type, c.copies);
        std::fprintf(stderr, "%s: %zu bytes\n", c.file, file.size());
        writeBytes(c.file, file);
        const std::string refusal = std::string(c.file) + ".SAV is damaged (unit type " + std::to_string(c.type) +
                                    " (" + recordText(world.unitTypes[c.type].name) +
                                    ") has a second raw-production block)";
        const std::filesystem::path log = folder_ / (std::string(c.file) + ".log");
        const int status = loadInLimitedRoom(c.file, rlim_t(64) << 20, [&] {
            std::snprintf(gAppWindow.logFileName, sizeof gAppWindow.logFileName, "%s", log.c_str());
            gAppWindow.logEnabled = 1;
            gAppWindow.logStartFresh = 1;
            const HRESULT loaded = loadSavedGame(theWorld(), c.file, "", 0);
            closeLogFile(gAppWindow);
            std::error_code ec;
            const uintmax_t logged = std::filesystem::file_size(log, ec);
            std::fprintf(stderr, "%s: %ju bytes of log\n", c.file, logged);
            const bool refused = loaded == E_FAIL && savedGameLoadError().find(refusal) != std::string::npos;
            if (!refused)
                std::fprintf(stderr, "%s: %s\n", c.file, savedGameLoadError().c_str());
            return refused && logged < 1024 && worldStateHash(theWorld()) == hash;
        });
        EXPECT_EQ(status, 0) << c.file << ": 2 loaded, refused for another reason (printed) or logged more than a line";
    }
}

// What a running game makes more of as it runs (loans, the closed ones staying listed;
// commands queued for later minutes; units) is held to one bound by the writer and the
// reader: a game at the bound saves and loads, and a game one over it is not written (the
// file of that name before stays as it was) and the save says why, in the chat and over the
// map as well. (The writer wrote such a game, and its own loader called the file damaged.)
// Each case runs in a child process; what it found wrong it prints.
TEST_F(SavedGameRun, AGameTheLoaderWouldRefuseIsNotSavedAndTheSaveSaysWhy)
{
    HeadlessOptions run;
    run.days = 1;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    World& world = theWorld();
    settleEditsInFlight(world);
    ASSERT_EQ(saveSessionAs("start"), S_OK);
    const auto liveUnits = [](World& w) {
        uint64_t live = 0;
        for (const CLListItem* item = w.units.first; item; item = item->next)
            live += (static_cast<const CUnitList*>(item)->stateFlags & kUnitRemoved) ? 0 : 1;
        return live;
    };
    struct Case {
        const char* what;
        uint64_t most;
        std::function<uint64_t(World&, uint64_t)> fill;   // adds records until there are this many
    };
    const Case cases[] = {
        {"loans (closed ones among them)", kMostSavedLoans,
         [](World& w, uint64_t count) {
             const plat::Lock hold(w.loansLock);
             while (uint64_t(w.loans.count) < count) {
                 auto* loan = new CLoans;
                 loan->state = kLoanClosed;
                 loan->borrower = 1;
                 loan->loanId = uint32_t(w.loans.count) + 1;
                 CLListItem::addtail(w.loans, loan);
             }
             return uint64_t(w.loans.count);
         }},
        {"queued commands", kMostSavedCommands,
         [](World& w, uint64_t count) {
             const plat::Lock hold(w.commandQueueLock);
             while (uint64_t(w.commandQueue.count) < count) {
                 GameCommand command{};
                 initCommandHeader(w, command, kCmdRegionStatus);
                 command.a0 = 0xFFFF;   // out of range: changes nothing
                 command.time = w.state.minuteCounter + 100000;   // after every command queued
                 CLListItem::addtail(w.commandQueue, new CCmdQueList(command, CommandData()));
             }
             return uint64_t(w.commandQueue.count);
         }},
        {"units", mostSavedUnits(world.hexes.size()),
         [&liveUnits](World& w, uint64_t count) {
             addUnitCopies(w, int32_t(w.units.count + int64_t(count - liveUnits(w))), 1);
             return liveUnits(w);
         }},
    };
    for (const Case& c : cases) {
        const int status = runInChild([&] {
            bool ok = true;
            const auto check = [&](bool holds, const std::string& what) {
                if (!holds)
                    std::fprintf(stderr, "%s: %s\n", c.what, what.c_str());
                ok = ok && holds;
                return holds;
            };
            if (!check(loadSavedGame(world, "start-QV", "", 0) == S_OK, savedGameLoadError()) ||
                !check(c.fill(world, c.most) == c.most, "filled to the bound") ||
                !check(saveSessionAs("full") == S_OK, "saved at the bound: " + savedGameSaveError()) ||
                !check(loadSavedGame(world, "full-QV", "", 0) == S_OK, "loaded at the bound: " + savedGameLoadError()) ||
                !check(c.fill(world, 0) == c.most, "all of them came back") ||
                !check(c.fill(world, c.most + 1) == c.most + 1, "filled past the bound"))
                return false;
            const std::vector<uint8_t> before = fileBytes("full-QV");
            const auto folderEntries = std::distance(std::filesystem::directory_iterator(folder_), {});
            check(saveSessionAs("full") == E_FAIL, "a game past the bound is not saved");
            const std::string why = "it holds " + std::to_string(c.most + 1) + " " + c.what +
                                    ", more than a saved game carries (" + std::to_string(c.most) + ")";
            check(savedGameSaveError() == why, "the save says why: " + savedGameSaveError());
            check(fileBytes("full-QV") == before, "the file saved before is left as it was");
            check(std::distance(std::filesystem::directory_iterator(folder_), {}) == folderEntries,
                  "no temporary file is left");
            const std::string heading = "The game could not be saved as full-QV:";
            const std::vector<std::string> chat = chatLines(false);
            check(!chat.empty() && chat.back().find(heading + " " + why) != std::string::npos, "the chat says why");
            const plat::Lock hold(world.statusLock);
            const CLListItem* status = statusLines().last;
            check(status != nullptr && status->prev != nullptr &&
                      static_cast<const CStatusLines*>(status->prev)->text == heading &&
                      static_cast<const CStatusLines*>(status)->text == why,
                  "the status lines say why");
            return ok;
        });
        EXPECT_EQ(status, 0) << c.what << ": what went wrong is printed";
    }

    // The headless runner's --save says why as well, with what the system said (here: a
    // saved-game folder that cannot be made, under a file).
    { std::ofstream(folder_ / "file") << "x"; }
    gRegistrySettings.saveGamePath = (folder_ / "file" / "").string();
    HeadlessOptions saving;
    saving.days = 1;
    saving.saveName = "nowhere";
    EXPECT_NE(saveFolderProblem(false).find("cannot be written (Not a directory)"), std::string::npos)
        << saveFolderProblem(false);
    const HeadlessResult result = runHeadlessGame(saving);
    // The run itself went whole: its report stands, and the save's failure is told beside it.
    EXPECT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.daysRun, 1);
    EXPECT_NE(result.stateHash, 0u);
    EXPECT_EQ(result.saveError.rfind("the game could not be saved: ", 0), 0u) << result.saveError;
    EXPECT_NE(result.saveError.find("nowhere-QV.SAV cannot be written (Not a directory)"), std::string::npos)
        << result.saveError;
}

// The kind table's names and flags travel in the game part's 256 entries; a file whose
// entries are empty, as every file written before the table was kept, loads with none.
TEST_F(SavedGameRun, TheKindTableTravelsInTheGamePart)
{
    HeadlessOptions run;
    run.days = 1;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    World& world = theWorld();
    ASSERT_EQ(saveSessionAs("plain"), S_OK);
    world.setKindName(3, "Northern Group");
    world.setKindName(255, std::string(40, 'x').c_str());   // names are kept to 31 characters
    world.kinds[3].flags = kKindMarked;
    ASSERT_EQ(saveSessionAs("named"), S_OK);

    world.freeKindNames();
    ASSERT_EQ(loadSavedGame(world, "named-QV", "", 0), S_OK);
    EXPECT_STREQ(recordText(world.kinds[3].name), "Northern Group");
    EXPECT_EQ(world.kinds[3].flags, kKindMarked);
    EXPECT_EQ(std::string(recordText(world.kinds[255].name)), std::string(31, 'x'));
    EXPECT_EQ(world.kinds[4].name, 0u);

    ASSERT_EQ(loadSavedGame(world, "plain-QV", "", 0), S_OK);
    for (const KindEntry& k : world.kinds) {
        EXPECT_EQ(k.name, 0u);
        EXPECT_EQ(k.flags, 0u);
    }
}

// The units' formations travel in a record of their own after the schedule tables, by unit
// id, with the formations' names in the kind table: both come back after a load, and a file
// saved with none loads with none.
TEST_F(SavedGameRun, FormationsAndTheirNamesSurviveASaveAndALoad)
{
    HeadlessOptions run;
    run.days = 1;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    World& world = theWorld();
    ASSERT_EQ(saveSessionAs("unformed"), S_OK);
    std::vector<uint32_t> formed;
    for (CLListItem* i = world.units.first; i != nullptr && formed.size() < 3; i = i->next) {
        auto* u = static_cast<CUnitList*>(i);
        if (u->stateFlags & kUnitRemoved)
            continue;
        u->formation = formed.size() < 2 ? 4 : 97;
        formed.push_back(u->id);
    }
    ASSERT_EQ(formed.size(), 3u);
    world.setKindName(4, "Northern Group");
    ASSERT_EQ(saveSessionAs("formed"), S_OK);

    ASSERT_EQ(loadSavedGame(world, "unformed-QV", "", 0), S_OK);
    for (CLListItem* i = world.units.first; i != nullptr; i = i->next)
        EXPECT_EQ(static_cast<CUnitList*>(i)->formation, 0);
    ASSERT_EQ(loadSavedGame(world, "formed-QV", "", 0), S_OK);
    int inFormations = 0;
    for (CLListItem* i = world.units.first; i != nullptr; i = i->next) {
        const auto* u = static_cast<const CUnitList*>(i);
        if (u->formation == 0)
            continue;
        ++inFormations;
        EXPECT_EQ(u->formation, u->id == formed[2] ? 97 : 4) << "unit " << u->id;
    }
    EXPECT_EQ(inFormations, 3);
    EXPECT_STREQ(recordText(world.kinds[4].name), "Northern Group");
}

// The continents the regions' groups are called by come from the scenario, which a saved game
// does not name: they travel in the game part, and a load puts the file's table in place of the
// one standing, none for a file saved with none.
TEST_F(SavedGameRun, TheScenariosContinentsTravelInTheGamePart)
{
    HeadlessOptions run;
    run.days = 1;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    World& world = theWorld();
    ContinentEntry (&table)[kContinentCount] = scenarioTables().continents;
    std::vector<std::string> names(kContinentCount);
    for (int c = 1; c < kContinentCount; ++c)
        names[size_t(c)] = table[c].name != 0 ? recordText(table[c].name) : "";
    ASSERT_FALSE(names[1].empty()) << "the bundled world names its continents";
    const ContinentEntry first = table[1];
    ASSERT_EQ(saveSessionAs("continents"), S_OK);
    const auto forget = [&table] {
        for (ContinentEntry& c : table) {
            freeRecordText(c.name);
            c = ContinentEntry{};
        }
    };
    forget();
    ASSERT_EQ(saveSessionAs("nameless"), S_OK);

    ASSERT_EQ(loadSavedGame(world, "continents-QV", "", 0), S_OK) << savedGameLoadError();
    for (int c = 1; c < kContinentCount; ++c)
        EXPECT_EQ(table[c].name != 0 ? std::string(recordText(table[c].name)) : std::string(), names[size_t(c)]) << c;
    EXPECT_EQ(table[1].labelX, first.labelX);
    EXPECT_EQ(table[1].labelY, first.labelY);
    ASSERT_EQ(loadSavedGame(world, "nameless-QV", "", 0), S_OK) << savedGameLoadError();
    for (const ContinentEntry& c : table)
        EXPECT_EQ(c.name, 0u);
}

// The continents record closes block B: its mark, a count, then a number (1..15), a name in
// the text pool and a label place for each. A file without it, as every file written before
// it was kept, loads with no continent named (the regions' groups go by their numbers); a
// record that breaks it refuses the file with its reason and leaves the world, its texts and
// the continents standing as they were (a number given twice once loaded, the first name
// replaced and the others' texts never freed).
TEST_F(SavedGameRun, TheContinentsRecordIsCheckedAsItLoads)
{
    HeadlessOptions run;
    run.days = 1;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    World& world = theWorld();
    ASSERT_EQ(saveSessionAs("continents"), S_OK);
    const std::vector<uint8_t> good = fileBytes("continents-QV");
    const UnpackedGamePart unpacked = unpack(good);
    const size_t at = lastMarkInBlockB(unpacked, 0x35584B44u);
    ASSERT_GT(at, 0u);
    ASSERT_GE(get32(unpacked.b, at + 4), 2u) << "the bundled world names two continents or more";
    ASSERT_EQ(unpacked.b.size(), at + 8 + get32(unpacked.b, at + 4) * size_t(9));
    const size_t first = at + 8, second = first + 9;   // the entries' places
    struct Case {
        const char* what;
        std::function<void(UnpackedGamePart&)> edit;
        const char* refusal;   // nullptr: the file loads
    };
    const Case cases[] = {
        {"without the record", [at](UnpackedGamePart& u) { u.b.resize(at); }, nullptr},
        {"another mark", [at](UnpackedGamePart& u) { poke<uint32_t>(u.b, at, 0x36584B44u); },
         "block B carries unknown records at its end"},
        {"16 continents", [at](UnpackedGamePart& u) {
             poke<uint32_t>(u.b, at + 4, 16u);
             u.b.resize(at + 8 + 16 * 9, 0);
         },
         "it claims more continents than there are numbers (15)"},
        {"more entries than the block holds", [at](UnpackedGamePart& u) { poke<uint32_t>(u.b, at + 4, 15u); },
         "the continents run past the block"},
        {"number 0", [first](UnpackedGamePart& u) { u.b[first] = 0; }, "a continent number is out of range"},
        {"number 16", [second](UnpackedGamePart& u) { u.b[second] = 16; }, "a continent number is out of range"},
        {"a name past the pool", [second](UnpackedGamePart& u) { poke<uint32_t>(u.b, second + 1, uint32_t(u.pool.size())); },
         "a continent name lies outside the text pool"},
        {"one number twice", [first, second](UnpackedGamePart& u) { u.b[second] = u.b[first]; },
         "two continents have one number"},
    };
    const ContinentEntry (&table)[kContinentCount] = scenarioTables().continents;
    const auto names = [&table] {
        std::vector<std::string> out;
        for (const ContinentEntry& c : table)
            out.push_back(c.name != 0 ? recordText(c.name) : "");
        return out;
    };
    const std::vector<std::string> named = names();
    for (const Case& c : cases) {
        ASSERT_EQ(loadSavedGame(world, "continents-QV", "", 0), S_OK) << savedGameLoadError();
        const uint64_t hash = worldStateHash(world);
        const uint32_t texts = recordTextCount();
        UnpackedGamePart u = unpack(good);
        c.edit(u);
        writeBytes("edited", repack(good, u));
        const HRESULT loaded = loadSavedGame(world, "edited", "", 0);
        if (c.refusal == nullptr) {
            ASSERT_EQ(loaded, S_OK) << c.what << ": " << savedGameLoadError();
            EXPECT_EQ(names(), std::vector<std::string>(kContinentCount)) << c.what;
            int grouped = 0;
            for (int i = 0; i <= world.lastRegionIndex(); ++i)
                grouped += world.region(i) != nullptr && world.region(i)->continentnum != 0 ? 1 : 0;
            EXPECT_GT(grouped, 0) << c.what << ": the regions keep their continents' numbers";
            continue;
        }
        EXPECT_EQ(loaded, E_FAIL) << c.what;
        EXPECT_NE(savedGameLoadError().find(std::string("edited.SAV is damaged (") + c.refusal + ")"), std::string::npos)
            << c.what << ": " << savedGameLoadError();
        EXPECT_EQ(worldStateHash(world), hash) << c.what;
        EXPECT_EQ(recordTextCount(), texts) << c.what;
        EXPECT_EQ(names(), named) << c.what;
    }
}

TEST_F(SavedGameRun, RemovedUnitsAndSaveNames)
{
    HeadlessOptions run;
    run.days = 1;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    World& world = theWorld();
    ASSERT_GE(world.units.count, 2);
    auto* removed = static_cast<CUnitList*>(world.units.first->next);
    const uint32_t removedId = removed->id;
    const int32_t count = world.units.count;
    removed->stateFlags |= kUnitRemoved;
    ASSERT_EQ(saveSessionAs("removed-QV"), S_OK);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "removed-QV.SAV"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "removed-QV-QV.SAV"));
    ASSERT_EQ(loadSavedGame(world, "removed-QV", "", 0), S_OK);
    EXPECT_EQ(world.units.count, count - 1);
    EXPECT_EQ(world.findUnitById(removedId), nullptr);

    // Every name the game saves under fits the session options, by which it is loaded back,
    // and is cut between letters.
    const std::string e = "\xC3\xA9";   // "é"
    const struct {
        std::string given, saved;
    } names[] = {
        {"Game", "Game-QV"},
        {"Game-QV", "Game-QV"},
        {std::string(120, 'a'), std::string(96, 'a') + "-QV"},
        {std::string(95, 'a') + e, std::string(95, 'a') + "-QV"},
        {std::string(94, 'a') + e, std::string(94, 'a') + e + "-QV"},
        {std::string(96, 'a') + "-QV", std::string(96, 'a') + "-QV"},       // a listed name, whole
        {std::string(97, 'a') + "-QV", std::string(96, 'a') + "-QV"},
    };
    for (const auto& n : names) {
        EXPECT_EQ(sessionSaveName(n.given.c_str()), n.saved) << n.given;
        EXPECT_LE(n.saved.size(), sizeof(SessionOptions::name) - 1);
    }
    EXPECT_EQ(saveSessionAs("../escape"), E_FAIL);
    EXPECT_EQ(saveSessionAs("sub/dir"), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(folder_ / ".." / "escape-QV.SAV"));
}

// A writer killed while it saved left its temporary beside the file: the next save into the
// folder removes it; a running writer's stays, and so does every name whose writer is not
// known to be gone from this machine (another machine's sharing the folder, the older form,
// another program's file).
TEST_F(SavedGameRun, ASaveRemovesTheTemporaryAKilledWriterLeft)
{
    HeadlessOptions run;
    run.days = 1;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const auto temporary = [](pid_t writer) { return plat::replacingTemporaryName("Game-QV.SAV", int(writer), 0); };
    const std::string dead = std::to_string(child), mine = temporary(child);
    std::string otherMachine = mine;
    const size_t mark = otherMachine.rfind(".tmp-") + 5;
    otherMachine[mark] = otherMachine[mark] == '0' ? '1' : '0';
    std::ofstream(folder_ / mine) << "half a game";
    const std::string kept[] = {temporary(getpid()), otherMachine, "Game-QV.SAV.tmp" + dead + "-0",
                                "notes.tmp" + dead + "-1", mine + "~"};
    for (const std::string& name : kept) std::ofstream(folder_ / name) << "a file of its own";
    ASSERT_EQ(saveSessionAs("Other"), S_OK);
    EXPECT_FALSE(std::filesystem::exists(folder_ / mine));
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(folder_ / name)) << name;
}

// A save is made of the world alone, not of what the writers' kept buffers held: one into
// buffers that an earlier save of a different world filled is the file of one into fresh
// buffers (save times aside), and the game part handed to a caller is the file's.
TEST_F(SavedGameRun, KeptAndFreshSaveBuffersWriteTheSameFile)
{
    HeadlessOptions run;
    run.days = 1;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    World& world = theWorld();
    ASSERT_EQ(saveSessionAs("earlier"), S_OK);
    // One unit fewer: every unit image after it, and the text pool, move.
    ASSERT_GE(world.units.count, 2);
    static_cast<CUnitList*>(world.units.first)->stateFlags |= kUnitRemoved;
    ASSERT_EQ(saveSessionAs("kept"), S_OK);
    releaseSaveBuffers();
    ASSERT_EQ(saveSessionAs("fresh"), S_OK);
    std::vector<uint8_t> part;
    ASSERT_EQ(saveGame(world, part), S_OK);

    const auto withoutTimes = [](std::vector<uint8_t> file) {
        const size_t game = get32(file, 80), map = get32(file, 88);
        for (const auto& [at, size] : {std::pair{size_t(16), size_t(24)}, {kSaveChecksumOffset, sizeof(SaveChecksums)},
                                       {game + 24, size_t(12)}, {map + 32, size_t(12)}})
            if (at + size <= file.size())
                std::fill_n(file.begin() + std::ptrdiff_t(at), size, uint8_t(0));
        return file;
    };
    const std::vector<uint8_t> kept = withoutTimes(fileBytes("kept-QV")), fresh = withoutTimes(fileBytes("fresh-QV"));
    ASSERT_GT(fresh.size(), kSaveHeaderSize);
    EXPECT_NE(withoutTimes(fileBytes("earlier-QV")), fresh);
    EXPECT_TRUE(kept == fresh);
    const size_t game = get32(fresh, 80), map = get32(fresh, 88);
    ASSERT_EQ(part.size(), map - game);
    std::fill_n(part.begin() + 24, 12, uint8_t(0));
    EXPECT_TRUE(std::equal(part.begin(), part.end(), fresh.begin() + std::ptrdiff_t(game)));
}

// Small files that claimed gigabytes before they were refused, made from a good save: more
// units than the bundled map can hold (in a head that does not record block B's size, so
// that the map is what bounds them), a head counting more unit images or loans than its block
// has room for, more queued commands than a game makes, 80,000 copies of one unit (ids and
// all: refused in the first step of block B, not after all of it), and twenty thousand units
// that all name one long route in the text pool. Each is refused at once, with the file named
// and the reason given, and the world is left alone.
TEST_F(SavedGameRun, SmallFilesThatClaimHugeWorldsAreRefusedAtOnce)
{
    HeadlessOptions run;
    run.days = 1;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    ASSERT_EQ(saveSessionAs("small"), S_OK);
    const std::vector<uint8_t> good = fileBytes("small-QV");
    struct Case {
        const char* what;
        std::function<void(UnpackedGamePart&)> make;
        const char* refusal;
    };
    const Case cases[] = {
        {"2,400,000 units on a map of 32,768 hexes",
         [](UnpackedGamePart& u) {
             poke<uint32_t>(u.head, 96, 2400000u);
             u.recordBlockBSize = false;
         },
         "is damaged (it claims more units than its map can hold)"},
        {"2,400,000 unit images in a block of a few", [](UnpackedGamePart& u) { poke<uint32_t>(u.head, 96, 2400000u); },
         "is damaged (the unit count runs past the block)"},
        {"200,000 loans in a block of a few", [](UnpackedGamePart& u) { poke<uint32_t>(u.head, 100, 200000u); },
         "is damaged (the loan count runs past the block)"},
        {"70,000 queued commands", [](UnpackedGamePart& u) { poke<uint32_t>(u.head, 104, 70000u); },
         "is damaged (it claims more queued commands than a game makes)"},
        {"one unit 80,000 times", [](UnpackedGamePart& u) { replaceUnits(u, 80000, [](uint8_t*, uint32_t) {}); },
         "is damaged (two units have one id)"},
        {"20,000 units on one route of a megabyte",
         [](UnpackedGamePart& u) {
             const uint32_t route = uint32_t(u.pool.size());
             std::vector<uint8_t> image(kHexPathImageSize + (1u << 20), 0);
             poke<int32_t>(image, 48, int32_t(1u << 20));   // the step count
             u.pool.insert(u.pool.end(), image.begin(), image.end());
             u.pool.resize((u.pool.size() + 256) & ~size_t(255), 0);
             replaceUnits(u, 20000, [route](uint8_t* unit, uint32_t i) {
                 const uint32_t id = 0x01000000u + i;
                 std::memcpy(unit + unit_image::kId, &id, 4);
                 std::memcpy(unit + unit_image::kPath, &route, 4);
             });
         },
         "is damaged (its records take more from the text pool than it holds)"},
    };
    World& world = theWorld();
    const uint64_t hash = worldStateHash(world);
    for (const Case& c : cases) {
        UnpackedGamePart u = unpack(good);
        c.make(u);
        const std::vector<uint8_t> bytes = repack(good, u);
        EXPECT_LT(bytes.size(), 1500000u) << c.what;
        writeBytes("huge", bytes);
        EXPECT_EQ(loadSavedGame(world, "huge", "", 0), E_FAIL) << c.what;
        EXPECT_NE(savedGameLoadError().find((folder_ / "huge.SAV").string() + " " + c.refusal), std::string::npos)
            << c.what << ": " << savedGameLoadError();
        EXPECT_EQ(worldStateHash(world), hash) << c.what;
    }
}

// In room for 256 MB more than the test holds (as a person may limit a program, or as a
// small machine has; it also bounds what a reading held), files built to make the reader
// hold gigabytes, however their blocks compress, are refused for what is wrong with them:
// - 1,100,000 units with ids of their own and six random bytes each (a 20 MB file whose
//   block B holds 460 MB): more than the bundled map can hold, refused once the map part has
//   been checked;
// - a head claiming 30,000,000 loans over a block B with a run of zeros behind its records
//   up to a gigabyte (a 5 MB file): more loans than a game makes, refused before block B is
//   decompressed;
// - the most units the bundled map may hold (81,920), named by no hex's unit list: block B
//   decompresses in two steps, each unit's record is made as its image is read, and the hex
//   unit lists after them refuse the file;
// - the most loans a file may claim (262,144) over the same run of zeros up to 48 MB: the
//   records they and the other counts take are read, and the zeros behind them refuse the file;
// - a map part whose header claims 2048 x 2048 hexes over the bundled map's hex block, beside
//   200,000 units: their count is bounded by the map only once the map part has proved
//   sound, so the file is refused before block B is looked at;
// - the 81,920 units again in room for 64 MB: the reading runs out of memory and says so;
// - 3,900,000 empty schedule arrays (a 0.4 MB file; 31 MB of block B): more than the three
//   tables hold, refused before a record is made for any (they loaded, holding 175 MB);
// - a count of 250,000 news templates (28 MB of block B) in room for 48 MB: more than there
//   are template ids, refused before room is taken for their records (some 100 MB).
TEST_F(SavedGameRun, FilesBuiltToHoldGigabytesAreRefusedInBoundedRoom)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve address space of their own";
#endif
    HeadlessOptions run;
    run.days = 1;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    ASSERT_EQ(saveSessionAs("good"), S_OK);
    const std::vector<uint8_t> good = fileBytes("good-QV");
    const auto distinctUnits = [&good](uint32_t count) { return withDistinctUnits(good, count); };
    const auto loansOverZeros = [&good](uint32_t loans, size_t blockB) {
        UnpackedGamePart u = unpack(good);
        poke<uint32_t>(u.head, 100, loans);
        u.packedB = deflateWithZeros(u.b, blockB);
        u.bSize = blockB;
        return u;
    };
    const auto claimBigMap = [](std::vector<uint8_t>& file) {
        const size_t map = get32(file, 88);
        poke<int32_t>(file, map + 60, 2048);
        poke<int32_t>(file, map + 64, 2048);
        poke<int32_t>(file, map + 68, 2048 * 2048);
    };
    std::vector<uint8_t> mostUnits;   // made once, loaded in two rooms
    const auto mostUnitsFile = [&] {
        if (mostUnits.empty())
            mostUnits = repack(good, distinctUnits(81920));
        return mostUnits;
    };
    const auto fileOf = [&good](const UnpackedGamePart& u) { return repack(good, u); };
    constexpr rlim_t kRoom = rlim_t(256) << 20;
    struct Case {
        const char* file;
        std::function<std::vector<uint8_t>()> make;
        std::function<void(std::vector<uint8_t>&)> damage;
        rlim_t room;
        const char* refusal;
    };
    const Case cases[] = {
        {"units", [&] { return fileOf(distinctUnits(1100000)); }, nullptr, kRoom,
         "units.SAV is damaged (it claims more units than its map can hold)"},
        {"loans", [&] { return fileOf(loansOverZeros(30000000, size_t(1) << 30)); }, nullptr, kRoom,
         "loans.SAV is damaged (it claims more loans than a game makes)"},
        {"most-units", mostUnitsFile, nullptr, kRoom, "most-units.SAV is damaged (a hex unit list names no hex or no unit)"},
        {"most-loans", [&] { return fileOf(loansOverZeros(262144, size_t(48) << 20)); }, nullptr, kRoom,
         "most-loans.SAV is damaged (block B carries unknown records at its end)"},
        {"big-map", [&] { return fileOf(distinctUnits(200000)); }, claimBigMap, kRoom,
         "big-map.SAV is damaged (the map part is bad)"},
        {"roomy", mostUnitsFile, nullptr, rlim_t(64) << 20, "roomy.SAV asks for more memory than this machine can give"},
        {"schedules", [&] { return fileOf(withScheduleArrays(good, 3900000)); }, nullptr, kRoom,
         "schedules.SAV is damaged (it claims more schedule arrays than the tables hold)"},
        {"templates", [&] { return fileOf(withNewsTemplates(good, 250000)); }, nullptr, rlim_t(48) << 20,
         "templates.SAV is damaged (a news template or treaty table does not fit)"},
    };
    for (const Case& c : cases) {
        {
            std::vector<uint8_t> file = c.make();
            if (c.damage)
                c.damage(file);
            writeBytes(c.file, file);
        }
        const int status = loadInLimitedRoom(c.file, c.room, [&c] {
            const bool refused = loadSavedGame(theWorld(), c.file, "", 0) == E_FAIL &&
                                 savedGameLoadError().find(c.refusal) != std::string::npos;
            if (!refused)
                std::fprintf(stderr, "%s: %s\n", c.file, savedGameLoadError().c_str());
            return refused;
        });
        EXPECT_EQ(status, 0) << c.file << ": 2 loaded or refused for another reason (printed), -1 the load ended the program";
    }
}

// A game saved during a network session resumes from what every peer's copy holds alike:
// the commands in flight are gone, the copies for the screens are the simulated ones, units
// made at issue by a dropped command are gone and the command counters count on from the
// shared world's ids. Network saves are named after the game every peer started.
TEST(NetworkSaveNames, AResumedSaveKeepsTheNameItsGameBeganWith)
{
    const struct {
        const char* startedAs;
        const char* gameName;
    } cases[] = {
        {"Sixteen Realms", "Sixteen Realms"},
        {"MPSAVE-Sixteen Realms-12345-QV", "Sixteen Realms"},
        {"MPSAVE-Evening game-7", "Evening game"},
        {"MPSAVE-a-b-99-QV", "a-b"},
        {"MPAUTOSAVE-4242-QV", "MPAUTOSAVE-4242-QV"},   // names no game: kept whole
        {"MPSAVE--12-QV", "MPSAVE--12-QV"},               // nothing between: kept whole
        {"MPSAVE-plain-QV", "MPSAVE-plain-QV"},           // no number: not a network save's name
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sharedGameName(c.startedAs), c.gameName) << c.startedAs;

    // A game whose name is as long as a session's keeps each save's number: the name is
    // shortened, between letters, and the save resumes under the shortened name.
    const std::string longName = std::string(96, 'g') + "\xC3\xA9";
    const std::string first = networkSaveName(longName, 4294967295u), second = networkSaveName(longName, 4294967294u);
    EXPECT_NE(sessionSaveName(first.c_str()), sessionSaveName(second.c_str()));
    EXPECT_EQ(sessionSaveName(first.c_str()), first + "-QV");   // nothing cut from the number
    EXPECT_TRUE(first.ends_with("g-4294967295")) << first;
    EXPECT_EQ(sharedGameName((first + "-QV").c_str()), std::string(first, 7, first.size() - 7 - 11));
    EXPECT_EQ(networkSaveName("Evening", 12), "MPSAVE-Evening-12");
    const std::string accented = networkSaveName(std::string(77, 'g') + "\xC3\xA9", 4294967295u);
    EXPECT_EQ(accented, "MPSAVE-" + std::string(77, 'g') + "-4294967295");   // the "é" whole or not at all
}

TEST_F(SavedGameRun, ANetworkSaveResumesWithWhatEveryPeerShares)
{
    HeadlessOptions run;
    run.days = 1;
    ASSERT_TRUE(runHeadlessGame(run).ok);
    World& world = theWorld();

    // Whether a game was saved during a network session is read from its file.
    ASSERT_EQ(saveSessionAs("alone"), S_OK);
    gNetStage.sessionActive = true;
    const HRESULT together = saveSessionAs("together");
    gNetStage.sessionActive = false;
    ASSERT_EQ(together, S_OK);
    ASSERT_EQ(loadSavedGame(world, "together-QV", (folder_ / "Multiplayer" / "").string().c_str(), 0), S_OK);
    EXPECT_TRUE(world.loadedNetworkSave);
    ASSERT_EQ(loadSavedGame(world, "alone-QV", "", 0), S_OK);
    EXPECT_FALSE(world.loadedNetworkSave);

    // What one peer's copy held beside the shared world: commands in flight, a region's
    // screen copy ahead of the simulation, an order edited at issue, a unit made at issue on
    // a hex, and counters of its own.
    for (uint32_t minute : {5u, 9u}) {
        GameCommand command{};
        initCommandHeader(world, command, kCmdDeclareWar);
        command.time = world.state.minuteCounter + minute;
        auto* queued = new CCmdQueList(command, CommandData());
        CLListItem::addsorted(world.commandQueue, queued);
    }
    Region* region = world.region(1);
    ASSERT_NE(region, nullptr);
    region->immediate.taxRates[0] += 0.25f;
    region->editsInFlight = 2;
    region->commandCounter = 0xFFFFF0;

    CUnitList* ordered = nullptr;
    CUnitList* madeAtIssue = nullptr;
    uint32_t highestOfRegion1 = 0;
    for (CLListItem* item = world.units.first; item != nullptr; item = item->next) {
        auto* unit = static_cast<CUnitList*>(item);
        if ((unit->stateFlags & kUnitPlaced) && unit->inHexList && madeAtIssue == nullptr && unit->owner != 1)
            madeAtIssue = unit;
        else if (ordered == nullptr)
            ordered = unit;
    }
    ASSERT_NE(ordered, nullptr);
    ASSERT_NE(madeAtIssue, nullptr);
    ordered->viewOrder.orderFlags ^= 0x1;
    ordered->editsInFlight = 1;
    madeAtIssue->stateFlags |= kUnitPending;
    const uint32_t madeId = madeAtIssue->id;
    Hex* madeHex = world.hexAt(int16_t(madeAtIssue->position & 0xFFFF), int16_t(madeAtIssue->position >> 16));
    ASSERT_NE(madeHex, nullptr);
    for (CLListItem* item = world.units.first; item != nullptr; item = item->next) {
        const auto* unit = static_cast<const CUnitList*>(item);
        if (unit->id >> 24 == 1 && unit != madeAtIssue)
            highestOfRegion1 = std::max(highestOfRegion1, unit->id & 0xFFFFFFu);
    }
    for (const CLListHead& list : world.researchLists)
        for (const CLListItem* item = list.first; item != nullptr; item = item->next)
            if (const auto* project = static_cast<const CResearchList*>(item); project->id >> 24 == 1)
                highestOfRegion1 = std::max(highestOfRegion1, project->id & 0xFFFFFFu);
    ASSERT_GT(highestOfRegion1, 0u);
    // A research project made at issue by a third command in flight: only the machines that
    // issued or received that command hold it.
    GameCommand research{};
    initCommandHeader(world, research, kCmdAddResearch);
    research.region = 1;
    research.id = 1u << 24 | 0xFFFFE0u;
    research.time = world.state.minuteCounter + 7;
    CLListItem::addsorted(world.commandQueue, new CCmdQueList(research, CommandData()));
    createResearchProject(world, *region, research.id, kResearchTechnology, 3, 0);
    ASSERT_NE(findResearchById(world, research.id), nullptr);

    EXPECT_EQ(settleNetworkSave(world), 3);

    EXPECT_EQ(world.commandQueue.count, 0);
    EXPECT_EQ(world.commandQueue.first, nullptr);
    EXPECT_EQ(std::memcmp(&region->immediate, &region->simulated, sizeof region->simulated), 0);
    EXPECT_EQ(region->editsInFlight, 0);
    EXPECT_EQ(std::memcmp(&ordered->viewOrder, &ordered->simOrder, sizeof ordered->simOrder), 0);
    EXPECT_EQ(ordered->editsInFlight, 0);
    // The unit made at issue is off its hex and out of the unit list.
    EXPECT_EQ(world.findUnitById(madeId), nullptr);
    EXPECT_TRUE(madeAtIssue->stateFlags & kUnitRemoved);
    for (const CUnitList* u = world.unitFromHandle(madeHex->units); u != nullptr; u = u->nextInHex)
        EXPECT_NE(u, madeAtIssue);
    EXPECT_EQ(findResearchById(world, research.id), nullptr);
    // Counting goes on from the shared ids, not from what this copy had numbered.
    EXPECT_EQ(region->commandCounter, highestOfRegion1);
}

// A small world's saved game holding one news template, the bundled "Loan taken" (at most
// once a day: rule 10) unless told otherwise, with the frequency-rule state given for the
// items about other regions and about the recipient's own, written as the game writes it.
struct TemplateState {
    uint32_t lastDay;
    int32_t counter;
};
std::vector<uint8_t> savedWithLoanTemplate(const std::filesystem::path& folder, uint32_t today, TemplateState other,
                                           TemplateState own, uint8_t rule = 10, uint8_t param = 0)
{
    auto made = std::make_unique<World>();
    World& world = *made;
    giveComputerRegions(world, 3);
    world.state.currentDay = today;
    clearNewsTemplates();
    NewsTemplate& t = *obtainNewsTemplate(323);
    t.kindFlags = kNewsKindEmail | kNewsKindNews;
    t.senderKind = 3;
    t.frequencyRule = rule;
    t.frequencyParam = param;
    t.lastDayFired = other.lastDay;
    t.fireCounter = other.counter;
    t.ownLastDayFired = own.lastDay;
    t.ownFireCounter = own.counter;
    gRegistrySettings.saveGamePath = (folder / "").string();
    EXPECT_EQ(saveMultiplayerGame(world, "news-state"), S_OK) << savedGameSaveError();
    clearNewsTemplates();
    return readBytes(folder / "news-state.SAV");
}

// How often the loaded template's rule passes an item posted once a day from today on, for
// 30 days: about another region and about our own.
std::pair<int, int> passesIn30Days(uint32_t today)
{
    NewsTemplate* t = newsTemplate(323);
    if (t == nullptr)
        return {-1, -1};
    int other = 0, own = 0;
    for (uint32_t day = today; day < today + 30; ++day) {
        other += newsFrequencyRuleFires(*t, day, false);
        own += newsFrequencyRuleFires(*t, day, true);
    }
    return {other, own};
}

// The frequency-rule state of a news template read from a saved game is one the game can
// have written: a day after the file's today, or a counter below 0 or past rule 50's firing
// post, loads as 0 (a new game's), and what the game writes loads as it stands. Garbage in the
// state held the template's items back for good (a last day no day comes after), and a
// counter at the top overflowed at the next skipped post. Each state is read by the same
// rule; both are given the row's values. The committed fuzzing seed is the file of the first
// row's kind with our own state alone damaged.
TEST(SavedNewsTemplates, FrequencyStateTheGameCannotHaveWrittenLoadsAsZero)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("dunmark-news-state-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string keptPath = gRegistrySettings.saveGamePath;
    const uint32_t today = dayOf(2031, 3, 2);
    constexpr int32_t kTop = 0x7FFFFFFF;
    const struct Case {
        const char* what;
        TemplateState written;
        uint8_t rule, param;
        TemplateState loaded;
        int passes;           // of 30, each state
        int32_t afterFirst;   // the counter after the first day's post
    } cases[] = {
        {"bytes all 0xFF", {0xFFFFFFFFu, -1}, 10, 0, {0, 0}, 30, 0},
        {"a day after today", {today + 1, 0}, 10, 0, {0, 0}, 30, 0},
        {"negative counter", {today - 3, -7}, 10, 0, {today - 3, 0}, 30, 0},
        {"fired today", {today, 4}, 10, 0, {today, 4}, 29, 5},
        {"fired yesterday", {today - 1, 0}, 10, 0, {today - 1, 0}, 30, 0},
        // Rule 10 counts its skips without reading them: the count stops at the top.
        {"counter at the top", {today, kTop}, 10, 0, {today, kTop}, 29, kTop},
        // Rule 50 (every third post, n = 2) skips up to a counter of 3 and fires there.
        {"rule 50 at its firing post", {0, 3}, 50, 2, {0, 3}, 8, 0},
        {"rule 50 past it", {0, 4}, 50, 2, {0, 0}, 7, 1},
        {"rule 50 at the top", {0, kTop}, 50, 2, {0, 0}, 7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> file = savedWithLoanTemplate(folder, today, c.written, c.written, c.rule, c.param);
        auto world = std::make_unique<World>();
        ASSERT_EQ(loadSavedGameImage(*world, file.data(), file.size(), false), S_OK);
        ASSERT_EQ(world->state.currentDay, today);
        NewsTemplate* t = newsTemplate(323);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->lastDayFired, c.loaded.lastDay);
        EXPECT_EQ(t->fireCounter, c.loaded.counter);
        EXPECT_EQ(t->ownLastDayFired, c.loaded.lastDay);
        EXPECT_EQ(t->ownFireCounter, c.loaded.counter);
        newsFrequencyRuleFires(*t, today, true);
        EXPECT_EQ(t->ownFireCounter, c.afterFirst);
        ASSERT_EQ(loadSavedGameImage(*world, file.data(), file.size(), false), S_OK);
        EXPECT_EQ(passesIn30Days(today), std::make_pair(c.passes, c.passes));
    }

    // The issue's file: our own region's state alone all 0xFF, another region's as written.
    const std::vector<uint8_t> seed = readBytes(DUNMARK_TEST_DIR "/fuzz/seeds/saved_game/news_template_state");
    auto world = std::make_unique<World>();
    ASSERT_EQ(loadSavedGameImage(*world, seed.data(), seed.size(), false), S_OK);
    EXPECT_EQ(passesIn30Days(world->state.currentDay), std::make_pair(30, 30));

    clearNewsTemplates();
    gRegistrySettings.saveGamePath = keptPath;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

} // namespace

// The world object: per-map tables, world state reset, cursor and hover hex, game speed,
// region index, id lookups and technology effects.
#include "world/world.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "world/commands.h"
#include "world/localized_texts.h"
#include "core/log.h"
#include "core/record_text.h"
#include "core/text_chars.h"
#include "core/text_format.h"
#include "world/unit_record.h"
#include "world/loans.h"
#include "world/people.h"
#include "world/region.h"
#include "world/world_market.h"
#include "world/peer_session.h"
#include "world/session_state.h"
#include "world/game_options.h"

// Builds, resets and releases the world's tables, and keeps the lookups into them. Region records
// are owned by regionSlots_, while byIndex_ and the id tables only refer to them, so code that
// adds, loads or merges regions has to keep all of these in step. Units are owned by the unit
// store and linked into a separate list. allocateForMap releases the last map before it makes
// fresh tables; the cursor, speed and technology methods then work on that state.
static_assert(sizeof(PersonRecord) == kPersonRecordSize);

// One step of a linear feedback shift register: the parity of bits 0, 6, 8 and 11 enters at bit
// 11. State 1 has odd parity, shifts to 0 and becomes 0x800. State 0 would stay 0 for good, which
// is why resetWorldState starts the register at 1.
uint32_t stepShiftRegister(uint32_t state)
{
    const uint32_t feedback = (state ^ (state >> 6) ^ (state >> 8) ^ (state >> 11)) & 1u;
    state >>= 1;
    if (feedback)
        state |= 0x800;
    return state;
}

void resetWorldState(WorldState& state)
{
    std::memset(&state, 0, sizeof state);
    state.size = sizeof(WorldState);
    state.version = kWorldStateVersion;
    // The date has to be filled in before its day number is copied into the start and current
    // days.
    dateFromLocalClock(state.today);
    state.startDay = state.today.dayNumber;
    state.currentDay = state.today.dayNumber;
    state.shiftRegister = 1;
    state.dayCount = 1;
}

// Returns the first level whose rate, doubled under bspeeddouble, reaches the current speed word,
// or 6 when none of the first six does. With doubling a rate of 5 counts as 10. The comparison is
// made in 64 bits so that doubling cannot overflow.
int speedLevelFor(const WorldState& state, const GameOptions& options)
{
    const int64_t factor = (options.flags0 & optFlags0::bspeeddouble) ? 2 : 1;
    for (int level = 0; level < 6; ++level)
        if (int64_t(options.speedrateslices[level]) * factor >= int64_t(speedWord(state)))
            return level;
    return 6;
}

// Applies a speed level in steps that depend on their order: the pause flag is lifted, the peers
// are told, the local speed is set, and a running game gets a command carrying the value. Nothing
// happens while speedChangeLock is set.
void setGameSpeed(World& world, int level, bool local, const GameOptions& options)
{
    SessionState& app = sessionState();
    if (app.speedChangeLock)
        return;
    // Lifted before the game-state test, so the flag is cleared even when that test returns early.
    app.screenFlags &= ~kScreenPaused;
    WorldState& state = world.state;
    if (state.gameState == 1 && !(state.stateFlags & kStateFlagRunning))
        return;
    level = level > 6 ? 6 : (level < 0 ? 0 : level);

    // Compared while the old speed is still in force, so peers get a notice only when the level
    // really changes.
    if (world.networkSession && level != speedLevelFor(state, options)) {
        // The level's name goes into a localised template: only through the safe filler.
        const std::string line = safeFormatText(LOCALIZED(localphrases, 35), {LOCALIZED(gamespeed, level)});
        peerSession().sendChatNotice(line.c_str());
    }

    const int32_t factor = (options.flags0 & optFlags0::bspeeddouble) ? 2 : 1;
    const int32_t value = options.speedrateslices[level] * factor;
    // lastSpeed takes positive speeds only. A rate of zero or less pauses instead and leaves the
    // earlier speed in place.
    if (value > 0)
        state.lastSpeed = uint8_t(value);
    else
        app.screenFlags |= kScreenPaused;
    // In a network session a change that is not local leaves the speed alone here; in a running
    // game the command below still carries the value.
    if (!world.networkSession || local)
        world.setSpeed(uint32_t(value));

    if (app.mode == kAppGameRunning) {
        GameCommand command;
        initCommandHeader(world, command, kCmdGameSpeed);
        command.a0 = uint32_t(value);
        issueCommand(world, command, true);
    }
    app.requestRefresh();
}

// The result lives in one static buffer that the next call overwrites, so a caller that needs two
// names at once must copy the first.
const char* formatPersonName(const uint8_t* person, bool reverseOrder)
{
    static char buffer[32];
    const char* first = nullptr;
    const char* last = nullptr;
    if (person) {
        // The name parts are record text handles; a part with no text counts as missing.
        PersonRecord record;
        // Copied out instead of cast, since the bytes come from a plain byte store and need not be
        // aligned for the record.
        std::memcpy(&record, person, sizeof record);
        first = recordText(record.firstName);
        last = recordText(record.lastName);
    }
    // Both parts must have text; a first or last name alone is not shown, and the fixed name is
    // used.
    if (first && last && *first && *last) {
        if (reverseOrder)
            std::snprintf(buffer, sizeof buffer, "%s %s", last, first);
        else
            std::snprintf(buffer, sizeof buffer, "%s %s", first, last);
    } else {
        std::snprintf(buffer, sizeof buffer, "%s", "Mr Pellick");
    }
    return buffer;
}

World::World()
    : finishedDays_(kMaxRegions), regionIdSlot_(kRegionIds, 0), regionIdPresent_(kRegionIds, 0)
{
    // The sizes come from the structs themselves, so the header follows any change in their
    // layout.
    header.headerSize = sizeof(MapHeader);
    header.terrainRecordSize = sizeof(TerrainType);
    header.hexRecordSize = sizeof(Hex);
    header.formatVersion = kMapFormatVersion;
    setup.head.kind = kGameSetupKind;
    setup.head.length = kGameSetupHeadSize;
    initSessionOptions(sessionOptions);
}

// Releases the lists first, then the records and the texts they hold. freeUnits empties the unit
// store, so no other thread may still be looking at units when the world goes.
World::~World()
{
    for (CLListHead& list : plainLists)
        clearList(list);
    for (CLListHead& list : researchLists)
        clearList(list);
    for (CLListHead& list : newsLists)
        clearList(list);
    clearList(loans);
    clearList(scenarioEvents);
    clearList(commandQueue);
    commandQueueOrder.clear();
    for (PeerQueueShare& share : peerQueueShares)
        share = PeerQueueShare{};
    clearList(sysCommandQueue);
    freeUnits();
    freeRegions();
    freeTileTable();
    freePersons();
    freeKindNames();
}

void World::setKindName(int i, const char* name)
{
    if (i < 0 || i >= kKindEntries)
        return;
    KindEntry& e = kinds[i];
    // A null name becomes an empty view, because a string_view must not be built from a null
    // pointer. An empty name then releases the entry's text.
    const std::string_view text = name != nullptr ? std::string_view(name) : std::string_view();
    if (text.empty())
        freeRecordText(e.name);
    else
        replaceRecordText(e.name, headOfWholeChars(text, kKindNameMax));
}

void World::freeKindNames()
{
    for (KindEntry& e : kinds) {
        freeRecordText(e.name);
        e.flags = 0;
    }
}

// The unit store owns the records; the list, the owner index and cursorUnit only refer to them and
// are dropped first. The schedule tables are reset last, because a unit leaves its schedule entry
// as it is freed.
void World::freeUnits()
{
    hexOccupancy.valid = false;
    unitsByOwner.valid = false;
    clearListHead(units);
    cursorUnit = nullptr;
    unitStore_.clear();
    resetAllScheduleTables(*this);
}

void World::freeRegions()
{
    for (auto& region : regionSlots_) {
        if (!region)
            continue;
        freeRecordText(region->regionname);
        // worldavail and armsavail are released as texts only for a region that does not have
        // kPolicyStarted set.
        if (!(region->simulated.policyFlags & kPolicyStarted)) {
            freeRecordText(region->worldavail);
            freeRecordText(region->armsavail);
        }
    }
    // This destroys the regions, so byIndex_ and the id tables must be emptied along with it;
    // otherwise they would refer to freed records or to slots that no longer exist.
    regionSlots_.clear();
    for (Region*& entry : byIndex_)
        entry = nullptr;
    std::fill(regionIdSlot_.begin(), regionIdSlot_.end(), 0);
    std::fill(regionIdPresent_.begin(), regionIdPresent_.end(), 0);
    playableCount_ = 0;
}

void World::freeSlots()
{
    freeRegions();
    worldMarket_.reset();
    freeUnits();
    // Only the first three plain lists are emptied here, while the destructor goes through the
    // whole array.
    for (int i = 0; i < 3; ++i)
        clearList(plainLists[i]);
    for (CLListHead& list : newsLists)
        clearList(list);
    {
        // A new map or game starts without the research projects of the last one.
        plat::Lock lock(researchLock);
        for (CLListHead& list : researchLists)
            clearList(list);
    }
    clearList(scenarioEvents);
    clearList(commandQueue);
    commandQueueOrder.clear();
    for (PeerQueueShare& share : peerQueueShares)
        share = PeerQueueShare{};
    // Takes researchLock itself, so it is called after the block above has released it.
    clearLookupCaches();
    std::memset(&state, 0, sizeof state);
}

void World::freeTileTable()
{
    // The rows hold handles, so clearing the table alone would drop the handles without releasing
    // their texts.
    for (TerrainType& terrain : terrainTypes)
        freeRecordText(terrain.name);
    terrainTypes.clear();
}

void World::freeTypeTables()
{
    for (UnitType& type : unitTypes) {
        freeRecordText(type.name);
        freeRecordText(type.allowedRegions);
    }
    unitTypes.clear();
    for (Technology& technology : technologies) {
        freeRecordText(technology.name);
        freeRecordText(technology.description);
    }
    technologies.clear();
    freeTileTable();
}

// Everything of the last map is released before anything is allocated. freeSlots leaves the state
// zeroed, so resetWorldState has to come after it.
void World::allocateForMap()
{
    // The type tables of the last map give back their texts before fresh ones are made.
    freeTypeTables();
    freeSlots();
    freePersons();
    resetWorldState(state);

    unitTypes.assign(kUnitTypeSlots, UnitType{});
    terrainTypes.assign(kTerrainTypeSlots, TerrainType{});
    for (int i = 0; i < kTerrainTypeSlots; ++i) {
        TerrainType& t = terrainTypes[i];
        // The default atlas is a grid of 32-pixel cells, 16 to a row: type 18 gets left 64, top
        // 32, right 96 and bottom 64. These are already edges, not the width and height that
        // finishTerrainTypeRecord expects.
        t.atlasLeft = 32 * (i % 16);
        t.atlasTop = 32 * (i / 16);
        t.atlasRight = t.atlasLeft + 32;
        t.atlasBottom = t.atlasTop + 32;
    }
    // make_unique zeroes the array, so each person starts as an all-zero record.
    personStore_ = std::make_unique<uint8_t[]>(kPersonRecords * kPersonRecordSize);
    personCount = kPersonRecords;
    worldMarket_ = std::make_unique<uint8_t[]>(kWorldMarketSize);

    // freeSlots has emptied the slots and the id tables, so this makes a new record and puts it in
    // slot 0.
    Region* neutral = obtainRegion(0);
    neutral->status = kRegionWorld;
    neutral->index = 0;
    byIndex_[0] = neutral;
}

void World::freePersons()
{
    // Relies on personCount being 0 whenever there is no store: person() would then return null,
    // and the copy below would read from it. Both are therefore set and cleared together.
    for (int i = 0; i < personCount; ++i) {
        uint8_t* record = person(i);
        PersonRecord names;
        std::memcpy(&names, record, sizeof names);
        freeRecordText(names.firstName);
        freeRecordText(names.lastName);
        std::memcpy(record, &names, sizeof names);
    }
    personStore_.reset();
    personCount = 0;
}

uint8_t* World::person(int index)
{
    if (!personStore_ || index < 0 || index >= personCount)
        return nullptr;
    return personStore_.get() + size_t(index) * kPersonRecordSize;
}

// The cap keeps loops over byIndex_ inside the array whatever value the state holds.
int World::lastRegionIndex() const
{
    return int(std::min<uint32_t>(state.highestRegionIndex, uint32_t(kMaxRegions - 1)));
}

Region* World::regionInSlot(int slot) const
{
    if (slot < 0 || slot >= int(regionSlots_.size()))
        return nullptr;
    return regionSlots_[slot].get();
}

// Returns the region an id stands for, creating it on first use. The slots hold pointers, so a
// Region stays where it is when the vector grows. A new region has no place in byIndex_ until the
// caller or rebuildRegionIndex gives it one.
Region* World::obtainRegion(int id)
{
    if (id < 0 || id >= kRegionIds)
        return nullptr;
    // After pointRegionId the id may stand for a region that carries a different id of its own.
    if (regionIdPresent_[id])
        return regionInSlot(regionIdSlot_[id]);
    if (regionSlots_.size() >= size_t(kRegionSlots)) {
        debugTrace("region %d refused: every region slot is used\n", id);
        return nullptr;
    }
    regionSlots_.push_back(std::make_unique<Region>());
    Region* region = regionSlots_.back().get();
    region->id = uint16_t(id);
    regionIdSlot_[id] = uint16_t(regionSlots_.size() - 1);
    regionIdPresent_[id] = 1;
    return region;
}

// Makes an id stand for the region in a slot without changing the id that region carries. That
// difference is how mergedRegionIds recognises such ids later.
bool World::pointRegionId(int id, int slot)
{
    if (id < 0 || id >= kRegionIds || !regionInSlot(slot))
        return false;
    regionIdSlot_[id] = uint16_t(slot);
    regionIdPresent_[id] = 1;
    return true;
}

// Lists each id that stands for a region carrying another id, paired with that region's index. If
// id 12 was pointed at region 5, which has index 3, the pair is (12, 3). The index is kept because
// adoptLoadedRegions fills the slots anew and their numbers can change.
std::vector<std::pair<uint16_t, uint8_t>> World::mergedRegionIds() const
{
    std::vector<std::pair<uint16_t, uint8_t>> ids;
    for (int id = 1; id < kRegionIds; ++id) {
        if (!regionIdPresent_[id])
            continue;
        const Region* region = regionInSlot(regionIdSlot_[id]);
        if (!region || region->id == id)
            continue;
        // A region that has no index is left out, since the pair could not name it.
        for (int i = 0; i <= lastRegionIndex(); ++i)
            if (byIndex_[i] == region) {
                ids.emplace_back(uint16_t(id), uint8_t(i));
                break;
            }
    }
    return ids;
}

void World::adoptLoadedRegions(std::vector<std::unique_ptr<Region>>& loaded,
                               const std::vector<std::pair<uint16_t, uint8_t>>& extraIds)
{
    freeRegions();
    // A position in loaded is a region index, not a slot: empty positions are skipped, so with
    // only 0 and 2 filled, index 2 lands in slot 1. This table translates between the two for the
    // extra ids.
    int slotOfIndex[kMaxRegions];
    std::fill(std::begin(slotOfIndex), std::end(slotOfIndex), -1);
    for (size_t i = 0; i < loaded.size() && i < size_t(kMaxRegions); ++i) {
        if (!loaded[i])
            continue;
        Region* region = loaded[i].get();
        regionSlots_.push_back(std::move(loaded[i]));
        const int slot = int(regionSlots_.size() - 1);
        slotOfIndex[i] = slot;
        byIndex_[i] = region;
        regionIdSlot_[region->id] = uint16_t(slot);
        regionIdPresent_[region->id] = 1;
        if (i > 0 && !(region->scenarioFlags & kRegionNonPlayable))
            ++playableCount_;
    }
    loaded.clear();
    // Runs after all regions are in, so an id that a loaded region carries itself is never
    // redirected by an extra pair.
    for (const auto& [id, index] : extraIds)
        if (id < kRegionIds && slotOfIndex[index] >= 0 && !regionIdPresent_[id]) {
            regionIdSlot_[id] = uint16_t(slotOfIndex[index]);
            regionIdPresent_[id] = 1;
        }
    networkSession = networkSessionValue;
}

// Copies the day's figures out of the regions for finishedDay to return, so it has to run while
// the regions' Today fields still hold them.
void World::keepFinishedDays()
{
    for (int i = 0; i < kMaxRegions; ++i) {
        FinishedDayFigures& day = finishedDays_[size_t(i)];
        const Region* r = region(i);
        if (r == nullptr) {
            // Cleared so that the figures of a region that has gone do not linger under its index.
            day = FinishedDayFigures{};
            continue;
        }
        day.interestPaid = r->interestPaidToday;
        day.missedPayments = r->missedPaymentsToday;
        for (int p = 0; p < kProductCount; ++p) {
            day.tradedQuantity[p] = r->products[p].tradedQuantity;
            day.tradedValue[p] = r->products[p].tradedValue;
        }
    }
}

const FinishedDayFigures& World::finishedDay(int index) const
{
    // A static empty record lets an index out of range return a valid reference too.
    static const FinishedDayFigures none{};
    return index >= 0 && index < kMaxRegions ? finishedDays_[size_t(index)] : none;
}

// The id table answers first, so a merged id finds the region it was pointed at. The walk over
// byIndex_ serves only ids with no table entry.
Region* World::findRegionById(int id)
{
    if (id == 0)
        return byIndex_[0];
    if (id < 0 || id >= kRegionIds)
        return nullptr;
    if (regionIdPresent_[id])
        return regionInSlot(regionIdSlot_[id]);
    for (uint32_t i = 0; i <= state.highestRegionIndex && i < uint32_t(kMaxRegions); ++i)
        if (byIndex_[i] && byIndex_[i]->id == id)
            return byIndex_[i];
    return nullptr;
}

// Numbers the regions from 1 upwards in the order of their ids and resolves merged ids on the way.
// Region 0 keeps its place, and the playable count is made afresh. Indexes can change here, so one
// saved before the call may name another region afterwards.
void World::rebuildRegionIndex()
{
    uint32_t highest = 0;
    playableCount_ = 0;
    for (int i = 1; i < kMaxRegions; ++i)
        byIndex_[i] = nullptr;
    // Index 0 means "not numbered yet" in the loop below, which is how a region reached through
    // several ids is numbered just once.
    for (auto& region : regionSlots_)
        if (region && region.get() != byIndex_[0])
            region->index = 0;

    // A region record filled from a file may carry any 16-bit id; one outside the id tables
    // takes no index.
    const size_t idCount = std::min(regionIdPresent_.size(), regionIdSlot_.size());
    for (const auto& region : regionSlots_)
        if (region && region.get() != byIndex_[0] && region->id >= idCount)
            writeLog(gAppWindow, "Region record skipped: id %u is outside 0..%zu\n", unsigned(region->id),
                     idCount - 1);

    const size_t slotCount = regionSlots_.size();
    std::vector<int> chain;
    // Stops once the last index, kMaxRegions - 1, has been given out.
    for (int id = 1; size_t(id) < idCount && highest < uint32_t(kMaxRegions - 1); ++id) {
        if (!regionIdPresent_[id] || !regionInSlot(regionIdSlot_[id]))
            continue;
        // Follow the ids until one maps to the region that carries it; a chain longer than
        // the slot count is a loop in bad data and is left as it stands.
        chain.clear();
        int current = id;
        int finalSlot = -1;
        for (size_t step = 0; step <= slotCount; ++step) {
            chain.push_back(current);
            const int slot = regionIdSlot_[current];
            Region* target = regionInSlot(slot);
            if (!target)
                break;
            const int next = target->id;
            if (size_t(next) >= idCount)
                break;
            // The chain ends when the region carries the current id, when its own id has no entry,
            // or when that id leads to the same slot. If id 7 leads to region 9 and id 9 leads to
            // region 4, which carries an id that leads to itself, the chain is 7, 9, 4.
            if (next == current || !regionIdPresent_[next] || regionIdSlot_[next] == slot) {
                finalSlot = slot;
                break;
            }
            current = next;
        }
        if (finalSlot < 0)
            continue;
        // Every id on the chain now leads straight to the final region, so later lookups need one
        // step.
        for (int chained : chain)
            regionIdSlot_[chained] = uint16_t(finalSlot);
        Region* final = regionSlots_[finalSlot].get();
        if (final == byIndex_[0] || final->index != 0)
            continue;
        ++highest;
        final->index = uint8_t(highest);
        byIndex_[highest] = final;
        if (!(final->scenarioFlags & kRegionNonPlayable))
            ++playableCount_;
    }
    state.highestRegionIndex = highest;
    networkSession = networkSessionValue;
}

// Rows off the map are ignored, while columns wrap around. The hex index is row times width plus
// column: on a map 100 wide, column 5 of row 2 is 205.
void World::setCursorHex(int x, int y)
{
    if (header.width <= 0 || y < 0 || y >= header.height)
        return;
    x = wrapX(x);
    // Kept only when there is a current hex, so the previous one survives a spell without a
    // cursor.
    if (cursorHex)
        previousCursorHex = cursorHex;
    state.cursorX = int16_t(x);
    state.cursorY = int16_t(y);
    state.cursorIndex = uint32_t(y) * uint32_t(header.width) + uint32_t(x);
    cursorHex = state.cursorIndex < hexes.size() ? &hexes[state.cursorIndex] : nullptr;
    cursorUnit = cursorHex ? unitFromHandle(cursorHex->units) : nullptr;
    refreshRequested = true;
}

void World::setHoverHex(int x, int y)
{
    if (header.width <= 0 || y < 0 || y >= header.height)
        return;
    x = wrapX(x);
    state.hoverX = int16_t(x);
    state.hoverY = int16_t(y);
    state.hoverIndex = uint32_t(y) * uint32_t(header.width) + uint32_t(x);
    // Index 0 counts as no hover hex, in line with clearCursorState, which resets hoverIndex to 0.
    hoverHex = (state.hoverIndex != 0 && state.hoverIndex < hexes.size()) ? &hexes[state.hoverIndex] : nullptr;
}

// Takes ownership and assigns the handle, but does not link the unit into the units list. When the
// store is full the unit is freed and null comes back.
CUnitList* World::storeUnit(std::unique_ptr<CUnitList> unit) { return unitStore_.store(std::move(unit)); }

// Unlinks and marks the unit but does not free it: the record stays in the store until freeUnits,
// so its handle still finds it.
void World::removeUnit(CUnitList* unit)
{
    if (!unit)
        return;
    plat::Lock lock(unitLock);
    if (unit->isLinked() || units.first == unit) {
        CLListItem::remove(units, unit);
        // The owner index counts the list: a unit added after this one left would bring the
        // count back and hide that the index still lists this one.
        unitsByOwner.valid = false;
    }
    unit->stateFlags |= kUnitRemoved;
    if (cursorUnit == unit)
        cursorUnit = nullptr;
}

// Searches by id, not by handle, from the end of the list, so the unit nearest the end wins if an
// id occurs twice. Units already unlinked by removeUnit are not found.
CUnitList* World::findUnitById(uint32_t id)
{
    if (id == 0)
        return nullptr;
    plat::Lock lock(unitLock);
    for (CLListItem* item = units.last; item; item = item->prev) {
        CUnitList* unit = static_cast<CUnitList*>(item);
        if (unit->id == id)
            return unit;
    }
    return nullptr;
}

CLoans* World::findLoanById(uint32_t id)
{
    if (id == 0)
        return nullptr;
    plat::Lock lock(loansLock);
    for (CLListItem* item = loans.first; item; item = item->next) {
        CLoans* loan = static_cast<CLoans*>(item);
        if (loan->loanId == id)
            return loan;
    }
    return nullptr;
}

void World::clearCursorState()
{
    // The pointers and the stored coordinates are reset together so that they cannot disagree.
    cursorHex = previousCursorHex = hoverHex = nullptr;
    cursorUnit = nullptr;
    state.cursorX = state.cursorY = 0;
    state.cursorIndex = 0;
    state.hoverX = state.hoverY = 0;
    state.hoverIndex = 0;
}

void World::clearLookupCaches()
{
    plat::Lock lock(researchLock);
    researchCache = nullptr;
}

void World::initWorldProductValues()
{
    WorldMarket* market = worldMarketOf(*this);
    Region* neutral = byIndex_[0];
    if (!market)
        return;
    for (int p = 0; p < kProductCount; ++p) {
        WorldMarketProduct& product = market->products[p];
        // A margin of 1.2 on a full cost of 50 gives a world price of 60. The previous price
        // starts equal, so no price change shows at first.
        const float price = product.wmmargin * product.wmfullcost;
        product.worldPrice = price;
        product.previousPrice = price;
        // The neutral region starts from the base cost, without the margin.
        if (neutral) {
            neutral->products[p].domesticPrice = product.wmbasecost;
            neutral->products[p].fullUnitCost = product.wmfullcost;
        }
    }
}

void World::applyTechnologyEffects()
{
    for (uint32_t r = 1; r <= state.highestRegionIndex && r < uint32_t(kMaxRegions); ++r) {
        Region* region = byIndex_[r];
        if (!region || region->status == kRegionEmpty || region->status == kRegionEliminated)
            continue;
        // Multipliers start again from 1, so running this twice does not compound them.
        // technologyFlags is not cleared here; bits are only added.
        for (float& multiplier : effects[r])
            multiplier = 1.0f;
        for (size_t t = 0; t < technologies.size(); ++t) {
            const Technology& tech = technologies[t];
            if (tech.level == 0)
                continue;
            // Technology 0 applies to each region without being known; the others count only for
            // regions in their knownBy set.
            if (t != 0 && !tech.knownBy.has(r))
                continue;
            for (int e = 0; e < 2; ++e) {
                const int code = tech.effectKinds[e];
                // Codes 200 to 231 set bits 0 to 31, so 211 sets bit 11. Lower codes within the
                // table multiply: values 0.1 and 0.2 on one code give 1.1 * 1.2 = 1.32. Code 0 and
                // codes outside both ranges do nothing.
                if (code >= 200 && code <= 231)
                    region->technologyFlags |= 1u << (code - 200);
                else if (code >= 1 && code < kEffectMultipliers)
                    effects[r][code] *= 1.0f + tech.effectValues[e];
            }
        }
        // Effects 210 to 212 open the satellite types 0 to 2: the special programmes are built
        // only while at least one is open.
        region->programmeEnabled = uint16_t(__builtin_popcount(region->technologyFlags & kSatelliteTechnologyFlags));
    }
}

World& theWorld()
{
    // Built on the first call, which the language makes safe even when several threads arrive at
    // once.
    static World world;
    return world;
}

// The world object: every game record of the loaded map or game, the world locks, the
// 1,360-byte world state, cursor and hover hex, game speed and the id lookups.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "core/calendar.h"
#include "core/record_text.h"
#include "world/game_outcome.h"
#include "world/game_setup.h"
#include "world/hex.h"
#include "core/lists.h"
#include "world/unit_types.h"
#include "world/unit_schedule_tables.h"
#include "world/unit_store.h"
#include "world/technology.h"
#include "world/player_slots.h"
#include "platform/threads.h"

struct Region;
struct FinishedDayFigures;
struct GameOptions;
class CUnitList;
class CLoans;
class CResearchList;

#pragma pack(push, 1)
// The clock, speed, cursor and random state of a game. Stored as is at the head of a
// saved game's game part. Unnamed bytes belong to the simulation passes.
struct WorldState {
    uint32_t size;               // 1360
    uint8_t reserved4[4];
    uint32_t version;            // 210
    GameDate today;              // date of the local clock at reset
    uint8_t reserved24[132];
    uint8_t clearedOnReset156;
    uint8_t reserved157[767];
    uint8_t clearedOnReset924;
    uint8_t reserved925[47];
    int16_t cursorX;
    int16_t cursorY;
    uint32_t cursorIndex;
    uint8_t reserved980[20];
    int16_t hoverX;
    int16_t hoverY;
    uint32_t hoverIndex;
    uint8_t reserved1008[20];
    uint32_t startDay;           // day number
    uint32_t currentDay;         // day number
    uint32_t secondDay;          // shifted with the current day at session start
    uint8_t reserved1040[4];
    uint32_t clearedOnReset1044;
    uint32_t clearedOnReset1048;
    uint32_t highestRegionIndex;
    uint8_t reserved1056[4];
    uint32_t gameState;          // game state word (1 = play in turns)
    uint32_t localRegion;        // the local player's region index
    uint32_t dayCount;           // days one wake of the simulation advances; 1 on reset
    int32_t counter1;            // shown by the screens; a game starts with 499 when it is 0
    int32_t turnCounter;         // completed turns; 0 during the pre-start day
    uint32_t minuteCounter;      // game minutes; never reset during a game
    uint32_t commandLead;        // minutes; from the game set-up
    int32_t hexQuota;            // hexes the minute loop visits per minute
    uint32_t minuteOfDay;        // minutes left in the day: 1440 down to 0
    uint8_t period;              // two-hour period of the day
    uint8_t savedSpeedLevel;     // the speed level in force when a turn ran out
    uint8_t reserved1098[2];
    uint8_t stateFlags;          // kStateFlag* bits
    uint8_t reserved1101[3];
    uint8_t lastSpeed;           // last non-zero speed value
    uint8_t reserved1105[3];
    uint32_t speed;              // minutes per second of play; 0 = paused
    uint32_t shiftRegister;      // 12-bit generator state, never 0
    int32_t turnCountdown;       // minutes left in the turn when playing in turns
    int32_t gameType;            // copied from the game set-up at session start
    int32_t openingNewsTemplate; // news posted to the local region at game start; 0 = none
    int32_t unitStepCount;       // per-minute counter of the unit step
    uint32_t lastEventHex;       // packed hex of the last posted news event
    float spotCurveA;            // spotting range curve: sqrt(hex size x 0.1)
    float spotCurveA2;           // the same value, kept twice
    float spotCurveB;            // spotting range curve: hex size x 0.25
    int32_t detectionRadius;     // hexes around a unit searched for observers
    uint32_t victoryDay;         // day number; 0 = no victory date
    int16_t victoryHexX;         // (0, 0) = none
    int16_t victoryHexY;
    float worldPopulation;       // the day's total of every live region's population
    int32_t largestClass0Count;  // the most units of class 0 a region holds, and that region
    int32_t largestClass0Region;
    int32_t largestClass4Count;  // the same for class 4
    int32_t largestClass4Region;
    uint8_t winningRegion;
    uint8_t reserved1181[3];
    uint32_t winningSet[8];      // bit r of word r / 32: region r is among the winners
    uint8_t reserved1216[64];
    uint32_t clearedOnReset1280;
    uint32_t dayFlags;           // kDayFlag* bits
    uint8_t reserved1288[4];
    uint32_t gameOutcome;        // 0 while the game goes on; kOutcome* values
    uint8_t reserved1296[64];
};

// The world's cost scales, whole and float: the base that running costs and building prices
// are reckoned in. The world record keeps no such values, so both are 1 and prices stand as
// the type rows give them.
constexpr float kWorldCostScale = 1.0f;
constexpr float kWorldCostScaleWhole = 1.0f;

// The first 336 bytes of the world, also the header of a map file.
struct MapHeader {
    uint32_t headerSize;         // 336
    uint32_t terrainRecordSize;  // 136
    uint32_t hexRecordSize;      // 24
    uint32_t zero12;
    uint32_t formatVersion;      // 77010
    uint8_t fields20[12];
    uint8_t saveTime[12];
    uint32_t field44;
    int32_t mapScale;
    float mapScaleF;
    float mapScaleRoot;
    int32_t width;
    int32_t height;
    int32_t hexCount;
    uint32_t field72;
    uint32_t flags;              // bit 1: the map wraps east-west
    uint8_t fields80[24];
    char imageryName[100];
    char includeFile[20];
    uint8_t fields224[88];
    uint32_t checksum;
    uint32_t field316;
    uint32_t textPoolSize;
    uint32_t blockAOffset;
    uint32_t blockALength;
    uint32_t blockBLength;
};
#pragma pack(pop)

static_assert(sizeof(WorldState) == 1360);

// The speed word of a world state, read whole: the speed command's run at issue stores it
// on whatever thread issues or receives the command (World::setSpeed).
inline uint32_t speedWord(const WorldState& state)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(&state);
    return __atomic_load_n(reinterpret_cast<const uint32_t*>(bytes + offsetof(WorldState, speed)), __ATOMIC_RELAXED);
}
static_assert(offsetof(WorldState, version) == 8);
static_assert(offsetof(WorldState, today) == 12);
static_assert(offsetof(WorldState, clearedOnReset156) == 156);
static_assert(offsetof(WorldState, clearedOnReset924) == 924);
static_assert(offsetof(WorldState, cursorX) == 972);
static_assert(offsetof(WorldState, cursorIndex) == 976);
static_assert(offsetof(WorldState, hoverX) == 1000);
static_assert(offsetof(WorldState, hoverIndex) == 1004);
static_assert(offsetof(WorldState, startDay) == 1028);
static_assert(offsetof(WorldState, currentDay) == 1032);
static_assert(offsetof(WorldState, secondDay) == 1036);
static_assert(offsetof(WorldState, clearedOnReset1044) == 1044);
static_assert(offsetof(WorldState, clearedOnReset1048) == 1048);
static_assert(offsetof(WorldState, highestRegionIndex) == 1052);
static_assert(offsetof(WorldState, gameState) == 1060);
static_assert(offsetof(WorldState, localRegion) == 1064);
static_assert(offsetof(WorldState, dayCount) == 1068);
static_assert(offsetof(WorldState, counter1) == 1072);
static_assert(offsetof(WorldState, turnCounter) == 1076);
static_assert(offsetof(WorldState, minuteCounter) == 1080);
static_assert(offsetof(WorldState, hexQuota) == 1088);
static_assert(offsetof(WorldState, commandLead) == 1084);
static_assert(offsetof(WorldState, minuteOfDay) == 1092);
static_assert(offsetof(WorldState, period) == 1096);
static_assert(offsetof(WorldState, savedSpeedLevel) == 1097);
static_assert(offsetof(WorldState, stateFlags) == 1100);
static_assert(offsetof(WorldState, lastSpeed) == 1104);
static_assert(offsetof(WorldState, speed) == 1108);
static_assert(offsetof(WorldState, shiftRegister) == 1112);
static_assert(offsetof(WorldState, turnCountdown) == 1116);
static_assert(offsetof(WorldState, unitStepCount) == 1128);
static_assert(offsetof(WorldState, lastEventHex) == 1132);
static_assert(offsetof(WorldState, spotCurveA) == 1136);
static_assert(offsetof(WorldState, spotCurveB) == 1144);
static_assert(offsetof(WorldState, detectionRadius) == 1148);
static_assert(offsetof(WorldState, victoryDay) == 1152);
static_assert(offsetof(WorldState, victoryHexX) == 1156);
static_assert(offsetof(WorldState, gameOutcome) == 1292);
static_assert(offsetof(WorldState, worldPopulation) == 1160);
static_assert(offsetof(WorldState, winningRegion) == 1180);
static_assert(offsetof(WorldState, winningSet) == 1184);
static_assert(offsetof(WorldState, clearedOnReset1280) == 1280);
static_assert(offsetof(WorldState, dayFlags) == 1284);
static_assert(sizeof(MapHeader) == 336);
static_assert(offsetof(MapHeader, width) == 60);
static_assert(offsetof(MapHeader, hexCount) == 68);
static_assert(offsetof(MapHeader, flags) == 76);
static_assert(offsetof(MapHeader, imageryName) == 104);
static_assert(offsetof(MapHeader, includeFile) == 204);
static_assert(offsetof(MapHeader, checksum) == 312);
static_assert(offsetof(MapHeader, blockBLength) == 332);

#pragma pack(push, 1)
// A diplomatic offer that was sent: accepting an offer needs a matching entry.
struct SentOffer {
    uint8_t proposer;
    uint8_t recipient;
    uint8_t answered;
    uint8_t reserved;
    uint32_t minute;             // minute counter when it was registered
    uint32_t expiryDay;          // day number; kept until this day has passed
    uint32_t textHash;
};
#pragma pack(pop)
static_assert(sizeof(SentOffer) == 16);
constexpr int kSentOfferSlots = 512;

constexpr uint32_t kWorldStateVersion = 210;
constexpr uint32_t kMapFormatVersion = 77010;
constexpr uint32_t kMapHasImagery = 0x1;      // the map has an overview picture and satellite imagery
constexpr uint32_t kMapWrapsEastWest = 0x2;
constexpr uint8_t kStateFlagRunning = 0x4;
// Day flag bits: the day parity, set while the daily update runs.
constexpr uint32_t kDayFlagParity = 0x1;
constexpr uint32_t kDayFlagDailyUpdate = 0x2;

constexpr int kMaxRegions = 256;           // live region indexes
// A region index of one byte (a unit's or a hex's owner) is always a row of the tables kept
// for the live regions: it needs no bounds check there.
static_assert(kMaxRegions > UINT8_MAX);
constexpr int kRegionSlots = 1024;         // region records a scenario may hold
constexpr int kRegionIds = 12900;          // region ids 0 .. 12899
constexpr int kPersonRecords = 1024;
constexpr size_t kPersonRecordSize = 196;
constexpr int kEffectMultipliers = 128;
constexpr uint32_t kSatelliteTechnologyFlags = 0x7u << 10;   // technology effects 210..212: satellite types 0..2 open
constexpr int kPlainLists = 30;
constexpr size_t kWorldMarketSize = 1476;

// Steps the world's 12-bit shift-register generator once and returns the new state.
uint32_t stepShiftRegister(uint32_t state);

// Resets the state to a fresh game: size, version, today's date, counters.
void resetWorldState(WorldState& state);

// The first speed level 0..5 whose rate (doubled with the double-speed option) is at or
// above the current speed; 6 when none is.
int speedLevelFor(const WorldState& state, const GameOptions& options);

// One entry of the world's kind table: an owned name (0 = none) and a flag word.
struct KindEntry {
    TextHandle name = 0;
    uint32_t flags = 0;
};
constexpr int kKindEntries = 256;
constexpr size_t kKindNameMax = 31;
constexpr uint32_t kKindMarked = 0x2;      // chosen by the last choice from a kind list

class World;
// Sets the game speed from a level 0..6 (above 6 counts as 6). Nothing changes while the
// application's speed-change lock is set, nor in a turn game between turns. The value is
// stored at once outside a network game or when local; otherwise the speed command sets
// it on every machine. A network game announces a new level in the chat; a running game
// issues the speed command (0x8003), which wakes or stops the session threads.
void setGameSpeed(World& world, int level, bool local, const GameOptions& options);

// The neighbour (nx, ny) of hex (x, y) in direction d (0..5; 6 and 7 give the hex itself)
// of the world's grid (world/hex.h); x wraps when the map wraps east-west. False when it is
// off the map. Inline (below World): the unit stages and the hex pass ask for it many times a
// step.
inline bool hexNeighbour(const World& world, int x, int y, int d, int& nx, int& ny);

// "%s %s" of a person record's two name parts (the other way round when reversed) in a
// shared buffer of at most 31 characters, valid until the next call; "Mr Pellick" when a
// part is missing.
const char* formatPersonName(const uint8_t* person, bool reverseOrder);

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Lock order: worldLock first, then commandQueueLock, then any leaf lock below.
    // No code takes worldLock while it holds commandQueueLock. All are re-entrant.
    plat::CriticalSection worldLock;
    plat::CriticalSection commandQueueLock;
    plat::CriticalSection sysCommandLock;
    plat::CriticalSection unitLock;        // unit list (units being built too) and unit names
    plat::CriticalSection researchLock;
    plat::CriticalSection hexUnitLock;     // the unit lists of the hexes
    plat::CriticalSection hexNameLock;
    plat::CriticalSection newsLock;
    plat::CriticalSection statusLock;
    plat::CriticalSection loansLock;       // also held for the whole build of a map or game image
    plat::CriticalSection effectsLock;
    plat::CriticalSection chatLock;
    // The locks live as long as the world; these mark start-up and shutdown.
    void initLocks() {}
    void deleteLocks() {}

    MapHeader header{};
    alignas(8) WorldState state{};

    // The game minute and the minutes left in the day change only on the simulation
    // thread, under the world lock (advanceMinute, setMinuteOfDay); threads that issue
    // commands read the minute without that lock (minuteNow).
    uint32_t minuteNow() const { return __atomic_load_n(minuteField(offsetof(WorldState, minuteCounter)), __ATOMIC_RELAXED); }
    void advanceMinute() {
        uint32_t* counter = minuteField(offsetof(WorldState, minuteCounter));
        uint32_t* ofDay = minuteField(offsetof(WorldState, minuteOfDay));
        __atomic_store_n(counter, *counter + 1, __ATOMIC_RELAXED);
        __atomic_store_n(ofDay, *ofDay - 1, __ATOMIC_RELAXED);
    }
    // The speed word is set by the speed command's run at issue on whatever thread issues or
    // receives it, and read by the simulation and computer-player threads between minutes.
    uint32_t speedNow() const { return speedWord(state); }
    void setSpeed(uint32_t value) {
        __atomic_store_n(minuteField(offsetof(WorldState, speed)), value, __ATOMIC_RELAXED);
    }
    uint32_t minuteOfDayNow() const { return __atomic_load_n(minuteField(offsetof(WorldState, minuteOfDay)), __ATOMIC_RELAXED); }
    void setMinuteOfDay(uint32_t minutes) {
        __atomic_store_n(minuteField(offsetof(WorldState, minuteOfDay)), minutes, __ATOMIC_RELAXED);
    }
    // The turns done change only at the end of a turn, on the simulation thread under the
    // world lock (advanceTurn); a thread that does not hold the lock reads them with turnNow.
    int32_t turnNow() const { return int32_t(__atomic_load_n(minuteField(offsetof(WorldState, turnCounter)), __ATOMIC_RELAXED)); }
    void advanceTurn() {
        uint32_t* turns = minuteField(offsetof(WorldState, turnCounter));
        __atomic_store_n(turns, *turns + 1, __ATOMIC_RELAXED);
    }
    GameSetup setup{};
    SessionOptions sessionOptions{};
    bool networkSession = false;           // set by rebuildRegionIndex from the session
    bool networkSessionValue = false;      // the session's own flag
    // The name of the running game as every peer knows it (the session options' name when it
    // started, without the wrapping of a network save's name): network saves are named by it.
    std::string gameName;
    // The game last read from a saved game was saved during a network session.
    bool loadedNetworkSave = false;

    // Per-map tables. allocateForMap frees the previous ones and makes fresh zero-filled ones.
    void allocateForMap();
    // Frees the unit-type, technology and terrain tables with the texts their records own.
    void freeTypeTables();
    void freeSlots();
    void freeTileTable();
    void freeUnits();
    void freePersons();   // the person records with their name texts

    // Regions. Records are owned by slot; live regions are found by index 0..highest.
    // None outside 0..highest or when empty. Inline: the unit stages ask for regions
    // many times a step.
    Region* region(int index) const
    {
        if (index < 0 || index >= kMaxRegions || uint32_t(index) > state.highestRegionIndex)
            return nullptr;
        return byIndex_[index];
    }
    int lastRegionIndex() const;                   // the highest region index, within the table
    Region* regionInSlot(int slot) const;
    int regionSlotCount() const { return int(regionSlots_.size()); }
    // The region of a region id, taking a new zero-filled slot on first use; none when the
    // id is outside 0..12899 or every slot is used.
    Region* obtainRegion(int id);
    Region* findRegionById(int id);
    void rebuildRegionIndex();
    int playableRegionCount() const { return playableCount_; }
    // Region ids map to slots; an id may be pointed at another region's slot (merging).
    bool pointRegionId(int id, int slot);
    // A loaded game's regions take the place of every region: record i gets index i (an
    // empty entry leaves the index empty), and each extra id (merged into another region)
    // points at the region of the index given with it. Ids must be unique and in range.
    // Ids that lead to a live region carrying another id (merged), with that region's index.
    std::vector<std::pair<uint16_t, uint8_t>> mergedRegionIds() const;
    void adoptLoadedRegions(std::vector<std::unique_ptr<Region>>& byIndex,
                            const std::vector<std::pair<uint16_t, uint8_t>>& extraIds);

    // Hexes (width x height, index y * width + x).
    std::vector<Hex> hexes;
    // Each hex's sixth byte as its map file holds it (the hundreds of the region numbers of
    // its owner and home region), one a hex, beside the hexes: the run time keeps bits of its
    // own in that byte of the hex (coastal water, the classes of the units standing there, a
    // facility), which a map file must not carry. A map load fills it; only the map editor's
    // own writes of the byte change it (setHexMapLayer, world/map_file.h). Empty for a map
    // that came from no file (one built in code).
    std::vector<uint8_t> mapLayers;
    // The local player's sensor cover, one byte per hex (empty until the game builds it):
    // raised by the sweeps of its spotters and facilities, faded by the minute loop, drawn by
    // the map view.
    std::vector<uint8_t> sensorMap;
    // One bit per hex: its unit list is not empty; and per hex the owners of the units on its
    // list: up to two owners with their counts, or `mixed` once a third has come (then the
    // list itself answers until the hex is down to two again), and how many of its units are
    // placed ones (facilities; 255: that many or more). Kept by the hex-list link and
    // unlink and a linked unit's change of owner (military/hex_units); anything else that
    // writes list heads (a load, a new map, freed units, the start-of-game checks) marks
    // both stale, and their next reader rebuilds them from the hexes.
    struct HexOwners {
        uint8_t owner[2] = {};
        uint8_t mixed = 0;
        uint8_t placed = 0;
        uint16_t count[2] = {};
        uint32_t onlyPlaced = 0;   // the handle of the one placed unit when placed is 1 and it is known
    };
    struct HexOccupancy {
        std::vector<uint64_t> bits;
        std::vector<HexOwners> owners;
        bool valid = false;
    } hexOccupancy;
    // A packed copy of every hex's supply level for the minute's hex pass, which reads the
    // levels of the six hexes around each hex it visits: a few bytes a hex instead of a
    // 24-byte hex spread over the whole map. The pass takes it at the start of every game day
    // and whenever it is marked stale; code that changes supply levels while the minutes run
    // marks it (supplyLevelsChanged), and the pass writes both. Beside the level each cell
    // keeps the hex's owner, so that the pass passes over unowned hexes (most of a map) without
    // reaching their hexes; code that hands a hex over tells it (hexOwnerChanged). And what
    // the pass asks of a neighbour's terrain (water, water access: sim/minute_loop), which
    // changes only with the map or in the map editor, which marks the copy stale. The three
    // lie together, so that the row of a hex's neighbours is one cache line.
    struct SupplyCell {
        uint8_t level = 0;
        uint8_t owner = 0;
        uint8_t water = 0;
        uint8_t spare = 0;
    };
    struct HexSupplyCopy {
        std::vector<SupplyCell> cells;
        bool valid = false;
    } hexSupplyCopy;
    void supplyLevelsChanged() { hexSupplyCopy.valid = false; }
    void hexOwnerChanged(const Hex& hex)
    {
        const size_t i = size_t(&hex - hexes.data());
        if (hexSupplyCopy.valid && i < hexSupplyCopy.cells.size())
            hexSupplyCopy.cells[i].owner = hex.owner;
    }
    // The unit list's units by owner, each in the list's order (by id), removed units
    // included as in the list (world/units_by_owner). Units only join the list during a
    // session, so a list that has grown since the index was built shows it stale; a change
    // of owner, freeing the units or a load marks it stale.
    struct UnitsByOwner {
        std::vector<CUnitList*> lists[256];
        int32_t listed = -1;   // the unit list's count when built
        bool valid = false;
    } unitsByOwner;
    void freeHexes();                              // the hex array and every hex's text
    Hex* hexAt(int x, int y)
    {
        if (header.width <= 0 || y < 0 || y >= header.height)
            return nullptr;
        const size_t index = size_t(y) * size_t(header.width) + size_t(wrapX(x));
        return index < hexes.size() ? &hexes[index] : nullptr;
    }
    void setCursorHex(int x, int y);
    void setHoverHex(int x, int y);
    Hex* cursorHex = nullptr;
    Hex* previousCursorHex = nullptr;
    CUnitList* cursorUnit = nullptr;
    Hex* hoverHex = nullptr;
    bool refreshRequested = false;

    // Units: the list sorted by id, and every record ever stored this session (a removed
    // unit stays allocated until the world's units are freed).
    CLListHead units;
    CUnitList* storeUnit(std::unique_ptr<CUnitList> unit);   // gives it a handle and keeps it
    // Any thread may resolve a handle while another stores units: the store never moves a
    // record and publishes its count after the record (world/unit_store.h).
    CUnitList* unitFromHandle(uint32_t handle) const { return unitStore_.find(handle); }   // inline: per entry
    void prefetchUnitEntry(uint32_t handle) const { unitStore_.prefetchEntry(handle); }
    void removeUnit(CUnitList* unit);                         // unlinks and marks removed
    // The unit with this id (none for 0), looked up under the unit lock. No cache is kept:
    // immediate runs and the simulation look units up from different threads.
    CUnitList* findUnitById(uint32_t id);
    size_t storedUnitCount() const { return unitStore_.size(); }
    // The per-region unit schedule tables; emptied whenever the units are freed.
    UnitScheduleTable activeSchedules;
    UnitScheduleTable reserveSchedules;
    UnitScheduleTable arrivingSchedules;
    // Set by a saved game's load that restored the three tables as they were saved: the
    // next session start keeps them instead of filing every unit afresh.
    bool schedulesFromSave = false;

    // Scheduled scenario events, ordered by due minute.
    CLListHead scenarioEvents;

    // Loans.
    CLListHead loans;
    // The loan with this id (none for 0), looked up under the loans lock; no cache.
    CLoans* findLoanById(uint32_t id);
    uint32_t offerLoanCounter = 0;         // numbers the standing loans of accepted offers
    // The diplomatic offers sent and not yet answered (a ring; the oldest entry gives way).
    SentOffer sentOffers[kSentOfferSlots]{};
    uint32_t sentOfferNext = 0;
    // The one-entry cache of the research-project lookup (findResearchById).
    CResearchList* researchCache = nullptr;
    void clearLookupCaches();
    // Forgets the cursor and hover state: it belongs to this machine's screens, not to a
    // loaded map or game.
    void clearCursorState();

    // Type tables (unit types by type number).
    std::vector<UnitType> unitTypes;
    std::vector<TerrainType> terrainTypes;
    std::vector<Technology> technologies;
    uint8_t* person(int index);
    const uint8_t* person(int index) const { return const_cast<World*>(this)->person(index); }
    int personCount = 0;
    uint8_t* worldMarket() { return worldMarket_.get(); }
    // Starting market values of a new game: each product's world price (and the previous
    // price) from its margin and full cost; the world entity takes each product's base
    // and full cost as its price and full unit cost.
    void initWorldProductValues();

    // The figures of each region's last finished day that the screens show (world/region.h):
    // taken from the region records at the end of every turn, under the world lock, and
    // when a game is ready for play. A region index outside the table reads a day of 0.
    void keepFinishedDays();
    const FinishedDayFigures& finishedDay(int index) const;

    // Per-region effect multipliers and technology flag words.
    float effects[kMaxRegions][kEffectMultipliers]{};
    uint32_t technologyFlags[kMaxRegions]{};
    // Per-region research factor: weighs the facility spending in research efficiency.
    float researchFactor[kMaxRegions]{};
    void applyTechnologyEffects();

    alignas(8) PlayerSlot playerSlots[kPlayerSlotCount]{};   // aligned: acknowledged minutes are stored whole
    CLListHead newsLists[kMaxRegions];
    CLListHead researchLists[kMaxRegions];
    CLListHead plainLists[kPlainLists];
    // The game-command queue (commandQueueLock) and the system-command queue (sysCommandLock).
    CLListHead commandQueue;
    CLListHead sysCommandQueue;
    // The game-command queue's order as a search structure ((time << 32 | id) -> item), kept
    // by the command code, so that a command finds its place in O(log n) in any order.
    std::multimap<uint64_t, CLListItem*> commandQueueOrder;
    // What each player slot's peer has waiting in the game-command queue (commandQueueLock),
    // and how many of its commands were refused for a stamp too far ahead or a full share.
    struct PeerQueueShare {
        uint32_t commands = 0;
        uint64_t bytes = 0;
        uint32_t refused = 0;
    };
    PeerQueueShare peerQueueShares[kPlayerSlotCount]{};
    // Each region's government settings from the lobby (system command 108): government
    // type, ruling party, a 16-bit value and the politic float.
    uint8_t regionSettings[kMaxRegions][8]{};
    // The local player's government choices on the set-up screens, given to the local region
    // when the game starts; nothing is applied until a screen has made them.
    struct SetupChoice {
        bool made = false;
        uint8_t govtype = 0;
        uint16_t lobbyValue = 0;
        float politic = 0.0f;
    } setupChoice;
    uint8_t localGovType = 0;              // the local region's government type at the start

    // The kind table: 256 entries the unit screens name and mark (the formations' names, the
    // kinds a unit menu's choice marks); kept in saved games.
    KindEntry kinds[kKindEntries]{};
    // Gives entry i a copy of the name (at most kKindNameMax characters; empty or none
    // takes the name away). Nothing for an entry outside the table.
    void setKindName(int i, const char* name);
    void freeKindNames();

    // Fingerprints compared between peers.
    uint32_t terrainFingerprint = 0, technologyFingerprint = 0, unitTypeFingerprint = 0,
             peopleFingerprint = 0, gamePartFingerprint = 0;
    uint32_t sessionFingerprint = 0;       // the saved game's session value; 0 when not from one

    // x within 0..width-1 (most callers pass one already: no division for them).
    int wrapX(int x) const
    {
        const int width = header.width;
        if (uint32_t(x) < uint32_t(width))
            return x;
        x %= width;
        if (x < 0)
            x += width;
        return x;
    }

private:
    uint32_t* minuteField(size_t offset) const {
        return reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(reinterpret_cast<const uint8_t*>(&state)) + offset);
    }
    void freeRegions();

    std::vector<std::unique_ptr<Region>> regionSlots_;
    std::vector<FinishedDayFigures> finishedDays_;   // by region index
    Region* byIndex_[kMaxRegions]{};
    int playableCount_ = 0;
    std::vector<uint16_t> regionIdSlot_;     // slot per id
    std::vector<uint8_t> regionIdPresent_;
    UnitStore unitStore_;
    std::unique_ptr<uint8_t[]> personStore_;
    std::unique_ptr<uint8_t[]> worldMarket_;
};

inline bool hexNeighbour(const World& world, int x, int y, int d, int& nx, int& ny)
{
    const int width = world.header.width, height = world.header.height;
    d &= 7;
    nx = x + kHexDx[d];
    ny = y + ((x & 1) ? kHexDyOdd[d] : kHexDyEven[d]);
    if ((world.header.flags & kMapWrapsEastWest) && width > 0 && (nx < 0 || nx >= width))
        nx = ((nx % width) + width) % width;
    return nx >= 0 && nx < width && ny >= 0 && ny < height;
}

// The type of a unit type id, none for an empty or unknown id (inline: the unit stages ask
// for it many times a step).
inline const UnitType* unitTypeById(const World& world, int typeId)
{
    if (typeId <= 0 || size_t(typeId) >= world.unitTypes.size() || world.unitTypes[size_t(typeId)].name == 0)
        return nullptr;
    return &world.unitTypes[size_t(typeId)];
}

// The one world of the program.
World& theWorld();

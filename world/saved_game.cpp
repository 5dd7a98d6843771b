// Saved games: the .SAV writer and readers and the game part (".GAM" image) they share.
// A saved game is outside input: the reader checks every count, length and offset, reads
// into temporaries and changes the world only once the whole file has proved good.
#include "world/saved_game.h"
#include "world/user_files.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <future>
#include <system_error>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <lzo/lzo1x.h>

#include "core/app_window.h"
#include "core/calendar.h"
#include "core/checksum.h"
#include "core/files.h"
#include "core/log.h"
#include "core/record_text.h"
#include "platform/files.h"
#include "platform/floatmode.h"
#include "platform/memory.h"
#include "platform/threads.h"
#include "world/commands.h"
#include "world/dataload.h"
#include "world/hex_path_record.h"
#include "world/loans.h"
#include "world/map_file.h"
#include "world/peer_session.h"
#include "world/people.h"
#include "world/region.h"
#include "world/scenario.h"
#include "world/session_files.h"
#include "world/settings.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

// Offsets in the game part's 2048-byte head (the first 1360 bytes are the world state).
namespace head {
constexpr size_t kFingerprint = 4, kVersion = 8, kStamp = 24, kZero44 = 44, kBlockA = 52, kLengthA = 56,
                 kLengthB = 60, kLengthP = 64, kPoolSize = 68, kTerrainCount = 76, kTechCount = 80,
                 kUnitTypeCount = 84, kPersonCount = 88, kTemplateCount = 92, kUnitCount = 96, kLoanCount = 100,
                 kCommandCount = 104, kHexCount = 108, kListRecordCount = 112, kEntryCount = 116,
                 kEntrySize = 120, kEventCount = 124, kFlagWord = 1284;
// Our own use of the reserved bytes: the world-state bytes the head's fields cover (so a
// loaded world continues exactly as it was) and the set-up fields that do not travel.
constexpr size_t kMark = 1360, kStateBytes = 1364, kStateFrom = 4, kStateTo = 128, kDayFlags = 1488,
                 kSetupTail = 1492, kSetupTexts = 1540, kRegionLayout = 1556, kBlockBSize = 2040;
// Block B's decompressed size (0: not recorded), so that a reader sizes its buffer exactly.
constexpr uint32_t kMarkValue = 0x31584B44;   // "DKX1"
// The layout of the region records. 0 (files written before it was recorded): the special
// programmes' ordered counts and request bits stood in the policy block's bytes 0x108 and
// 0x110, which the missile settings share; 1: they had bytes of their own (0x2BD4, 0x2BD8);
// 2: they stand in the per-category bytes 0x114..0x117, where the operations page's
// commands write them.
constexpr uint32_t kRegionLayoutNow = 2;
} // namespace head
static_assert(head::kStateBytes + (head::kStateTo - head::kStateFrom) <= head::kDayFlags);

constexpr size_t kWorldStateSize = sizeof(WorldState);
constexpr uint32_t kCellListCounts = 2560;
constexpr uint32_t kListEntries = 256;
constexpr size_t kListEntrySize = 32;     // the kind table's entries: name (pool offset), flag word, 24 zero bytes
static_assert(kListEntries == uint32_t(kKindEntries));
constexpr uint32_t kMaxSavedUnits = 4u << 20;
static_assert(kMaxSavedUnits <= UnitStore::kCapacity);
constexpr size_t kMaxBlockSize = 1u << 30;     // the largest decompressed block a file may declare
constexpr uint32_t kExtensionMark = 0x32584B44;   // "DKX2": block B's closing records
constexpr uint32_t kScheduleMark = 0x33584B44;    // "DKX3": the unit schedule tables after them
constexpr uint32_t kFormationMark = 0x34584B44;   // "DKX4": the units' formations after them
constexpr uint32_t kContinentMark = 0x35584B44;   // "DKX5": the scenario's continents after them
constexpr size_t kSetupTailOffset = offsetof(GameSetup, maplevel);
constexpr size_t kSetupTailSize = sizeof(GameSetup) - kSetupTailOffset;
static_assert(head::kSetupTail + kSetupTailSize <= head::kSetupTexts);
static_assert(head::kSetupTexts + 4 * 4 <= head::kRegionLayout && head::kRegionLayout + 4 <= head::kBlockBSize &&
              head::kBlockBSize + 4 <= kGamePartHeaderSize);

struct SectionCodec {
    SaveSectionWriter writer = nullptr;
    SaveSectionReader reader = nullptr;
};
SectionCodec gSections[kSaveSectionCount];

template <class T>
void put(uint8_t* at, size_t offset, const T& value) { std::memcpy(at + offset, &value, sizeof value); }
template <class T>
T get(const uint8_t* at, size_t offset) { T value; std::memcpy(&value, at + offset, sizeof value); return value; }

bool lzoReady()
{
    static const bool ready = lzo_init() == LZO_E_OK;
    return ready;
}

// Why the last load was refused, and whether the file was cut short rather than damaged.
std::string gLoadWhy;
bool gLoadShort = false;
bool gLoadMemory = false;   // it asked for more memory than this machine could give
constexpr const char* kOutOfMemory = "out of memory";
std::string gLoadError;
// Why the last save of this thread failed, in words for the player (a save runs on the
// thread that asks for it: the interface's, the simulation's or a network message's).
thread_local std::string tSaveWhy;
// Said of the last save on this thread that was written but may not stay.
thread_local std::string tSaveNote;
// This copy's mark on the person's network save folder while it plays a network game (never
// freed: the network object's end, at the program's, may still let it go).
struct NetworkFolderMark {
    std::mutex lock;
    plat::FolderMark mark;
};
NetworkFolderMark& networkFolderMark()
{
    static NetworkFolderMark* const kept = new NetworkFolderMark;
    return *kept;
}

bool networkSaveFolderShared()
{
    NetworkFolderMark& folder = networkFolderMark();
    const std::lock_guard<std::mutex> hold(folder.lock);
    return folder.mark.othersHold();
}
// What the last load left out of its file, a log line each: the game it starts opens its
// session log only after the load.
std::vector<std::string> gLoadNotes;

HRESULT refuse(const char* why)
{
    writeLog(gAppWindow, "Saved game not loaded: %s\n", why);
    gLoadWhy = why;
    gLoadShort = false;
    gLoadMemory = false;
    return E_FAIL;
}

// A part of the file that should be there is not: the file ends too early.
HRESULT refuseShort(const char* why)
{
    refuse(why);
    gLoadShort = true;
    return E_FAIL;
}

// The file claims more than this machine can hold while it is read.
HRESULT refuseMemory()
{
    refuse(kOutOfMemory);
    gLoadMemory = true;
    return E_FAIL;
}

// Room for `bytes` more at the end of a buffer before it is filled, so that it never grows
// by copying; a big one is a block of its own on large pages (SaveBytes): a big world's
// first save would otherwise take its tens of megabytes a small page at a time, each a
// fault, at many times the cost of compressing them.
void reserveFresh(SaveBytes& v, size_t bytes)
{
    if (v.capacity() - v.size() < bytes)
        v.reserve(v.size() + bytes);
}

// A buffer a compressor or decompressor fills: its growth leaves the new bytes as they are.
using RawBytes = SaveBytes;

// Appends the compressed image of `in` to `out`; only the bytes the compressor writes are
// touched.
bool compress(const SaveBytes& in, RawBytes& out, uint8_t* work)
{
    const size_t at = out.size();
    out.resize(at + compressBound(in.size()));
    lzo_uint length = 0;
    if (lzo1x_1_compress(in.data(), in.size(), out.data() + at, &length, work) != LZO_E_OK)
        return false;
    out.resize(at + length);
    return true;
}

// The game part is built in buffers kept between saves, as the map writer keeps its own: a
// big world's blocks come to tens of megabytes, and filling fresh memory each time costs far
// more than compressing it. Guarded by saveBufferLock(); the game part itself is kept too.
struct GamePartBuffers {
    SaveBytes blockA;
    SaveOut out;
    RawBytes part;
};

GamePartBuffers& gamePartBuffers()
{
    static GamePartBuffers buffers;
    return buffers;
}

// The writer's kept blocks, lent to a reading: a load decompresses into the memory the next
// save fills, and a save's blocks are what the next load reads into, so neither takes tens
// of megabytes of fresh memory when the other came before it. They are taken out of the
// store for the reading (the lock is not held meanwhile: the map part decodes beside it)
// and go back only after a good one, so that a file that sized them for a huge world does
// not leave them held.
struct LentBlocks {
    LentBlocks()
    {
        const std::lock_guard<std::recursive_mutex> kept(saveBufferLock());
        GamePartBuffers& store = gamePartBuffers();
        a.swap(store.blockA);
        b.swap(store.out.block);
        pool.swap(store.out.pool);
    }
    ~LentBlocks()
    {
        if (!keep)
            return;
        const std::lock_guard<std::recursive_mutex> kept(saveBufferLock());
        GamePartBuffers& store = gamePartBuffers();
        store.blockA.swap(a);
        store.out.block.swap(b);
        store.out.pool.swap(pool);
    }
    LentBlocks(const LentBlocks&) = delete;
    LentBlocks& operator=(const LentBlocks&) = delete;
    SaveBytes a, b, pool;
    bool keep = false;
};

// Decompresses exactly `expected` bytes; false for any other outcome (std::bad_alloc when
// the buffer cannot be had).
bool decompress(const uint8_t* src, size_t srcLength, RawBytes& out, size_t expected)
{
    out.resize(expected);   // a big one on large pages: no fault every 4 KB
    lzo_uint length = expected;
    const int result = lzo1x_decompress_safe(src, srcLength, out.data(), &length, nullptr);
    return result == LZO_E_OK && length == expected;
}

// The checksums of a saved game's parts as they stand: the header (its checksum bytes taken
// as zero), the game part's head and, where the head's lengths lie inside the part, its three
// blocks, the map part and the extra region records.
SaveChecksums saveChecksums(const uint8_t* header, const uint8_t* game, size_t gameSize, const uint8_t* map,
                            size_t mapSize, const uint8_t* extra, size_t extraSize)
{
    SaveChecksums sums{};
    sums.mark = kSaveChecksumMark;
    sums.size = sizeof sums;
    uint8_t plain[kSaveHeaderSize];
    std::memcpy(plain, header, sizeof plain);
    std::memset(plain + kSaveChecksumOffset, 0, sizeof(SaveChecksums));
    sums.header = crc32Of(plain, sizeof plain);
    if (gameSize >= kGamePartHeaderSize) {
        sums.gameHead = crc32Of(game, kGamePartHeaderSize);
        const uint64_t a = get<uint32_t>(game, head::kLengthA), b = get<uint32_t>(game, head::kLengthB),
                       p = get<uint32_t>(game, head::kLengthP);
        if (kGamePartHeaderSize + a + b + p <= gameSize) {
            const uint8_t* at = game + kGamePartHeaderSize;
            sums.blockA = crc32Of(at, a);
            sums.blockB = crc32Of(at + a, b);
            sums.pool = crc32Of(at + a + b, p);
        }
    }
    sums.map = crc32Of(map, mapSize);
    sums.extra = extraSize != 0 ? crc32Of(extra, extraSize) : 0;
    return sums;
}

// Which block of a saved-game image its checksums find damaged; nothing when they are all
// right, or when the file has none (written before them). Parts that lie outside the file
// are left to the reading, which refuses them.
const char* damagedSaveBlock(const uint8_t* image, size_t size)
{
    if (size < kSaveHeaderSize)
        return nullptr;
    const uint8_t* stored = image + kSaveChecksumOffset;
    if (std::all_of(stored, stored + sizeof(SaveChecksums), [](uint8_t b) { return b == 0; }))
        return nullptr;
    SaveChecksums file;
    std::memcpy(&file, stored, sizeof file);
    if (file.mark != kSaveChecksumMark || file.size != sizeof file)
        return "its checksum block is damaged";
    SaveDescriptor d;
    std::memcpy(&d, image, sizeof d);
    const bool partsInside = d.gameOffset >= kSaveHeaderSize && d.mapOffset > d.gameOffset && d.mapOffset < size &&
                             (d.extraOffset == 0 || (d.extraOffset >= d.mapOffset && d.extraOffset <= size));
    const size_t mapEnd = partsInside && d.extraOffset != 0 ? d.extraOffset : size;
    const SaveChecksums now =
        partsInside ? saveChecksums(image, image + d.gameOffset, d.mapOffset - d.gameOffset, image + d.mapOffset,
                                    mapEnd - d.mapOffset, image + mapEnd, size - mapEnd)
                    : saveChecksums(image, nullptr, 0, nullptr, 0, nullptr, 0);
    if (now.header != file.header)
        return "the checksum of its header does not match";
    if (!partsInside)
        return nullptr;
    if (now.gameHead != file.gameHead)
        return "the checksum of its game part's head does not match";
    if (now.blockA != file.blockA)
        return "the checksum of its region block does not match";
    if (now.blockB != file.blockB)
        return "the checksum of its unit and record block does not match";
    if (now.pool != file.pool)
        return "the checksum of its text pool does not match";
    if (now.map != file.map)
        return "the checksum of its map part does not match";
    if (now.extra != file.extra)
        return "the checksum of its extra region records does not match";
    return nullptr;
}

// The 64-byte image of a route followed by its steps.
std::vector<uint8_t> pathImage(const HexPath& path)
{
    std::vector<uint8_t> image(kHexPathImageSize + size_t(std::max(path.stepCount, 0)), 0);
    put(image.data(), 0, path.start);
    put(image.data(), 4, path.goal);
    std::memcpy(image.data() + 8, path.waypoints, sizeof path.waypoints);
    put(image.data(), 40, path.current);
    put(image.data(), 44, path.stepIndex);
    put(image.data(), 48, path.stepCount);
    put(image.data(), 52, path.waypointIndex);
    put(image.data(), kHexPathFlagsOffset, path.flags);
    if (path.stepCount > 0 && path.steps)
        std::memcpy(image.data() + kHexPathImageSize, path.steps, size_t(path.stepCount));
    return image;
}

// A route from the pool; none for offset 0. False when it does not fit the pool.
bool readPath(SaveIn& in, uint32_t offset, std::unique_ptr<HexPath>& path)
{
    if (offset == 0)
        return true;
    const uint8_t* image = in.data(offset, kHexPathImageSize);
    if (!image)
        return false;
    auto made = std::make_unique<HexPath>();
    made->start = get<uint32_t>(image, 0);
    made->goal = get<uint32_t>(image, 4);
    std::memcpy(made->waypoints, image + 8, sizeof made->waypoints);
    made->current = get<uint32_t>(image, 40);
    made->stepIndex = get<int32_t>(image, 44);
    made->stepCount = get<int32_t>(image, 48);
    made->waypointIndex = get<int32_t>(image, 52);
    made->flags = get<uint32_t>(image, kHexPathFlagsOffset);
    if (made->stepCount < 0 || made->stepIndex < 0 || made->stepIndex > made->stepCount ||
        made->waypointIndex < 0 || made->waypointIndex >= kPathWaypoints)
        return false;
    if (made->stepCount > 0) {
        const uint64_t at = uint64_t(offset) + kHexPathImageSize;
        const uint8_t* steps = at <= UINT32_MAX ? in.data(uint32_t(at), size_t(made->stepCount)) : nullptr;
        if (!steps)
            return false;
        made->steps = new uint8_t[size_t(made->stepCount)];
        std::memcpy(made->steps, steps, size_t(made->stepCount));
    }
    path = std::move(made);
    return true;
}

// A unit read from the file, not yet in the world.
struct StagedUnit {
    std::unique_ptr<CUnitList> unit;
    UnitImageLinks links;
    std::string name;
    std::unique_ptr<HexPath> path, path2;
};

// A type-table record with its texts.
template <class Record, size_t Texts>
struct StagedRecord {
    Record record{};
    std::array<std::string, Texts> texts;
};

// The staged units' places by id: a table over the id range when the ids are dense (as a
// session gives them), else the ids in order, searched by halving.
class UnitIdIndex {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // False when two units share an id.
    bool build(const std::vector<uint32_t>& ids)
    {
        table_.clear();
        sorted_.clear();
        sorted_.reserve(ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            sorted_.emplace_back(ids[i], uint32_t(i));
        if (!std::is_sorted(sorted_.begin(), sorted_.end()))
            std::sort(sorted_.begin(), sorted_.end());
        for (size_t i = 1; i < sorted_.size(); ++i)
            if (sorted_[i].first == sorted_[i - 1].first)
                return false;
        if (sorted_.empty())
            return true;
        first_ = sorted_.front().first;
        const uint64_t range = uint64_t(sorted_.back().first) - first_ + 1;
        if (range <= 4 * uint64_t(sorted_.size()) + 65536) {
            table_.assign(size_t(range), kNone);
            for (const auto& [id, place] : sorted_)
                table_[id - first_] = place;
            sorted_.clear();
            sorted_.shrink_to_fit();
        }
        return true;
    }
    // The place of the unit with this id; kNone when no unit has it.
    uint32_t find(uint32_t id) const
    {
        if (!table_.empty())
            return id >= first_ && id - first_ < table_.size() ? table_[id - first_] : kNone;
        const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), id,
                                         [](const auto& entry, uint32_t key) { return entry.first < key; });
        return it != sorted_.end() && it->first == id ? it->second : kNone;
    }

private:
    std::vector<uint32_t> table_;
    uint32_t first_ = 0;
    std::vector<std::pair<uint32_t, uint32_t>> sorted_;
};

// Everything a saved game's game part holds, read and checked, not yet in the world.
struct StagedGame {
    WorldState state{};
    uint32_t fingerprint = 0;
    bool hasSetupTail = false;
    uint8_t setupTail[kSetupTailSize]{};
    std::array<std::string, 4> setupTexts;
    std::vector<uint8_t> market;
    std::vector<std::unique_ptr<Region>> regions;
    std::vector<std::array<std::string, 3>> regionTexts;
    bool regionsOnly = false;
    uint32_t hexCount = 0;
    bool network = false;   // saved during a network session (the head's flag word, bit 0)

    std::vector<StagedUnit> units;
    std::vector<LoanFields> loans;
    std::vector<std::pair<GameCommand, CommandData>> commands;
    std::vector<SaveCommit> commits;
    std::vector<StagedRecord<PersonRecord, 2>> persons;
    std::vector<StagedRecord<UnitType, 2>> unitTypes;
    std::vector<StagedRecord<Technology, 2>> technologies;
    std::vector<StagedRecord<TerrainType, 1>> terrainTypes;
    std::vector<std::pair<uint32_t, RawProduction>> rawProduction;
    std::vector<uint32_t> rawProductionDropped;   // types that may have none: their blocks left out

    bool hasExtension = false;
    // The schedule arrays that held units: table, region, category and the entries with
    // a unit's place in `units` plus one in place of its handle (0: none).
    struct StagedSchedule {
        uint8_t table = 0, region = 0, category = 0;
        std::vector<UnitScheduleEntry> entries;
    };
    std::vector<StagedSchedule> schedules;
    bool hasSchedules = false;
    std::vector<std::pair<uint32_t, uint8_t>> formations;   // unit id, formation number
    struct StagedContinent {
        uint8_t number = 0;
        std::string name;
        int16_t labelX = 0, labelY = 0;
    };
    std::vector<StagedContinent> continents;
    std::unique_ptr<SentOffer[]> sentOffers;
    uint32_t sentOfferNext = 0, offerLoanCounter = 0;
    std::unique_ptr<float[]> effects;
    std::vector<uint32_t> technologyFlags;
    std::vector<float> researchFactor;
    std::vector<uint8_t> regionSettings;
    uint8_t localGovType = 0;
    std::array<std::string, kKindEntries> kindNames;
    std::array<uint32_t, kKindEntries> kindFlags{};
    std::vector<std::pair<uint16_t, uint8_t>> mergedIds;
    std::vector<std::pair<uint32_t, uint32_t>> hexHeads;   // hex index, first unit's place in `units`
                                                           // (its id until the units are read)
    UnitIdIndex unitIds;                                   // the units' places by id
};

// A region record of an earlier layout: its special programmes' orders and requests join
// what the operations page's commands put in the per-category bytes (the days' passes read
// them there); layout 0 kept them in the bytes the missile settings share, which keep what
// the missile settings' commands wrote there.
void upgradeRegionLayout(Region& region, uint32_t layout)
{
    for (RegionBlock* block : {&region.immediate, &region.simulated}) {
        const uint8_t* orders = layout == 0 ? block->autoBuildLevels : block->formerProgrammeOrders;
        const uint8_t requests = layout == 0 ? block->platformPermission : block->formerProgrammeRequests;
        for (int i = 0; i < 3; ++i)
            block->categoryBytes[i] = uint8_t(std::min(int(block->categoryBytes[i]) + int(orders[i]), 255));
        block->categoryBytes[kProgrammeRequestEntry] |= uint8_t(requests & 0x7);
        std::memset(block->formerProgrammeOrders, 0, sizeof block->formerProgrammeOrders);
        block->formerProgrammeRequests = 0;
    }
}

// Block A: the world market and every region.
HRESULT readBlockA(const RawBytes& a, uint32_t highest, uint32_t layout, SaveIn& pool, StagedGame& game)
{
    const size_t expected = kWorldMarketSize + size_t(highest + 1) * sizeof(Region);
    if (a.size() != expected)
        return refuse("the region block does not match the region count");
    game.market.assign(a.begin(), a.begin() + kWorldMarketSize);
    std::vector<uint8_t> seen(kRegionIds, 0);
    game.regions.resize(highest + 1);
    game.regionTexts.resize(highest + 1);
    for (uint32_t i = 0; i <= highest; ++i) {
        auto region = std::make_unique<Region>();
        std::memcpy(static_cast<void*>(region.get()), a.data() + kWorldMarketSize + size_t(i) * sizeof(Region),
                    sizeof(Region));
        if (i > 0 && region->status == kRegionEmpty && region->id == 0)
            continue;   // an empty index
        if (region->id >= kRegionIds || seen[region->id])
            return refuse("a region id is out of range or used twice");
        if (region->index != i)
            return refuse("a region record does not carry its index");
        if (layout < head::kRegionLayoutNow)
            upgradeRegionLayout(*region, layout);
        seen[region->id] = 1;
        auto& texts = game.regionTexts[i];
        if (!pool.text(region->regionname, texts[0]))
            return refuse("a region name lies outside the text pool");
        if (!(region->simulated.policyFlags & kPolicyStarted) &&
            (!pool.text(region->worldavail, texts[1]) || !pool.text(region->armsavail, texts[2])))
            return refuse("a region text lies outside the text pool");
        game.regions[i] = std::move(region);
    }
    if (!game.regions[0])
        return refuse("the world region is missing");
    return S_OK;
}

// Places for unit records, taken a few at a time (the record blocks' lock once for them all:
// the unit ranges take them side by side) and fetched a few units ahead, since a place is
// most often one a freed record left, long out of the caches. A record is made in its place
// only once its image's id has been checked; places left unused go back.
class RecordPlaces {
public:
    static constexpr size_t kBatch = 16, kAhead = 4;
    explicit RecordPlaces(size_t count) : left_(count) {}
    ~RecordPlaces()
    {
        for (; used_ < filled_; ++used_)
            CUnitList::operator delete(places_[used_], sizeof(CUnitList));
    }
    RecordPlaces(const RecordPlaces&) = delete;
    RecordPlaces& operator=(const RecordPlaces&) = delete;
    // The next unit's record.
    std::unique_ptr<CUnitList> make()
    {
        if (used_ == filled_)
            refill();
        if (used_ + kAhead < filled_)
            fetch(places_[used_ + kAhead]);
        return std::unique_ptr<CUnitList>(::new (places_[used_++]) CUnitList());
    }

private:
    static void fetch(const void* place)
    {
        for (size_t line = 0; line < sizeof(CUnitList); line += 64)
            __builtin_prefetch(static_cast<const char*>(place) + line, 1);
    }
    void refill()
    {
        const size_t count = std::min(kBatch, std::max<size_t>(left_, 1));
        CUnitList::takePlaces(places_.data(), count);
        left_ -= std::min(left_, count);
        filled_ = count;
        used_ = 0;
        for (size_t i = 0; i < count && i < kAhead; ++i)
            fetch(places_[i]);
    }
    size_t left_;
    size_t used_ = 0, filled_ = 0;
    std::array<void*, kBatch> places_{};
};

// Reads the unit images [first, end) into their staged units (each unit's record made once
// its id has been checked) and their ids; the place of the first bad image and what was
// wrong, else `end`. A range stops early once a range before it has found a bad image
// (`firstBad`, the lowest place found bad so far), so that the refusal still names the
// first bad image in the block.
struct UnitRangeRead {
    size_t at;
    const char* why = nullptr;
};
UnitRangeRead readUnitRange(const uint8_t* images, size_t first, size_t end, const SaveIn& poolView,
                            std::vector<StagedUnit>& units, std::vector<uint32_t>& ids,
                            std::atomic<size_t>& firstBad)
{
    SaveIn pool = poolView;
    const auto bad = [&firstBad](size_t at, const char* why) {
        size_t known = firstBad.load();
        while (at < known && !firstBad.compare_exchange_weak(known, at)) {
        }
        return UnitRangeRead{at, why};
    };
    // A writer gives its units in id order, so ids that climb cannot repeat; from the first
    // one that does not climb on, the range keeps the ids it has read in a set. A file of
    // one unit image repeated is refused at its second unit, not after the last.
    bool climbing = true;
    std::unordered_set<uint32_t> seen;
    RecordPlaces places(end - first);
    for (size_t i = first; i < end; ++i) {
        if (i > firstBad.load(std::memory_order_relaxed))
            return {i};   // a range before this one was refused: what follows does not count
        const auto& image = *reinterpret_cast<const uint8_t(*)[kUnitImageSize]>(images + i * kUnitImageSize);
        const uint32_t id = get<uint32_t>(image, unit_image::kId);
        if (climbing && i > first && id <= ids[i - 1]) {
            if (id == ids[i - 1])
                return bad(i, "two units have one id");
            climbing = false;
            seen.insert(ids.begin() + ptrdiff_t(first), ids.begin() + ptrdiff_t(i));
        }
        if (!climbing && !seen.insert(id).second)
            return bad(i, "two units have one id");
        ids[i] = id;
        StagedUnit& staged = units[i];
        staged.unit = places.make();
        if (!readUnitImage(*staged.unit, image, staged.links))
            return bad(i, "a unit has an unknown type");
        if (!pool.text(get<uint32_t>(image, unit_image::kName), staged.name) ||
            !readPath(pool, get<uint32_t>(image, unit_image::kPath), staged.path) ||
            !readPath(pool, get<uint32_t>(image, unit_image::kPath2), staged.path2))
            return bad(i, "a unit's name or route lies outside the text pool");
    }
    return {end};
}

// The unit images [from, to) of block B (`images` is the block's start), read while the
// records after them are: many in a few ranges at once, a few on one more thread. Each
// unit's record is made as its image is read; `units` and `ids` hold a place for each.
// finish() waits for them and tells what was wrong with the first bad image, as a reading
// in order would. A range that runs out of memory counts as a bad image.
class UnitImageReading {
public:
    UnitImageReading(const uint8_t* images, size_t from, size_t to, const SaveIn& poolView,
                     std::vector<StagedUnit>& units, std::vector<uint32_t>& ids)
    {
        constexpr size_t kUnitsPerRange = 32768, kMostRanges = 3;
        const size_t count = to - from;
        const size_t ranges = std::clamp<size_t>(count / kUnitsPerRange, 1, kMostRanges);
        for (size_t r = 0; r < ranges && count != 0; ++r) {
            const size_t first = from + count * r / ranges, end = from + count * (r + 1) / ranges;
            ranges_.push_back(std::async(std::launch::async, [=, this, &units, &ids] {
                try {
                    return readUnitRange(images, first, end, poolView, units, ids, firstBad_);
                } catch (const std::bad_alloc&) {
                    return UnitRangeRead{first, kOutOfMemory};
                }
            }));
        }
    }
    UnitImageReading(const UnitImageReading&) = delete;
    UnitImageReading& operator=(const UnitImageReading&) = delete;
    ~UnitImageReading() { finish(); }

    // Nothing when every image was good.
    const char* finish()
    {
        for (auto& range : ranges_)
            if (range.valid()) {
                UnitRangeRead read{0};
                try {
                    read = range.get();
                } catch (const std::exception&) {
                    read.why = kOutOfMemory;
                }
                if (!why_)
                    why_ = read.why;
            }
        return why_;
    }

private:
    std::vector<std::future<UnitRangeRead>> ranges_;
    std::atomic<size_t> firstBad_{SIZE_MAX};
    const char* why_ = nullptr;
};

// What a real game makes, measured on the generated stress world (1,024 x 512 hexes, 160
// regions) saved after 1, 5, 30 and 1,097 days (its whole game, to the victory date) and
// sampled while its first 10 days ran, and on the bundled world saved after a year. A file
// may claim far more, not without end, and the writer holds a game to the same bounds (a game
// played on past its end may reach one: its save then fails and says why):
// - units: at most 0.056 a hex of the map (the stress world's 22,500 to 23,800 on 524,288
//   hexes in its first month, 29,385 at its end; the bundled world's 934 on 32,768, 0.029):
//   one for every two hexes, and kUnitsBeyondMap beyond them for a small map's crowd;
// - loans: 1,908 on the stress world after a day, 2,267 after 30, 8,010 at its end (a closed
//   loan stays on the list: some 12 more a day in the first month, 5.6 a day over the three
//   years). The longest game length a set-up gives, ten years, comes to some 22,000 at that
//   pace; kMostSavedLoans lies over a century of it beyond the start;
// - queued commands: at most 238 while the stress world ran (a save's own queue is mostly empty);
// - the records the head does not count (news, research, news templates, treaty tables, events,
//   the closing records and the computer players' own): 0.7 MB on the stress world, 0.3 MB on
//   the bundled one.
constexpr uint64_t kHexesPerUnit = 2;
constexpr uint64_t kUnitsBeyondMap = 65536;
constexpr uint64_t kUncountedRecords = uint64_t(32) << 20;
constexpr uint64_t kMostTechnologies = 65536;
constexpr uint64_t kMostListRecords = 1u << 20;   // other writers' records, passed over (ours write none)

// The records of block B that the game part's head counts, in the order they stand in the
// block, with the parts always there between them (`countAt` kOnce): what one takes there,
// what the block holds elsewhere for each (a unit's hex list head, schedule entry and
// formation; a unit type's raw-production block), the most a file may claim, and what a
// refusal says. Every count is held to them before block B is decompressed, and the units
// again to the map once that is known.
constexpr size_t kOnce = SIZE_MAX;
// The writer holds a game to the same bounds and says what it holds too much of (`what`).
struct CountedRecords {
    size_t countAt;
    uint64_t bytes;
    uint64_t alongside;
    uint64_t most;
    const char* tooMany;
    const char* pastBlock;
    const char* what;
};
constexpr CountedRecords kBlockBCounts[] = {
    {head::kUnitCount, kUnitImageSize, 8 + sizeof(UnitScheduleEntry) + 5, kMaxSavedUnits,
     "it claims more units than its map can hold", "the unit count runs past the block", "units"},
    {head::kLoanCount, kLoanImageSize, 0, kMostSavedLoans, "it claims more loans than a game makes",
     "the loan count runs past the block", "loans (closed ones among them)"},
    {head::kCommandCount, kGameCommandSize, 0, kMostSavedCommands, "it claims more queued commands than a game makes",
     "the command count runs past the block", "queued commands"},
    {kOnce, kCellListCounts * 4, 0, 1, nullptr, "the list counts run past the block", nullptr},
    {head::kPersonCount, sizeof(PersonRecord), 0, kPersonRecords, "the person records do not fit",
     "the person records do not fit", "persons"},
    {head::kUnitTypeCount, sizeof(UnitType), 4 + sizeof(RawProduction), kUnitTypeSlots, "the unit types do not fit",
     "the unit types do not fit", "unit types"},
    {head::kTechCount, sizeof(Technology), 0, kMostTechnologies, "the technologies do not fit",
     "the technologies do not fit", "technologies"},
    {head::kTerrainCount, sizeof(TerrainType), 0, kTerrainTypeSlots, "the terrain types do not fit",
     "the terrain types do not fit", "terrain types"},
    {head::kListRecordCount, kListEntrySize, 0, kMostListRecords, "the list records run past the block",
     "the list records run past the block", "list records"},
    {kOnce, kListEntries * kListEntrySize, 0, 1, nullptr, "the list records run past the block", nullptr},
};

// Why the counts of a game part's head cannot be right for a block B of `blockSize` bytes:
// the first, in the block's order, that claims more than a file may or whose records run past
// the block; nothing when they all fit.
const char* blockBCountsMisfit(const uint8_t* part, uint64_t blockSize)
{
    uint64_t least = 0;
    for (const CountedRecords& r : kBlockBCounts) {
        const uint64_t count = r.countAt == kOnce ? 1 : get<uint32_t>(part, r.countAt);
        if (count > r.most)
            return r.tooMany;
        least += count * r.bytes;
        if (least > blockSize)
            return r.pastBlock;
    }
    return nullptr;
}

// The most block B can hold for the counts in the game part's head (each no more than a file
// may claim, the units no more than `mostUnits`): their records with what the block holds
// alongside them, and the records the head does not count at most kUncountedRecords.
uint64_t blockBBound(const uint8_t* part, uint64_t mostUnits)
{
    uint64_t most = kUncountedRecords;
    for (const CountedRecords& r : kBlockBCounts) {
        const uint64_t count = r.countAt == kOnce ? 1
                                                  : std::min<uint64_t>(get<uint32_t>(part, r.countAt),
                                                                       r.countAt == head::kUnitCount ? mostUnits : r.most);
        most += count * (r.bytes + r.alongside);
    }
    return most;
}

// Why the reader would refuse the game part whose head is `part`, with a block B of
// `blockSize` bytes and a text pool of `poolSize` over a map of `mapHexes`, by the bounds
// above, said as what the game holds; empty when it reads. The writer asks it of every game
// part it builds, so that no save writes a file its own loader calls damaged.
std::string unsavableWhy(const uint8_t* part, uint64_t blockSize, uint64_t poolSize, uint64_t mapHexes)
{
    const uint64_t mostUnits = mostSavedUnits(mapHexes);
    for (const CountedRecords& r : kBlockBCounts) {
        if (r.countAt == kOnce)
            continue;
        const uint64_t count = get<uint32_t>(part, r.countAt), most = r.countAt == head::kUnitCount ? mostUnits : r.most;
        if (count > most)
            return "it holds " + std::to_string(count) + " " + r.what + ", more than a saved game carries (" +
                   std::to_string(most) + ")";
    }
    const uint64_t largestB = std::min<uint64_t>(kMaxBlockSize, blockBBound(part, mostUnits));
    if (blockSize > largestB)
        return "its records take " + std::to_string(blockSize >> 20) + " MB, more than a saved game carries (" +
               std::to_string(largestB >> 20) + " MB)";
    if (poolSize > kMaxTextPool)
        return "its names, routes and texts take " + std::to_string(poolSize >> 20) +
               " MB, more than a saved game carries (" + std::to_string(kMaxTextPool >> 20) + " MB)";
    return {};
}

// The records after the unit images. The hex unit lists and the schedule entries keep the
// unit ids they name, checked once the units are read.
HRESULT readBlockBRecords(SaveIn& in, const uint8_t* headBytes, StagedGame& game)
{
    uint32_t count = get<uint32_t>(headBytes, head::kLoanCount);
    if (size_t(count) * kLoanImageSize > in.remaining())
        return refuse("the loan count runs past the block");
    game.loans.resize(count);
    for (LoanFields& loan : game.loans) {
        uint8_t image[kLoanImageSize];
        in.bytes(image, sizeof image);
        std::memcpy(&loan, image + kLoanFieldsOffset, sizeof loan);
    }

    count = get<uint32_t>(headBytes, head::kCommandCount);
    if (size_t(count) * kGameCommandSize > in.remaining())
        return refuse("the command count runs past the block");
    for (uint32_t i = 0; i < count; ++i) {
        GameCommand command;
        in.value(command);
        CommandData data;
        if (command.dataLength > kMaxCommandData)
            return refuse("a command's data block is too long");
        if (command.dataLength != 0) {
            const uint8_t* bytes = in.data(command.data, command.dataLength);
            if (!bytes)
                return refuse("a command's data block lies outside the text pool");
            data.assign(bytes, bytes + command.dataLength);
        }
        command.data = 0;
        game.commands.emplace_back(command, std::move(data));
    }

    for (SaveSection section : {kSaveNews, kSaveResearch})
        if (gSections[section].reader && !gSections[section].reader(in, game.commits))
            return refuse("a news or research record does not fit");

    // The per-cell lists: counts only, their items are not kept by this program.
    uint64_t cellItems = 0;
    for (uint32_t i = 0; i < kCellListCounts; ++i) {
        uint32_t n = 0;
        if (!in.value(n))
            return refuse("the list counts run past the block");
        cellItems += std::min<uint32_t>(n, 1u << 24);
    }
    if (size_t(cellItems) * 4 > in.remaining())
        return refuse("the list items run past the block");
    for (uint64_t i = 0; i < cellItems; ++i) {
        uint32_t skipped;
        in.value(skipped);
    }

    auto readRecords = [&in](auto& records, uint32_t n, size_t maxCount, auto textSlots) -> bool {
        using Staged = typename std::decay_t<decltype(records)>::value_type;
        if (n > maxCount || size_t(n) * sizeof(Staged::record) > in.remaining())
            return false;
        records.resize(n);
        for (Staged& staged : records) {
            if (!in.value(staged.record))
                return false;
            const auto slots = textSlots(staged.record);
            for (size_t t = 0; t < slots.size(); ++t)
                if (!in.text(*slots[t], staged.texts[t]))
                    return false;
        }
        return true;
    };
    if (!readRecords(game.persons, get<uint32_t>(headBytes, head::kPersonCount), kPersonRecords,
                     [](PersonRecord& r) { return std::array<uint32_t*, 2>{&r.firstName, &r.lastName}; }))
        return refuse("the person records do not fit");
    if (!readRecords(game.unitTypes, get<uint32_t>(headBytes, head::kUnitTypeCount), kUnitTypeSlots,
                     [](UnitType& r) { return std::array<uint32_t*, 2>{&r.name, &r.allowedRegions}; }))
        return refuse("the unit types do not fit");
    if (!readRecords(game.technologies, get<uint32_t>(headBytes, head::kTechCount), kMostTechnologies,
                     [](Technology& r) { return std::array<uint32_t*, 2>{&r.name, &r.description}; }))
        return refuse("the technologies do not fit");
    if (!readRecords(game.terrainTypes, get<uint32_t>(headBytes, head::kTerrainCount), kTerrainTypeSlots,
                     [](TerrainType& r) { return std::array<uint32_t*, 1>{&r.name}; }))
        return refuse("the terrain types do not fit");

    for (SaveSection section : {kSaveNewsTemplates, kSaveTreatyTables})
        if (gSections[section].reader && !gSections[section].reader(in, game.commits))
            return refuse("a news template or treaty table does not fit");

    const uint32_t listRecords = get<uint32_t>(headBytes, head::kListRecordCount);
    if (listRecords > kMostListRecords || size_t(listRecords + kListEntries) * kListEntrySize > in.remaining())
        return refuse("the list records run past the block");
    in.take(size_t(listRecords) * kListEntrySize);   // other writers' records, not kept here
    for (int i = 0; i < kKindEntries; ++i) {
        uint8_t entry[kListEntrySize];
        in.bytes(entry, sizeof entry);
        if (!in.text(get<uint32_t>(entry, 0), game.kindNames[size_t(i)]))
            return refuse("a kind name lies outside the text pool");
        game.kindFlags[size_t(i)] = get<uint32_t>(entry, 4);
    }

    if (gSections[kSaveScenarioEvents].reader && !gSections[kSaveScenarioEvents].reader(in, game.commits))
        return refuse("the scheduled events do not fit");

    // Our closing records, absent from files of other writers.
    uint32_t mark = 0;
    if (in.remaining() == 0)
        return in.ok() ? S_OK : refuse("block B is shorter than its records");
    if (!in.value(mark) || mark != kExtensionMark)
        return refuse("block B carries unknown records at its end");
    game.hasExtension = true;
    game.sentOffers = std::make_unique<SentOffer[]>(kSentOfferSlots);
    game.effects = std::make_unique<float[]>(size_t(kMaxRegions) * kEffectMultipliers);
    game.technologyFlags.resize(kMaxRegions);
    game.researchFactor.resize(kMaxRegions);
    game.regionSettings.resize(size_t(kMaxRegions) * 8);
    in.bytes(game.sentOffers.get(), sizeof(SentOffer) * kSentOfferSlots);
    in.value(game.sentOfferNext);
    in.value(game.offerLoanCounter);
    in.bytes(game.effects.get(), sizeof(float) * kMaxRegions * kEffectMultipliers);
    in.bytes(game.technologyFlags.data(), sizeof(uint32_t) * kMaxRegions);
    in.bytes(game.researchFactor.data(), sizeof(float) * kMaxRegions);
    in.bytes(game.regionSettings.data(), game.regionSettings.size());
    in.value(game.localGovType);
    uint32_t n = 0;
    if (!in.count(n, 3))
        return refuse("the merged region ids run past the block");
    for (uint32_t i = 0; i < n; ++i) {
        uint16_t id = 0;
        uint8_t index = 0;
        in.value(id);
        in.value(index);
        if (id >= kRegionIds || index >= game.regions.size() || !game.regions[index])
            return refuse("a merged region id names no region");
        game.mergedIds.emplace_back(id, index);
    }
    if (!in.count(n, 8) || n > game.hexCount)
        return refuse("the hex unit lists run past the block");
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t hex = 0, id = 0;
        in.value(hex);
        in.value(id);
        if (hex >= game.hexCount)
            return refuse("a hex unit list names no hex or no unit");
        game.hexHeads.emplace_back(hex, id);
    }
    if (!in.count(n, 4 + sizeof(RawProduction)))
        return refuse("the raw-production blocks run past the block");
    // A writer gives a type one block at most: a second one is refused, so that a file
    // cannot make the reader keep, or log, a block per entry.
    std::vector<bool> hasBlock(game.unitTypes.size(), false);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t type = 0;
        RawProduction block{};
        in.value(type);
        in.value(block);
        if (type >= game.unitTypes.size())
            return refuse("a raw-production block names no unit type");
        if (hasBlock[type])
            return refuse(("unit type " + std::to_string(type) + " (" + game.unitTypes[type].texts[0].substr(0, 60) +
                           ") has a second raw-production block")
                              .c_str());
        hasBlock[type] = true;
        // As the rules' reader does: only a type that may have raw production has a block.
        if (!(game.unitTypes[type].record.flags2 & kUnitTypeMayHaveRawProduction))
            game.rawProductionDropped.push_back(type);
        else
            game.rawProduction.emplace_back(type, block);
    }
    if (in.remaining() > 0 && gSections[kSaveComputerPlayers].reader &&
        !gSections[kSaveComputerPlayers].reader(in, game.commits))
        return refuse("the computer players' records do not fit");
    // The schedule tables, absent from older files: who is stepped when, and in what order.
    if (in.ok() && in.remaining() != 0) {
        if (!in.value(mark) || mark != kScheduleMark)
            return refuse("block B carries unknown records at its end");
        game.hasSchedules = true;
        if (!in.count(n, 8))
            return refuse("the schedule tables run past the block");
        // A writer gives each array of the three tables once at most.
        if (n > 3u * kScheduleRegions * kScheduleCategories)
            return refuse("it claims more schedule arrays than the tables hold");
        for (uint32_t i = 0; i < n; ++i) {
            StagedGame::StagedSchedule array;
            uint8_t pad = 0;
            uint32_t count = 0;
            in.value(array.table);
            in.value(array.region);
            in.value(array.category);
            in.value(pad);
            if (!in.count(count, sizeof(UnitScheduleEntry)))
                return refuse("a schedule array runs past the block");
            if (array.table >= 3 || array.category >= kScheduleCategories)
                return refuse("a schedule array names no table");
            array.entries.resize(count);
            in.bytes(array.entries.data(), sizeof(UnitScheduleEntry) * count);
            game.schedules.push_back(std::move(array));
        }
    }
    // The units' formations, absent from older files (their units then belong to none).
    if (in.ok() && in.remaining() != 0) {
        if (!in.value(mark) || mark != kFormationMark)
            return refuse("block B carries unknown records at its end");
        if (!in.count(n, 5) || n > get<uint32_t>(headBytes, head::kUnitCount))
            return refuse("the formations run past the block");
        for (uint32_t i = 0; i < n; ++i) {
            uint32_t id = 0;
            uint8_t formation = 0;
            in.value(id);
            in.value(formation);
            if (formation == 0 || formation > kLastFormation)
                return refuse("a unit's formation number is out of range");
            game.formations.emplace_back(id, formation);
        }
    }
    // The scenario's continents, absent from older files (their regions' groups then go by
    // number): a saved game names no scenario to read them from again.
    if (in.ok() && in.remaining() != 0) {
        if (!in.value(mark) || mark != kContinentMark)
            return refuse("block B carries unknown records at its end");
        if (!in.value(n))
            return refuse("the continents run past the block");
        if (n >= uint32_t(kContinentCount))
            return refuse("it claims more continents than there are numbers (15)");
        if (uint64_t(n) * 9 > in.remaining())
            return refuse("the continents run past the block");
        uint32_t numbered = 0;   // a bit for each continent number given
        for (uint32_t i = 0; i < n; ++i) {
            StagedGame::StagedContinent c;
            uint32_t name = 0;
            in.value(c.number);
            in.value(name);
            in.value(c.labelX);
            in.value(c.labelY);
            if (c.number == 0 || c.number >= kContinentCount)
                return refuse("a continent number is out of range");
            if (numbered & (1u << c.number))
                return refuse("two continents have one number");
            numbered |= 1u << c.number;
            if (!in.text(name, c.name))
                return refuse("a continent name lies outside the text pool");
            game.continents.push_back(std::move(c));
        }
    }
    if (!in.ok() || in.remaining() != 0)
        return refuse("block B does not end with its records");
    return S_OK;
}

// The ids of the hex unit lists and the schedule entries become places in game.units; false
// (refused) when one names no unit.
HRESULT placeUnitReferences(StagedGame& game)
{
    const UnitIdIndex& unitIds = game.unitIds;
    for (auto& [hex, unit] : game.hexHeads) {
        unit = unitIds.find(unit);
        if (unit == UnitIdIndex::kNone)
            return refuse("a hex unit list names no hex or no unit");
    }
    for (StagedGame::StagedSchedule& array : game.schedules)
        for (UnitScheduleEntry& e : array.entries) {
            if (e.unit == 0)
                continue;
            const uint32_t place = unitIds.find(e.unit);
            if (place == UnitIdIndex::kNone)
                return refuse("a schedule entry names no unit");
            e.unit = place + 1;
        }
    return S_OK;
}

// Block B in the order the writer keeps (see saveGame): the unit images, then the records
// after them. The images from `read` on are read while the records after them are; those
// before it were read as the steps of the block's decompression completed them, and `ids`
// holds their ids.
HRESULT readBlockB(SaveIn& in, const uint8_t* headBytes, StagedGame& game, std::vector<uint32_t>& ids, size_t read)
{
    const uint32_t unitCount = get<uint32_t>(headBytes, head::kUnitCount);
    if (size_t(unitCount) * kUnitImageSize > in.remaining())
        return refuse("the unit count runs past the block");
    const uint8_t* images = in.take(size_t(unitCount) * kUnitImageSize);
    game.units.resize(unitCount);
    ids.resize(unitCount);
    UnitImageReading units(images, read, unitCount, in, game.units, ids);
    const HRESULT records = readBlockBRecords(in, headBytes, game);
    // A bad unit image comes first in the block, so its refusal is the one that counts.
    if (const char* why = units.finish())
        return why == kOutOfMemory ? refuseMemory() : refuse(why);
    if (failed(records))
        return records;
    if (!game.unitIds.build(ids))
        return refuse("two units have one id");
    return placeUnitReferences(game);
}

// Block B decompresses at once when it is no larger than this (a big world's is some 17 MB):
// on a second thread beside the map part, before the map part has been checked. A larger one,
// or one whose size is not recorded, waits for the map part, whose hexes bound it, and
// decompresses in steps, this the first.
constexpr size_t kBlockBFirstStep = size_t(32) << 20;

// Decompresses block B in steps and reads the unit images each step completes (making their
// records), so that a bad one refuses the file before the block is decompressed further: each
// step decompresses a start of the block four times as long as the last (from its beginning:
// the decompressor does not resume) into fresh room, the last step the whole block (of its
// recorded size, else found by the limit growing up to `largest`). The images the last step
// completes are left to readBlockB, to be read beside the records after them; `read` tells how
// many were read here, with their ids in `ids`.
HRESULT decompressInSteps(const uint8_t* src, size_t srcLength, size_t recorded, size_t largest, uint32_t unitCount,
                          const SaveIn& poolView, RawBytes& out, StagedGame& game, std::vector<uint32_t>& ids,
                          size_t& read)
{
    const size_t whole = recorded != 0 ? recorded : largest;
    const size_t imagesEnd = size_t(unitCount) * kUnitImageSize;
    for (size_t limit = std::min(whole, kBlockBFirstStep);; limit = std::min(whole, limit * 4)) {
        out = RawBytes();   // the last step's room goes before the next one's is taken
        out.resize(limit);
        lzo_uint length = limit;
        const int result = lzo1x_decompress_safe(src, srcLength, out.data(), &length, nullptr);
        if (result == LZO_E_OK) {
            if (recorded != 0 && length != recorded)
                return refuse("block B does not decompress to its size");
            out.resize(length);
            return S_OK;
        }
        if (result != LZO_E_OUTPUT_OVERRUN || limit >= whole)
            return refuse(recorded != 0 ? "block B does not decompress to its size" : "block B does not decompress");
        const size_t complete = std::min<size_t>(std::min<size_t>(length, limit), imagesEnd) / kUnitImageSize;
        if (complete > read) {
            game.units.resize(complete);
            ids.resize(complete);
            UnitImageReading units(out.data(), read, complete, poolView, game.units, ids);
            if (const char* why = units.finish())
                return why == kOutOfMemory ? refuseMemory() : refuse(why);
            read = complete;
        }
    }
}

// The map part's hex count, known once the map part decoding beside the game part has been
// checked (its header against its own hex block, and the rest of it): E_FAIL, refused with
// why, when the map part is bad. Blocks until then.
using CheckedMapHexes = std::function<HRESULT(uint64_t& hexes)>;

// Reads and checks a game part; nothing of the world changes. The whole reading takes the
// bound on block B from `mapHexes`; a reading of the head and regions only has none.
HRESULT readGamePartWithin(const uint8_t* part, size_t size, const CheckedMapHexes* mapHexes, StagedGame& game,
                           SavePoolBudget& budget)
{
    const bool regionsOnly = mapHexes == nullptr;
    if (!lzoReady())
        return refuse("the decompressor did not start");
    if (size < kGamePartHeaderSize)
        return refuseShort("the game part is shorter than its header");
    const uint32_t version = get<uint32_t>(part, head::kVersion);
    if (version < kSaveVersionOldest || version > kSaveVersion)
        return refuse("the game part's version is not 200..210");
    std::memcpy(&game.state, part, kWorldStateSize);
    game.fingerprint = get<uint32_t>(part, head::kFingerprint);
    const uint32_t highest = game.state.highestRegionIndex;
    if (highest >= uint32_t(kMaxRegions))
        return refuse("the highest region index is out of range");
    if (get<uint32_t>(part, head::kBlockA) != kGamePartHeaderSize)
        return refuse("block A does not follow the header");
    const uint64_t lengthA = get<uint32_t>(part, head::kLengthA), lengthB = get<uint32_t>(part, head::kLengthB),
                   lengthP = get<uint32_t>(part, head::kLengthP);
    const uint32_t poolSize = get<uint32_t>(part, head::kPoolSize);
    if (kGamePartHeaderSize + lengthA + lengthB + lengthP > size)
        return refuseShort("the blocks run past the end of the file");
    if (poolSize > kMaxTextPool || poolSize == 0)
        return refuse("the text pool size is out of range");
    game.hexCount = get<uint32_t>(part, head::kHexCount);
    game.network = (get<uint32_t>(part, head::kFlagWord) & 1u) != 0;
    if (game.hexCount > kMaxMapHexes)
        return refuse("the hex count is out of range");

    // Our reserved bytes: the world-state bytes under the head's fields and the set-up tail.
    if (get<uint32_t>(part, head::kMark) == head::kMarkValue) {
        std::memcpy(reinterpret_cast<uint8_t*>(&game.state) + head::kStateFrom, part + head::kStateBytes,
                    head::kStateTo - head::kStateFrom);
        game.state.dayFlags = get<uint32_t>(part, head::kDayFlags);
        game.hasSetupTail = true;
        std::memcpy(game.setupTail, part + head::kSetupTail, kSetupTailSize);
    }
    game.state.version = version;

    const uint8_t* blockA = part + kGamePartHeaderSize;
    const uint8_t* blockB = blockA + lengthA;
    const uint8_t* blockP = blockB + lengthB;

    // Block B's size: as our writer records it, which the block must fill exactly; a file
    // without it is decompressed with a growing limit and must end inside it. A run of
    // output costs at least one byte of input per 255 bytes, and a little more at its
    // start: a recorded size beyond that cannot be right, nor one with no room for the
    // records the head counts (each count held to what a file may claim), nor (below, once
    // the map part is known) one beyond what those counts can fill.
    const uint32_t recorded = get<uint32_t>(part, head::kMark) == head::kMarkValue ? get<uint32_t>(part, head::kBlockBSize) : 0;
    const uint32_t unitCount = get<uint32_t>(part, head::kUnitCount);
    if (recorded > kMaxBlockSize || recorded > uint64_t(lengthB) * 256 + 1024)
        return refuse("block B's recorded size is out of range");
    if (!regionsOnly)
        if (const char* why = blockBCountsMisfit(part, recorded != 0 ? recorded : UINT64_MAX))
            return refuse(why);
    // A block of a known size small enough to go ahead of the map part decompresses on a
    // second thread while the pool and block A are read; any other in steps once the map part
    // has bounded it (below).
    const bool decompressAtOnce = !regionsOnly && recorded != 0 && recorded <= kBlockBFirstStep;
    LentBlocks lent;
    RawBytes &pool = lent.pool, &a = lent.a, &out = lent.b;
    std::future<bool> blockBRead;
    if (decompressAtOnce)
        blockBRead = std::async(std::launch::async, [&] { return decompress(blockB, lengthB, out, recorded); });
    const auto waitForBlockB = [&] { return !blockBRead.valid() || blockBRead.get(); };

    if (!decompress(blockP, lengthP, pool, poolSize)) {
        waitForBlockB();
        return refuse("the text pool does not decompress to its size");
    }
    SaveIn poolView(nullptr, 0, pool.data(), pool.size(), &budget);
    for (size_t t = 0; t < game.setupTexts.size() && game.hasSetupTail; ++t)
        if (!poolView.text(get<uint32_t>(part, head::kSetupTexts + 4 * t), game.setupTexts[t])) {
            waitForBlockB();
            return refuse("a set-up text lies outside the text pool");
        }
    if (!decompress(blockA, lengthA, a, kWorldMarketSize + size_t(highest + 1) * sizeof(Region))) {
        waitForBlockB();
        return refuse("the region block does not decompress to its size");
    }
    const uint32_t layout = get<uint32_t>(part, head::kMark) == head::kMarkValue ? get<uint32_t>(part, head::kRegionLayout) : 0;
    if (layout > head::kRegionLayoutNow) {
        waitForBlockB();
        return refuse("the region records are of a later layout");
    }
    if (const HRESULT r = readBlockA(a, highest, layout, poolView, game); failed(r)) {
        waitForBlockB();
        return r;
    }
    game.regionsOnly = regionsOnly;
    if (regionsOnly) {
        lent.keep = true;
        return S_OK;
    }

    // Block B holds no more units than the world of the file's map can: the bound on its
    // size, and on the decompression it costs, follows from the map part once that is
    // known sound.
    uint64_t hexes = 0;
    if (const HRESULT r = (*mapHexes)(hexes); failed(r)) {
        waitForBlockB();
        return r;
    }
    const uint64_t mostUnits = mostSavedUnits(hexes);
    const uint64_t largestB = std::min<uint64_t>(kMaxBlockSize, blockBBound(part, mostUnits));
    if (unitCount > mostUnits || recorded > largestB) {
        waitForBlockB();
        return refuse(unitCount > mostUnits ? "it claims more units than its map can hold"
                                            : "block B's recorded size is out of range");
    }
    std::vector<uint32_t> ids;
    size_t read = 0;
    if (decompressAtOnce) {
        if (!waitForBlockB())
            return refuse("block B does not decompress to its size");
    } else if (const HRESULT r = decompressInSteps(blockB, lengthB, recorded, largestB, unitCount, poolView, out, game,
                                                   ids, read);
               failed(r)) {
        return r;
    }
    if (recorded == 0)
        if (const char* why = blockBCountsMisfit(part, out.size()))
            return refuse(why);
    SaveIn in(out.data(), out.size(), pool.data(), pool.size(), &budget);
    const HRESULT result = readBlockB(in, part, game, ids, read);
    lent.keep = succeeded(result);
    return result;
}

// Reads and checks a game part; nothing of the world changes. Running out of memory on the
// way refuses the file, as does a file whose records take more from its text pool than it
// holds (twice over, for writers that share a text between records).
HRESULT readGamePart(const uint8_t* part, size_t size, const CheckedMapHexes* mapHexes, StagedGame& game)
{
    const uint32_t poolSize = size >= kGamePartHeaderSize ? get<uint32_t>(part, head::kPoolSize) : 0;
    SavePoolBudget budget(2 * uint64_t(poolSize) + (1u << 20));
    HRESULT result;
    try {
        result = readGamePartWithin(part, size, mapHexes, game, budget);
    } catch (const std::bad_alloc&) {
        return refuseMemory();
    } catch (const std::system_error&) {
        return refuseMemory();   // no thread could be started for the reading
    }
    if (failed(result) && budget.overdrawn)
        return refuse("its records take more from the text pool than it holds");
    return result;
}

void restoreText(TextHandle& slot, const std::string& text)
{
    slot = text.empty() ? 0 : newRecordText(text);
}

// Puts a checked game into the world. Nothing here can fail.
void commitGame(World& world, StagedGame& game)
{
    const plat::Lock lock(world.worldLock);
    world.loadedNetworkSave = game.network;
    if (game.regionsOnly) {
        world.state = game.state;
        std::vector<std::unique_ptr<Region>> regions;
        for (size_t i = 0; i < game.regions.size(); ++i) {
            if (Region* region = game.regions[i].get()) {
                restoreText(region->regionname, game.regionTexts[i][0]);
                if (!(region->simulated.policyFlags & kPolicyStarted)) {
                    restoreText(region->worldavail, game.regionTexts[i][1]);
                    restoreText(region->armsavail, game.regionTexts[i][2]);
                }
            }
        }
        world.adoptLoadedRegions(game.regions, {});
        if (uint8_t* market = world.worldMarket())
            std::memcpy(market, game.market.data(), kWorldMarketSize);
        return;
    }
    world.allocateForMap();
    {
        const plat::Lock loans(world.loansLock);
        clearList(world.loans);
    }
    world.state = game.state;
    for (size_t i = 0; i < game.regions.size(); ++i)
        if (Region* region = game.regions[i].get()) {
            restoreText(region->regionname, game.regionTexts[i][0]);
            if (!(region->simulated.policyFlags & kPolicyStarted)) {
                restoreText(region->worldavail, game.regionTexts[i][1]);
                restoreText(region->armsavail, game.regionTexts[i][2]);
            }
        }
    world.adoptLoadedRegions(game.regions, game.mergedIds);
    std::memcpy(world.worldMarket(), game.market.data(), kWorldMarketSize);

    // Type tables and persons, with their texts.
    world.freeTypeTables();
    world.unitTypes.assign(kUnitTypeSlots, UnitType{});
    for (size_t i = 0; i < game.unitTypes.size(); ++i) {
        UnitType& type = world.unitTypes[i];
        type = game.unitTypes[i].record;
        restoreText(type.name, game.unitTypes[i].texts[0]);
        restoreText(type.allowedRegions, game.unitTypes[i].texts[1]);
        type.rawProduction = 0;
    }
    for (const auto& [type, block] : game.rawProduction)
        world.unitTypes[type].rawProduction = addRawProductionBlock(block);
    world.technologies.resize(game.technologies.size());
    for (size_t i = 0; i < game.technologies.size(); ++i) {
        world.technologies[i] = game.technologies[i].record;
        restoreText(world.technologies[i].name, game.technologies[i].texts[0]);
        restoreText(world.technologies[i].description, game.technologies[i].texts[1]);
    }
    world.terrainTypes.assign(kTerrainTypeSlots, TerrainType{});
    for (size_t i = 0; i < game.terrainTypes.size(); ++i) {
        world.terrainTypes[i] = game.terrainTypes[i].record;
        restoreText(world.terrainTypes[i].name, game.terrainTypes[i].texts[0]);
    }
    for (size_t i = 0; i < game.persons.size(); ++i) {
        PersonRecord record = game.persons[i].record;
        restoreText(record.firstName, game.persons[i].texts[0]);
        restoreText(record.lastName, game.persons[i].texts[1]);
        std::memcpy(world.person(int(i)), &record, sizeof record);
    }

    // Units in their saved order (the list is sorted by id), then their links and hexes.
    {
        const plat::Lock units(world.unitLock);
        // Each unit's record and handle by its place in the file.
        struct Placed {
            std::vector<CUnitList*> units;
            std::vector<uint32_t> handles;
            const UnitIdIndex* ids;
        } placed{{}, {}, &game.unitIds};
        placed.units.reserve(game.units.size());
        placed.handles.reserve(game.units.size());
        // The records lie scattered over the unit blocks (a freed record's place is taken
        // first): each is fetched a few ahead of its turn in these two passes.
        constexpr size_t kAhead = 8;
        for (size_t i = 0; i < game.units.size(); ++i) {
            if (i + kAhead < game.units.size())
                __builtin_prefetch(game.units[i + kAhead].unit.get(), 1);
            StagedUnit& staged = game.units[i];
            CUnitList* unit = world.storeUnit(std::move(staged.unit));
            restoreText(unit->name, staged.name);
            unit->path = staged.path.release();
            unit->path2 = staged.path2.release();
            CLListItem::addtail(world.units, unit);
            placed.units.push_back(unit);
            placed.handles.push_back(unit->handle);
        }
        // Links are found through the index by id the reader built.
        const UnitLookup find = [](void* context, uint32_t id) -> CUnitList* {
            const Placed& placed = *static_cast<const Placed*>(context);
            const uint32_t place = placed.ids->find(id);
            return place != UnitIdIndex::kNone ? placed.units[place] : nullptr;
        };
        for (size_t i = 0; i < game.units.size(); ++i) {
            if (i + kAhead < game.units.size())
                __builtin_prefetch(placed.units[i + kAhead], 1);
            relinkUnitImage(world, *placed.units[i], game.units[i].links, find, &placed);
        }
        for (const auto& [id, formation] : game.formations)
            if (CUnitList* unit = find(&placed, id))
                unit->formation = formation;
        const plat::Lock hexUnits(world.hexUnitLock);
        world.hexOccupancy.valid = false;
        world.unitsByOwner.valid = false;
        for (const auto& [hexIndex, place] : game.hexHeads) {
            CUnitList* first = placed.units[place];
            if (hexIndex >= world.hexes.size())
                continue;
            world.hexes[hexIndex].units = placed.handles[place];
            size_t steps = 0;
            for (CUnitList* at = first; at && steps <= world.storedUnitCount(); at = at->nextInHex, ++steps)
                at->inHexList = true;
        }
        if (game.hasSchedules) {
            UnitScheduleTable* tables[3] = {&world.activeSchedules, &world.reserveSchedules, &world.arrivingSchedules};
            for (UnitScheduleTable* table : tables)
                clearScheduleTable(world, *table, kScheduleRegions - 1);
            for (StagedGame::StagedSchedule& array : game.schedules) {
                for (UnitScheduleEntry& e : array.entries)
                    e.unit = e.unit != 0 ? placed.handles[e.unit - 1] : 0;
                restoreScheduleArray(world, tables[array.table]->arrays[array.region][array.category], array.entries.data(),
                                     uint32_t(array.entries.size()));
            }
            world.schedulesFromSave = true;
        }
    }
    {
        const plat::Lock loans(world.loansLock);
        for (const LoanFields& fields : game.loans) {
            auto* loan = new CLoans();
            static_cast<LoanFields&>(*loan) = fields;
            CLListItem::addtail(world.loans, loan);
        }
    }
    {
        const plat::Lock queue(world.commandQueueLock);
        for (auto& [command, data] : game.commands)
            CLListItem::addtail(world.commandQueue, new CCmdQueList(command, std::move(data)));
    }
    settleEditsInFlight(world);
    for (const SaveCommit& commit : game.commits)
        commit(world);
    world.freeKindNames();
    for (int i = 0; i < kKindEntries; ++i) {
        world.setKindName(i, game.kindNames[size_t(i)].c_str());
        world.kinds[i].flags = game.kindFlags[size_t(i)];
    }

    if (game.hasExtension) {
        std::memcpy(world.sentOffers, game.sentOffers.get(), sizeof world.sentOffers);
        world.sentOfferNext = game.sentOfferNext;
        world.offerLoanCounter = game.offerLoanCounter;
        std::memcpy(world.effects, game.effects.get(), sizeof world.effects);
        std::memcpy(world.technologyFlags, game.technologyFlags.data(), sizeof world.technologyFlags);
        std::memcpy(world.researchFactor, game.researchFactor.data(), sizeof world.researchFactor);
        std::memcpy(world.regionSettings, game.regionSettings.data(), sizeof world.regionSettings);
        world.localGovType = game.localGovType;
    }
    // The file's continents in place of the standing ones: none for a file without the
    // record, whose regions' groups then go by number.
    {
        ContinentEntry (&table)[kContinentCount] = scenarioTables().continents;
        for (ContinentEntry& c : table) {
            freeRecordText(c.name);
            c = ContinentEntry{};
        }
        for (const StagedGame::StagedContinent& c : game.continents) {
            restoreText(table[c.number].name, c.name);
            table[c.number].labelX = c.labelX;
            table[c.number].labelY = c.labelY;
        }
    }
    if (game.hasSetupTail) {
        GameSetup& setup = world.setup;
        for (TextHandle* text : {&setup.inclfile, &setup.playsetfile, &setup.nextupmap, &setup.extraText})
            freeRecordText(*text);
        std::memcpy(reinterpret_cast<uint8_t*>(&setup) + kSetupTailOffset, game.setupTail, kSetupTailSize);
        restoreText(setup.inclfile, game.setupTexts[0]);
        restoreText(setup.playsetfile, game.setupTexts[1]);
        restoreText(setup.nextupmap, game.setupTexts[2]);
        restoreText(setup.extraText, game.setupTexts[3]);
    }
    world.gamePartFingerprint = game.fingerprint;
    world.clearLookupCaches();
    world.clearCursorState();
}

bool networkSessionActive()
{
    return peerSession().sessionActive;
}

} // namespace

void settleEditsInFlight(World& world)
{
    const plat::Lock queue(world.commandQueueLock);
    uint32_t queued[kMaxRegions] = {};
    for (const CLListItem* item = world.commandQueue.first; item; item = item->next)
        if (const uint32_t region = static_cast<const CCmdQueList*>(item)->command.region; region < uint32_t(kMaxRegions))
            ++queued[region];
    for (int i = 0; i <= world.lastRegionIndex() && i < kMaxRegions; ++i) {
        Region* region = world.region(i);
        if (!region)
            continue;
        const int16_t settled = std::clamp<int16_t>(region->editsInFlight, 0, int16_t(std::min<uint32_t>(queued[i], INT16_MAX)));
        if (settled == region->editsInFlight)
            continue;
        region->editsInFlight = settled;
        if (settled == 0)
            region->immediate = region->simulated;
    }
}

SaveDescriptor& lastSaveDescriptor()
{
    static SaveDescriptor descriptor{};
    return descriptor;
}

void registerSaveSection(SaveSection section, SaveSectionWriter writer, SaveSectionReader reader)
{
    if (section >= 0 && section < kSaveSectionCount)
        gSections[section] = {writer, reader};
}

void SaveOut::bytes(const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    block.insert(block.end(), p, p + size);
}

uint32_t SaveOut::text(const char* text)
{
    if (!text || !*text)
        return 0;
    return data(text, std::strlen(text) + 1);
}

uint32_t SaveOut::data(const void* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint32_t offset = uint32_t(pool.size());
    const uint8_t* p = static_cast<const uint8_t*>(data);
    pool.insert(pool.end(), p, p + size);
    return offset;
}

bool SaveIn::bytes(void* out, size_t size)
{
    if (size == 0) return ok_;   // an empty list may hand over no buffer at all
    if (!ok_ || size > blockSize_ - at_) {
        ok_ = false;
        std::memset(out, 0, size);
        return false;
    }
    std::memcpy(out, block_ + at_, size);
    at_ += size;
    return true;
}

const uint8_t* SaveIn::take(size_t size)
{
    if (!ok_ || size > blockSize_ - at_) {
        ok_ = false;
        return nullptr;
    }
    const uint8_t* at = block_ + at_;
    at_ += size;
    return at;
}

bool SaveIn::count(uint32_t& n, size_t recordSize)
{
    if (!value(n))
        return false;
    if (recordSize != 0 && uint64_t(n) * recordSize > remaining())
        return fail();
    return true;
}

bool SavePoolBudget::take(uint64_t size)
{
    uint64_t now = left.load(std::memory_order_relaxed);
    do {
        if (size > now) {
            overdrawn = true;
            return false;
        }
    } while (!left.compare_exchange_weak(now, now - size, std::memory_order_relaxed));
    return true;
}

bool SaveIn::text(uint32_t offset, std::string& out)
{
    out.clear();
    if (offset == 0)
        return true;
    if (offset >= poolSize_)
        return false;
    const void* end = std::memchr(pool_ + offset, 0, poolSize_ - offset);
    if (!end)
        return false;
    if (budget_ && !budget_->take(static_cast<const uint8_t*>(end) - (pool_ + offset) + 1))
        return false;
    out.assign(reinterpret_cast<const char*>(pool_ + offset), static_cast<const uint8_t*>(end) - (pool_ + offset));
    return true;
}

const uint8_t* SaveIn::data(uint32_t offset, size_t size)
{
    if (offset == 0 || offset > poolSize_ || size > poolSize_ - offset)
        return nullptr;
    if (budget_ && !budget_->take(size))
        return nullptr;
    return pool_ + offset;
}

// Builds the game part into `out` (the kept buffer of the writers below, or a caller's),
// marked as saved during a network session when `network` says so.
static HRESULT buildGamePart(World& world, RawBytes& out, bool network)
{
    if (!lzoReady()) {
        tSaveWhy = "the compressor did not start";
        return E_FAIL;
    }
    const std::lock_guard<std::recursive_mutex> kept(saveBufferLock());
    GamePartBuffers& buffers = gamePartBuffers();
    SaveBytes& blockA = buffers.blockA;
    SaveOut& b = buffers.out;
    blockA.clear();
    b.block.clear();
    b.pool.assign(1, 0);
    uint32_t unitCount = 0, loanCount = 0, commandCount = 0;
    const plat::Lock loansLock(world.loansLock);

    // Block A: the world market, then every region index 0..highest.
    const uint32_t highest = uint32_t(world.lastRegionIndex());
    reserveFresh(blockA, kWorldMarketSize + size_t(highest + 1) * sizeof(Region));
    // Block B's largest parts: the unit images, their schedule entries, the persons and the
    // type tables; the other records fit in the slack.
    reserveFresh(b.block, size_t(world.units.count) * (kUnitImageSize + sizeof(UnitScheduleEntry)) +
                              size_t(std::max(world.personCount, 0)) * sizeof(PersonRecord) +
                              world.unitTypes.size() * sizeof(UnitType) +
                              world.technologies.size() * sizeof(Technology) +
                              world.terrainTypes.size() * sizeof(TerrainType) + (size_t(2) << 20));
    reserveFresh(b.pool, size_t(world.units.count) * 32 + (size_t(1) << 20));
    blockA.resize(kWorldMarketSize + size_t(highest + 1) * sizeof(Region), 0);
    if (const uint8_t* market = world.worldMarket())
        std::memcpy(blockA.data(), market, kWorldMarketSize);
    for (uint32_t i = 0; i <= highest; ++i) {
        const Region* region = world.region(int(i));
        if (!region)
            continue;
        Region* copy = reinterpret_cast<Region*>(blockA.data() + kWorldMarketSize + size_t(i) * sizeof(Region));
        std::memcpy(static_cast<void*>(copy), region, sizeof(Region));
        copy->regionname = b.text(recordText(region->regionname));
        if (!(region->simulated.policyFlags & kPolicyStarted)) {
            copy->worldavail = b.text(recordText(region->worldavail));
            copy->armsavail = b.text(recordText(region->armsavail));
        }
    }

    // Block B, 1: the units (removed ones left out), names and routes in the pool.
    std::vector<std::pair<uint32_t, uint32_t>> hexHeads;
    {
        const plat::Lock units(world.unitLock);
        for (const CLListItem* item = world.units.first; item; item = item->next) {
            const CUnitList& unit = *static_cast<const CUnitList*>(item);
            if (unit.stateFlags & kUnitRemoved)
                continue;
            uint8_t image[kUnitImageSize];
            writeUnitImage(unit, image);
            put(image, unit_image::kName, b.text(recordText(unit.name)));
            if (unit.path) {
                const std::vector<uint8_t> route = pathImage(*unit.path);
                put(image, unit_image::kPath, b.data(route.data(), route.size()));
            }
            if (unit.path2) {
                const std::vector<uint8_t> route = pathImage(*unit.path2);
                put(image, unit_image::kPath2, b.data(route.data(), route.size()));
            }
            // A removed unit is not saved: links step over it.
            const CUnitList* next = unit.nextInHex;
            while (next && (next->stateFlags & kUnitRemoved))
                next = next->nextInHex;
            put(image, unit_image::kNextInHex, next ? next->id : 0u);
            b.bytes(image, sizeof image);
            ++unitCount;
        }
        const plat::Lock hexUnits(world.hexUnitLock);
        for (size_t i = 0; i < world.hexes.size(); ++i)
        {
            const CUnitList* first = world.unitFromHandle(world.hexes[i].units);
            while (first && (first->stateFlags & kUnitRemoved))
                first = first->nextInHex;
            if (first)
                hexHeads.emplace_back(uint32_t(i), first->id);
        }
    }
    // 2: the loans.
    for (const CLListItem* item = world.loans.first; item; item = item->next) {
        uint8_t image[kLoanImageSize] = {};
        std::memcpy(image + kLoanFieldsOffset, static_cast<const LoanFields*>(static_cast<const CLoans*>(item)),
                    sizeof(LoanFields));
        b.bytes(image, sizeof image);
        ++loanCount;
    }
    // 3: the queued commands, data blocks in the pool.
    {
        const plat::Lock queue(world.commandQueueLock);
        for (const CLListItem* item = world.commandQueue.first; item; item = item->next) {
            const CCmdQueList& queued = *static_cast<const CCmdQueList*>(item);
            GameCommand command = queued.command;
            command.dataLength = uint32_t(queued.data.size());
            command.data = b.data(queued.data.data(), queued.data.size());
            b.value(command);
            ++commandCount;
        }
    }
    // 4, 5: news and research.
    for (SaveSection section : {kSaveNews, kSaveResearch})
        if (gSections[section].writer)
            gSections[section].writer(world, b);
    // 6: the per-cell list counts (the lists hold nothing here).
    b.block.resize(b.block.size() + kCellListCounts * 4, 0);
    // 7, 8: persons and the type tables, texts in the pool.
    for (int i = 0; i < world.personCount; ++i) {
        PersonRecord record;
        std::memcpy(&record, world.person(i), sizeof record);
        record.firstName = b.text(recordText(record.firstName));
        record.lastName = b.text(recordText(record.lastName));
        b.value(record);
    }
    std::vector<std::pair<uint32_t, RawProduction>> rawProduction;
    for (size_t i = 0; i < world.unitTypes.size(); ++i) {
        UnitType type = world.unitTypes[i];
        if (const RawProduction* block = rawProductionBlock(type.rawProduction))
            rawProduction.emplace_back(uint32_t(i), *block);
        type.name = b.text(recordText(type.name));
        type.allowedRegions = b.text(recordText(type.allowedRegions));
        type.rawProduction = 0;
        b.value(type);
    }
    for (Technology technology : world.technologies) {
        technology.name = b.text(recordText(technology.name));
        technology.description = b.text(recordText(technology.description));
        b.value(technology);
    }
    for (TerrainType terrain : world.terrainTypes) {
        terrain.name = b.text(recordText(terrain.name));
        b.value(terrain);
    }
    // 9, 10: news templates and the treaty tables.
    const size_t templatesAt = b.block.size();
    if (gSections[kSaveNewsTemplates].writer)
        gSections[kSaveNewsTemplates].writer(world, b);
    const uint32_t templateCount = b.block.size() > templatesAt ? get<uint32_t>(b.block.data(), templatesAt) : 0;
    if (gSections[kSaveTreatyTables].writer)
        gSections[kSaveTreatyTables].writer(world, b);
    // 11: the list records (none) and the 256 entries: the kind table.
    for (const KindEntry& kind : world.kinds) {
        uint8_t entry[kListEntrySize] = {};
        const uint32_t name = b.text(recordText(kind.name));
        std::memcpy(entry, &name, 4);
        std::memcpy(entry + 4, &kind.flags, 4);
        b.bytes(entry, sizeof entry);
    }
    // 12: the scheduled events.
    const size_t eventsAt = b.block.size();
    if (gSections[kSaveScenarioEvents].writer)
        gSections[kSaveScenarioEvents].writer(world, b);
    const uint32_t eventCount = b.block.size() > eventsAt ? get<uint32_t>(b.block.data(), eventsAt) : 0;
    // Our closing records: what the simulation keeps beside the records above.
    b.value(kExtensionMark);
    b.bytes(world.sentOffers, sizeof world.sentOffers);
    b.value(world.sentOfferNext);
    b.value(world.offerLoanCounter);
    b.bytes(world.effects, sizeof world.effects);
    b.bytes(world.technologyFlags, sizeof world.technologyFlags);
    b.bytes(world.researchFactor, sizeof world.researchFactor);
    b.bytes(world.regionSettings, sizeof world.regionSettings);
    b.value(world.localGovType);
    const auto merged = world.mergedRegionIds();
    b.value(uint32_t(merged.size()));
    for (const auto& [id, index] : merged) {
        b.value(id);
        b.value(index);
    }
    b.value(uint32_t(hexHeads.size()));
    for (const auto& [hex, id] : hexHeads) {
        b.value(hex);
        b.value(id);
    }
    b.value(uint32_t(rawProduction.size()));
    for (const auto& [type, block] : rawProduction) {
        b.value(type);
        b.value(block);
    }
    if (gSections[kSaveComputerPlayers].writer)
        gSections[kSaveComputerPlayers].writer(world, b);
    // The schedule tables, entry for entry (a vacated entry keeps its place), units by id.
    b.value(kScheduleMark);
    const UnitScheduleTable* tables[3] = {&world.activeSchedules, &world.reserveSchedules, &world.arrivingSchedules};
    uint32_t arrays = 0;
    for (const UnitScheduleTable* table : tables)
        for (const auto& row : table->arrays)
            for (const UnitScheduleArray& array : row)
                arrays += array.count() > 1 ? 1 : 0;
    b.value(arrays);
    for (uint8_t t = 0; t < 3; ++t)
        for (int r = 0; r < kScheduleRegions; ++r)
            for (int c = 0; c < kScheduleCategories; ++c) {
                const UnitScheduleArray& array = tables[t]->arrays[r][c];
                if (array.count() <= 1)
                    continue;
                b.value(t);
                b.value(uint8_t(r));
                b.value(uint8_t(c));
                b.value(uint8_t(0));
                b.value(array.count() - 1);
                for (uint32_t i = 1; i < array.count(); ++i) {
                    UnitScheduleEntry e = array.entries[i];
                    e.storedCountdown = scheduleCountdown(array, i);
                    e.storedElapsed = scheduleElapsed(array, i);
                    const CUnitList* unit = world.unitFromHandle(e.unit);
                    e.unit = unit && !(unit->stateFlags & kUnitRemoved) ? unit->id : 0;
                    b.value(e);
                }
            }
    // The units' formations, by id.
    b.value(kFormationMark);
    const size_t formationCountAt = b.block.size();
    b.value(uint32_t(0));
    uint32_t formations = 0;
    for (const CLListItem* item = world.units.first; item != nullptr; item = item->next) {
        const CUnitList& unit = *static_cast<const CUnitList*>(item);
        if (unit.formation == 0 || (unit.stateFlags & kUnitRemoved))
            continue;
        b.value(unit.id);
        b.value(unit.formation);
        ++formations;
    }
    std::memcpy(b.block.data() + formationCountAt, &formations, sizeof formations);
    // The continents the scenario named, which the regions' groups are called by.
    b.value(kContinentMark);
    const ContinentEntry(&continents)[kContinentCount] = scenarioTables().continents;
    uint32_t named = 0;
    for (int c = 1; c < kContinentCount; ++c)
        named += continents[c].name != 0 ? 1 : 0;
    b.value(named);
    for (int c = 1; c < kContinentCount; ++c) {
        if (continents[c].name == 0)
            continue;
        b.value(uint8_t(c));
        b.value(b.text(recordText(continents[c].name)));
        b.value(continents[c].labelX);
        b.value(continents[c].labelY);
    }

    // The head: the world state as it stands, then the writer's fields.
    out.assign(kGamePartHeaderSize, 0);
    uint8_t* const header = out.data();
    std::memcpy(header, &world.state, kWorldStateSize);
    put(header, head::kMark, head::kMarkValue);
    std::memcpy(header + head::kStateBytes, reinterpret_cast<const uint8_t*>(&world.state) + head::kStateFrom,
                head::kStateTo - head::kStateFrom);
    put(header, head::kDayFlags, world.state.dayFlags);
    put(header, head::kRegionLayout, head::kRegionLayoutNow);
    std::memcpy(header + head::kSetupTail, reinterpret_cast<const uint8_t*>(&world.setup) + kSetupTailOffset,
                kSetupTailSize);
    const TextHandle setupTexts[4] = {world.setup.inclfile, world.setup.playsetfile, world.setup.nextupmap,
                                      world.setup.extraText};
    for (size_t t = 0; t < 4; ++t)
        put(header, head::kSetupTexts + 4 * t, b.text(recordText(setupTexts[t])));
    put(header, head::kTerrainCount, uint32_t(world.terrainTypes.size()));
    put(header, head::kTechCount, uint32_t(world.technologies.size()));
    put(header, head::kUnitTypeCount, uint32_t(world.unitTypes.size()));
    put(header, head::kPersonCount, uint32_t(world.personCount));
    put(header, head::kTemplateCount, templateCount);
    put(header, head::kUnitCount, unitCount);
    put(header, head::kLoanCount, loanCount);
    put(header, head::kCommandCount, commandCount);
    put(header, head::kHexCount, uint32_t(world.hexes.size()));
    put(header, head::kListRecordCount, uint32_t(0));
    put(header, head::kEntryCount, kListEntries);
    put(header, head::kEntrySize, uint32_t(kListEntries));
    put(header, head::kEventCount, eventCount);

    const size_t poolSize = (b.pool.size() + 256) & ~size_t(255);
    // A game the reader would refuse is not written: the save fails and says why.
    if (std::string why = unsavableWhy(header, b.block.size(), poolSize, world.hexes.size()); !why.empty()) {
        tSaveWhy = std::move(why);
        return E_FAIL;
    }
    b.pool.resize(poolSize, 0);
    tSaveWhy = "it could not be compressed";
    uint8_t* const work = compressorWorkMemory();
    if (!work)
        return E_FAIL;
    reserveFresh(out, compressBound(blockA.size()) + compressBound(b.block.size()) + compressBound(b.pool.size()));
    if (!compress(blockA, out, work))
        return E_FAIL;
    const size_t lengthA = out.size() - kGamePartHeaderSize;
    if (!compress(b.block, out, work))
        return E_FAIL;
    const size_t lengthB = out.size() - kGamePartHeaderSize - lengthA;
    put(out.data(), head::kBlockBSize, uint32_t(b.block.size()));
    if (!compress(b.pool, out, work))
        return E_FAIL;
    const size_t lengthP = out.size() - kGamePartHeaderSize - lengthA - lengthB;
    tSaveWhy.clear();

    uint8_t* h = out.data();
    put(h, head::kFingerprint, uint32_t(0));
    put(h, head::kVersion, kSaveVersion);
    GameDate stamp{};
    dateFromLocalClock(stamp);
    std::memcpy(h + head::kStamp, &stamp, sizeof stamp);
    put(h, head::kZero44, uint32_t(0));
    put(h, head::kBlockA, uint32_t(kGamePartHeaderSize));
    put(h, head::kLengthA, uint32_t(lengthA));
    put(h, head::kLengthB, uint32_t(lengthB));
    put(h, head::kLengthP, uint32_t(lengthP));
    put(h, head::kPoolSize, uint32_t(poolSize));
    uint32_t flags = world.state.dayFlags & ~0x80000000u;
    flags = network ? (flags | 1u) : (flags & ~1u);
    put(h, head::kFlagWord, flags);
    return S_OK;
}

// The unit store's own limit lies beyond what the largest map a file may carry can hold.
uint64_t mostSavedUnits(uint64_t mapHexes)
{
    return std::min<uint64_t>(kMaxSavedUnits, std::min<uint64_t>(mapHexes, kMaxMapHexes) / kHexesPerUnit + kUnitsBeyondMap);
}

HRESULT saveGame(World& world, std::vector<uint8_t>& out)
{
    const std::lock_guard<std::recursive_mutex> kept(saveBufferLock());
    RawBytes& part = gamePartBuffers().part;
    if (failed(buildGamePart(world, part, networkSessionActive())))
        return E_FAIL;
    out.assign(part.begin(), part.end());
    return S_OK;
}

void releaseSaveBuffers()
{
    const std::lock_guard<std::recursive_mutex> kept(saveBufferLock());
    gamePartBuffers() = GamePartBuffers{};
    prepareSaveBuffers(0, 0);
}

namespace {

std::string savedGamePathIn(const char* name, bool network)
{
    std::string path = saveGameFolder();
    if (network)
        path += "Multiplayer/";
    return path + (name ? name : "") + ".SAV";
}

} // namespace

std::string savedGamePath(const World& world, const char* name)
{
    (void)world;
    return savedGamePathIn(name, networkSessionActive());
}

HRESULT saveMultiplayerGame(World& world, const char* name)
{
    // A failure is logged and kept, in words, for the caller to show.
    tSaveNote.clear();
    const auto notSaved = [name](std::string why) {
        writeLog(gAppWindow, "Game not saved (%s): %s\n", name ? name : "", why.c_str());
        tSaveWhy = std::move(why);
        return E_FAIL;
    };
    if (!name || !plat::isPlainFileName(name, 255))
        return notSaved("the name is not a plain file name");
    // A longer name would not load back: the load goes by the session options' name.
    if (std::strlen(name) > kSaveNameMax)
        return notSaved("the name is longer than the " + std::to_string(kSaveNameMax) + " bytes a saved game's name may have");
    // Whether the session is on is asked once: a session that ends while the game is
    // written (the host leaving right after the save point) must not leave a file in the
    // network folder that says it was saved alone, which its loader would then resume
    // without settling what was in flight.
    const bool network = networkSessionActive();
    const std::string path = savedGamePathIn(name, network);
    const plat::Lock lock(world.worldLock);
    const std::lock_guard<std::recursive_mutex> kept(saveBufferLock());
    RawBytes& gamePart = gamePartBuffers().part;
    if (failed(buildGamePart(world, gamePart, network)))
        return notSaved(tSaveWhy);

    SaveDescriptor& descriptor = lastSaveDescriptor();
    descriptor = SaveDescriptor{};
    descriptor.size = sizeof(SaveDescriptor);
    descriptor.version = kSaveVersion;
    GameDate stamp{};
    dateFromLocalClock(stamp);
    std::memcpy(descriptor.stamp, &stamp, sizeof stamp);
    std::memcpy(descriptor.stamp2, &stamp, sizeof stamp);
    descriptor.programVersion[0] = 6;
    descriptor.programVersion[1] = 5;
    descriptor.programVersion[2] = 2;
    descriptor.gameOffset = uint32_t(kSaveHeaderSize);
    descriptor.mapOffset = uint32_t(kSaveHeaderSize + gamePart.size());
    descriptor.extraOffset = 0;
    uint8_t header[kSaveHeaderSize] = {};
    std::memcpy(header, &descriptor, sizeof descriptor);
    std::memcpy(header + kSaveSetupOffset, &world.setup.head, sizeof world.setup.head);
    // The map image stays in the writer's kept buffers while the lock is held.
    const uint8_t* mapImage = nullptr;
    size_t mapSize = 0;
    if (failed(buildMapImage(world, name, mapImage, mapSize, MapImageUse::SavedGame)))
        return notSaved("its map could not be written");
    const SaveChecksums sums =
        saveChecksums(header, gamePart.data(), gamePart.size(), mapImage, mapSize, nullptr, 0);
    std::memcpy(header + kSaveChecksumOffset, &sums, sizeof sums);

    // Written beside the target and renamed over it only when every byte is out.
    const std::optional<std::filesystem::path> target = plat::resolvePath(path);
    if (!target)
        return notSaved("the path " + path + " is not a path of this machine");
    std::error_code ec;
    std::filesystem::create_directories(target->parent_path(), ec);
    // A writer killed while it wrote left its temporary beside its file: it goes now.
    plat::removeDeadWritersTemporaries(target->parent_path().string());
    // What the system said of the step that failed: the folder's making, else the write.
    std::string why = ec ? ec.message() : std::string();
    const plat::ConstBuffer parts[] = {{header, sizeof header}, {gamePart.data(), gamePart.size()}, {mapImage, mapSize}};
    std::string writeWhy;
    if (!plat::writeFileReplacing(target->string(), parts, std::size(parts), &writeWhy)) {
        if (why.empty()) why = writeWhy;
        return notSaved(target->string() + " cannot be written" + (why.empty() ? "" : " (" + why + ")"));
    }
    noticeFile("saved game", target->string());
    tSaveWhy.clear();
    tSaveNote.clear();
    if (network && networkSaveFolderShared())
        tSaveNote = "another copy of the game on this machine saves its network games into the same folder: the "
                    "file holds the game of the copy that saved it last (give each copy a data folder of its own: "
                    "XDG_DATA_HOME)";
    return S_OK;
}

std::string saveFolderProblem(bool network)
{
    const std::string folder = saveGameFolder() + (network ? "Multiplayer/" : "");
    std::string why;
    if (plat::folderTakesFiles(folder, &why))
        return {};
    return "the saved-game folder " + folder + " cannot be written (" + why + ")";
}

const std::string& savedGameSaveNote()
{
    return tSaveNote;
}

void markNetworkSaveFolder(bool inSession)
{
    NetworkFolderMark& mark = networkFolderMark();
    const std::lock_guard<std::mutex> hold(mark.lock);
    mark.mark.release();
    if (!inSession)
        return;
    const std::string folder = saveGameFolder() + "Multiplayer/";
    if (makePersonalFolder(folder))
        mark.mark.take(folder);
}

namespace {

// A saved game read whole from its image and found good, not yet in the world.
struct StagedSave {
    SaveDescriptor descriptor{};
    DecodedMap map;
    StagedGame game;
};

// Reads and checks the whole image into `staged`: E_FAIL, with why, when the world would not
// take it. Nothing of the world is read or changed.
HRESULT stageSavedGameImage(const uint8_t* image, size_t size, StagedSave& staged)
{
    if (size < kSaveHeaderSize)
        return refuseShort("the file is shorter than its header");
    if (const char* why = damagedSaveBlock(image, size))
        return refuse(why);
    SaveDescriptor& descriptor = staged.descriptor;
    std::memcpy(&descriptor, image, sizeof descriptor);
    if (descriptor.size != sizeof(SaveDescriptor))
        return refuse("the descriptor has the wrong size");
    if (descriptor.gameOffset < kSaveHeaderSize || descriptor.gameOffset >= size || descriptor.mapOffset <= descriptor.gameOffset ||
        descriptor.mapOffset >= size)
        return refuseShort("the game or map part lies outside the file");
    if (descriptor.extraOffset != 0 && (descriptor.extraOffset < descriptor.mapOffset || descriptor.extraOffset > size ||
                                        size - descriptor.extraOffset < 16 * sizeof(Region)))
        return refuseShort("the extra region records lie outside the file");
    // The map part is decoded on a second thread while the game part is read; the game
    // part's block B takes its bound from the map part only once that has been checked.
    const size_t mapEnd = descriptor.extraOffset != 0 ? descriptor.extraOffset : size;
    DecodedMap& map = staged.map;
    StagedGame& game = staged.game;
    HRESULT gameResult = E_FAIL, mapResult = E_FAIL;
    bool mapMemory = false;
    try {
        const std::shared_future<HRESULT> mapRead = std::async(std::launch::async, [&] {
            try {
                return decodeMapImage(nullptr, image + descriptor.mapOffset, mapEnd - descriptor.mapOffset, map);
            } catch (const std::bad_alloc&) {
                mapMemory = true;
                return E_FAIL;
            }
        }).share();
        const CheckedMapHexes mapHexes = [&](uint64_t& hexes) {
            if (failed(mapRead.get()))
                return mapMemory ? refuseMemory() : refuse("the map part is bad");
            hexes = map.hexes.size();
            return S_OK;
        };
        gameResult = readGamePart(image + descriptor.gameOffset, descriptor.mapOffset - descriptor.gameOffset, &mapHexes,
                                  game);
        mapResult = mapRead.get();
    } catch (const std::system_error&) {
        return refuseMemory();   // no thread for the map part
    }
    if (failed(gameResult))
        return gameResult;
    if (mapMemory)
        return refuseMemory();
    if (failed(mapResult))
        return refuse("the map part is bad");
    return S_OK;
}

// The whole saved game <folder><name>.SAV (the saved-game folder, its network sub-folder in
// a network session, when folder is empty), with its path; nothing when it cannot be read,
// with why in gLoadError.
std::optional<std::vector<uint8_t>> readSaveFile(const char* name, const char* folder, std::string& realPath)
{
    if (!name || !plat::isPlainFileName(name, 255)) {
        gLoadError = std::string("\"") + (name ? name : "") + "\" is not the name of a saved game (a plain file name)";
        refuse("the name is not a plain file name");
        return std::nullopt;
    }
    const std::string path = folder && *folder ? std::string(folder) + name + ".SAV" : savedGamePathIn(name, networkSessionActive());
    const std::optional<std::filesystem::path> real = plat::resolvePath(path);
    std::error_code ec;
    if (!real || !std::filesystem::is_regular_file(*real, ec)) {
        gLoadError = "there is no saved game " + (real ? real->string() : path);
        writeLog(gAppWindow, "Saved game not loaded: %s cannot be read\n", path.c_str());
        return std::nullopt;
    }
    realPath = real->string();
    if (std::strlen(name) > kSaveNameMax) {
        // The load goes by the session options' name, which holds no more.
        gLoadError = "the saved game " + realPath + " has a name longer than the " + std::to_string(kSaveNameMax) +
                     " bytes a saved game's name may have (rename the file)";
        writeLog(gAppWindow, "Saved game not loaded: the name of %s is too long\n", path.c_str());
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> file = plat::readFile(path, uint64_t(2) << 30);
    if (!file) {
        gLoadError = "the saved game " + realPath + " cannot be read (no permission, or over 2 GB)";
        writeLog(gAppWindow, "Saved game not loaded: %s cannot be read\n", path.c_str());
        return std::nullopt;
    }
    if (file->empty()) {
        gLoadError = "the saved game " + realPath + " is empty";
        writeLog(gAppWindow, "Saved game not loaded: %s is empty\n", path.c_str());
        return std::nullopt;
    }
    gLoadWhy.clear();
    return file;
}

// The sentence of gLoadError for a file whose reading refused it.
void noteRefusedSave(const std::string& realPath)
{
    if (gLoadMemory)
        gLoadError = "the saved game " + realPath + " asks for more memory than this machine can give";
    else
        gLoadError = "the saved game " + realPath + (gLoadShort ? " is cut short (" : " is damaged (") +
                     (gLoadWhy.empty() ? std::string("it does not read") : gLoadWhy) + ")";
}

} // namespace

HRESULT loadSavedGameImage(World& world, const uint8_t* image, size_t size, bool keepSetup, const char* path)
{
    gLoadNotes.clear();
    // The world changes only when the whole file is good.
    StagedSave staged;
    if (const HRESULT read = stageSavedGameImage(image, size, staged); failed(read))
        return read;
    const SaveDescriptor& descriptor = staged.descriptor;
    StagedGame& game = staged.game;
    for (const uint32_t type : game.rawProductionDropped) {
        gLoadNotes.push_back("Saved game " + std::string(path ? path : "read from memory") + ": unit type " +
                             std::to_string(type) + " (" + game.unitTypes[type].texts[0] +
                             ") may have no raw production; its raw-production block is left out\n");
        writeLog(gAppWindow, "%s", gLoadNotes.back().c_str());
    }
    adoptDecodedMap(world, staged.map);
    if (world.hexes.size() != game.hexCount)
        writeLog(gAppWindow, "Saved game: the map part holds %zu hexes, the game part counted %u\n",
                 world.hexes.size(), unsigned(game.hexCount));
    commitGame(world, game);

    lastSaveDescriptor() = descriptor;
    if (!keepSetup) {
        std::memcpy(&world.setup.head, image + kSaveSetupOffset, sizeof world.setup.head);
        world.setup.head.version = 0x60502;
        if (world.state.secondDay != 0)
            world.setup.head.gamelength = 255;
    }
    // The session value the peers compare: the detection radius word rounded, the generator
    // state, the minute counter and the set-up's random identifier.
    float radius;
    std::memcpy(&radius, reinterpret_cast<const uint8_t*>(&world.state) + 1148, sizeof radius);
    uint32_t value = uint32_t(plat::floatToInt(std::nearbyint(radius))) + world.state.shiftRegister +
                     world.state.minuteCounter + world.setup.head.randomId;
    lastSaveDescriptor().sessionValue = value != 0 ? value : 1;
    world.sessionFingerprint = lastSaveDescriptor().sessionValue;
    world.setSpeed(0);
    return S_OK;
}

HRESULT loadSavedGame(World& world, const char* name, const char* folder, int flags)
{
    std::string real;
    const std::optional<std::vector<uint8_t>> file = readSaveFile(name, folder, real);
    if (!file)
        return E_FAIL;
    const HRESULT result = loadSavedGameImage(world, file->data(), file->size(), (flags & 1) != 0, real.c_str());
    if (failed(result))
        noteRefusedSave(real);
    return result;
}

HRESULT checkSavedGame(const char* name, const char* folder)
{
    std::string real;
    const std::optional<std::vector<uint8_t>> file = readSaveFile(name, folder, real);
    if (!file)
        return E_FAIL;
    StagedSave staged;
    const HRESULT result = stageSavedGameImage(file->data(), file->size(), staged);
    if (failed(result))
        noteRefusedSave(real);
    return result;
}

const std::string& savedGameLoadError()
{
    return gLoadError;
}

const std::string& savedGameSaveError()
{
    return tSaveWhy;
}

std::vector<std::string> takeSavedGameLoadNotes()
{
    return std::exchange(gLoadNotes, {});
}

HRESULT loadMultiplayerSave(World& world, const char* name)
{
    if (!name || !plat::isPlainFileName(name, 120))
        return refuse("the name is not a plain file name");
    const std::optional<std::vector<uint8_t>> file = plat::readFile(savedGamePath(world, name), uint64_t(2) << 30);
    if (!file || file->size() < kSaveHeaderSize)
        return refuse("the file cannot be read");
    if (const char* why = damagedSaveBlock(file->data(), file->size()))
        return refuse(why);
    SaveDescriptor descriptor;
    std::memcpy(&descriptor, file->data(), sizeof descriptor);
    if (descriptor.size != sizeof(SaveDescriptor) || descriptor.gameOffset < kSaveHeaderSize ||
        descriptor.gameOffset >= file->size())
        return refuse("the descriptor is bad");
    const size_t end = descriptor.mapOffset > descriptor.gameOffset && descriptor.mapOffset <= file->size()
                           ? descriptor.mapOffset
                           : file->size();
    StagedGame game;
    if (const HRESULT r = readGamePart(file->data() + descriptor.gameOffset, end - descriptor.gameOffset, nullptr, game);
        failed(r))
        return r;
    commitGame(world, game);
    lastSaveDescriptor() = descriptor;
    std::memcpy(&world.setup.head, file->data() + kSaveSetupOffset, sizeof world.setup.head);
    if (world.state.secondDay != 0)
        world.setup.head.gamelength = 255;
    return S_OK;
}

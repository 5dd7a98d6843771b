// The unit record: every unit on the map, in reserve or being built, with its two order
// copies, and the writer and reader of its 420-byte stored image.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/lists.h"
#include "core/record_text.h"

// A unit's 64-byte order block, held twice: the simulated copy and the view copy that the
// issuer's immediate runs write. Sixteen words with no padding, kept word-aligned in memory
// (the stored image is written field by field).
struct UnitOrder {
    uint32_t words[16];
};
static_assert(sizeof(UnitOrder) == 64);
static_assert(alignof(UnitOrder) == 4);

// The path objects a unit owns: a 64-byte record whose last word is its owned step buffer.
struct UnitPath {
    uint8_t data[60] = {};
    uint8_t* steps = nullptr;    // owned step buffer
    ~UnitPath() { delete[] steps; }
};

// State flag bits (field stateFlags).
constexpr uint32_t kUnitTypeFlag800 = 0x800;
constexpr uint32_t kUnitTypeFlag1000 = 0x1000;
constexpr uint32_t kUnitPlaced = 0x2000;
constexpr uint32_t kUnitRemoved = 0x8000;          // deleted or dead: skipped everywhere
constexpr uint32_t kUnitPending = 0x40000000;      // made by an immediate run

constexpr size_t kUnitImageSize = 420;

// Byte offsets of the fields in the stored unit image. While a scenario's unit row is read,
// the type-record slot holds the row's place name.
namespace unit_image {
constexpr size_t kType = 12, kName = 16, kSecondOwnerByte = 20, kClass = 21, kOwner = 22, kByte24 = 24,
                 kId = 28, kLastOrder = 40, kStrength = 44, kEffStrength = 48, kPosition = 56,
                 kWord60 = 60, kWord64 = 64, kWord68 = 68, kCarrier = 72, kBase = 76, kNextInHex = 80,
                 kKind = 88, kBattleByte = 89, kSupply = 100, kStoredSupply = 108, kBuild = 116,
                 kCommandBuild = 120, kCost = 124, kCondition = 128, kExperience = 132, kCondition2 = 136,
                 kItems = 140, kRowCount = 144, kFull = 148, kWorkLeft = 152, kState = 156, kFacing = 160,
                 kEdits = 176, kSimOrder = 180, kViewOrder = 244, kTimers = 308, kActionValue = 312,
                 kPath = 316, kPath2 = 320, kState2 = 336, kWear = 340, kCategory = 366, kCategory2 = 367,
                 kSchedule = 368, kTypeRecord = 400, kPlaceName = 400, kScheduleEntry = 404, kCombat = 408,
                 kSerial = 414;
} // namespace unit_image
constexpr uint8_t kUnitKindStructure = 6;

class World;

// One unit. A native list item in memory; its stored image keeps the 420-byte layout, with
// ids (or 0) where the links stand.
class CUnitList : public CLListItem {
public:
    CUnitList();
    ~CUnitList() override;

    int16_t unitType = 0;        // index into the unit-type table
    TextHandle name = 0;         // owned; 0 when unnamed
    uint8_t unitClass = 0;
    uint8_t owner = 0;           // owner region index
    uint32_t id = 0;             // issuing region << 24 | that region's command counter
    uint32_t lastOrderMinute = 0;
    float strength = 0;
    float effectiveStrength = 0;
    uint32_t position = 0;       // packed hex
    uint32_t word60 = 0;
    uint32_t word64 = 0;
    uint32_t word68 = 0;
    uint8_t kind = 0;            // kUnitKindStructure for a structure
    float supply[2] = {};
    float storedSupply = 0;
    float buildValue = 0;
    float commandBuildValue = 0;
    float cost = 0;
    float condition = 0;
    float experience = 0;
    float condition2 = 0;
    uint32_t stateFlags = 0;
    int16_t editsInFlight = 0;   // order edits in flight
    UnitOrder simOrder{};        // simulated copy
    UnitOrder viewOrder{};       // view copy
    int16_t actionTimers[2] = {};
    uint32_t actionValue = 0;
    UnitPath* path = nullptr;    // owned
    UnitPath* path2 = nullptr;   // owned
    uint32_t stateFlags2 = 0;
    float wear = 0;
    uint8_t category = 0;
    uint8_t category2 = 0;
    uint32_t scheduleWords[8] = {};
    uint32_t scheduleEntry = 0;  // handle of the unit's schedule-table entry
    uint8_t* combatCache = nullptr;   // owned
    uint16_t serial = 0;         // serial number within the owner's class

    // Links to other units, written as their ids in the stored image.
    CUnitList* carrier = nullptr;
    CUnitList* base = nullptr;
    CUnitList* nextInHex = nullptr;

    // The stored image as last read: the bytes no field above names are written back
    // as they stand.
    uint8_t rest[kUnitImageSize] = {};

    uint32_t handle = 0;         // the world's handle for this record (never 0 once stored)

    // Orders this unit before another in the world's unit list (by id, unsigned).
    bool isBefore(const CLListItem* other) const override;
};

// Writes the 420-byte stored image: links and owned objects as ids or 0, name as 0.
void writeUnitImage(const CUnitList& unit, uint8_t (&image)[kUnitImageSize]);
// Fills a fresh unit from a stored image; the carrier, base and next-in-hex ids are kept
// in `links` for relinkUnitImages. Refuses (false) a negative or unknown type number.
struct UnitImageLinks {
    uint32_t carrier = 0;
    uint32_t base = 0;
    uint32_t nextInHex = 0;
};
bool readUnitImage(CUnitList& unit, const uint8_t (&image)[kUnitImageSize], UnitImageLinks& links);
// Re-links a read unit's carrier, base and next-in-hex through the world's units by id;
// an id that names no unit leaves the link empty. A carrier or next-in-hex link that would
// lead back to the unit (a loop) is dropped with a log line.
void relinkUnitImage(World& world, CUnitList& unit, const UnitImageLinks& links);

// The unit record: every unit on the map, in reserve or being built, with its two order
// copies, and the writer and reader of its 420-byte stored image.
#pragma once
#include <cstddef>
#include <cstdint>
#include "core/lists.h"
#include "core/record_text.h"

// A unit's 64-byte order block, held twice: the simulated copy and the view copy that the
// issuer's immediate runs write. No padding, kept word-aligned in memory; copied, compared
// and stored as one block. The unit references are unit ids (0 = none), never pointers.
struct UnitOrder {
    uint8_t reserved[3];
    uint8_t targetClassMask;     // bit per unitClass the unit may act on; 0x10 a facility
    uint32_t typeBits;           // the order type's second word, ORed in at issue
    uint32_t kind;               // order kind 0..255 (index into the order-type table); 0 = none
    uint32_t destHex;            // packed destination; 0 = none
    uint32_t stepHex;
    uint32_t targetHex;
    uint32_t secondHex;
    uint32_t targetUnit;         // unit id; 0 = none
    uint32_t linkedUnit;         // unit id; 0 = none
    uint32_t holdUntil;          // game minute
    uint8_t reserved2[2];
    uint8_t speedPercent;        // 50, 100, 150 or 200
    uint8_t level;
    uint32_t orderFlags;
    uint32_t stateFlags;
    uint32_t optionFlags;
    uint32_t settings;           // sixteen 2-bit settings; setting 0 is the speed
    uint32_t statusBits;         // bit 0 in reserve, bit 1 arriving (under strength)
};
static_assert(sizeof(UnitOrder) == 64);
static_assert(alignof(UnitOrder) == 4);
static_assert(offsetof(UnitOrder, kind) == 8);
static_assert(offsetof(UnitOrder, targetUnit) == 28);
static_assert(offsetof(UnitOrder, speedPercent) == 42);
static_assert(offsetof(UnitOrder, orderFlags) == 44);
static_assert(offsetof(UnitOrder, statusBits) == 60);
constexpr uint32_t kOrderStatusReserve = 0x1;
constexpr uint32_t kOrderStatusArriving = 0x2;

struct HexPath;
struct UnitScheduleEntry;
struct UnitScheduleArray;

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
                 kSerial = 414, kMoveMinutes = 112, kSpeedFactor = 164, kMoveRate = 168, kMoveRatePerHex = 172,
                 kFacingTarget = 92, kAlertness = 344, kNextCarried = 324, kCarrierKindByte = 367,
                 kHexClassBits = 352, kActionMark = 353, kFaceDirection = 354, kStepCost = 355, kDeckCount = 356,
                 kLoad0 = 100, kLoad1 = 104, kLoad2 = 108, kNextHexWord = 60,
                 // The minute step's timers and motion.
                 kAimAngle = 52, kAimTargetAngle = 84, kOffsetX = 328, kOffsetY = 332, kVelocityX = 96,
                 kMergedTally = 36, kMergedBits = 38,
                 kTimerAction = 357, kTimerList = 358, kTimerArrival = 359, kSpotTimer = 360, kWakeTimer = 362,
                 kFireDelay = 364, kDefenceBonus = 365, kSearchMinutes = 412, kVelocityY = 416;
} // namespace unit_image
constexpr uint8_t kUnitKindStructure = 6;
// The highest formation number a unit may carry.
constexpr uint8_t kLastFormation = 97;

class World;

class CUnitList;

// The values of a unit record, copied whole by unitRecordCopy.
struct CUnitFields {
    int16_t unitType = 0;        // index into the unit-type table
    TextHandle name = 0;         // owned; 0 when unnamed
    uint8_t unitClass = 0;
    uint8_t owner = 0;           // owner region index
    uint32_t id = 0;             // issuing region << 24 | that region's command counter
    uint32_t lastOrderMinute = 0;
    float strength = 0;
    float effectiveStrength = 0;
    uint32_t position = 0;       // packed hex
    uint32_t word64 = 0;
    uint32_t word68 = 0;
    uint8_t kind = 0;            // kUnitKindStructure for a structure
    CUnitList* nextInHex = nullptr;   // stored as an id; beside kind and state for the hex-list walks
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
    HexPath* path = nullptr;     // owned, with its step buffer
    HexPath* path2 = nullptr;    // owned: the detour route
    uint32_t stateFlags2 = 0;
    float wear = 0;
    uint8_t category = 0;
    uint32_t scheduleWords[8] = {};
    UnitScheduleEntry* scheduleEntry = nullptr;   // the unit's schedule-table entry; none when not filed
    UnitScheduleArray* scheduleArray = nullptr;   // the array that holds it
    uint8_t* combatCache = nullptr;   // owned
    uint16_t serial = 0;         // serial number within the owner's class
    uint16_t mergedTally = 0;    // summed when units merge
    uint16_t mergedBits = 0;     // ORed when units merge
    // The player's numbered formation (group 1..97, 0 none). Not part of the stored image (each
    // machine groups its own player's units, so the peers' state hashes leave it out): a saved
    // game keeps it in a record of its own.
    uint8_t formation = 0;

    // The military values. Several fields above serve them under older names:
    // simOrder is the simulated order, editsInFlight the order edits in flight, stateFlags
    // and stateFlags2 the two flag words, category the type's unitCategory, unitClass the
    // type's class group (0..3), scheduleWords the 256-bit set of regions that have seen the
    // unit, wear its disorganization, condition / experience / condition2 its three usage
    // values, actionTimers and actionValue the step's target scratch values.
    float itemCount = 0;         // elements (a scenario row's item column)
    float pendingCount = 0;      // units a scenario row stands for, split off when completed
    float fullCount = 0;         // the authorised item count
    float workLeft = 0;          // work still to do to build or complete the unit
    float facing = 0;            // radians, 0 = north, clockwise
    float facingTarget = 0;
    float load0 = 0;             // fuel
    float load1 = 0;             // fire stock
    float load2 = 0;             // supply
    float alertness = 0;
    float speedFactor = 0;       // derived movement values
    float moveRate = 0;
    float moveRatePerHex = 0;
    int32_t moveMinutes = 0;
    uint32_t nextHex = 0;        // packed hex the unit is entering; 0 = none
    uint8_t carrierKind = 0;     // 2 for class group 3, 3 for category 8, else the class group
    uint8_t hexClassBits = 0;
    uint8_t actionMark = 0;
    uint8_t faceDirection = 0;
    uint8_t stepCost = 0;
    uint8_t deckCount = 0;       // units embarked from the hex onto this one
    bool inHexList = false;      // linked into its hex's unit list (run time only)

    // The minute step's timers and motion.
    uint8_t timerAction = 0;     // minutes until the action, list and arrival work of the step
    uint8_t timerList = 0;
    uint8_t timerArrival = 0;
    uint16_t spotTimer = 0;      // minutes until the next spotting scan
    uint16_t wakeTimer = 0;      // the step comes no later than this
    uint8_t fireDelay = 0;       // entrenchment delay: minutes before the unit may fire
    uint8_t defenceBonus = 0;
    uint8_t searchMinutes = 0;   // minutes since the last target search, capped at 255
    uint8_t launchBudget = 0;    // items its riders may still launch in this launch cycle
    uint16_t killCount = 0;      // units it destroyed
    uint32_t currentTarget = 0;  // unit id of what it last fired on; 0 = none
    uint32_t engagedHex = 0;     // packed hex it last fired at; 0 = none
    float offsetX = 0;           // map units from the centre of its hex
    float offsetY = 0;
    float velocityX = 0;         // map units per move
    float velocityY = 0;
    float aimAngle = 0;          // radians
    float aimTargetAngle = 0;

    // Links to other units, written as their ids in the stored image.
    CUnitList* carrier = nullptr;
    CUnitList* base = nullptr;
    CUnitList* nextCarried = nullptr;   // first rider on a carrier, next rider on a rider

    // The stored image as last read: the bytes no field above names are written back
    // as they stand.
    uint8_t rest[kUnitImageSize] = {};

    uint32_t handle = 0;         // the world's handle for this record (never 0 once stored)
};

// One unit. A native list item in memory; its stored image keeps the 420-byte layout, with
// ids (or 0) where the links stand.
class CUnitList : public CLListItem, public CUnitFields {
public:
    CUnitList();
    ~CUnitList() override;
    // Records are laid out one after another in blocks of large pages that stay with the
    // program (a freed record's place is taken by the next), aligned to cache lines: a big
    // world's thousands of records share a few pages instead of thousands.
    static void* operator new(size_t bytes);
    static void operator delete(void* record, size_t bytes);
    // Places for `count` records at once, as operator new gives one (a reader making many
    // records on several threads takes the blocks' lock once for all of them). A record is
    // made in one with placement new; a place left unused goes back through operator delete.
    static void takePlaces(void** places, size_t count);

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
    uint32_t nextCarried = 0;
};
bool readUnitImage(CUnitList& unit, const uint8_t (&image)[kUnitImageSize], UnitImageLinks& links);
// Re-links a read unit's carrier, base and next-in-hex through the world's units by id;
// an id that names no unit leaves the link empty. A carrier or next-in-hex link that would
// lead back to the unit (a loop) is dropped with a log line.
// `lookup`, when given, finds a unit by id in place of the world's list walk (a loader that
// relinks many units at once keeps an index).
using UnitLookup = CUnitList* (*)(void* context, uint32_t id);
void relinkUnitImage(World& world, CUnitList& unit, const UnitImageLinks& links, UnitLookup lookup = nullptr,
                     void* lookupContext = nullptr);

// Whether region r sees the unit (always with fog of war off).
bool unitSeenBy(const World& world, const CUnitList& unit, int r);
// Whether the local player sees the unit: always without a local player (no region).
bool isVisibleToLocalPlayer(const World& world, const CUnitList& unit);

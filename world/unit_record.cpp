// The unit record: construction, destruction and its 420-byte stored image.
#include "world/unit_record.h"
#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>
#include "platform/memory.h"
#include "core/log.h"
#include "world/region.h"
#include "world/world.h"
#include "world/hex_path_record.h"
#include "world/unit_schedule_tables.h"

namespace {

// Copies as many bytes as the value's own type has, so changing the type of a unit field changes
// how much of the image it covers. The copy goes through memcpy because an offset need not suit
// the type's alignment.
template <class T>
void put(uint8_t* image, size_t offset, const T& value) { std::memcpy(image + offset, &value, sizeof value); }
template <class T>
void get(const uint8_t* image, size_t offset, T& value) { std::memcpy(&value, image + offset, sizeof value); }

// Links are stored as ids, with 0 for no unit; relinkUnitImage turns 0 back into a null pointer.
uint32_t idOf(const CUnitList* unit) { return unit ? unit->id : 0; }

// The blocks the unit records are made in. Records are taken in order from the newest
// block; a freed record goes onto a list its place is taken from first. Blocks are never
// given back (the next session's units take the places), and the arena itself is never
// destroyed, since units may be freed by destructors that run after it would be.
class UnitRecordArena {
public:
    // The record size rounded up to a multiple of 64: a size of 500 would give (500 + 63) & ~63 =
    // 512. Places therefore start at multiples of 64 from the block's start.
    static constexpr size_t kSlot = (sizeof(CUnitList) + 63) & ~size_t(63);
    static constexpr size_t kBlock = plat::kLargePageBytes;

    void* take()
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return takeHeld();
    }

    // Places for `count` records under one hold of the lock; none taken when one cannot be.
    void take(void** places, size_t count)
    {
        // The lock is held for the whole batch and is not recursive, so the work below goes
        // through takeHeld and giveHeld; calling take() or give() here would lock it twice.
        const std::lock_guard<std::mutex> hold(lock_);
        size_t taken = 0;
        try {
            for (; taken < count; ++taken)
                places[taken] = takeHeld();
        } catch (...) {
            // Undone from the last place to the first, so places that came off the freed list
            // return to it in their former order. Fresh places of a block join that list too;
            // next_ is not moved back.
            while (taken > 0)
                giveHeld(places[--taken]);
            throw;
        }
    }

    void give(void* slot)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        giveHeld(slot);
    }

private:
    // The caller holds the lock. The address alone decides where the place goes: a place inside a
    // block joins the freed list, any other was taken from the heap and is deleted.
    void giveHeld(void* slot)
    {
        if (!inBlocks(static_cast<char*>(slot))) {
            ::operator delete(slot);
            return;
        }
        *static_cast<void**>(slot) = freed_;
        // The first bytes of the freed place now hold the former head, so the list needs no memory
        // of its own. Whatever the record kept there is overwritten, and the place freed last is
        // reused first.
        freed_ = slot;
    }

    // The caller holds the lock. A freed place is preferred, then the rest of the newest block,
    // then a new block, and a single heap place when no block can be mapped.
    void* takeHeld()
    {
        if (freed_ != nullptr) {
            void* slot = freed_;
            freed_ = *static_cast<void**>(slot);
            return slot;
        }
        // Both pointers start null, so their difference is 0 and the first call maps a block.
        // After a failed mapping they stay as they were, so the next call that finds no freed
        // place tries to map again.
        if (end_ - next_ < std::ptrdiff_t(kSlot)) {
            void* block = plat::mapLargeBlock(kBlock);
            if (block == nullptr)
                return ::operator new(kSlot);   // given back to the heap when freed
            blocks_.push_back(static_cast<char*>(block));
            next_ = static_cast<char*>(block);
            // The tail too short for a whole place is cut off. With a block of 1000 bytes and
            // places of 64, 1000 % 64 = 40 bytes are left out and 15 places fit, so next_ lands
            // exactly on end_ when the block is used up.
            end_ = next_ + kBlock - kBlock % kSlot;
        }
        void* slot = next_;
        next_ += kSlot;
        return slot;
    }

    // Looks through the blocks one by one, so freeing a record costs more as blocks are added. It
    // needs the lock, since takeHeld may be adding to the list of blocks.
    bool inBlocks(const char* slot) const
    {
        for (const char* block : blocks_)
            if (slot >= block && slot < block + kBlock)
                return true;
        return false;
    }

    // Guards every field below; the private methods rely on their caller holding it.
    std::mutex lock_;
    std::vector<char*> blocks_;
    // The part of the newest block not handed out yet runs from next_ up to end_.
    char* next_ = nullptr;
    char* end_ = nullptr;
    void* freed_ = nullptr;
};

UnitRecordArena& unitRecordArena()
{
    // A function-local static is initialised once even when several threads make the first call
    // together. It is a plain pointer, so nothing is deleted at program exit.
    static UnitRecordArena* const arena = new UnitRecordArena;
    return *arena;
}

// The address sanitizer sees a record used after it was freed only in memory of its own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecordsInArena = false;
#else
constexpr bool kRecordsInArena = true;
#endif
} // namespace

// Only a request of exactly one CUnitList uses the arena, whose places have that one size. A
// derived class of another size goes to the heap, and operator delete repeats the same test on the
// size it is given, so the two must change together.
void* CUnitList::operator new(size_t bytes)
{
    if (!kRecordsInArena || bytes != sizeof(CUnitList))
        return ::operator new(bytes);
    return unitRecordArena().take();
}

// Hands out raw memory without running a constructor: the caller constructs a record in each
// place. A place can later be freed through operator delete, because both take it from the same
// source for the same size.
void CUnitList::takePlaces(void** places, size_t count)
{
    if (!kRecordsInArena) {
        size_t taken = 0;
        try {
            for (; taken < count; ++taken)
                places[taken] = ::operator new(sizeof(CUnitList));
        } catch (...) {
            // As in the arena's batch, a failure gives back what was taken before the exception
            // goes on, so the caller owns all the places or none.
            while (taken > 0)
                ::operator delete(places[--taken]);
            throw;
        }
        return;
    }
    unitRecordArena().take(places, count);
}

void CUnitList::operator delete(void* record, size_t bytes)
{
    if (record == nullptr)
        return;
    if (!kRecordsInArena || bytes != sizeof(CUnitList))
        return ::operator delete(record);
    unitRecordArena().give(record);
}

CUnitList::CUnitList() = default;

CUnitList::~CUnitList()
{
    // A unit freed while filed leaves no entry pointing at it.
    unfileUnit(*this);
    // The record owns its two paths, its name and the combat cache. The carrier, base and
    // next-unit pointers only refer to other units, and nothing is freed through them here.
    freeHexPath(path2);
    freeHexPath(path);
    freeRecordText(name);
    delete[] combatCache;
}

// Orders units by ascending id; units with equal ids are before neither. The cast is unchecked, so
// the other item must be a unit too.
bool CUnitList::isBefore(const CLListItem* other) const
{
    return id < static_cast<const CUnitList*>(other)->id;
}

// Builds the image in layers: the bytes kept from the last read, then zeros over the pointers,
// then the current value of each named field. The state hash is fed from this image as well, so a
// value that differs between machines, such as an address, must not get in.
void writeUnitImage(const CUnitList& unit, uint8_t (&image)[kUnitImageSize])
{
    // Bytes that no field below covers pass unchanged from a loaded image to the next one written,
    // because readUnitImage keeps the whole image in rest.
    std::memcpy(image, unit.rest, kUnitImageSize);
    // Class identity, list links, owned objects and record pointers mean nothing on disk.
    for (size_t offset : {size_t(0), size_t(4), size_t(8), unit_image::kName, unit_image::kPath, unit_image::kPath2, unit_image::kTypeRecord,
                          unit_image::kCombat})
        put(image, offset, uint32_t(0));
    // In the schedule-entry slot: when the unit is next stepped (the entry's countdown and
    // the minutes counted since its last step), so that a loaded game steps it when the
    // game that was saved would have; the last byte marks the slot as filled. A unit not
    // filed keeps what it was read with (nothing, or the values a load has not filed yet).
    if (unit.scheduleEntry) {
        // The countdown starts at byte 0 of the slot, the elapsed minutes at byte 2 and the mark
        // at byte 3. The mark is written last.
        put(image, unit_image::kScheduleEntry, unitCountdown(unit));
        put(image, unit_image::kScheduleEntry + 2, unitElapsed(unit));
        put(image, unit_image::kScheduleEntry + 3, uint8_t(1));
    }
    // Each field written from here on has its counterpart in readUnitImage at the same offset. A
    // new field needs both: without the write, the image would keep the old bytes from rest;
    // without the read, a loaded unit would not get the value.
    put(image, unit_image::kType, unit.unitType);
    put(image, unit_image::kClass, unit.unitClass);
    put(image, unit_image::kOwner, unit.owner);
    put(image, unit_image::kId, unit.id);
    put(image, unit_image::kLastOrder, unit.lastOrderMinute);
    put(image, unit_image::kStrength, unit.strength);
    put(image, unit_image::kEffStrength, unit.effectiveStrength);
    put(image, unit_image::kPosition, unit.position);
    put(image, unit_image::kNextHexWord, unit.nextHex);
    put(image, unit_image::kWord64, unit.word64);
    put(image, unit_image::kWord68, unit.word68);
    put(image, unit_image::kCarrier, idOf(unit.carrier));
    put(image, unit_image::kBase, idOf(unit.base));
    // The direct neighbour, even if removed or pending. The state hash replaces this slot with the
    // next unit that it counts.
    put(image, unit_image::kNextInHex, idOf(unit.nextInHex));
    put(image, unit_image::kKind, unit.kind);
    put(image, unit_image::kLoad0, unit.load0);
    put(image, unit_image::kLoad1, unit.load1);
    put(image, unit_image::kLoad2, unit.load2);
    put(image, unit_image::kItems, unit.itemCount);
    put(image, unit_image::kRowCount, unit.pendingCount);
    put(image, unit_image::kFull, unit.fullCount);
    put(image, unit_image::kWorkLeft, unit.workLeft);
    put(image, unit_image::kFacing, unit.facing);
    put(image, unit_image::kFacingTarget, unit.facingTarget);
    put(image, unit_image::kAlertness, unit.alertness);
    put(image, unit_image::kSpeedFactor, unit.speedFactor);
    put(image, unit_image::kMoveRate, unit.moveRate);
    put(image, unit_image::kMoveRatePerHex, unit.moveRatePerHex);
    put(image, unit_image::kMoveMinutes, unit.moveMinutes);
    put(image, unit_image::kNextCarried, idOf(unit.nextCarried));
    put(image, unit_image::kHexClassBits, unit.hexClassBits);
    put(image, unit_image::kActionMark, unit.actionMark);
    put(image, unit_image::kFaceDirection, unit.faceDirection);
    put(image, unit_image::kStepCost, unit.stepCost);
    put(image, unit_image::kDeckCount, unit.deckCount);
    put(image, unit_image::kBuild, unit.buildValue);
    put(image, unit_image::kCommandBuild, unit.commandBuildValue);
    put(image, unit_image::kCost, unit.cost);
    put(image, unit_image::kCondition, unit.condition);
    put(image, unit_image::kExperience, unit.experience);
    put(image, unit_image::kCondition2, unit.condition2);
    put(image, unit_image::kState, unit.stateFlags);
    // The peer hash clears the image from kEdits up to kSimOrder, and from kViewOrder up to
    // kTimers. A field placed in either range drops out of the comparison between peers.
    put(image, unit_image::kEdits, unit.editsInFlight);
    put(image, unit_image::kSimOrder, unit.simOrder);
    put(image, unit_image::kViewOrder, unit.viewOrder);
    put(image, unit_image::kTimers, unit.actionTimers);
    put(image, unit_image::kActionValue, unit.actionValue);
    put(image, unit_image::kState2, unit.stateFlags2);
    put(image, unit_image::kWear, unit.wear);
    put(image, unit_image::kCategory, unit.category);
    put(image, unit_image::kCategory2, unit.carrierKind);
    // These words also hold who sees the unit: unitSeenBy reads the first eight as one bit for
    // each region 0..255.
    put(image, unit_image::kSchedule, unit.scheduleWords);
    put(image, unit_image::kSerial, unit.serial);
    put(image, unit_image::kMergedTally, unit.mergedTally);
    put(image, unit_image::kMergedBits, unit.mergedBits);
    put(image, unit_image::kAimAngle, unit.aimAngle);
    put(image, unit_image::kAimTargetAngle, unit.aimTargetAngle);
    put(image, unit_image::kOffsetX, unit.offsetX);
    put(image, unit_image::kOffsetY, unit.offsetY);
    put(image, unit_image::kVelocityX, unit.velocityX);
    put(image, unit_image::kVelocityY, unit.velocityY);
    put(image, unit_image::kTimerAction, unit.timerAction);
    put(image, unit_image::kTimerList, unit.timerList);
    put(image, unit_image::kTimerArrival, unit.timerArrival);
    put(image, unit_image::kSpotTimer, unit.spotTimer);
    put(image, unit_image::kWakeTimer, unit.wakeTimer);
    put(image, unit_image::kFireDelay, unit.fireDelay);
    put(image, unit_image::kDefenceBonus, unit.defenceBonus);
    put(image, unit_image::kSearchMinutes, unit.searchMinutes);
}

// The first of two steps in loading a unit. Plain fields go into the unit, while the four links to
// other units go into `links` as ids, because the units they name may not exist yet;
// relinkUnitImage resolves them afterwards.
bool readUnitImage(CUnitList& unit, const uint8_t (&image)[kUnitImageSize], UnitImageLinks& links)
{
    int16_t type = 0;
    get(image, unit_image::kType, type);
    // Tested before anything is written, so a refused image leaves both the unit and the links
    // untouched. The type is signed: stored bytes FF FF read as -1 and are refused.
    if (type < 0 || type >= kUnitTypeSlots)
        return false;
    // Keeps the whole image, including the schedule slot and bytes without a field, as the base
    // for the next writeUnitImage.
    std::memcpy(unit.rest, image, kUnitImageSize);
    unit.unitType = type;
    get(image, unit_image::kClass, unit.unitClass);
    get(image, unit_image::kOwner, unit.owner);
    get(image, unit_image::kId, unit.id);
    get(image, unit_image::kLastOrder, unit.lastOrderMinute);
    get(image, unit_image::kStrength, unit.strength);
    get(image, unit_image::kEffStrength, unit.effectiveStrength);
    get(image, unit_image::kPosition, unit.position);
    get(image, unit_image::kNextHexWord, unit.nextHex);
    get(image, unit_image::kWord64, unit.word64);
    get(image, unit_image::kWord68, unit.word68);
    get(image, unit_image::kCarrier, links.carrier);
    get(image, unit_image::kBase, links.base);
    get(image, unit_image::kNextInHex, links.nextInHex);
    get(image, unit_image::kKind, unit.kind);
    get(image, unit_image::kLoad0, unit.load0);
    get(image, unit_image::kLoad1, unit.load1);
    get(image, unit_image::kLoad2, unit.load2);
    get(image, unit_image::kItems, unit.itemCount);
    get(image, unit_image::kRowCount, unit.pendingCount);
    get(image, unit_image::kFull, unit.fullCount);
    get(image, unit_image::kWorkLeft, unit.workLeft);
    get(image, unit_image::kFacing, unit.facing);
    get(image, unit_image::kFacingTarget, unit.facingTarget);
    get(image, unit_image::kAlertness, unit.alertness);
    get(image, unit_image::kSpeedFactor, unit.speedFactor);
    get(image, unit_image::kMoveRate, unit.moveRate);
    get(image, unit_image::kMoveRatePerHex, unit.moveRatePerHex);
    get(image, unit_image::kMoveMinutes, unit.moveMinutes);
    get(image, unit_image::kNextCarried, links.nextCarried);
    get(image, unit_image::kHexClassBits, unit.hexClassBits);
    get(image, unit_image::kActionMark, unit.actionMark);
    get(image, unit_image::kFaceDirection, unit.faceDirection);
    get(image, unit_image::kStepCost, unit.stepCost);
    get(image, unit_image::kDeckCount, unit.deckCount);
    get(image, unit_image::kBuild, unit.buildValue);
    get(image, unit_image::kCommandBuild, unit.commandBuildValue);
    get(image, unit_image::kCost, unit.cost);
    get(image, unit_image::kCondition, unit.condition);
    get(image, unit_image::kExperience, unit.experience);
    get(image, unit_image::kCondition2, unit.condition2);
    get(image, unit_image::kState, unit.stateFlags);
    get(image, unit_image::kEdits, unit.editsInFlight);
    get(image, unit_image::kSimOrder, unit.simOrder);
    get(image, unit_image::kViewOrder, unit.viewOrder);
    get(image, unit_image::kTimers, unit.actionTimers);
    get(image, unit_image::kActionValue, unit.actionValue);
    get(image, unit_image::kState2, unit.stateFlags2);
    get(image, unit_image::kWear, unit.wear);
    get(image, unit_image::kCategory, unit.category);
    get(image, unit_image::kCategory2, unit.carrierKind);
    get(image, unit_image::kSchedule, unit.scheduleWords);
    get(image, unit_image::kSerial, unit.serial);
    get(image, unit_image::kMergedTally, unit.mergedTally);
    get(image, unit_image::kMergedBits, unit.mergedBits);
    get(image, unit_image::kAimAngle, unit.aimAngle);
    get(image, unit_image::kAimTargetAngle, unit.aimTargetAngle);
    get(image, unit_image::kOffsetX, unit.offsetX);
    get(image, unit_image::kOffsetY, unit.offsetY);
    get(image, unit_image::kVelocityX, unit.velocityX);
    get(image, unit_image::kVelocityY, unit.velocityY);
    get(image, unit_image::kTimerAction, unit.timerAction);
    get(image, unit_image::kTimerList, unit.timerList);
    get(image, unit_image::kTimerArrival, unit.timerArrival);
    get(image, unit_image::kSpotTimer, unit.spotTimer);
    get(image, unit_image::kWakeTimer, unit.wakeTimer);
    get(image, unit_image::kFireDelay, unit.fireDelay);
    get(image, unit_image::kDefenceBonus, unit.defenceBonus);
    get(image, unit_image::kSearchMinutes, unit.searchMinutes);
    return true;
}

// The second step of loading: call it once the units named by the links can be found. A null
// lookup means the world's own search by id. The four pointers are overwritten, and an id of 0
// gives null.
void relinkUnitImage(World& world, CUnitList& unit, const UnitImageLinks& links, UnitLookup lookup,
                     void* lookupContext)
{
    // Follows a link from `start` and tells whether the walk comes back to this unit. Links
    // made here never close a loop, so the chains already linked end; the step limit only
    // guards against chains linked elsewhere.
    const size_t stepLimit = world.storedUnitCount() + 1;
    // The member pointer selects which chain to follow, so one walk serves carriers, hex lists and
    // carried units. If this unit is to get B as next in hex and B already leads to it, the walk
    // from B arrives here and answers true.
    auto reachesUnit = [&](const CUnitList* start, CUnitList* CUnitList::*link) {
        size_t steps = 0;
        // Passing the limit also counts as a loop. With 3 stored units the limit is 4: a chain of
        // 3 different units ends in time, while a ring that does not contain this unit is given up
        // at the fifth step.
        for (const CUnitList* at = start; at; at = at->*link)
            if (at == &unit || ++steps > stepLimit)
                return true;
        return false;
    };
    // A link that would lead back to this unit is dropped, so no walk of a hex's unit list
    // or a carrier chain runs forever.
    auto find = [&](uint32_t id, CUnitList* CUnitList::*link, const char* what) -> CUnitList* {
        CUnitList* found = !id ? nullptr : lookup ? lookup(lookupContext, id) : world.findUnitById(id);
        if (found && link && reachesUnit(found, link)) {
            writeLog(gAppWindow, "Unit %08X: %s %08X would close a loop; link dropped\n", unsigned(unit.id), what,
                     unsigned(id));
            return nullptr;
        }
        // Matters for the base, which is looked up without a chain to walk. For the other links, a
        // unit naming itself was already caught at the first step of the walk and logged.
        return found == &unit ? nullptr : found;
    };
    unit.carrier = find(links.carrier, &CUnitList::carrier, "carrier");
    // No chain of bases is walked: the base is dropped only when it is the unit itself.
    unit.base = find(links.base, nullptr, "base");
    unit.nextInHex = find(links.nextInHex, &CUnitList::nextInHex, "next unit in hex");
    unit.nextCarried = find(links.nextCarried, &CUnitList::nextCarried, "next carried unit");
}

// Tells whether region r sees the unit, going from the cheapest answer to the widest: no fog or
// its own unit, r's own sight, then the sight shared with r.
bool unitSeenBy(const World& world, const CUnitList& unit, int r)
{
    if (!(world.setup.head.ruleFlags & kRuleFogOfWar) || unit.owner == r)
        return true;
    // Must precede the shifts below, since r >> 5 indexes eight words of 32 bits. Without fog of
    // war, even an r outside this range has already been answered with true.
    if (r < 0 || r > 255)
        return false;
    // Region 70, for example, is word 70 >> 5 = 2, bit 70 & 31 = 6.
    if ((unit.scheduleWords[r >> 5] >> (r & 31)) & 1)
        return true;
    const Region* region = world.region(r);
    if (!region)
        return false;
    // The regions whose sight counts for r. If the unit's owner is among them, the unit is seen
    // even when no sight bit is set.
    const RegionSet& shared = region->work.sharedSight;
    if (shared.has(unit.owner))
        return true;
    // One common bit is enough: if region 70 sees the unit and is in r's set, bit 6 of word 2 is
    // set on both sides. Sharing goes one step only; the sets of those other regions are not
    // consulted.
    for (int w = 0; w < 8; ++w)
        if (unit.scheduleWords[w] & shared.words[w])
            return true;
    return false;
}

bool isVisibleToLocalPlayer(const World& world, const CUnitList& unit)
{
    const uint32_t local = world.state.localRegion;
    // A local region above 255 sees every unit. The test has to come first, because unitSeenBy
    // would answer false for such a number under fog of war.
    return local > 255 || unitSeenBy(world, unit, int(local));
}

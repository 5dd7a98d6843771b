// The unit record: construction, destruction and its 420-byte stored image.
#include "core/unit_record.h"
#include <cstring>
#include "core/log.h"
#include "core/world.h"

namespace {
// Offsets in the stored image.
constexpr size_t kOffType = 12, kOffName = 16, kOffClass = 21, kOffOwner = 22, kOffId = 28,
                 kOffLastOrder = 40, kOffStrength = 44, kOffEffStrength = 48, kOffPosition = 56,
                 kOffWord60 = 60, kOffWord64 = 64, kOffWord68 = 68, kOffCarrier = 72, kOffBase = 76,
                 kOffNextInHex = 80, kOffKind = 88, kOffSupply = 100, kOffStoredSupply = 108,
                 kOffBuild = 116, kOffCommandBuild = 120, kOffCost = 124, kOffCondition = 128,
                 kOffExperience = 132, kOffCondition2 = 136, kOffState = 156, kOffEdits = 176,
                 kOffSimOrder = 180, kOffViewOrder = 244, kOffTimers = 308, kOffActionValue = 312,
                 kOffPath = 316, kOffPath2 = 320, kOffState2 = 336, kOffWear = 340,
                 kOffCategory = 366, kOffCategory2 = 367, kOffSchedule = 368, kOffTypeRecord = 400,
                 kOffScheduleEntry = 404, kOffCombat = 408, kOffSerial = 414;

// The bytes go through memcpy, so an offset need not suit the alignment of T. The width written is
// the size of the field's own type: widening a field in CUnitList also widens its place in the
// image, and it can then run into its neighbour, as the class at 21 would run into the owner at
// 22.
template <class T>
void put(uint8_t* image, size_t offset, const T& value) { std::memcpy(image + offset, &value, sizeof value); }
// Mirrors put: the destination's type decides how many bytes are taken, so a field has to keep the
// same type for writing and reading.
template <class T>
void get(const uint8_t* image, size_t offset, T& value) { std::memcpy(&value, image + offset, sizeof value); }

// Links to other units are stored as ids, with 0 for no link. relinkUnitImage turns them back into
// pointers.
uint32_t idOf(const CUnitList* unit) { return unit ? unit->id : 0; }
} // namespace

CUnitList::CUnitList() = default;

// The unit owns its two paths, its name text and its combat cache. The carrier, base and nextInHex
// pointers refer to other units and are left alone here.
CUnitList::~CUnitList()
{
    delete path2;
    delete path;
    freeRecordText(name);
    delete[] combatCache;
}

// Orders units by ascending id. The cast is unchecked, so the other item has to be a CUnitList
// too.
bool CUnitList::isBefore(const CLListItem* other) const
{
    return id < static_cast<const CUnitList*>(other)->id;
}

// Builds the image in layers: the raw bytes kept in rest, then zeros over the pointer slots, then
// the current fields. Bytes that have no field of their own therefore survive a load and a save
// unchanged.
void writeUnitImage(const CUnitList& unit, uint8_t (&image)[kUnitImageSize])
{
    // This has to come first, because it covers the whole image and would overwrite any field put
    // before it.
    std::memcpy(image, unit.rest, kUnitImageSize);
    // Class identity, list links, owned objects and record pointers mean nothing on disk.
    for (size_t offset : {size_t(0), size_t(4), size_t(8), kOffName, kOffPath, kOffPath2, kOffTypeRecord,
                          kOffScheduleEntry, kOffCombat})
        put(image, offset, uint32_t(0));
    put(image, kOffType, unit.unitType);
    put(image, kOffClass, unit.unitClass);
    put(image, kOffOwner, unit.owner);
    put(image, kOffId, unit.id);
    put(image, kOffLastOrder, unit.lastOrderMinute);
    put(image, kOffStrength, unit.strength);
    put(image, kOffEffStrength, unit.effectiveStrength);
    put(image, kOffPosition, unit.position);
    put(image, kOffWord60, unit.word60);
    put(image, kOffWord64, unit.word64);
    put(image, kOffWord68, unit.word68);
    // For a unit with carrier id 0x1234 the slot holds 0x1234, and without a carrier it holds 0.
    put(image, kOffCarrier, idOf(unit.carrier));
    put(image, kOffBase, idOf(unit.base));
    put(image, kOffNextInHex, idOf(unit.nextInHex));
    put(image, kOffKind, unit.kind);
    put(image, kOffSupply, unit.supply);
    put(image, kOffStoredSupply, unit.storedSupply);
    put(image, kOffBuild, unit.buildValue);
    put(image, kOffCommandBuild, unit.commandBuildValue);
    put(image, kOffCost, unit.cost);
    put(image, kOffCondition, unit.condition);
    put(image, kOffExperience, unit.experience);
    put(image, kOffCondition2, unit.condition2);
    put(image, kOffState, unit.stateFlags);
    put(image, kOffEdits, unit.editsInFlight);
    put(image, kOffSimOrder, unit.simOrder);
    put(image, kOffViewOrder, unit.viewOrder);
    put(image, kOffTimers, unit.actionTimers);
    put(image, kOffActionValue, unit.actionValue);
    put(image, kOffState2, unit.stateFlags2);
    put(image, kOffWear, unit.wear);
    put(image, kOffCategory, unit.category);
    put(image, kOffCategory2, unit.category2);
    put(image, kOffSchedule, unit.scheduleWords);
    put(image, kOffSerial, unit.serial);
}

// Fills the unit from an image, but hands the three links back as ids in links, because the units
// they name may not be loaded yet. The caller passes them to relinkUnitImage once those units can
// be found by id. The name, paths, type record and combat cache are not set here.
bool readUnitImage(CUnitList& unit, const uint8_t (&image)[kUnitImageSize], UnitImageLinks& links)
{
    int16_t type = 0;
    get(image, kOffType, type);
    // The type is checked before anything is written, so a refused image leaves both unit and
    // links untouched. Accepted values run from 0 to kUnitTypeSlots - 1.
    if (type < 0 || type >= kUnitTypeSlots)
        return false;
    // The whole image is kept, not just the bytes without a field: writeUnitImage starts from it,
    // and the start-of-game unit pass reads the hundreds of the owner number from byte 23.
    std::memcpy(unit.rest, image, kUnitImageSize);
    unit.unitType = type;
    get(image, kOffClass, unit.unitClass);
    get(image, kOffOwner, unit.owner);
    get(image, kOffId, unit.id);
    get(image, kOffLastOrder, unit.lastOrderMinute);
    get(image, kOffStrength, unit.strength);
    get(image, kOffEffStrength, unit.effectiveStrength);
    get(image, kOffPosition, unit.position);
    get(image, kOffWord60, unit.word60);
    get(image, kOffWord64, unit.word64);
    get(image, kOffWord68, unit.word68);
    get(image, kOffCarrier, links.carrier);
    get(image, kOffBase, links.base);
    get(image, kOffNextInHex, links.nextInHex);
    get(image, kOffKind, unit.kind);
    get(image, kOffSupply, unit.supply);
    get(image, kOffStoredSupply, unit.storedSupply);
    get(image, kOffBuild, unit.buildValue);
    get(image, kOffCommandBuild, unit.commandBuildValue);
    get(image, kOffCost, unit.cost);
    get(image, kOffCondition, unit.condition);
    get(image, kOffExperience, unit.experience);
    get(image, kOffCondition2, unit.condition2);
    get(image, kOffState, unit.stateFlags);
    get(image, kOffEdits, unit.editsInFlight);
    get(image, kOffSimOrder, unit.simOrder);
    get(image, kOffViewOrder, unit.viewOrder);
    get(image, kOffTimers, unit.actionTimers);
    get(image, kOffActionValue, unit.actionValue);
    get(image, kOffState2, unit.stateFlags2);
    get(image, kOffWear, unit.wear);
    get(image, kOffCategory, unit.category);
    get(image, kOffCategory2, unit.category2);
    get(image, kOffSchedule, unit.scheduleWords);
    get(image, kOffSerial, unit.serial);
    return true;
}

// Resolves the ids from readUnitImage. Of two units that name each other as carrier, the first one
// relinked keeps its link; for the second, the walk from the first leads back to it, so that link
// is dropped.
void relinkUnitImage(World& world, CUnitList& unit, const UnitImageLinks& links)
{
    // Follows a link from `start` and tells whether the walk comes back to this unit. Links
    // made here never close a loop, so the chains already linked end; the step limit only
    // guards against chains linked elsewhere.
    const size_t stepLimit = world.storedUnitCount() + 1;
    // Takes the link as a member pointer, so one walk serves both the carrier chain and the hex
    // list.
    auto reachesUnit = [&](const CUnitList* start, CUnitList* CUnitList::*link) {
        size_t steps = 0;
        // Running past the limit counts as reaching the unit. With 3 stored units the limit is 4,
        // and a fifth step ends the walk with true.
        for (const CUnitList* at = start; at; at = at->*link)
            if (at == &unit || ++steps > stepLimit)
                return true;
        return false;
    };
    // A link that would lead back to this unit is dropped, so no walk of a hex's unit list
    // or a carrier chain runs forever.
    auto find = [&](uint32_t id, CUnitList* CUnitList::*link, const char* what) -> CUnitList* {
        // Id 0 skips the lookup, and an id that no unit has also ends as a null link, without a
        // log line.
        CUnitList* found = id ? world.findUnitById(id) : nullptr;
        if (found && link && reachesUnit(found, link)) {
            writeLog(gAppWindow, "Unit %08X: %s %08X would close a loop; link dropped\n", unsigned(unit.id), what,
                     unsigned(id));
            return nullptr;
        }
        // This catches a base that names the unit itself, since base is looked up without a loop
        // check. For the other two links the walk has already refused that case.
        return found == &unit ? nullptr : found;
    };
    unit.carrier = find(links.carrier, &CUnitList::carrier, "carrier");
    unit.base = find(links.base, nullptr, "base");
    unit.nextInHex = find(links.nextInHex, &CUnitList::nextInHex, "next unit in hex");
}

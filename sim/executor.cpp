// The command executor: the immediate-run filter, the counter raise, the command table
// writing the selected region block or calling its handler, and the unit-order steps.
#include "sim/executor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "world/game_setup.h"
#include "world/hex.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"
#include "military/facilities.h"
#include "military/facility_commands.h"
#include "military/unit_orders.h"
#include "military/unit_schedule.h"
#include "nation/diplomacy_commands.h"
#include "nation/offers.h"
#include "world/loans.h"
#include "nation/production_queue.h"
#include "world/region.h"
#include "nation/region_commands.h"
#include "nation/research_queue.h"
#include "nation/treaties.h"
#include "world/peer_session.h"
#include "platform/floatmode.h"

namespace {

// Raw access to fields of a packed record by byte offset, for the block fields that have
// a fixed place but no name of their own.
template <class T>
T readAt(const void* record, size_t offset) {
    // Copying the bytes avoids a misaligned or type-punned access, since an offset inside a packed
    // record need not suit T. T must be trivially copyable, and the caller answers for the offset
    // staying inside the record.
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof(T));
    return value;
}
// The type of value decides how many bytes change, so the casts at the call sites matter:
// uint8_t(a1) touches one byte, uint16_t(a1) two, a plain uint32_t four.
template <class T>
void writeAt(void* record, size_t offset, T value) {
    std::memcpy(static_cast<uint8_t*>(record) + offset, &value, sizeof(T));
}

// Block offsets without a named field.
constexpr size_t kProductPolicies = 0x120;
// A record of 44 bytes holds words 0 to 10. Word 4, at byte 16, is the flag word that
// setProductBit edits; the other words the commands reach are written whole by setProductWord.
constexpr size_t kProductPolicySize = 44;
constexpr size_t kBlockWord330 = 0x330;
constexpr size_t kBlockWord350 = 0x350;
constexpr size_t kBlockFloat358 = 0x358;
constexpr size_t kBlockByte117 = 0x117;
// Six records of 20 bytes follow from here, so the cabinet ends just before 0x2B5C + 120 = 0x2BD4.
// An unchecked post number would write past that into other block fields.
constexpr size_t kCabinet = 0x2B5C;
constexpr size_t kCabinetRecordSize = 20;
constexpr size_t kCabinetPosts = 6;
constexpr uint32_t kMaxReadinessLevel = 5;

// The types the immediate run applies to every region.
bool runsForEveryRegion(uint32_t type) {
    // A type listed here passes the immediate filter whatever its region, even one that is not
    // live or is led by another person.
    switch (type) {
    case 0x110: case 0x113: case 0x120: case 0x180: case kCmdGameSpeed: case kCmdAutosave:
        return true;
    default:
        return false;
    }
}

// Decides whether a command takes effect at issue or waits for its simulated run. The local
// region's commands pass at once. Another region's need it to be live; without a session that is
// enough, and in a session only the host runs them, and only for regions no person leads.
bool passesImmediateFilter(const World& world, const Region& region, const GameCommand& cmd) {
    if (runsForEveryRegion(cmd.type) || cmd.region == world.state.localRegion) return true;
    if (!region.isLive()) return false;
    if (!world.networkSession) return true;
    if (!peerSession().isHost) return false;
    const uint32_t slot = region.playerSlot;
    // Slot 0 or a slot outside the table counts as led by no person. The range test has to come
    // first, because it guards the index into playerSlots.
    return slot == 0 || slot >= uint32_t(kPlayerSlotCount) || world.playerSlots[slot].state != kSlotPerson;
}

// A hex named by a command's position: x wrapped into the map, y inside it; none otherwise.
Hex* commandHex(World& world, uint32_t position, uint32_t* index = nullptr) {
    const int width = world.header.width;
    const int height = world.header.height;
    if (width <= 0 || height <= 0) return nullptr;
    // Only x wraps round the map; a y above or below it names no hex, so the command is dropped
    // instead of landing on another row.
    const int y = packedHexY(position);
    if (y < 0 || y >= height) return nullptr;
    int x = packedHexX(position) % width;
    // The remainder keeps the sign of x, so a negative x needs one width added: with a width of
    // 100, x = -1 gives -1 and then 99.
    if (x < 0) x += width;
    const size_t at = size_t(y) * size_t(width) + size_t(x);
    // Hexes are stored row by row: width 100, x 99 and y 2 give 299. The test covers a hex list
    // shorter than the header's width and height promise.
    if (at >= world.hexes.size()) return nullptr;
    if (index) *index = uint32_t(at);
    return &world.hexes[at];
}

// Divides by the map width without checking it and leaves y as it came. Call it only after
// commandHex has accepted the same position, as both uses in dispatch do.
uint32_t wrappedPosition(World& world, uint32_t position) {
    const int width = world.header.width;
    int x = packedHexX(position) % width;
    if (x < 0) x += width;
    return packHex(x, packedHexY(position));
}

// Only y is tested, since an x outside the map can still be wrapped into it.
bool positionInMap(const World& world, uint32_t position) {
    const int y = packedHexY(position);
    return y >= 0 && y < world.header.height;
}

bool regionArgument(const World& world, uint32_t index) {
    // The comparison is unsigned and comes before the cast to int, so a huge argument is refused
    // here and cannot turn into a negative region number.
    return index < uint32_t(kMaxRegions) && world.region(int(index)) != nullptr;
}

// The bit argument is a mask, not a bit number: 0x20 changes bit 5, and a mask with several bits
// changes them together.
void setBit(uint32_t& word, uint32_t bit, bool on) {
    word = on ? (word | bit) : (word & ~bit);
}

void setWordBit(RegionBlock& block, size_t offset, uint32_t bit, bool on) {
    uint32_t word = readAt<uint32_t>(&block, offset);
    setBit(word, bit, on);
    writeAt(&block, offset, word);
}

// Writes a word of one of the eleven product policy records.
void setProductWord(RegionBlock& block, uint32_t product, int word, uint32_t value) {
    // The product number comes straight from the command. Past the last record the write would
    // land in unrelated block fields, so the command is ignored.
    if (product >= uint32_t(kProductCount)) return;
    writeAt(&block, kProductPolicies + product * kProductPolicySize + size_t(word) * 4, value);
}

void setProductBit(RegionBlock& block, uint32_t product, uint32_t bit, uint32_t on) {
    if (product >= uint32_t(kProductCount)) return;
    setWordBit(block, kProductPolicies + product * kProductPolicySize + 16, bit, on != 0);
}

// Post 2, word 3 gives 0x2B5C + 2 * 20 + 3 * 4 = 0x2B90. The post is not checked here; each caller
// compares it with kCabinetPosts first.
size_t cabinetOffset(uint32_t post, int word) {
    return kCabinet + post * kCabinetRecordSize + size_t(word) * 4;
}

// --- unit orders ----------------------------------------------------------------------

bool isUnitOrderType(uint32_t type) { return type >= 0x150 && type <= 0x165; }

// The unit-order commands. The unit must exist and belong to the command's region.
void executeUnitOrder(World& world, Region& region, GameCommand& cmd, CommandData& data, int flag) {
    CUnitList* unit = world.findUnitById(cmd.a0);
    // A unit may have gone or changed owner between the issue of the command and its simulated
    // minute, so these tests are made afresh in each run and a stale order simply does nothing.
    if (!unit || unit->owner != cmd.region || (unit->stateFlags & kUnitRemoved)) return;
    // The view order and the unit's edits in flight belong to the command-queue lock, which
    // the immediate run holds already; the simulated run takes it as well.
    plat::Lock queueLock(world.commandQueueLock);
    executeUnitOrderCommand(world, *unit, cmd, data, flag);
}

// The hex commands on a hex the command's region owns.
void executeHexCommand(World& world, Region& region, GameCommand& cmd, int flag) {
    Hex* hex = commandHex(world, cmd.position);
    // Ownership is read from the hex at the moment of the run, so an order on a hex lost since its
    // issue is dropped.
    if (!hex || hex->owner != cmd.region) return;
    switch (cmd.type) {
    case kCmdPlaceFacility:
        placeFacility(world, *hex, flag == 1, cmd.id, int(cmd.a0), commandFloat(cmd.a1), false, false, false);
        break;
    case 0x121:
        startHexImprovement(world, *hex, flag == 1, cmd.id, int(cmd.a0), int(cmd.a1), false, false);
        break;
    case 0x123: commandSetFacilityOrderB(world, region, *hex, flag, cmd.a0, cmd.a1); break;
    case 0x124: commandSetFacilityOrderA(world, region, *hex, flag, cmd.a0); break;
    case 0x125: commandToggleFacilityActive(world, region, *hex, flag, cmd.a0, cmd.a1); break;
    case 0x126: commandSetFacilityHoldFlag(world, region, *hex, flag, cmd.a0, cmd.a1); break;
    case 0x129: commandSetFacilityHoldFlagB(world, region, *hex, flag, cmd.a0, cmd.a1); break;
    case 0x127: commandMarkHexImprovements(world, region, *hex, flag); break;
    case 0x128: commandRepairHexImprovements(world, region, *hex, flag); break;
    case 0x12B: commandBaseFacilityRequest(world, region, *hex, flag, cmd.a0, cmd.a1); break;
    // The arguments go in swapped here, a1 before a0, unlike the neighbouring cases.
    case 0x12C: setHexFacilityOrderValue(world, *hex, flag, cmd.a1, cmd.a0); break;
    case 0x12E: commandAdjustBaseLevel(world, region, *hex, flag, cmd.a0); break;
    default: break;
    }
}

// A text ending inside its block, of at most maxLength characters.
const char* blockText(const CommandData& data, size_t maxLength = SIZE_MAX) {
    // The closing zero has to lie inside the data, or a reader of the text would run past the end.
    // maxLength leaves the zero out: a limit of 20 accepts 20 characters in 21 bytes. The returned
    // pointer refers into data and lasts only as long as that block is neither changed nor moved.
    const auto end = std::find(data.begin(), data.end(), uint8_t(0));
    if (data.empty() || end == data.end() || size_t(end - data.begin()) > maxLength) return nullptr;
    return reinterpret_cast<const char*>(data.data());
}

// Applies one command. The plain settings go into block, which executeCommand has already picked
// by the flag, so the same case serves both runs. Handlers given the flag tell the runs apart
// themselves. Arguments may come from a peer, so a case that indexes with one checks its range
// first and otherwise does nothing.
void dispatch(World& world, Region& region, RegionBlock& block, GameCommand& cmd, CommandData& data, int flag) {
    const uint32_t a0 = cmd.a0, a1 = cmd.a1, a2 = cmd.a2;
    const bool sim = flag == 1;
    switch (cmd.type) {
    case 0x13:
        if (a0 < 10) block.taxRates[a0] = commandFloat(a1);
        break;
    // This type and the next write fixed entries and carry the value in a0, where 0x13 has the
    // index in a0 and the value in a1. Type 0x13 with a0 = 8 reaches the same entry.
    case 0x14: block.taxRates[8] = commandFloat(a0); break;
    case 0x15: block.taxRates[9] = commandFloat(a0); break;
    case 0x19:
        if (a0 < 8) block.socialSpending[a0] = commandFloat(a1);
        break;
    case kCmdTakeLoan: region.takeLoan(world, flag, cmd.id, a0); break;
    case kCmdRepayLoan: region.repayLoan(world, flag, a0); break;
    case 0x33: setProductWord(block, a0, 0, a1); break;
    case 0x36: setProductWord(block, a0, 1, a1); break;
    case 0x37: setProductWord(block, a0, 2, a1); break;
    case 0x39: setProductWord(block, a0, 3, a1); break;
    case 0x3B: setProductWord(block, a0, 9, a1); break;
    case 0x3D: setProductBit(block, a0, 0x1, a1); break;
    case 0x3E: setProductBit(block, a0, 0x2, a1); break;
    case 0x40: setProductBit(block, a0, 0x4, a1); break;
    case 0x41: setProductWord(block, a0, 5, a1); break;
    case 0x42: setProductWord(block, a0, 6, a1); break;
    case 0x43: setProductWord(block, a0, 7, a1); break;
    case 0x44: setProductWord(block, a0, 8, a1); break;
    case 0x45: setWordBit(block, kBlockWord330, 0x2, a0 != 0); break;
    case kCmdSetGovType: region.setGovType(flag, a0); break;
    case 0x68: block.categoryBytes[kReligionStateEntry] = uint8_t(a0); break;
    case kCmdDefcon: {
        // Readiness levels run from 0 to 5 (the screens send 1 to 5, the computer players
        // step down to 0); the passes count down from the level (5 - level, level - 1), so a
        // peer's level outside them does nothing.
        if (a0 > kMaxReadinessLevel) break;
        int32_t level = int32_t(a0);
        bool atWar = false;
        // A bit in any word of the set means the region is at war with someone.
        for (uint32_t w : block.atWar.words) atWar = atWar || w != 0;
        // War raises the level to at least 2 and peace holds it to at most 3. A request for 0 in
        // wartime stores 2, a request for 5 stays 5 in wartime but becomes 3 in peace.
        level = atWar ? std::max(level, 2) : std::min(level, 3);
        block.defcon = level;
        break;
    }
    case 0x84: block.milspendsalary = commandFloat(a0); break;
    case 0x85: block.milspendThird = commandFloat(a0); break;
    case 0x86: block.milspendmaint = commandFloat(a0); break;
    case 0x87: writeAt(&block, kBlockFloat358, commandFloat(a0)); break;
    case 0x88:
        if (a0 < 3) block.researchSpending[a0] = commandFloat(a1);
        break;
    case 0x8B: setBit(block.flags, kBlockConscription, a0 != 0); break;
    case kCmdBlockByteArray:
        // sizeof equals the number of entries only while each entry is one byte; a wider element
        // type would let the index run past the array.
        if (a0 < sizeof block.responseLevels) block.responseLevels[a0] = uint8_t(a1);
        break;
    case 0x90: setBit(block.regionFlags, 0x20, a0 != 0); break;
    case 0x91: setBit(block.regionFlags, 0x40, a0 != 0); break;
    case 0x92: setBit(block.regionFlags, 0x80, a0 != 0); break;
    case 0x93: setBit(block.regionFlags, 0x100, a0 != 0); break;
    case 0x95: setBit(block.regionFlags, 0x200, a0 != 0); break;
    case 0x94: setBit(block.regionFlags, 0x400, a0 != 0); break;
    case 0x9C: setBit(block.regionFlags, 0x800, a0 != 0); break;
    case 0x98: setBit(block.regionFlags, 0x1000, a0 != 0); break;
    case 0x97: setBit(block.regionFlags, 0x2000, a0 != 0); break;
    case 0x99: setBit(block.regionFlags, 0x8, a0 != 0); break;
    case 0x9A: setBit(block.regionFlags, 0x10, a0 != 0); break;
    case 0xA1: setBit(block.regionFlags, 0x2, a0 != 0); break;
    case 0xA2: setBit(block.regionFlags, 0x4, a0 != 0); break;
    case 0x96:
        // Here a0 is a bit number, unlike the fixed masks above. The limit also keeps the shift
        // defined, as shifting a 32-bit value by 32 or more is not.
        if (a0 < 32) setBit(block.regionFlags, 1u << a0, a1 != 0);
        break;
    case 0x9B: writeAt(&block, kBlockWord350, a0); break;
    case 0x9D:
        // a1 picks the other region and a0 is a whole mask, so one command can set or clear
        // several relation flags at once.
        if (a1 < 256) setBit(block.relations[a1].flags, a0, a2 != 0);
        break;
    case 0x9E:
        // Numbers 0 to 3 map to bits 8 to 11 of the flags: a0 = 2 changes 0x400.
        if (a0 < 4) setBit(block.flags, 1u << (8 + a0), a1 != 0);
        break;
    case 0x9F:
        // One check guards both arrays, so autoBuildLevels2 must stay at least as long as
        // autoBuildLevels.
        if (a0 < sizeof block.autoBuildLevels) {
            block.autoBuildLevels[a0] = uint8_t(a1);
            block.autoBuildLevels2[a0] = uint8_t(a2);
        }
        break;
    case 0xA0:
        block.platformPermission = uint8_t(a0);
        block.missilePermission = uint8_t(a1);
        break;
    case 0xA4:
        if (a0 < 256) {
            // Both sets change together so that a region is in exactly one of them after the
            // command. Changing only one could leave a region at peace and at war at once.
            if (a1) {
                block.peace.add(a0);
                block.atWar.remove(a0);
            } else {
                block.peace.remove(a0);
                block.atWar.add(a0);
            }
        }
        break;
    case 0xA5:
        if (a0 < 256) a1 ? block.clearedByWar.add(a0) : block.clearedByWar.remove(a0);
        break;
    case 0xB0: region.setWorldMarketMembership(world, flag, a0); break;
    case 0xB1:
        if (regionArgument(world, a0)) declareWarCommand(world, region, flag, a0);
        break;
    case 0xB2:
        // Each command may run twice, at issue and at its minute. Acting only in the simulated run
        // registers the offer once.
        if (sim && a0 < 256) registerSentOffer(world, cmd.region, int(a0), a1, a2);
        break;
    case 0xB4:
        if (sim && regionArgument(world, a0) && blockText(data)) executeDipOfferCommand(world, region, cmd.id, a0, data);
        break;
    case 0xB5:
        if (regionArgument(world, a0)) diplomaticActionCommand(world, region, flag, a0);
        break;
    case 0xB6:
        if (regionArgument(world, a0) && a1 < 128) treatyCommandB6(world, region, flag, a0, a1, a2);
        break;
    case 0xB7:
        if (regionArgument(world, a0)) treatyCommandB7(world, region, flag, a0, a1, a2);
        break;
    case 0xB8:
        // The position is stored as sent, neither wrapped nor checked against the map, so a reader
        // of the table has to do that.
        if (a0 < 16) block.table[a0] = cmd.position;
        break;
    case 0xB9:
        // The hex lookup serves as the position check: it refuses a y off the map and a width of
        // zero, which wrappedPosition relies on.
        if (commandHex(world, cmd.position) && regionArgument(world, a0))
            regionEventCommandB9(world, region, flag, wrappedPosition(world, cmd.position), a0);
        break;
    case 0xBA:
        // Argument 0 cleared the lookup's cache; the lookup keeps none. A region cancels only
        // a loan it is a party to.
        if (a0 != 0 && sim) {
            // Held across the lookup and the change of state, so the loan found cannot be altered
            // under the lock in between.
            plat::Lock loansLock(world.loansLock);
            CLoans* loan = world.findLoanById(a0);
            if (loan && (loan->borrower == cmd.region || loan->counterparty == cmd.region)) loan->state = kLoanClosed;
        }
        break;
    case 0xBB:
        if (regionArgument(world, a0)) cancelLoansFromCommand(world, region, flag, a0);
        break;
    case 0x100:
        if (a0 < kCabinetPosts) {
            // Only the lowest byte of word 0 changes. Type 0x101 writes the upper half of the same
            // word, so writing all four bytes here would wipe its value.
            writeAt(&block, cabinetOffset(a0, 0), uint8_t(a1));
            writeAt(&block, cabinetOffset(a0, 1), a2);
        }
        break;
    case 0x101:
        if (a0 < kCabinetPosts) writeAt(&block, cabinetOffset(a0, 0) + 2, uint16_t(a1));
        break;
    case 0x102:
        if (a0 < kCabinetPosts) writeAt(&block, cabinetOffset(a0, 3), a1);
        break;
    case 0x103:
        if (a0 < kCabinetPosts) writeAt(&block, cabinetOffset(a0, 2), a1);
        break;
    case 0x104:
        block.unitSettings[0] = a0;
        block.unitSettings[1] = a1;
        break;
    case 0x105:
        if (a0 < kCabinetPosts) {
            // a1 is a mask within word 2, the word 0x103 replaces whole. Reading it first keeps
            // the bits outside the mask.
            uint32_t word = readAt<uint32_t>(&block, cabinetOffset(a0, 2));
            setBit(word, a1, a2 != 0);
            writeAt(&block, cabinetOffset(a0, 2), word);
        }
        break;
    case kCmdDepartmentMask:
        if (a0 < 7) block.departmentMask = a1 ? uint8_t(block.departmentMask | (1u << a0)) : uint8_t(block.departmentMask & ~(1u << a0));
        break;
    case kCmdProduceUnit:
        // Both runs check the type number and the row before the handlers see the command, so an
        // unknown unit type or a row off the map has no effect in either.
        if (a0 >= world.unitTypes.size() || !positionInMap(world, cmd.position)) break;
        if (sim)
            scheduleUnitCommand(world, region, cmd);
        else
            createUnitInProduction(world, region, cmd);
        break;
    case kCmdDismantleUnit:
        if (sim) {
            // The id alone does not prove the right to dismantle; the owner test stops a region
            // from naming another's unit.
            CUnitList* unit = world.findUnitById(a0);
            if (unit && unit->owner == cmd.region) unitOrderCommand(world, a0, region, region.index);
        }
        break;
    case 0x112:
        if (CUnitList* unit = world.findUnitById(a0); unit && unit->owner == cmd.region)
            switchUnitReserve(world, *unit, flag);
        break;
    case kCmdProduceStockUnit:
        if (a0 >= world.unitTypes.size()) break;
        if (sim)
            scheduleUnit(world, region, cmd);
        else
            produceUnitWrapper(world, region, cmd);
        break;
    case 0x114:
        // The index works out to 0x117 - 0x114 = 3, the fourth category byte. This command only
        // adds bits: a0 = 2 turns on 0x04 and leaves the rest.
        if (a0 < 8) block.categoryBytes[kBlockByte117 - 0x114] |= uint8_t(1u << a0);
        break;
    case 0x115:
        if (a0 < sizeof(block.categoryBytes)) region.adjustBlockByte(flag, a0, int32_t(a1));
        break;
    case kCmdPlaceFacility: case 0x121: case 0x123: case 0x124: case 0x125: case 0x126: case 0x127:
    case 0x128: case 0x129: case 0x12B: case 0x12C: case 0x12E:
        executeHexCommand(world, region, cmd, flag);
        break;
    case kCmdMoveCapital:
        if (commandHex(world, cmd.position)) moveCapitalCommand(world, region, flag, wrappedPosition(world, cmd.position));
        break;
    case kCmdRenameHex:
        // Renamed in the simulated run, so that every peer and its saves hold the same name.
        if (sim) {
            Hex* hex = commandHex(world, cmd.position);
            const char* name = blockText(data, kMaxHexNameLength);
            if (hex && name) {
                // An owner number that matches no region is treated as 0, so such a hex can be
                // renamed only by a command issued for region 0.
                const uint32_t owner = world.region(hex->owner) ? hex->owner : 0;
                if (owner == cmd.region) renameHex(world, *hex, name);
            }
        }
        break;
    case kCmdAddResearch:
        // The two runs do different halves of the work: the immediate run creates the project
        // under the command's id, and the simulated run confirms the project by that same id.
        if (sim) {
            confirmResearchProject(world, cmd.id);
        } else {
            // The project keeps its kind in a byte: a kind above 255 would be read as another
            // (a technology past the check of its number) and does nothing.
            const bool known = (a0 == 1 && a1 < world.technologies.size()) ||
                               (a0 == 2 && a1 < world.unitTypes.size()) || (a0 != 1 && a0 != 2 && a0 <= 0xFF);
            if (known) createResearchProject(world, region, cmd.id, a0, a1, a2);
        }
        break;
    case 0x181: alterResearchCommand(world, region, flag, a0, 1); break;
    case 0x182:
        // Zero has to be tested before the ownership check. A project id carries its region in the
        // top byte, so 0x05000012 belongs to region 5, and 0 would otherwise count as region 0's.
        if (a0 == 0)
            findResearchById(world, 0);   // clears the lookup's cache
        else if (a0 >> 24 != cmd.region)
            break;   // another region's project
        else
            setResearchFlags(world, a0, flag, a1, a2 != 0);
        break;
    case kCmdRegionStatus:
        // A status above the eliminated one is ignored, and the immediate run leaves the status
        // alone.
        if (sim && a0 <= kRegionEliminated) region.status = a0;
        break;
    default:
        // The unit-order range is tried before the handler table, so a handler registered for a
        // type from 0x150 to 0x165 would not be reached.
        if (isUnitOrderType(cmd.type))
            executeUnitOrder(world, region, cmd, data, flag);
        else if (CommandHandler handler = findCommandHandler(cmd.type))
            handler(world, cmd, data, flag);
        break;
    }
}

// The loan commands' simulated runs count their edit down and copy the block themselves
// (the finance review runs them outside the queue as well); the executor leaves them be.
bool settlesOwnEdit(uint32_t type) { return type == kCmdTakeLoan || type == kCmdRepayLoan; }

} // namespace

// Runs a command in three steps: the region's command counter is raised, dispatch applies the
// command, and the edits in flight are settled. Under flag 0 a command that fails the filter
// returns before any of them.
void executeCommand(World& world, GameCommand& cmd, CommandData& data, int flag) {
    Region* region = world.region(cmd.region);
    if (!region) return;   // no such region: nothing to change and no counter to move
    if (flag == 0 && !passesImmediateFilter(world, *region, cmd)) return;

    // The command counter and the edits in flight belong to the command-queue lock, which
    // the immediate run already holds; the simulated run (world lock) takes it for them.
    const uint32_t counter = cmd.id & 0xFFFFFFu;
    {
        // The low 24 bits of the id are the counter, and it only moves up: after 120, a late
        // command numbered 118 leaves it at 120. The braces release the lock before dispatch. As
        // the immediate run already holds it, the lock must allow the same thread to take it
        // again.
        plat::Lock queueLock(world.commandQueueLock);
        if (counter > region->commandCounter) region->commandCounter = counter;
    }

    // Flag 1 selects the simulated block and flag 0 the immediate one, so a setting given at issue
    // does not reach the simulated state before the command's own minute.
    dispatch(world, *region, region->block(flag == 1), cmd, data, flag);

    plat::Lock queueLock(world.commandQueueLock);
    // Settling comes after dispatch, so the count goes up or down only once the block has its new
    // value. It also happens when dispatch ignored bad arguments, which keeps the two runs of a
    // command balanced.
    if (flag == 0)
        region->editsInFlight = int16_t(region->editsInFlight + 1);
    else if (!settlesOwnEdit(cmd.type))
        region->finishSimulatedEdit();
}

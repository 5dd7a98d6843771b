// The hash of the simulated world.
#include "world/state_hash.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/record_text.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "world/loans.h"
#include "world/region.h"

namespace {

// A text enters the hash by its characters (and its end), never by its handle: handles
// number the texts of the whole program and say nothing about the world.
void addText(StateHasher& hasher, TextHandle handle)
{
    const char* text = recordText(handle);
    if (text != nullptr)
        hasher.add(text, std::strlen(text) + 1);
    else
        hasher.add("", 1);
}

void addRegion(StateHasher& hasher, const Region& region, bool peerView)
{
    // The record with its text slots emptied, then the texts.
    auto copy = std::make_unique<Region>();
    std::memcpy(static_cast<void*>(copy.get()), &region, sizeof region);
    if (peerView) {
        std::memset(static_cast<void*>(&copy->immediate), 0, sizeof copy->immediate);
        copy->commandCounter = 0;
        copy->editsInFlight = 0;
        copy->pendingReserveCost = 0.0f;
    }
    const bool lettersAreTexts = (region.simulated.policyFlags & kPolicyStarted) == 0;
    copy->regionname = 0;
    // The issuing machine's bookkeeping of commands still in flight: the counter of ids it
    // gave and the edits it ran at once. A machine that did not issue a command catches up
    // when the command's minute comes, so peers differ in these while commands are queued.
    copy->editsInFlight = 0;
    copy->commandCounter = 0;
    if (lettersAreTexts) {
        copy->worldavail = 0;
        copy->armsavail = 0;
    }
    hasher.add(copy.get(), sizeof region);
    addText(hasher, region.regionname);
    if (lettersAreTexts) {
        addText(hasher, region.worldavail);
        addText(hasher, region.armsavail);
    }
}

} // namespace

void StateHasher::add(const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash_ ^= bytes[i];
        hash_ *= 0x100000001b3ull;
    }
}

namespace {

// The units the world's state holds: a removed unit stays in the lists until the session
// ends but is in no saved game, so a game loaded from one goes on with the same hash; units
// made by commands not yet simulated are the issuing machine's alone.
bool hashedUnit(const CUnitList& unit, bool peerView)
{
    return !(unit.stateFlags & kUnitRemoved) && !(peerView && (unit.stateFlags & kUnitPending));
}

void hashRecords(const World& world, StateHasher& hasher, bool peerView) {
    WorldState state = world.state;
    std::memset(&state.today, 0, sizeof state.today);
    // The cursor and hover hex are where this machine's player looks, not what it computed
    // (peers differ in them, and a loaded game starts without them).
    state.cursorX = state.cursorY = state.hoverX = state.hoverY = 0;
    state.cursorIndex = state.hoverIndex = 0;
    // The speed level the speed buttons light: what this machine's player chose or the last
    // speed command set, not what the world computed.
    state.savedSpeedLevel = 0;
    if (peerView) {
        // Which region this machine leads, and a speed applied when its command arrived.
        state.localRegion = 0;
        // Where the view jumps for the latest event: set by news to this machine's player only.
        state.lastEventHex = 0;
        state.speed = 0;
        state.lastSpeed = 0;
    }
    hasher.add(&state, sizeof state);
    const int highest = static_cast<int>(world.state.highestRegionIndex);
    for (int i = 0; i <= highest && i < kMaxRegions; ++i) {
        const Region* region = world.region(i);
        const uint8_t present = region != nullptr ? 1 : 0;
        hasher.add(&present, 1);
        if (region != nullptr) addRegion(hasher, *region, peerView);
    }
    for (const Hex& hex : world.hexes) {
        Hex copy = hex;
        copy.text = 0;
        // A unit handle is this machine's store order, which differs between peers (a unit
        // made at issue is stored when the command arrives): the first unit counts by its id.
        const CUnitList* first = world.unitFromHandle(hex.units);
        // Units made by commands not yet simulated are this machine's alone (as in the unit list below).
        while (first && !hashedUnit(*first, peerView)) first = first->nextInHex;
        copy.units = first ? first->id : 0;
        if (peerView)
            copy.mapByte10 = 0;   // the view copy of the improvement states
        hasher.add(&copy, sizeof copy);
        if (hex.text != 0) addText(hasher, hex.text);
    }
    uint8_t image[kUnitImageSize];
    for (const CLListItem* item = world.units.first; item != nullptr; item = item->next) {
        const CUnitList& unit = *static_cast<const CUnitList*>(item);
        if (!hashedUnit(unit, peerView))
            continue;
        writeUnitImage(unit, image);
        if (peerView) {
            std::memset(image + unit_image::kEdits, 0, unit_image::kSimOrder - unit_image::kEdits);
            std::memset(image + unit_image::kViewOrder, 0, unit_image::kTimers - unit_image::kViewOrder);
        }
        // The next unit in the hex as a loaded game and the other peers have it: a facility
        // placed at issue stands in its hex's list on the issuing machine alone until its
        // command runs, and a removed unit is in no saved game.
        const CUnitList* next = unit.nextInHex;
        while (next && !hashedUnit(*next, peerView)) next = next->nextInHex;
        const uint32_t nextId = next ? next->id : 0;
        std::memcpy(image + unit_image::kNextInHex, &nextId, sizeof nextId);
        hasher.add(image, sizeof image);
    }
    for (const CLListItem* item = world.loans.first; item != nullptr; item = item->next)
        hasher.add(static_cast<const LoanFields*>(static_cast<const CLoans*>(item)), sizeof(LoanFields));
    hasher.add(&world.offerLoanCounter, sizeof world.offerLoanCounter);
    hasher.add(world.sentOffers, sizeof world.sentOffers);
    if (const uint8_t* market = const_cast<World&>(world).worldMarket()) hasher.add(market, kWorldMarketSize);
    hasher.add(world.effects, sizeof world.effects);
    hasher.add(world.technologyFlags, sizeof world.technologyFlags);
}

} // namespace

void hashWorld(const World& world, StateHasher& hasher) { hashRecords(world, hasher, false); }

uint64_t worldStateHash(const World& world) {
    StateHasher hasher;
    hashWorld(world, hasher);
    return hasher.value();
}

uint64_t peerStateHash(const World& world) {
    StateHasher hasher;
    hashRecords(world, hasher, true);
    return hasher.value();
}

namespace {
uint8_t foldToByte(uint64_t value) {
    uint8_t b = 0;
    for (int i = 0; i < 8; ++i) b ^= uint8_t(value >> (8 * i));
    return b;
}
} // namespace

std::vector<uint8_t> syncChecksums(const World& world, int type) {
    std::vector<uint8_t> table;
    if (type == kSyncWholeWorld) {
        table.push_back(foldToByte(peerStateHash(world)));
    } else if (type == kSyncRegionGroups) {
        const int highest = std::min(int(world.state.highestRegionIndex), kMaxRegions - 1);
        StateHasher groups[kSyncRegionGroupCount];
        for (int i = 0; i <= highest; ++i) {
            const Region* region = world.region(i);
            const uint8_t present = region != nullptr ? 1 : 0;
            groups[i % kSyncRegionGroupCount].add(&present, 1);
            if (region) addRegion(groups[i % kSyncRegionGroupCount], *region, true);
        }
        for (int g = 0; g < kSyncRegionGroupCount && g <= highest; ++g) table.push_back(foldToByte(groups[g].value()));
    }
    return table;
}

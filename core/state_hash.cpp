// The hash of the simulated world.
#include "core/state_hash.h"

#include <cstring>

#include "core/unit_record.h"
#include "core/world.h"
#include "nation/region.h"

// The FNV-1a step for each byte, xor before multiply, so the order of the bytes counts. The hash
// carries over between calls: two blocks added in turn give the same value as their bytes added in
// one go.
void StateHasher::add(const void* data, size_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash_ ^= bytes[i];
        hash_ *= 0x100000001b3ull;
    }
}

void hashWorld(const World& world, StateHasher& hasher) {
    WorldState state = world.state;
    // Cleared in the copy, so worlds that differ only in this field hash alike.
    std::memset(&state.today, 0, sizeof state.today);
    hasher.add(&state, sizeof state);
    const int highest = static_cast<int>(world.state.highestRegionIndex);
    for (int i = 0; i <= highest && i < kMaxRegions; ++i) {
        const Region* region = world.region(i);
        const uint8_t present = region != nullptr ? 1 : 0;
        // The marker keeps gaps visible: regions 0 and 2 without 1 give the markers 1, 0, 1.
        hasher.add(&present, 1);
        if (region != nullptr) hasher.add(region, sizeof *region);
    }
    if (!world.hexes.empty()) hasher.add(world.hexes.data(), world.hexes.size() * sizeof(Hex));
    uint8_t image[kUnitImageSize];
    for (const CLListItem* item = world.units.first; item != nullptr; item = item->next) {
        // The image stands in for the list node, whose link is a mere address.
        writeUnitImage(*static_cast<const CUnitList*>(item), image);
        hasher.add(image, sizeof image);
    }
}

uint64_t worldStateHash(const World& world) {
    StateHasher hasher;
    hashWorld(world, hasher);
    return hasher.value();
}

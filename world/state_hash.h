// One 64-bit hash of the simulated world: the world state, every region with both policy
// blocks, the hex array, the units' stored images, the loans, the world market, the effect
// multipliers and technology flags. Peers and repeated runs that computed the same world
// give the same value.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class World;

// Running hash over byte blocks (64-bit FNV-1a).
class StateHasher {
public:
    void add(const void* data, size_t size);
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

// Adds the world's simulated records, in a fixed order, to the hasher. The world state's
// local-clock stamp, cursor and hover hex and the speed level the speed buttons light are left
// out: they are when the world was made and where this machine looks, not what it computed. Texts
// count by their characters, not by their handles.
void hashWorld(const World& world, StateHasher& hasher);
uint64_t worldStateHash(const World& world);
// The hash that peers of one network game compare: the same records without what follows
// the commands still in flight, which a peer has or has not received and run at issue yet
// (each region's immediate policy block, command counter, edits in flight and switch-ons
// awaiting their run; the units' view orders and edits in flight; the hexes' view
// improvement states; units made by an immediate run).
uint64_t peerStateHash(const World& world);

// The synchronisation checksums peers exchange, one byte per entry, from the peer view:
// type kSyncWholeWorld one entry for the whole world; type kSyncRegionGroups one entry per
// group of regions (region i in group i % kSyncRegionGroupCount), so that a report says
// where the worlds part. Few entries keep a desync's reports few; other types are empty.
constexpr int kSyncWholeWorld = 0;
constexpr int kSyncRegionGroups = 1;
constexpr int kSyncRegionGroupCount = 16;
std::vector<uint8_t> syncChecksums(const World& world, int type);

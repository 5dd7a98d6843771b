// Hex path finding: the best-first search over the hex grid with its step prices, and the
// route object's operations (init, next direction, advance, rebuild).
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "world/hex_path_record.h"

class World;
struct Hex;
struct RegionSet;

constexpr int kMaxPathSteps = 2048;

// The search's parameters, work arrays and result. Not re-entrant: the simulation keeps one
// (hexSearchContext()) and uses it under the world lock; tests and benchmarks may own theirs.
struct HexSearchContext {
    uint32_t start = 0;
    uint32_t goal = 0;
    uint16_t word0 = 0, word1 = 0;            // cleared by the route before each search
    uint32_t resultFlags = 0;                 // 0x02: the steps run from the goal back to the start
    int32_t useTerrainCap = 0;
    int32_t ownerPenaltyWeight = 0;
    int32_t moveClass = 0;
    const RegionSet* entryMask = nullptr;     // regions whose hexes may be entered; none = all
    int32_t distanceWeight = 1;
    int32_t moverRegion = 0;
    int32_t stepCount = 0;
    int32_t startDistance = 0;
    uint8_t steps[kMaxPathSteps] = {};

    // Work storage of the search, kept between searches.
    //
    // One mark per hex (index y * width + x). A mark belongs to the search whose number it
    // carries; any other mark reads as untouched, so a search starts without clearing them.
    struct HexMark {
        uint16_t search;
        uint16_t bestCost;       // low 16 bits of the cheapest cost so far; 0 = not reached
        uint16_t expandedCost;   // the cost of the node this hex was last fully expanded from
        uint8_t expandedBack;    // and that node's back direction
        uint8_t flags;
    };
    std::vector<HexMark> marks;
    uint16_t search = 0;
    struct Node {
        uint32_t cost;
        int32_t parent;
        int32_t backDirection;
        uint32_t hex;
        int32_t next;
    };
    std::vector<Node> nodes;
    // The open list: a bucket per estimate. A bucket is an unordered chain of nodes until it
    // is the lowest; then its nodes move to `taking`, ordered by cost and age (the next node
    // to take at the back).
    std::vector<int32_t> bucketFirst;         // first node of the bucket of each estimate; -1 = none
    std::map<uint32_t, int32_t> farBuckets;   // the same for the estimates past the array's bound
    std::vector<uint32_t> usedBuckets;
    std::vector<uint64_t> taking;
    std::vector<uint64_t> sorting;            // work space for ordering a bucket
    std::vector<uint32_t> counts;
};
HexSearchContext& hexSearchContext();

// Sizes the context's per-hex marks for the world's map.
void prepareHexSearch(World& world, HexSearchContext& context);
// 1 with steps, stepCount and resultFlags filled, 0 when no step can be made.
int searchHexPath(World& world, HexSearchContext& context);
// The search's distance estimate between two packed hexes (the hex distance).
int hexDistanceEstimate(const World& world, uint32_t a, uint32_t b);
// A unit's entry from one hex into its neighbour was refused: the region that owns the hex
// it came from notes the other hex's owner.
void noteRefusedEntry(World& world, const Hex& from, const Hex& to);
// The price of the step from packed hex a to its neighbour b in direction d; 0 = impassable.
// A refused entry is noted (noteRefusedEntry).
int hexStepPrice(World& world, const HexSearchContext& context, uint32_t a, uint32_t b, int d);

// A hex's own way in for a movement class: its terrain cost lowered by its working base
// (not for air movers) and, for land movers, by its road and improvement slots; 0 = none.
int hexWayIn(World& world, int moveClass, uint32_t hex);

// The neighbour of a packed hex in direction 0..5 (6 and 7: the hex itself); 0 when off the
// map. Hex (0, 0) is "no hex" to routes and searches: the bundled worlds keep it out of play.
uint32_t neighbourHex(const World& world, uint32_t hex, int direction);

// Route operations.
HexPath& initHexPath(HexPath& path, const uint32_t (&waypoints)[kPathWaypoints], uint32_t goal);
int hexPathDirectionAt(World& world, HexPath& path, uint32_t hex, bool force);
int hexPathStepFlag(const HexPath& path);
uint32_t advanceHexPath(World& world, HexPath& path, uint32_t fallback);
void rebuildHexPath(World& world, HexPath& path, bool force);

// The pseudo unit type of a hex's improvement slot 0 or 1 (21903, or 21904 when the slot's link
// byte has bit 6), 0 when the slot is not in use.
struct Hex;
int hexSlotType(const Hex& hex, int slot);

// The movement value a unit type gives its hex for a movement class (0 = none).
struct UnitType;
int typeHexSpeed(const UnitType& type, int moveClass);


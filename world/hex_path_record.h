// The route object a unit follows (owned by the unit, with its step buffer) and its 64-byte
// stored and wire image.
#pragma once
#include <cstddef>
#include <cstdint>

// Route flags.
constexpr uint32_t kPathStepsBackward = 0x01;   // walk the steps from the last byte toward the first
constexpr uint32_t kPathWaypointsBackward = 0x02;
constexpr uint32_t kPathBackAndForth = 0x04;
constexpr uint32_t kPathLoop = 0x08;
constexpr uint32_t kPathStepsReversed = 0x10;   // each step byte holds the opposite direction
constexpr uint32_t kPathEnded = 0x20;
constexpr int kPathWaypoints = 8;

// A route: start, goal, up to eight waypoints (waypoint 0 is the start, a 0 entry ends the
// list) and the single-hex steps toward the waypoint it heads for. Packed hex 0 means no hex:
// a route whose start or goal is 0 has ended.
struct HexPath {
    uint32_t start = 0;
    uint32_t goal = 0;
    uint32_t waypoints[kPathWaypoints] = {};
    uint32_t current = 0;        // the hex the route believes the unit is on
    int32_t stepIndex = 0;
    int32_t stepCount = 0;
    int32_t waypointIndex = 0;
    uint32_t flags = 0;
    uint8_t* steps = nullptr;    // owned: stepCount bytes, direction in bits 0..2, bit 6 a step flag

    HexPath() = default;
    HexPath(const HexPath&) = delete;
    HexPath& operator=(const HexPath&) = delete;
    ~HexPath() { delete[] steps; }
    void dropSteps()
    {
        delete[] steps;
        steps = nullptr;
        stepCount = 0;
        stepIndex = 0;
    }
};

// The 64-byte image: the fields above in order, the step buffer's slot 0.
constexpr size_t kHexPathImageSize = 64;
constexpr size_t kHexPathFlagsOffset = 56;

// Frees a route with its step buffer and clears the reference.
inline void freeHexPath(HexPath*& path)
{
    delete path;
    path = nullptr;
}

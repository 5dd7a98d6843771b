// The local player's objective markers: places the player wants its forces at, which its
// computer player turns into notices. The screens add and retire markers; the computer
// player marks them posted. Both go through the list's lock.
#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

struct ObjectiveRecord {
    uint32_t position = 0;       // packed hex; 0 = none
    uint8_t kind = 0;            // the notice kind it is posted as
    uint8_t priority = 0;
    uint8_t count = 0;
    uint8_t escort = 0;
    uint8_t flagsA = 0;          // bit 0: retired
    uint8_t flagsB = 0;          // bit 0: posted, bit 1: post again
    uint32_t minute = 0;         // when it was last posted
};
constexpr uint8_t kObjectiveRetired = 0x1;
constexpr uint8_t kObjectivePosted = 0x1;
constexpr uint8_t kObjectiveRepost = 0x2;

struct ObjectiveList {
    std::mutex lock;
    std::vector<ObjectiveRecord> records;
};
// The session's objective list (emptied with the session).
ObjectiveList& objectiveList();

// Scheduled scenario events: the 88-byte record of section SEVENTS, the world's list of
// them ordered by due minute, running the due ones and the seventeen effect kinds.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/lists.h"

class World;

#pragma pack(push, 1)
struct ScenarioEvent {
    uint32_t dueMinute;          // minute counter value at which the event runs
    uint32_t secondValue;        // kept with the event; not used when it runs
    uint32_t kind;               // 1..17; anything else does nothing
    int32_t mainParameter;       // template, treaty kind, unit type, readiness or product
    int32_t subject;             // region number; -1 = the local player's region
    int32_t object;              // region number; -1 = the local player's region; 0 = none
    uint32_t conditions;         // kEventCondition* bits
    uint8_t unused28[28];
    int32_t p[4];
    float q[4];
};
#pragma pack(pop)
static_assert(sizeof(ScenarioEvent) == 88);
static_assert(offsetof(ScenarioEvent, conditions) == 24);
static_assert(offsetof(ScenarioEvent, p) == 56);
static_assert(offsetof(ScenarioEvent, q) == 72);

constexpr uint32_t kEventConditionNotAllied = 0x1;
constexpr uint32_t kEventConditionRelated = 0x2;
constexpr uint32_t kEventConditionNotAtWar = 0x4;
constexpr uint32_t kEventConditionSubjectNotPerson = 0x8;
constexpr uint32_t kEventConditionObjectNotPerson = 0x10;

// An event in the world's list, ordered by due minute (equal minutes keep list order).
class CScenarioEvent : public CLListItem {
public:
    explicit CScenarioEvent(const ScenarioEvent& e) : event(e) {}
    bool isBefore(const CLListItem* other) const override;
    void* payload() const override { return const_cast<ScenarioEvent*>(&event); }
    ScenarioEvent event;
};

// Inserts a copy of the record into the world's list in due-minute order.
void addScenarioEvent(World& world, const ScenarioEvent& event);
// The loader's way: appends a copy at the list's end; sortScenarioEvents puts the list in
// due-minute order (ties in the order added) once the rows are in, in O(n log n) for any
// order of the rows.
void appendScenarioEvent(World& world, const ScenarioEvent& event);
void sortScenarioEvents(World& world);

// Takes every event due by the minute counter off the list. Flag 0 (every minute) runs the
// events due at this very minute and drops those whose minute has passed; flag 1 (a game
// start) runs those whose minute has passed and also those due at this minute.
void runDueScenarioEvents(World& world, uint32_t flag);

// Runs one event.
void runScenarioEvent(World& world, const ScenarioEvent& event);

// The numbers of a kind-1 event: p, except a p of 0 with a q that is not 0 takes q truncated.
void eventNumbers(const ScenarioEvent& event, uint32_t (&numbers)[4]);


// The model's invariant check: the faults it must find.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "military/unit_schedule.h"
#include "sim/world_invariants.h"
#include "tests/command_fixture.h"
#include "world/units_by_owner.h"

// Proves the check's silence before its alarm. Each case builds a fresh world with one filed unit
// and asserts a result of 0, then spoils one thing and expects at least one fault and a written
// note. The zero beforehand ties the report to that one change, so a new case must start from a
// state the check accepts.
TEST(WorldInvariants, FindsTheFaultsOfEachKind)
{
    struct Case {
        const char* what;
        void (*spoil)(CommandWorld& f, CUnitList& u);
    } cases[] = {
        {"unfiled live unit", [](CommandWorld&, CUnitList& u) { unfileUnit(u); }},
        {"filed after removal", [](CommandWorld&, CUnitList& u) { u.stateFlags |= kUnitRemoved; }},
        {"stale back reference", [](CommandWorld&, CUnitList& u) { u.scheduleEntry = nullptr; }},
        {"negative load", [](CommandWorld&, CUnitList& u) { u.load1 = -1.0f; }},
        {"view copy differs", [](CommandWorld&, CUnitList& u) { u.simOrder.destHex = packHex(2, 2); }},
        {"negative pool", [](CommandWorld& f, CUnitList&) { f.region(1).popminreserve = -5.0f; }},
        {"rider outside its carrier's chain",
         [](CommandWorld& f, CUnitList& u) { u.carrier = &f.addUnit(0x01000009, 1); }},
        {"owner changed behind the owner index",
         [](CommandWorld& f, CUnitList& u) {
             // The query comes first so that the owner index has already been asked about region
             // 1; the bare assignment then changes the owner without telling it.
             unitsOwnedBy(*f.world, 1);
             u.owner = 2;
         }},
    };
    for (const Case& c : cases) {
        CommandWorld f;
        f.world->unitTypes[1].name = 1;
        CUnitList& u = f.addUnit(0x01000001, 1);
        fileUnit(*f.world, ScheduleTableKind::Active, u);
        ASSERT_EQ(checkWorldInvariants(*f.world), 0) << c.what;
        c.spoil(f, u);
        std::vector<std::string> notes;
        EXPECT_GE(checkWorldInvariants(*f.world, &notes), 1) << c.what;
        EXPECT_FALSE(notes.empty()) << c.what;
    }
}

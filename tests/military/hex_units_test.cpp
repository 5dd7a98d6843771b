// Hex unit lists, feature bits, switching units on and off with manpower, item counts.
#include <gtest/gtest.h>

#include <map>

#include "tests/military/military_fixture.h"
#include "world/units_by_owner.h"

namespace {
std::vector<uint32_t> idsOn(const World& world, const Hex& hex)
{
    std::vector<uint32_t> ids;
    for (const CUnitList* u = firstUnitInHex(world, hex); u; u = u->nextInHex)
        ids.push_back(u->id);
    return ids;
}
} // namespace

TEST(HexUnits, ListsAreOrderedByIdAndTrackMembership)
{
    MilitaryWorld f({"....", "...."});
    World& w = *f.world;
    Hex& hex = f.hex(1, 1);
    CUnitList& five = f.placeUnit(5, 1, kRifles, 1, 1);
    CUnitList& two = f.placeUnit(2, 1, kFighter, 1, 1);
    CUnitList& nine = f.placeUnit(9, 1, kRifles, 1, 1);
    EXPECT_EQ(idsOn(w, hex), (std::vector<uint32_t>{2, 5, 9}));
    EXPECT_EQ(hex.unitBits, 0x1 | 0x2);

    // The tail (no next link) counts as linked: linking it again changes nothing.
    linkUnitIntoHex(w, nine, hex);
    EXPECT_EQ(idsOn(w, hex), (std::vector<uint32_t>{2, 5, 9}));

    // Unlinking: found, not found (next link still cleared), and an empty hex.
    EXPECT_EQ(unlinkUnitFromHex(w, hex, five), 1);
    EXPECT_EQ(idsOn(w, hex), (std::vector<uint32_t>{2, 9}));
    five.nextInHex = &nine;
    EXPECT_EQ(unlinkUnitFromHex(w, hex, five), 0);
    EXPECT_EQ(five.nextInHex, nullptr);
    Hex& empty = f.hex(3, 0);
    five.nextInHex = &nine;
    EXPECT_EQ(unlinkUnitFromHex(w, empty, five), 0);
    EXPECT_EQ(five.nextInHex, &nine);
    five.nextInHex = nullptr;
    EXPECT_EQ(unlinkUnitFromHex(w, hex, two), 1);
    EXPECT_EQ(idsOn(w, hex), (std::vector<uint32_t>{9}));
}

TEST(HexUnits, SwitchingOnAndOffMovesManpowerByItemCount)
{
    MilitaryWorld f({"....", "...."});
    World& w = *f.world;
    w.unitTypes[kRifles].flags2 |= 0x10;   // switching costs manpower (3 per item)
    Region& r = f.region(1);
    r.popminreserve = 100.0f;
    r.poptotalarmy = 0.0f;
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 1, 1, 10.0f);
    u.simOrder.statusBits = u.viewOrder.statusBits = kOrderStatusReserve;

    setUnitActive(w, u, false, false, false);   // immediate: the cost is held as pending
    EXPECT_FLOAT_EQ(r.pendingReserveCost, 30.0f);
    setUnitActive(w, u, true, false, false);    // simulated: paid
    EXPECT_FLOAT_EQ(r.popminreserve, 70.0f);
    EXPECT_FLOAT_EQ(r.poptotalarmy, 30.0f);
    EXPECT_FLOAT_EQ(r.pendingReserveCost, 0.0f);
    EXPECT_EQ(u.simOrder.statusBits & kOrderStatusReserve, 0u);
    EXPECT_EQ(u.editsInFlight, 0);
    EXPECT_GT(u.strength, 0.0f);

    // Switching off gives back the same amount.
    setUnitActive(w, u, true, false, true);
    EXPECT_FLOAT_EQ(r.popminreserve, 100.0f);
    EXPECT_FLOAT_EQ(r.poptotalarmy, 0.0f);
    EXPECT_NE(u.simOrder.statusBits & kOrderStatusReserve, 0u);

    // Too little reserve manpower: the immediate run refuses, the unit stays off.
    r.popminreserve = 20.0f;
    r.pendingReserveCost = 0.0f;
    setUnitActive(w, u, false, false, false);
    EXPECT_FLOAT_EQ(r.pendingReserveCost, 0.0f);
    EXPECT_EQ(u.editsInFlight, 1);
    setUnitActive(w, u, true, false, false);
    EXPECT_NE(u.simOrder.statusBits & kOrderStatusReserve, 0u);
    EXPECT_EQ(u.editsInFlight, 0);

    // A type that cannot be switched off only counts; half a unit becomes a request instead.
    w.unitTypes[kRifles].flags2 |= 0x40;
    u.simOrder.statusBits = 0;
    setUnitActive(w, u, true, false, true);
    EXPECT_EQ(u.simOrder.statusBits & kOrderStatusReserve, 0u);
    u.simOrder.statusBits = kOrderStatusReserve;
    u.itemCount = 0.5f;
    setUnitActive(w, u, true, false, false);
    EXPECT_NE(u.simOrder.statusBits & kOrderStatusReserve, 0u);
    EXPECT_NE(u.simOrder.stateFlags & 0x80000000u, 0u);
}

TEST(HexUnits, ItemCountsAndTheUnderStrengthBit)
{
    MilitaryWorld f({"...."});
    World& w = *f.world;
    w.unitTypes[kRifles].col23 = 2.0f;   // work per item
    CUnitList& u = f.placeUnit(0x01000001, 1, kRifles, 1, 0, 10.0f);
    setUnitCount(w, u, 6.0f);
    EXPECT_NE(u.simOrder.statusBits & kOrderStatusArriving, 0u);
    EXPECT_FLOAT_EQ(u.workLeft, 8.0f);
    setUnitFullCount(w, u, 6.0f);
    EXPECT_EQ(u.simOrder.statusBits & kOrderStatusArriving, 0u);
    EXPECT_EQ(u.viewOrder.statusBits & kOrderStatusArriving, 0u);
    EXPECT_FLOAT_EQ(u.workLeft, 0.0f);
}

// A unit taken out of the unit list, with another added after it, leaves the list as long as
// it was: the owner index is made again all the same, without the one and with the other.
TEST(HexUnits, TheOwnerIndexFollowsAUnitTakenOutOfTheList)
{
    MilitaryWorld f({"...."});
    World& w = *f.world;
    CUnitList& gone = f.placeUnit(1000, 1, kRifles, 1, 0);
    CUnitList& kept = f.placeUnit(2000, 1, kRifles, 2, 0);
    ASSERT_EQ(unitsOwnedBy(w, 1), (std::vector<CUnitList*>{&gone, &kept}));
    w.removeUnit(&gone);
    CUnitList& added = f.placeUnit(3000, 1, kRifles, 3, 0);
    EXPECT_EQ(unitsOwnedBy(w, 1), (std::vector<CUnitList*>{&kept, &added}));
}

// The owner summary of every hex (owners and placed units) and its base facility against a
// count from its list, and each owner's units
// against a walk of the unit list, through random links, unlinks, moves, changes of owner
// and new units (with hexes of one, two and more owners), and after being marked stale as
// a load does.
TEST(HexUnits, OwnerSummaryAndOwnerIndexFollowLinksUnlinksAndOwnersChanges)
{
    MilitaryWorld f({"......", "......", "......"});
    World& w = *f.world;
    hexOccupancyBits(w);   // kept from here on
    std::vector<CUnitList*> units;
    for (uint32_t n = 1; n <= 40; ++n)
        units.push_back(&f.placeUnit(n * 1000, uint8_t(1 + n % 2), n % 5 ? kRifles : kAirbase, 1 + int(n % 3), 1));
    uint32_t seed = 12345;
    const auto draw = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const auto check = [&](int step) {
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x) {
                const Hex& hex = f.hex(x, y);
                std::map<int, int> counted;
                int placed = 0;
                const CUnitList* base = nullptr;
                for (const CUnitList* u = firstUnitInHex(w, hex); u; u = u->nextInHex) {
                    ++counted[u->owner];
                    placed += (u->stateFlags & kUnitPlaced) ? 1 : 0;
                    if (!base && (u->stateFlags & kUnitPlaced) && !(u->stateFlags & (kUnitRemoved | kUnitPending)) &&
                        u->unitType != 0 && u->kind == kUnitKindStructure)
                        base = u;
                }
                const World::HexOwners& s = hexOwners(w, hex);
                EXPECT_EQ(s.placed, placed) << "step " << step << " hex " << x << "," << y;
                EXPECT_EQ(hexBaseFacility(w, hex), base) << "step " << step << " hex " << x << "," << y;
                if (counted.size() > 2) {
                    EXPECT_TRUE(s.mixed) << "step " << step << " hex " << x << "," << y;
                    continue;
                }
                ASSERT_FALSE(s.mixed) << "step " << step << " hex " << x << "," << y;
                std::map<int, int> summary;
                for (int k = 0; k < 2; ++k)
                    if (s.count[k] != 0) summary[s.owner[k]] += s.count[k];
                EXPECT_EQ(summary, counted) << "step " << step << " hex " << x << "," << y;
            }
        for (int owner = 0; owner <= 4; ++owner) {
            std::vector<CUnitList*> walked;
            for (CLListItem* item = w.units.first; item; item = item->next)
                if (static_cast<CUnitList*>(item)->owner == owner) walked.push_back(static_cast<CUnitList*>(item));
            EXPECT_EQ(unitsOwnedBy(w, owner), walked) << "step " << step << " owner " << owner;
        }
    };
    for (int step = 0; step < 3000; ++step) {
        CUnitList& u = *units[draw(uint32_t(units.size()))];
        switch (draw(5)) {
        case 4:   // removed or back (a removed facility is no base; it stays on its list)
            u.stateFlags ^= kUnitRemoved;
            break;
        case 0:   // off its hex
            if (Hex* h = unitHex(w, u)) unlinkUnitFromHex(w, *h, u);
            break;
        case 1:   // to another hex (a few hexes only, so that owners meet)
            if (Hex* h = unitHex(w, u)) unlinkUnitFromHex(w, *h, u);
            u.position = packHex(1 + int(draw(4)), 1 + int(draw(2)));
            linkUnitIntoHex(w, u);
            break;
        case 2:   // a new owner, linked or not
            setUnitOwner(w, u, 1 + int(draw(4)));
            break;
        default:  // linked again where it stands, or a new unit among the others by id
            linkUnitIntoHex(w, u);
            if (draw(20) == 0)
                units.push_back(&f.placeUnit((1 + draw(40)) * 1000 + uint32_t(units.size()), uint8_t(1 + draw(4)), kRifles, 1, 2));
            break;
        }
        check(step);
        if (step == 1500) w.hexOccupancy.valid = false;
    }
}

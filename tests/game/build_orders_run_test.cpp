// The Build page's order at the start of the bundled game, played out: the first type the page
// lists in each branch (land, air, sea) is ordered for the person's region at the base the
// page chooses, and the days run until each is finished: a ship too, at the region's
// dockyard, and every one at its type's size. The region keeps the goods its builders use in
// store (its own industry makes far fewer arms and supplies than its people use, which leaves
// none for the builders after the first days). The run takes seconds in an optimised build
// and minutes without, so it runs only in the optimised one.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/record_text.h"
#include "game/headless_game.h"
#include "military/unit_types.h"
#include "screens/unit_build.h"
#include "tests/bundled_run.h"
#include "world/game_options.h"
#include "world/region.h"
#include "world/unit_record.h"

namespace {

constexpr int kPerson = 1;   // the region the runner leads as a person who gives no orders
constexpr int kBranches = 3;
constexpr int kBuildersGoods[] = {6, 9, 10};   // the products construction takes from stock

struct Order {
    int type = 0;
    uint32_t unitId = 0;   // the unit the order's immediate run made (0: none made)
};

TEST(BuildOrdersRun, EachBranchsFirstTypeOrderedAtTheStartIsBuiltAtItsSize)
{
    if (!kOptimisedBuild)
        GTEST_SKIP() << "the days take minutes without optimisation";
    prepareHeadlessRun();
    static std::vector<Order> orders;
    orders.clear();
    HeadlessOptions options;
    options.days = 30;
    options.personRegion = kPerson;
    options.beforeStart = [](World& world) {
        // Built units go on duty at once.
        gGameOptions.flags2 |= optFlags2::bautodeployset;
        plat::Lock lock(world.worldLock);
        const int region = kPerson;
        for (const int p : kBuildersGoods)
            world.region(region)->products[p].stock = 1.0e6f;
        for (int branch = 0; branch < kBranches; ++branch) {
            const std::vector<int32_t> types = buildableTypes(world, region, branch, 0);
            if (types.empty())
                continue;
            Order order{types.front(), 0};
            issueBuildOrder(world, order.type, 1);
            for (CLListItem* i = world.units.first; i != nullptr; i = i->next) {
                const auto* u = static_cast<const CUnitList*>(i);
                if (u->owner == region && u->unitType == order.type && (u->stateFlags & kUnitPending))
                    order.unitId = u->id;
            }
            orders.push_back(order);
        }
    };
    const HeadlessResult result = runHeadlessGame(options);
    gGameOptions.flags2 &= ~optFlags2::bautodeployset;
    ASSERT_TRUE(result.ok) << result.error;
    World& world = theWorld();
    {
        plat::Lock lock(world.worldLock);
        ASSERT_EQ(orders.size(), size_t(kBranches));
        for (const Order& order : orders) {
            const UnitType& t = world.unitTypes[size_t(order.type)];
            SCOPED_TRACE(recordText(t.name));
            const CUnitList* built = world.findUnitById(order.unitId);
            ASSERT_NE(built, nullptr);
            EXPECT_FALSE(built->stateFlags & kUnitRemoved);                     // not given up
            EXPECT_FALSE(built->simOrder.statusBits & kOrderStatusArriving);   // finished
            EXPECT_FALSE(built->simOrder.statusBits & kOrderStatusReserve);    // and on duty
            EXPECT_EQ(built->itemCount, standardSizeOf(world, t));
            EXPECT_EQ(built->itemCount, float(typeDefaultFullCount(t)));       // as the scenario's
        }
    }
    endHeadlessRun();
}

} // namespace

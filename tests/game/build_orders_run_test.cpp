// The Build page's order at the start of the bundled game, played out: the first type the page
// lists in each branch (land, air, sea) is ordered for the person's region at the base the
// page chooses, and the days run until each is finished: a ship too, at the region's
// dockyard, and every one at its type's size. The builders take their goods from the region's
// stocks as the region's industry and the world market fill them, nothing added by hand. The
// runs take seconds in an optimised build and minutes without, so they run only in the
// optimised one.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "game/headless_game.h"
#include "military/unit_types.h"
#include "nation/news.h"
#include "screens/unit_build.h"
#include "tests/bundled_run.h"
#include "world/game_options.h"
#include "world/region.h"
#include "world/unit_record.h"

namespace {

// The regions the runner leads as a person who gives no orders: the one a new game offers
// first, and one whose industry makes about a quarter of the rare minerals and half of the
// arms its people use, which buys the rest on the world market.
constexpr int kPersons[] = {1, 3};
constexpr int kBranches = 3;
constexpr int kNewsBuiltOnDuty = 461;   // the mail of a unit finished and put on duty at once

struct Order {
    int type = 0;
    uint32_t unitId = 0;   // the unit the order's immediate run made (0: none made)
};

TEST(BuildOrdersRun, EachBranchsFirstTypeOrderedAtTheStartIsBuiltAtItsSize)
{
    if (!kOptimisedBuild)
        GTEST_SKIP() << "the days take minutes without optimisation";
    static int person = 0;
    static std::vector<Order> orders;
    for (const int region : kPersons) {
        SCOPED_TRACE("region " + std::to_string(region));
        prepareHeadlessRun();
        person = region;
        orders.clear();
        HeadlessOptions options;
        options.days = 30;
        options.personRegion = region;
        options.beforeStart = [](World& world) {
            // Built units go on duty at once.
            gGameOptions.flags2 |= optFlags2::bautodeployset;
            plat::Lock lock(world.worldLock);
            for (int branch = 0; branch < kBranches; ++branch) {
                const std::vector<int32_t> types = buildableTypes(world, person, branch, 0);
                if (types.empty())
                    continue;
                Order order{types.front(), 0};
                issueBuildOrder(world, order.type, 1);
                for (CLListItem* i = world.units.first; i != nullptr; i = i->next) {
                    const auto* u = static_cast<const CUnitList*>(i);
                    if (u->owner == person && u->unitType == order.type && (u->stateFlags & kUnitPending))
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
                // And the person is told: the mail that the unit is built and on duty.
                const CNewsList* told = nullptr;
                for (const CLListItem* i = world.newsLists[person].first; i != nullptr; i = i->next) {
                    const auto* n = static_cast<const CNewsList*>(i);
                    if (n->templateId == kNewsBuiltOnDuty && n->args[0] == order.unitId)
                        told = n;
                }
                ASSERT_NE(told, nullptr);
                EXPECT_NE(told->body.value_or("").find(" is built and has gone on duty."), std::string::npos)
                    << told->body.value_or("");
            }
        }
        endHeadlessRun();
    }
}

} // namespace

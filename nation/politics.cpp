// The daily politics pass of a region: domestic warnings, land notices, the party
// evaluation and the election cycle.
#include "nation/politics.h"

#include <algorithm>

#include "core/calendar.h"
#include "world/game_outcome.h"
#include "world/world.h"
#include "nation/news.h"
#include "world/region.h"
#include "nation/region_ops.h"
#include "world/session_state.h"

namespace {

// Elections run only while govtype is 1. A lost election in a network game sets 4, which fails
// that test from then on and so ends the cycle for the region.
constexpr uint8_t kGovTypeElected = 1;
constexpr uint8_t kGovTypeAfterLostElection = 4;
constexpr int kElectionCountdownDays = 100;
constexpr int kElectionBroadcastEvery = 14;
// The comparison is strict, so a change of five hexes is the first one reported.
constexpr int kLandNoticeAbove = 4;

void newsToRegion(World& world, const Region& region, int templateId, uint32_t first = 0)
{
    const uint32_t args[4] = {first, 0, 0, 0};
    postNewsToRegion(world, region.index, region.index, templateId, nullptr, args, 0, false);
}

void broadcast(World& world, const Region& region, const int (&ids)[4], uint32_t first = 0)
{
    const uint32_t args[4] = {first, 0, 0, 0};
    broadcastNews(world, region.index, ids, args);
}

void broadcastToAll(World& world, const Region& region, int templateId, uint32_t first = 0)
{
    const int ids[4] = {templateId, templateId, templateId, templateId};
    broadcast(world, region, ids, first);
}

// Use already made counts along with stock: a demand of 100 with 60 used is short at a stock of 39
// but not at 40.
bool shortOf(const ProductRecord& product)
{
    return product.industrialDemandCopy > product.industrialUseCopy + product.stock;
}

// The scheduled day four calendar years on (month and day kept).
uint32_t fourYearsAfter(uint32_t day)
{
    GameDate date{};
    makeDate(date, day);
    date.year = int16_t(date.year + 4);
    dateToDayNumber(date);
    return date.dayNumber;
}

// Runs on the first pass after the scheduled day. Only a human-led region that loses goes past the
// news to the rating changes.
void electionHeld(World& world, Region& region, int winner)
{
    // Counting from the scheduled day rather than from today keeps the cycle from drifting. It
    // also moves the date out of the past, so the next pass does not hold the same election again.
    region.nextElectionDay = fourYearsAfter(region.nextElectionDay);
    if (winner == region.rulingParty) {
        const float share = region.partySupport[std::min<int>(region.rulingParty, 3)];
        newsToRegion(world, region, share <= 0.4f ? 330 : 331);
        broadcast(world, region, {0, 338, 338, 338}, region.index);
        return;
    }
    broadcastToAll(world, region, 332, region.index);
    if (region.status != kRegionHuman)
        return;
    // The penalty grows as popularity falls: 0.6 gives w = 0.08, so the first call passes -0.08
    // and the second +0.04 to the one slot the first left at zero. Popularity of 1 or more costs
    // nothing.
    const float w = std::max(1.0f - region.popularity, 0.0f) * 0.2f;
    region.adjustRatings(world, -w, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f);
    region.adjustRatings(world, w * 0.5f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    if (!world.networkSession) {
        if (region.index == world.state.localRegion)
            postEventNotice(kEventElection);
        return;
    }
    // A network game goes on: the region's government can no longer be voted out.
    broadcastToAll(world, region, 484, region.index);
    newsToRegion(world, region, 485);
    region.govtype = kGovTypeAfterLostElection;
}

} // namespace

// The warnings and the party evaluation run for every region passed in; only the election part
// depends on the government type. At most one of the two land notices can go out, since gained and
// lost are negatives of each other.
void regionPoliticsPass(World& world, Region& region)
{
    if (region.indicatorB > 1.0f)
        newsToRegion(world, region, 9);
    if (region.indicatorA > 1.0f)
        newsToRegion(world, region, 296);
    if (shortOf(region.products[10]))
        newsToRegion(world, region, 10);
    if (shortOf(region.products[9]))
        newsToRegion(world, region, 295);
    if (shortOf(region.products[3]))
        newsToRegion(world, region, 340);

    const int32_t hexSize = world.header.mapScale;
    const int32_t gained = region.landHexCount - region.snapshotLand;
    // The notice carries an area, not a hex count: 5 hexes at a map scale of 10 are reported as
    // 500.
    if (gained > kLandNoticeAbove)
        broadcastToAll(world, region, 55, uint32_t(gained * hexSize * hexSize));
    const int32_t lost = region.snapshotLand - region.landHexCount;
    if (lost > kLandNoticeAbove)
        broadcastToAll(world, region, 105, uint32_t(lost * hexSize * hexSize));
    if (region.civapproval > 0.8f)
        broadcastToAll(world, region, 86, region.index);

    const int winner = evaluateParties(world, region);

    const uint32_t election = region.nextElectionDay;
    if (region.govtype != kGovTypeElected || election == 0)
        return;
    const uint32_t today = world.state.currentDay;
    // With an election on day 500, days 401 to 499 count down from 99 to 1, day 500 posts its own
    // notice, and day 501 holds the election using that day's winner.
    if (election < today) {
        electionHeld(world, region, winner);
    } else if (today < election && today + kElectionCountdownDays > election) {
        const uint32_t daysLeft = election - today;
        newsToRegion(world, region, 270, daysLeft);
        // Within the countdown this falls on 98, 84, 70, 56, 42, 28 and 14 days left.
        if (daysLeft % kElectionBroadcastEvery == 0)
            broadcastToAll(world, region, 279, daysLeft);
    } else if (today == election) {
        newsToRegion(world, region, 339);
    }
}

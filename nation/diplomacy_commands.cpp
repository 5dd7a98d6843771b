// Diplomacy commands: world-market membership, war, surrender, the block table, contested
// hexes and cancelling loans.
#include "nation/diplomacy_commands.h"

#include <algorithm>

#include "world/hex.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "military/hex_transfer.h"
#include "military/unit_transfer.h"
#include "nation/capital_check.h"
#include "world/loans.h"
#include "nation/news.h"
#include "world/region.h"
#include "nation/treaties.h"
#include "nation/treaty_kinds.h"
#include "military/unit_spawn.h"
#include "world/session_state.h"

namespace {

constexpr int kProvokeWarning = 0;
constexpr int kProvokeNoticedA = 1;
constexpr int kProvokeNoticedB = 2;
constexpr int kProvokeAttackedBy = 3;
constexpr int kProvokeDefended = 4;

SurrenderChatOutlet gSurrenderChat = nullptr;

void post(World& world, int recipient, int templateId, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0)
{
    const uint32_t numbers[4] = {a, b, c, 0};
    postNewsToRegion(world, recipient, recipient, templateId, nullptr, numbers, 0, false);
}

void broadcastSame(World& world, int subject, int templateId, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0)
{
    const uint32_t numbers[4] = {a, b, c, 0};
    const int templates[4] = {templateId, templateId, templateId, templateId};
    broadcastNews(world, subject, templates, numbers);
}

Region* liveRegion(World& world, uint32_t index)
{
    Region* r = index < uint32_t(kMaxRegions) ? world.region(int(index)) : nullptr;
    return r && r->isLive() ? r : nullptr;
}

bool decidesFor(World& world, const Region& region)
{
    return region.index == world.state.localRegion || regionDecidedHere(world, region);
}

// The war news every live region receives about R's declaration on X.
void warNews(World& world, const Region& r, Region& x)
{
    const int ri = r.index, xi = x.index;
    const bool noticed = r.provocation[kProvokeNoticedA].has(uint32_t(xi));
    const int last = int(world.state.highestRegionIndex);
    for (int i = 0; i <= last && i < kMaxRegions; ++i) {
        Region* other = liveRegion(world, uint32_t(i));
        if (!other)
            continue;
        const bool alliedX = other->simulated.allied.has(uint32_t(xi));
        const bool alliedR = other->simulated.allied.has(uint32_t(ri));
        const bool kind10 = other->simulated.treaties[10].has(uint32_t(xi));
        int templateId = 0;
        bool defended = false;
        if (!noticed) {
            if (i == xi) {
                templateId = x.provocation[kProvokeWarning].has(uint32_t(ri)) ? 4 : 381;
            } else if (!kind10 && alliedX && alliedR) {
                templateId = other->grievance[xi] <= 0.8f ? 991 : 990;
                defended = true;
            } else if (alliedX) {
                templateId = 3;
                defended = true;
            } else if (kind10) {
                templateId = 6;
                defended = true;
            }
        } else if (i == xi) {
            templateId = 169;
        } else if (alliedX) {
            templateId = 50;
        } else if (kind10) {
            templateId = 52;
        }
        if (templateId != 0) {
            post(world, i, templateId, uint32_t(ri), uint32_t(xi));
            if (uint32_t(i) == world.state.localRegion) {
                const uint32_t numbers[4] = {uint32_t(ri), uint32_t(xi), 0, 0};
                postStatusLine(world, i, templateId, numbers, 0);
            }
        }
        if (defended)
            x.provocation[kProvokeDefended].add(uint32_t(ri));
    }
}

void warRatings(World& world, Region& r, float g, bool defendedBefore)
{
    if (defendedBefore) {
        const float x = 0.1f * g;
        if (x < 0.0f)
            r.adjustRatings(world, x, 0.8f, 0.8f, 0.5f, 0.0f, 0.4f);
    } else if (g < 0.0f) {
        r.adjustRatings(world, g, 0.8f, 0.8f, 0.5f, 0.0f, 0.4f);
        r.adjustRatings(world, -g, 0.4f, 0.3f, 0.1f, 0.2f, 0.2f);
    }
}

// The aggressor's units in the victim's land are caught unprepared by a surprise attack.
void surpriseAttack(World& world, const Region& r, int victim)
{
    constexpr uint32_t kUnitUnmoved = 0x20;
    constexpr uint32_t kUnitPrepared = 0x400000;
    for (CLListItem* item = world.units.first; item; item = item->next) {
        CUnitList& unit = *static_cast<CUnitList*>(item);
        if (unit.owner != r.index || unit.position == 0 || (unit.stateFlags & (kUnitRemoved | kUnitUnmoved)))
            continue;
        const Hex* hex = world.hexAt(packedHexX(unit.position), packedHexY(unit.position));
        if (!hex || hex->owner != victim)
            continue;
        unit.condition *= 0.5f;
        unit.condition2 *= 0.5f;
        unit.stateFlags &= ~kUnitPrepared;
        unit.load1 = 0.0f;
        int moved = 0;
        advanceUnitMovement(world, unit, &moved, 1, 1);
    }
}

} // namespace

void setSurrenderChatOutlet(SurrenderChatOutlet outlet) { gSurrenderChat = outlet; }

void Region::setWorldMarketMembership(World& world, int flag, uint32_t join)
{
    RegionBlock& b = block(flag == 1);
    if (flag == 1) {
        if (join == 0) {
            broadcastSame(world, index, 94, index);
            adjustRatings(world, -0.2f, 1.0f, 0.5f, 0.0f, 0.0f, 0.25f);
        } else if (!(simulated.flags & kBlockWorldMarketMember)) {
            treasury -= (0.02f - 0.01f * worldintegrity) * gdp * 0.05f;
            broadcastSame(world, index, 95, index);
            adjustRatings(world, 0.1f, 1.0f, 0.5f, 0.0f, 0.0f, 0.5f);
        }
        immediate.flags &= ~kBlockMembershipPending;
    } else {
        immediate.flags |= kBlockMembershipPending;
    }
    b.flags = join ? (b.flags | kBlockWorldMarketMember) : (b.flags & ~kBlockWorldMarketMember);
}

void declareWarCommand(World& world, Region& r, int flag, uint32_t other)
{
    const bool sim = flag == 1;
    Region* x = liveRegion(world, other);
    RegionBlock& b = r.block(sim);
    if (other == r.index || !r.isLive() || !x || b.atWar.has(other))
        return;
    b.atWar.add(other);
    b.peace.remove(other);
    b.clearedByWar.remove(other);
    b.defcon = std::max(b.defcon, 2);
    const bool provoked = r.provocation[kProvokeAttackedBy].has(other) ||
                          r.provocation[kProvokeNoticedA].has(other) || r.provocation[kProvokeNoticedB].has(other);
    if (!sim) {
        treatyCommandB7(world, r, 0, other, provoked ? 1 : 0, 0);
        return;
    }

    int newsId;
    if (r.provocation[kProvokeAttackedBy].has(other))
        newsId = 54;
    else if (r.provocation[kProvokeNoticedA].has(other))
        newsId = 53;
    else if (r.provocation[kProvokeNoticedB].has(other))
        newsId = 54;
    else if (r.simulated.treaties[kTreatyAlliance].has(other))
        newsId = 7;
    else if (r.simulated.treaties[kTreatyArmistice].has(other) || r.simulated.treaties[kTreatyPeace].has(other))
        newsId = 8;
    else
        newsId = 2;
    treatyCommandB7(world, r, 1, other, provoked ? 1 : 0, 0);
    cancelLoansFromCommand(world, r, 1, other);

    if (!x->simulated.atWar.has(r.index)) {
        if (!provoked)
            x->provocation[kProvokeAttackedBy].add(r.index);
        // The victim answers with war of its own, decided where its commands come from.
        if (decidesFor(world, *x)) {
            GameCommand answer{};
            initCommandHeader(world, answer, kCmdDeclareWar);
            answer.region = x->index;
            answer.a0 = r.index;
            issueCommand(world, answer, true);
        }
    }

    warNews(world, r, *x);

    if (!provoked) {
        warRatings(world, r, r.grievance[other] - 1.0f, r.provocation[kProvokeDefended].has(other));
    } else {
        int own = 381;
        if (r.provocation[kProvokeNoticedA].has(other))
            own = 51;
        else if (r.provocation[kProvokeWarning].has(other))
            own = 4;
        post(world, r.index, own, r.index, other);
        warRatings(world, r, x->grievance[r.index] - 1.0f, false);
    }

    x->regard[r.index] -= x->civapproval;
    x->trust[r.index] -= 1.0f;
    x->grievance[r.index] += 1.0f;
    const int last = int(world.state.highestRegionIndex);
    for (int i = 0; i <= last && i < kMaxRegions; ++i) {
        Region* o = liveRegion(world, uint32_t(i));
        if (!o || o == &r || o == x)
            continue;
        float& regard = o->regard[r.index];
        float& trust = o->trust[r.index];
        float& grievance = o->grievance[r.index];
        const RegionSet* kind13 = x->mirroredTreatySet(13);
        const RegionSet* kind30 = x->mirroredTreatySet(30);
        if (o->simulated.atWar.has(other)) {
            regard += 0.2f;
            trust += 0.3f;
            grievance *= 0.7f;
        } else if (o->simulated.allied.has(other)) {
            regard -= 0.1f;
            trust -= 0.3f;
            grievance += 0.5f;
        } else if (kind13->has(uint32_t(i))) {
            regard -= 0.02f;
            trust -= 0.1f;
            grievance += 0.3f;
        } else if (kind30->has(uint32_t(i))) {
            regard -= 0.02f;
            trust -= 0.1f;
            grievance += 0.2f;
        }
    }

    broadcastSame(world, r.index, newsId, r.index, other);
    if (!provoked)
        surpriseAttack(world, r, int(other));
    r.provocation[kProvokeNoticedA].remove(other);
    r.provocation[kProvokeNoticedB].remove(other);
    r.provocation[kProvokeAttackedBy].remove(other);
    r.provocation[kProvokeDefended].remove(other);
    sessionState().requestRefresh();
}

void diplomaticActionCommand(World& world, Region& r, int flag, uint32_t other, bool merge, bool knowledge)
{
    if (flag == 0) {
        r.immediate.capitalx = 0;
        r.immediate.capitaly = 0;
        r.immediate.surrenderedTo = uint8_t(other);
        return;
    }
    if (other == 0 && !merge) {
        regionCapitalPass(world, r, 0, kOutcomeLastStanding, kOutcomeLocalOut);
        return;
    }
    Region* x = other < uint32_t(kMaxRegions) ? world.region(int(other)) : nullptr;
    // Surrender goes to a region that is still in the game, and never to oneself.
    if (!x || !x->isLive() || x == &r || !r.isLive())
        return;
    const uint32_t ri = r.index;
    r.simulated.atWar.remove(other);
    x->simulated.atWar.remove(ri);
    r.simulated.allied.add(other);
    x->simulated.allied.add(ri);
    for (int kind : {13, 14, 15}) {
        r.mirroredTreatySet(kind)->add(other);
        x->mirroredTreatySet(kind)->add(ri);
    }
    r.mirroredTreatySet(18)->remove(other);
    for (Hex& hex : world.hexes) {
        if (hex.owner != ri)
            continue;
        // A merge hands over the hex with its share of the people and its home region.
        if (merge)
            transferHexOwner(world, hex, int(other), true);
        else
            unitHexEntry(world, hex, int(other), 0, 15, 0, 1);
        hex.supplyLevel = 2;
    }
    world.supplyLevelsChanged();
    r.simulated.capitalx = 0;
    r.simulated.capitaly = 0;
    r.simulated.surrenderedTo = uint8_t(other);
    r.status = kRegionEliminated;
    if (merge) {
        x->treasury += r.treasury;
        r.treasury = 0;
        x->popminreserve += r.popminreserve;
        r.popminreserve = 0;
        for (int p = 0; p < kProductCount; ++p) {
            x->products[p].stock += r.products[p].stock;
            r.products[p].stock = 0;
        }
        if (knowledge) {
            for (UnitType& type : world.unitTypes) {
                RegionSet& set = *reinterpret_cast<RegionSet*>(type.knownBy);
                if (set.has(ri))
                    set.add(other);
            }
            for (Technology& t : world.technologies)
                if (t.knownBy.has(ri))
                    t.knownBy.add(other);
        }
        regionUnitsRelease(world, r, 1);
    } else {
        regionUnitsRelease(world, r, 0);
        broadcastSame(world, int(ri), 358, ri, other);
        const int local = int(world.state.localRegion);
        if (const Region* mine = world.region(local)) {
            int templateId = 997;
            if (mine->simulated.allied.has(ri))
                templateId = 996;
            else if (mine->simulated.atWar.has(ri))
                templateId = 995;
            post(world, local, templateId, ri, other);
            const uint32_t numbers[4] = {ri, other, 0, 0};
            postStatusLine(world, local, templateId, numbers, 0);
        }
        if (gSurrenderChat)
            gSurrenderChat(int(ri), int(other));
    }
    // Surrenders that the day's own passes ask for (a support victory ending the game) do
    // not end the region a second time.
    if (!(world.state.dayFlags & kDayFlagDailyUpdate))
        r.eliminate(world, kOutcomeLastStanding, kOutcomeLocalOut);
}

void regionEventCommandB9(World& world, Region& r, int flag, uint32_t packed, uint32_t other)
{
    if (flag != 1)
        return;
    Hex* hex = world.hexAt(packedHexX(packed), packedHexY(packed));
    Region* x = liveRegion(world, other);
    if (!hex || !x || hex->owner != r.index || hex->secondRegion != other || hex->owner == hex->secondRegion)
        return;
    if (x->simulated.allied.has(r.index) || !x->simulated.atWar.has(r.index))
        return;
    constexpr uint32_t kUnitUnmoved = 0x20;
    constexpr uint8_t kHexKey = 0x40;
    int holders = 0;
    CUnitList* holder = nullptr;
    CUnitList* structure = nullptr;
    if (hex->unitBits & 0x1) {
        for (CUnitList* u = world.unitFromHandle(hex->units); u; u = u->nextInHex) {
            const bool hasType = u->unitType >= 0 && size_t(u->unitType) < world.unitTypes.size();
            if (hasType && !(u->stateFlags & (kUnitRemoved | kUnitPlaced | kUnitUnmoved)) &&
                !(u->simOrder.statusBits & 1u) && u->category == 0) {
                ++holders;
                holder = u;
            }
            if (hasType && u->kind == kUnitKindStructure && (u->stateFlags & kUnitPlaced) &&
                !(u->stateFlags & (kUnitRemoved | kUnitPending)) && !structure)
                structure = u;
        }
    }
    const uint32_t numbers[4] = {other, packed, 0, 0};
    int mine = 0, everyone = 0, spawn = 0;
    uint32_t subject = other;
    if (hex->flags & kHexKey) {
        if (holders == 0) {
            mine = 281, everyone = 284, spawn = 353;
        } else if (holders == 1 && holder->owner == r.index && !(holder->stateFlags & kUnitRemoved) &&
                   !(holder->simOrder.statusBits & 1u) && holder->carrier == nullptr && holder->category == 0) {
            mine = 285, everyone = 286, spawn = 354;
            subject = holder->id;
        }
    } else if (holders == 0 && structure) {
        mine = 288, everyone = 289, spawn = 354;
        subject = uint32_t(structure->unitType);
    }
    if (!spawn)
        return;
    const uint32_t own[4] = {subject, packed, 0, 0};
    post(world, r.index, mine, own[0], own[1]);
    if (r.index == world.state.localRegion)
        postStatusLine(world, r.index, mine, own, 0);
    const int templates[4] = {everyone, everyone, everyone, everyone};
    broadcastNews(world, r.index, templates, numbers);
    if (size_t(spawn) < world.unitTypes.size())
        spawnUnits(world, r.index, spawn, 1, packed, 0, 0, nullptr, 0);
}

void cancelLoansFromCommand(World& world, Region& r, int flag, uint32_t other)
{
    if (flag != 1)
        return;
    plat::Lock hold(world.loansLock);
    for (CLListItem* item = world.loans.first; item; item = item->next) {
        CLoans& loan = *static_cast<CLoans*>(item);
        if (loan.state != kLoanClosed && loan.borrower == r.index && loan.counterparty == other)
            loan.state = kLoanClosed;
    }
}

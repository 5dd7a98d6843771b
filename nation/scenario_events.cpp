// Running the scheduled scenario events and their effects.
#include "nation/scenario_events.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "world/region_notices.h"
#include "world/hex.h"
#include "world/world.h"
#include "military/unit_spawn.h"
#include "military/unit_step.h"
#include "nation/diplomacy_commands.h"
#include "nation/news.h"
#include "world/region.h"
#include "nation/treaties.h"
#include "nation/world_events.h"
#include "world/peer_session.h"
#include "platform/floatmode.h"
#include "world/session_state.h"

namespace {

// A news template addressed to one region rather than broadcast (its column 7 bit), and
// the value of its target byte (column 5) that sends an event's news to the event's object.
constexpr uint32_t kTemplateToOneRegion = 0x1;
constexpr uint8_t kTemplateTargetObject = 2;

// The most units one event places in its new-units notice.
constexpr int32_t kMaxEventUnits = 10000;

bool kindPostsNews(uint32_t kind)
{
    switch (kind) {
    case 1: case 2: case 3: case 4: case 7: case 8: case 11: case 14: case 17:
        return true;
    default:
        return false;
    }
}

bool kindNeedsObject(uint32_t kind)
{
    switch (kind) {
    case 2: case 3: case 4: case 5: case 6: case 7: case 14: case 17:
        return true;
    default:
        return false;
    }
}

Region* eventRegion(World& world, int32_t field)
{
    if (field == -1)
        return world.region(int(world.state.localRegion));
    return world.findRegionById(field);
}

// The conditions of bits 0..2 and 4; false ends the event.
bool conditionsHold(World& world, const ScenarioEvent& e, Region& subject, Region* object)
{
    const uint32_t c = e.conditions;
    if (e.object == 0) {
        const Region* world0 = world.region(0);
        if (!world0)
            return (c & 7) == 0;
        const RegionBlock& b = world0->simulated;
        if ((c & kEventConditionNotAllied) && !b.allied.empty())
            return false;
        if ((c & kEventConditionRelated) && b.allied.empty() && b.atWar.empty())
            return false;
        if ((c & kEventConditionNotAtWar) && !b.atWar.empty())
            return false;
        return true;
    }
    if (!object)   // a region that does not exist: nothing to test the conditions on
        return (c & 7) == 0;
    const RegionBlock& b = subject.simulated;
    const unsigned o = object->index;
    if ((c & kEventConditionNotAllied) && b.allied.has(o))
        return false;
    if ((c & kEventConditionRelated) && !b.allied.has(o) && !b.atWar.has(o) && object != &subject)
        return false;
    if ((c & kEventConditionNotAtWar) && b.atWar.has(o) && !b.allied.has(o))
        return false;
    if ((c & kEventConditionObjectNotPerson) && object->status == kRegionHuman)
        return false;
    return true;
}

void setOpinion(float& value, int32_t replace, float amount)
{
    value = replace != 0 ? amount : value + amount;
}

void opinions(Region& from, const Region& toward, const ScenarioEvent& e)
{
    const unsigned t = toward.index;
    setOpinion(from.trust[t], e.p[0], e.q[0]);
    setOpinion(from.regard[t], e.p[1], e.q[1]);
    setOpinion(from.grievance[t], e.p[2], e.q[2]);
}

// War without a declaration of one region on another, in the simulated block, then shown.
void undeclaredWar(World& world, Region& r, const Region& other)
{
    RegionBlock& b = r.simulated;
    b.atWar.add(other.index);
    b.allied.remove(other.index);
    b.peace.remove(other.index);
    b.defcon = std::max(b.defcon, 2);
    treatyCommandB7(world, r, 1, other.index, 0, 0);
    cancelLoansFromCommand(world, r, 1, other.index);
    r.immediate = r.simulated;
}

bool usableUnitType(const World& world, int32_t type)
{
    if (type < kFirstUnitTypeNumber || type > kLastUnitTypeNumber || size_t(type) >= world.unitTypes.size())
        return false;
    const UnitType& t = world.unitTypes[size_t(type)];
    return t.name != 0 && !(t.flags & 0x1) && t.col13 != 0;
}

int32_t unitCountFor(const World& world, const ScenarioEvent& e)
{
    return (world.unitTypes[size_t(e.mainParameter)].flags & 0x2) ? 1 : e.p[0];
}

// Sends an offer of kinds 6 and 7 from the subject to the object, with the event's values
// that both kinds carry in the same places.
void sendEventOffer(World& world, const ScenarioEvent& e, const Region& subject, const Region& object,
                    GeneratedOffer& offer)
{
    offer.moneyGranted = e.q[0];
    offer.moneyAsked = e.q[1];
    offer.product = e.p[2];
    offer.productAmount = e.q[2];
    offer.payments = e.p[3];
    sendGeneratedOffer(world, subject.index, 0, object.index, 400, offer);
}

// The size of a scenario value; a file may give the most negative 32-bit value, whose size
// does not fit: it is computed in 64 bits and held at the largest one.
int32_t magnitude(int32_t value)
{
    return int32_t(std::min<int64_t>(std::abs(int64_t(value)), INT32_MAX));
}

// True when the effect ran (and its news may be posted).
bool applyEffect(World& world, const ScenarioEvent& e, Region& s, Region* o)
{
    switch (e.kind) {
    case 1:
        return true;
    case 2:
        declareWarCommand(world, s, 0, o->index);
        declareWarCommand(world, s, 1, o->index);
        return true;
    case 3:
        s.leaveRelationSet(world, false, o->index, false);
        s.leaveRelationSet(world, true, o->index, false);
        return true;
    case 4:
        changeTreaty(world, s, 0, 1, 1, o->index, 1, 0, 0);
        sessionState().requestRefresh();
        {
            plat::Lock queueLock(world.commandQueueLock);
            s.editsInFlight = int16_t(s.editsInFlight + 1);
        }
        s.joinRelationSet(world, true, o->index, false);
        {
            // The alliance's simulated half takes the edit back and copies the block at 0.
            plat::Lock queueLock(world.commandQueueLock);
            s.finishSimulatedEdit();
        }
        return true;
    case 5:
        for (int copy = 0; copy < 2; ++copy)
            changeTreaty(world, s, copy, e.mainParameter, e.p[0], o->index, e.p[1], 0, 0);
        if (e.p[2] == 0)
            for (int copy = 0; copy < 2; ++copy)
                changeTreaty(world, *o, copy, e.mainParameter, e.p[0], s.index, e.p[1], 0, 0);
        return true;
    case 6: {
        GeneratedOffer offer;
        offer.technology = e.p[0];
        offer.unitDesign = e.p[1];
        offer.treatyOffered = offer.treatyRequested = magnitude(e.mainParameter);
        offer.treatyOfferedInForce = offer.treatyRequestedInForce = e.mainParameter >= 0;
        sendEventOffer(world, e, s, *o, offer);
        return true;
    }
    case 7: {
        GeneratedOffer offer;
        offer.treatyOffered = magnitude(e.p[0]);
        offer.treatyOfferedInForce = e.p[0] >= 0;
        offer.treatyRequested = magnitude(e.p[1]);
        offer.treatyRequestedInForce = e.p[1] >= 0;
        sendEventOffer(world, e, s, *o, offer);
        return true;
    }
    case 8:
        diplomaticActionCommand(world, s, 0, uint32_t(e.p[0]));
        diplomaticActionCommand(world, s, 1, uint32_t(e.p[0]));
        return true;
    case 9: {
        if (!usableUnitType(world, e.mainParameter))
            return false;
        // The count comes from the scenario file: no more units than the id list can hold.
        const int32_t count = std::min(unitCountFor(world, e), kMaxEventUnits);
        if (count <= 0)
            return false;
        std::vector<uint32_t> ids(size_t(count) + 1, 0);
        spawnUnits(world, s.index, e.mainParameter, count, 0, 0, 0, ids.data(), 0);
        GeneratedOffer notice;
        notice.units = ids.data();
        notice.moneyGranted = e.q[0];
        sendGeneratedOffer(world, 0, 0, s.index, 189, notice);
        return true;
    }
    case 10: {
        if (!usableUnitType(world, e.mainParameter))
            return false;
        const UnitType& type = world.unitTypes[size_t(e.mainParameter)];
        uint32_t hex = packHex(int16_t(e.p[2]), int16_t(e.p[3]));
        if (e.p[2] == 0 && e.p[3] == 0) {
            int kind = type.classByte;
            if (type.classByte == 3)
                kind = 2;
            else if (type.unitCategory == 8)
                kind = 3;
            s.keyHex(world, hex, kind);
        }
        if (hex == 0)
            return false;
        spawnUnits(world, s.index, e.mainParameter, unitCountFor(world, e), hex, e.p[1] == 0, e.p[1] > 1, nullptr,
                   e.p[1] == 3);
        return true;
    }
    case 11: {
        int x = e.p[0];
        const int y = e.p[1];
        const int w = world.header.width, h = world.header.height;
        const bool wraps = world.header.flags & kMapWrapsEastWest;
        if (w > 0 && wraps)
            x = ((x % w) + w) % w;
        if (w <= 0 || x < 0 || x >= w || y < 0 || y >= h)
            world.setCursorHex(0, 0);
        else
            world.setCursorHex(x, y);
        return true;
    }
    case 12: {
        if (hasLocalComputerPlayer(world, s.index)) {
            RegionNoticeData notice{};
            notice.minute = world.state.minuteCounter;
            notice.packedHex = packHex(int16_t(e.p[2]), int16_t(e.p[3]));
            notice.value = int16_t(std::clamp(e.p[0], 0, 10000));
            notice.kind = int16_t(e.mainParameter);
            notice.wanted = int16_t(std::clamp(6 * std::clamp(e.p[1], -5000, 5000), 0, 30000));
            pushRegionNotice(s.index, notice);
        }
        return true;
    }
    case 13: {
        const int32_t level =
            s.simulated.atWar.empty() ? std::min(e.mainParameter, 3) : std::max(e.mainParameter, 2);
        s.immediate.defcon = level;
        s.simulated.defcon = level;
        return true;
    }
    case 14:
        opinions(s, *o, e);
        if (e.p[3] != 0)
            opinions(*o, s, e);
        return true;
    case 15:
        s.treasury += e.q[0];
        return true;
    case 16:
        if (e.mainParameter < 0 || e.mainParameter >= kProductCount)
            return false;
        s.products[e.mainParameter].stock += e.q[0];
        return true;
    case 17:
        undeclaredWar(world, s, *o);
        undeclaredWar(world, *o, s);
        return true;
    default:
        return false;
    }
}

// The news of an event whose effect ran: template = the main parameter, numbers those of
// a kind-1 event (else 0). A template addressed to one region goes to the object when its
// target byte asks for that and there is an object, else to the subject; any other is
// broadcast to every region with the same template for each relation class.
void postEventNews(World& world, const ScenarioEvent& e, const Region& subject, const Region* object)
{
    const int t = e.mainParameter;
    if (!kindPostsNews(e.kind) || t <= 0 || t >= kNewsTemplateSlots)
        return;
    uint32_t numbers[4] = {};
    if (e.kind == 1)
        eventNumbers(e, numbers);
    const NewsTemplate* tmpl = newsTemplate(t);
    if (tmpl && (tmpl->flags & kTemplateToOneRegion)) {
        if (tmpl->byte5 == kTemplateTargetObject && object)
            postNewsToRegion(world, object->index, subject.index, t, nullptr, numbers, 0, false);
        else
            postNewsToRegion(world, subject.index, object ? object->index : subject.index, t, nullptr, numbers, 0,
                             false);
        return;
    }
    const int templates[4] = {t, t, t, t};
    broadcastNews(world, subject.index, templates, numbers);
}

} // namespace

bool CScenarioEvent::isBefore(const CLListItem* other) const
{
    return event.dueMinute < static_cast<const CScenarioEvent*>(other)->event.dueMinute;
}

void addScenarioEvent(World& world, const ScenarioEvent& event)
{
    CLListItem::addsorted(world.scenarioEvents, new CScenarioEvent(event));
}

void appendScenarioEvent(World& world, const ScenarioEvent& event)
{
    CLListItem::addtail(world.scenarioEvents, new CScenarioEvent(event));
}

void sortScenarioEvents(World& world)
{
    CLListItem::sortStable(world.scenarioEvents);
}

void eventNumbers(const ScenarioEvent& e, uint32_t (&numbers)[4])
{
    for (int k = 0; k < 4; ++k)
        numbers[k] = (e.p[k] == 0 && e.q[k] != 0.0f) ? uint32_t(plat::floatToInt(e.q[k])) : uint32_t(e.p[k]);
}

void runScenarioEvent(World& world, const ScenarioEvent& e)
{
    if (e.kind == 0 || e.kind > 17)
        return;
    Region* subject = eventRegion(world, e.subject);
    if (!subject)
        return;
    if ((e.conditions & kEventConditionSubjectNotPerson) && subject->status == kRegionHuman)
        return;
    Region* object = eventRegion(world, e.object);
    if (!conditionsHold(world, e, *subject, object))
        return;
    if (kindNeedsObject(e.kind) && !object)
        return;
    {
        // Effects write the immediate blocks and the edits in flight, which belong to the
        // command-queue lock as in the command runs (the world lock is held already).
        plat::Lock queueLock(world.commandQueueLock);
        if (!applyEffect(world, e, *subject, object))
            return;
    }
    postEventNews(world, e, *subject, object);
}

void runDueScenarioEvents(World& world, uint32_t flag)
{
    const uint32_t now = world.state.minuteCounter;
    while (CLListItem* item = world.scenarioEvents.first) {
        auto* entry = static_cast<CScenarioEvent*>(item);
        const uint32_t due = entry->event.dueMinute;
        if (due > now)
            break;
        CLListItem::remove(world.scenarioEvents, item);
        // A game start (flag 1) runs the events whose minute has passed and those due at
        // the start minute itself; the minute loop (flag 0) runs only the minute's own.
        if (flag == 0 ? due == now : true)
            runScenarioEvent(world, entry->event);
        delete entry;
    }
}

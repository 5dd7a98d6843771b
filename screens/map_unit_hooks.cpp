// The rows of the map's unit and order panels: the state of the picked unit's orders and the
// buttons that change them, the hex's facility and its price, the selection's figures, the
// unit pictures of the lists and upgrades, the order setting pictures, and the list modes of
// the research and class lists.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "military/facilities.h"
#include "military/order_types.h"
#include "military/unit_orders.h"
#include "military/unit_types.h"
#include "world/dataload.h"
#include "world/units_by_owner.h"
#include "screens/economy_common.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/hex_panel_hooks.h"
#include "screens/list_filter.h"
#include "screens/map_orders.h"
#include "screens/screen_helpers.h"
#include "screens/screen_hooks.h"
#include "screens/screen_services.h"
#include "screens/shared_values.h"
#include "screens/screen_state.h"
#include "screens/unit_build.h"
#include "screens/unit_lists.h"
#include "screens/unit_presentation.h"
#include "screens/unit_selection.h"
#include "world/game_setup.h"
#include "world/localized_texts.h"
#include "world/peer_session.h"
#include "world/region.h"
#include "world/scenario.h"
#include "world/unit_record.h"
#include "world/world_market.h"
#include "world/world.h"
#include "world/world_calendar.h"

// The totals live in one function-local static, so every caller gets the same record. The figures
// in it are those of the latest sumSelectionValues run, and a reference kept across a later run
// sees the new numbers.
SelectionTotals& selectionTotals()
{
    static SelectionTotals totals;
    return totals;
}

// Null entries, units no longer live and units without a type record are skipped and not counted.
// Strength and readiness are plain sums. Load and supply are sums of per-unit ratios, so two units
// at half load give 1.0; a reader who wants the mean must divide by count.
void sumSelectionValues(const std::vector<CUnitList*>& units)
{
    World& world = theWorld();
    // The shared record is cleared before the loop adds to it; without this each refresh would
    // pile onto the last one.
    SelectionTotals& t = selectionTotals() = SelectionTotals{};
    for (const CUnitList* u : units) {
        const UnitType* type = u != nullptr && unitLive(*u) ? unitTypeById(world, u->unitType) : nullptr;
        if (type == nullptr)
            continue;
        const float ready = u->condition;
        t.strength += typeBuildWorkPerItem(*type) * ready;
        t.readiness += ready;
        // What it carries against what it can carry at this readiness; a carrier that is not
        // itself carried and carries nothing of its own counts the room its riders leave.
        float capacity = typeLoad0PerItem(*type) * ready;
        if (u->carrier == nullptr && u->load0 == 0.0f) {
            float riders = 0.0f;
            // The chain of riders may end in null or lead back to the carrier, so both stop the
            // walk.
            for (const CUnitList* r = u->nextCarried; r != nullptr && r != u; r = r->nextCarried)
                riders += r->load0;
            // With a capacity of 10, a second type figure of 8 at this readiness and riders
            // carrying 3, the room left is 5; the smaller of 10 and 5 is added, so the unit is
            // measured against 15.
            capacity = std::min(capacity, typeValueMillions(*type) * ready - riders) + capacity;
        }
        // A unit with no capacity is divided by 1 instead of 0, which keeps one such unit from
        // turning the whole sum into infinity or NaN.
        t.load += u->load0 / (capacity != 0.0f ? capacity : 1.0f);
        const float supply = typeLoad2PerItem(*type) * ready;
        // A type that holds no supply counts as fully supplied (1.0), so it does not pull the
        // selection's figure down.
        t.supply += supply != 0.0f ? u->load2 / supply : 1.0f;
        ++t.count;
    }
}

// Adds what the facilities on the hex yield to what the hex gives by itself, then scales the sum
// by the owner's efficiency. The result is a figure for a year, which productEstimate converts
// with perPeriod. An unknown product or a hex without an owner region gives 0.
float hexProductEstimate(World& world, const Hex& hex, int k)
{
    // This test has to stay first, because k indexes the market's products, the facility output
    // values and the local region's products further down.
    if (k < 0 || k >= kProductCount)
        return 0.0f;
    const Region* owner = world.region(hex.owner);
    const Region* local = world.region(int(world.state.localRegion));
    if (owner == nullptr)
        return 0.0f;
    // The hex's level of the product (two bits of its resource word for the first eight) and
    // what that level can give at most; products drawn from the terrain get a base bonus.
    const WorldMarket* market = worldMarketOf(world);
    const WorldMarketProduct* record = market != nullptr ? &market->products[k] : nullptr;
    // The two bytes are joined low byte first, and product k sits in bits 2k and 2k+1. For a word
    // of 0x24, product 1 has level 1 and product 2 has level 2. Products from 8 on have no bits
    // here and count as level 0.
    const uint16_t word = uint16_t(hex.mapBytes14[0] | (hex.mapBytes14[1] << 8));
    const int level = k < 8 ? (word >> (2 * k)) & 3 : 0;
    // One table serves two uses: entries 4 to 7 are the most the facilities can draw at levels 0
    // to 3, and entries 0 to 3 are the base bonus at the same levels.
    float remaining = market != nullptr ? market->hexresmults[4 + level] : 0.0f;
    const float baseBonus = record != nullptr && record->bwmterrain != 0 ? market->hexresmults[level] : 0.0f;
    // How much the hex is its owner's: loyalty and supply.
    float f = 0.0f;
    if (hex.flags & kHexUrban) {
        // Loyalty counts only where the hex's second region is also its owner; it grows with the
        // byte and is full from 240 up. The factor is the mean of supply over 125, loyalty and 1,
        // so supply 125 with full loyalty gives 1.0.
        const float a = hex.owner == hex.secondRegion ? std::min(float(hex.mapByte2) * 0.004166667f, 1.0f) : 0.0f;
        f = (float(hex.supplyLevel) * 0.008f + a + 1.0f) * 0.33333334f;
    } else {
        // This is the same mean as in the urban branch with loyalty taken as full: supply 0 gives
        // two thirds and supply 125 gives 1.0.
        f = float(hex.supplyLevel) * 0.0026666666f + 0.6666666f;
    }
    const float p = hexPopulationShown(world, hex);
    // Urban output grows with population up to 50000 and no further, so 25000 people give half of
    // the product's urban rate before the factor f. Outside urban hexes this part is 0.
    float u = (hex.flags & kHexUrban) && record != nullptr ? std::min(p, 50000.0f) * 0.00002f * record->wmurbanproduction * f : 0.0f;
    if (baseBonus != 0.0f)
        u += (p >= 500.0f ? 1.0f : p * 0.0016f + 0.2f) * f * baseBonus;
    // The facilities working the hex.
    float v = 0.0f;
    for (CUnitList* unit : liveUnitsOn(world, &hex, false)) {
        // Units that are not placed, are in reserve or are being carried produce nothing here.
        if (!(unit->stateFlags & kUnitPlaced) || (unit->viewOrder.statusBits & kOrderStatusReserve) || unit->carrier)
            continue;
        const UnitType* t = unitTypeById(world, unit->unitType);
        const RawProduction* output = t != nullptr ? unitTypeRawProduction(*t) : nullptr;
        if (output == nullptr)
            continue;
        // The facilities share one limit and draw on it in list order. With a limit of 5 and two
        // facilities of 3 each, the first adds 3 and the second the 2 that remain.
        const float amount = std::min(output->values[k], remaining);
        if (amount > 0.0f) {
            v += amount * f;
            remaining -= amount;
        }
    }
    // A negative efficiency is taken as 0, so the estimate cannot drop below nothing because of
    // it.
    float estimate = (v + u) * std::max(owner->prodefficiency, 0.0f);
    // The local player's share of the world's output of the product bounds what one hex shows.
    if (local != nullptr && local->products[k].stock > 0.0f && estimate > local->products[k].stock * 365.0f)
        estimate = local->products[k].stock * 365.0f;
    // A NaN or infinity that came in through the record values is shown as 0 instead of reaching
    // the panel.
    return std::isfinite(estimate) ? estimate : 0.0f;
}

namespace {

World& world() { return theWorld(); }

ScreenSelection& selection() { return screenState().selection; }

// The picked unit while it lives; a unit removed since it was picked is none.
CUnitList* pickedUnit()
{
    CUnitList* u = selection().pickedUnit;
    return u != nullptr && unitLive(*u) ? u : nullptr;
}
// Follows the same rule as pickedUnit: the stored pointer is left alone and only the answer
// becomes null, so callers have to test the result each time they ask.
CUnitList* focusUnit()
{
    CUnitList* u = selection().focusUnit;
    return u != nullptr && unitLive(*u) ? u : nullptr;
}

// Free means neither in reserve nor carried, as read from the view's copy of the order. Whether
// the unit is occupied is a separate question that busyUnit answers.
bool freeUnit(const CUnitList& u) { return !(u.viewOrder.statusBits & kOrderStatusReserve) && u.carrier == nullptr; }
// Reads the simulation's order record, while freeUnit and deploymentShown read the view's. The two
// can differ, so do not swap one for the other.
bool busyUnit(const CUnitList& u) { return (u.simOrder.statusBits & kOrderStatusArriving) != 0; }

// Returns the first placed structure in the hex's unit order, or null. The facility rows built on
// this function all describe that one, even where a hex holds several.
const CUnitList* firstFacility(World& w, const Hex* hex)
{
    for (CUnitList* u : liveUnitsOn(w, hex, false))
        if ((u->stateFlags & kUnitPlaced) && u->kind == kUnitKindStructure)
            return u;
    return nullptr;
}

bool slotHasSelection(const HookCall& c) { return screenState().slots[c.slot].hasSelection != 0; }
// The widget's context: a chosen row in its slot's list, or a unit its selector names.
bool hasContext(const HookCall& c) { return slotHasSelection(c) || c.unit != nullptr; }

// The frame is stored in the picture member of the widget's data, which has meaning for picture
// widgets only; other types are left untouched. The frame number is not checked here.
void setFrame(Cobjects& w, int32_t frame)
{
    if (w.type == kPictureWidget)
        w.u.picture.currframe = frame;
}

// --- the picked unit's order state (facility order panels) ------------------------------

void notFreeMarker(HookCall& c)
{
    const CUnitList* u = c.unit;
    c.shown = u != nullptr && !freeUnit(*u);
    // A true c.shown already implies that u is not null, which is what makes the dereference after
    // it valid. Keep the two tests in this order.
    if (c.shown && busyUnit(*u)) {
        setTooltip(&c.widget, 1, LOCALIZED(butgrid, 4));
        c.disabled = true;
    }
}

// Offers the button for a free, idle unit that is not a structure. A type with flag 0x40 also
// needs company on the hex: at least one unit that is not placed and has a kind below 6.
void freeUnitButton(HookCall& c)
{
    World& w = world();
    const CUnitList* u = c.unit;
    c.shown = false;
    if (u == nullptr || !freeUnit(*u) || busyUnit(*u) || u->kind == kUnitKindStructure)
        return;
    const UnitType* t = unitTypeById(w, u->unitType);
    // Flag 0x100 rules a type out unless 0x40 is set as well: flags 0x100 end here, while 0x140
    // goes on to the search of the hex.
    if (t == nullptr || ((t->flags & 0x100) && !(t->flags & 0x40)))
        return;
    if (t->flags & 0x40) {
        for (CUnitList* v : liveUnitsOn(w, c.hex, true))
            if (!(v->stateFlags & kUnitPlaced) && v->kind < 6) {
                c.shown = true;
                return;
            }
        return;
    }
    c.shown = true;
}

// One handler serves four widgets and tells them apart by obData. A widget with another number
// keeps the shown state it came with, unless there is no unit, which hides it.
void deploymentShown(HookCall& c)
{
    const CUnitList* u = c.unit;
    if (u == nullptr) {
        c.shown = false;
        return;
    }
    const uint32_t f = u->viewOrder.orderFlags;
    // Needs both the arriving status and the top order flag. The tests for 1213 and 1215 below
    // look at their own flag alone, so those two can show without this state.
    const bool deployed = (u->viewOrder.statusBits & kOrderStatusArriving) && (f & 0x80000000u);
    switch (c.widget.obData) {
    case 1212: c.shown = deployed && !(f & 0x40000000u); break;
    case 1213: c.shown = (f & 0x40000000u) != 0; break;
    case 1214: c.shown = deployed; break;
    case 1215: c.shown = (f & 0x20000000u) != 0; break;
    default: break;
    }
}

// Works in two steps: a type whose col11 has the low bit set is hidden, and a type that may be
// shown is greyed out when the widget's region cannot field it.
void fieldableType(HookCall& c)
{
    World& w = world();
    const CUnitList* u = pickedUnit();
    const UnitType* t = u != nullptr ? unitTypeById(w, u->unitType) : nullptr;
    c.shown = t != nullptr && !(t->col11 & 0x1);
    if (c.shown)
        c.disabled = !typeFieldableBy(w, u->unitType, c.regionIndex);
}

// Units in reserve are left out, as they are in the crew pay of hexUpkeep, so a hex with nothing
// but reserves shows no crew.
void hexCrewShown(HookCall& c)
{
    World& w = world();
    float crew = 0.0f;
    for (CUnitList* u : liveUnitsOn(w, c.hex, false))
        if (!(u->viewOrder.statusBits & kOrderStatusReserve))
            if (const UnitType* t = unitTypeById(w, u->unitType))
                crew += float(typeManpowerPerItem(*t)) * u->itemCount;
    c.shown = crew > 0.0f;
}

void hexServiceUnitShown(HookCall& c)
{
    World& w = world();
    c.shown = false;
    for (CUnitList* u : liveUnitsOn(w, c.hex, false))
        if (const UnitType* t = unitTypeById(w, u->unitType); t != nullptr && (t->flags & 0x10) && t->col7 != 0)
            c.shown = true;
}

void hexVisibleUnitShown(HookCall& c)
{
    c.shown = false;
    for (CUnitList* u : liveUnitsOn(world(), c.hex, true))
        if (!(u->stateFlags & kUnitPlaced) && u->kind < 6)
            c.shown = true;
}

void listedUnitIcon(HookCall& c)
{
    World& w = world();
    // The widget's obUdef is the position in the unit list, so a row of such widgets shows
    // successive units; a position without a unit or type hides its widget.
    const CUnitList* u = nthListedUnit(w, c.widget.obUdef);
    const UnitType* t = u != nullptr ? unitTypeById(w, u->unitType) : nullptr;
    c.shown = t != nullptr;
    if (t != nullptr) {
        setFrame(c.widget, unitTypeIconClass(*t));
        setTooltip(&c.widget, 0, recordText(t->name));
    }
}

// Upgrade n of the picked unit's type: n steps along its successors.
void upgradePicture(HookCall& c)
{
    World& w = world();
    const CUnitList* u = pickedUnit();
    const UnitType* t = u != nullptr ? unitTypeById(w, u->unitType) : nullptr;
    // The loop takes obUdef + 1 steps, so 0 stands for the direct successor and 2 for the third
    // type along. A chain that ends sooner leaves t null and hides the widget. The step limit also
    // ends the walk if successors ever lead back to an earlier type.
    for (int step = 0; t != nullptr && step <= std::max(c.widget.obUdef, 0); ++step)
        t = typeSuccessor(*t) != 0 ? unitTypeById(w, typeSuccessor(*t)) : nullptr;
    c.shown = t != nullptr;
    if (t != nullptr) {
        setUnitTypePicture(c.widget, t);
        setTooltip(&c.widget, 0, recordText(t->name));
    }
}

// The region's service units (types with flag 0x10) in play: the count that raises their
// running rate once it passes 18.
int serviceUnitCount(World& w, const Region& region)
{
    int n = 0;
    // This walks all units of the region, not just those on the hex, which is why hexUpkeep asks
    // for the count at most once per refresh.
    for (const CUnitList* u : unitsOwnedBy(w, region.index))
        if (const UnitType* t = unitTypeById(w, u->unitType); t != nullptr && (t->flags & 0x10) && unitLive(*u))
            ++n;
    return n;
}

// What keeping the hex's units costs its owner a year (or a day, by the money option): their
// running costs, their crews' pay (units in reserve pay none) and the running rate of the
// free units, a service unit's raised by the owner's count of them past 18; a dash without
// an owner that pays it.
void hexUpkeep(HookCall& c)
{
    World& w = world();
    const Region* owner = c.hex != nullptr ? w.region(c.hex->owner) : nullptr;
    if (owner == nullptr) {
        c.setText("-");
        return;
    }
    float running = 0.0f, crew = 0.0f, rates = 0.0f;
    int services = -1;   // counted when first needed
    for (CUnitList* u : liveUnitsOn(w, c.hex, false)) {
        running += unitRunningCost(w, *u);
        const UnitType* t = unitTypeById(w, u->unitType);
        if (t == nullptr)
            continue;
        if (!(u->viewOrder.statusBits & kOrderStatusReserve))
            crew += float(typeManpowerPerItem(*t)) * u->itemCount;
        // Units in reserve or carried still added their running cost above, but they add no daily
        // rate.
        if (!freeUnit(*u))
            continue;
        float f = 1.0f;
        if (t->flags & 0x10) {
            if (services < 0)
                services = serviceUnitCount(w, *owner);
            // The rate rises in proportion to the count: 27 service units give a factor of 1.5,
            // while 18 or fewer leave it at 1.
            if (services > 18)
                f = float(services) / 18.0f;
        } else if (t->flags & 0x80) {
            f = owner->wealthIndex;
        }
        rates += typeDailyRunningRate(w, *t, *owner) * f * u->itemCount;
    }
    // The three parts are brought to a year before perPeriod converts them: the crew is paid twice
    // the owner's gdpc and the daily rates are multiplied by 365. Running costs of 100, a gdpc of
    // 10, a crew of 5 and rates of 1 make 100 + 100 + 365 = 565.
    c.number = perPeriod(running + 2.0f * owner->gdpc * crew + 365.0f * rates);
}

// The day the unit's order ends, while one runs.
void orderEndDay(HookCall& c)
{
    const World& w = world();
    const CUnitList* u = c.unit;
    const uint32_t now = w.minuteNow();
    // Both values are minutes of game time. The comparison is strict, so an order that ends in the
    // current minute no longer counts as running.
    c.shown = u != nullptr && u->viewOrder.holdUntil > now;
    if (!c.shown)
        return;
    c.integer = int32_t(dateFromMinutes(u->viewOrder.holdUntil).dayNumber);
}

void unitCounterShown(HookCall& c)
{
    // While a focus unit lives the handler returns without touching c.shown, so the widget keeps
    // the state it came with.
    if (focusUnit() != nullptr)
        return;
    switch (c.widget.obUdef) {
    case 0: c.shown = c.region != nullptr && c.region->unitClassSerial[7] == 0; break;
    case 2:
    case 3: c.shown = false; break;
    default: c.shown = true; break;
    }
}

void optionBitShown(HookCall& c, uint32_t bit)
{
    const CUnitList* u = c.unit;
    c.shown = u != nullptr && (u->viewOrder.optionFlags & bit) != 0;
}

// A chosen row is enough to show the switch even when there is no unit; it then reads as off.
void holdWithSelection(HookCall& c)
{
    c.shown = hasContext(c);
    c.on = c.unit != nullptr && (c.unit->viewOrder.optionFlags & 0x2000) != 0;
}

void orderFlag2Bit30(HookCall& c) { optionBitShown(c, 1u << 30); }
// Bit 13 is the same 0x2000 flag that holdWithSelection reads and holdSwitched sends, so these
// markers follow that switch.
void orderFlag2Bit13(HookCall& c) { optionBitShown(c, 1u << 13); }

void orderFlag1Bits(HookCall& c)
{
    const CUnitList* u = c.unit;
    // Registered for 1947 and 1948: the first reads bit 26, and whatever else is bound to this
    // handler reads bit 27.
    const uint32_t bit = c.widget.obData == 1947 ? (1u << 26) : (1u << 27);
    c.shown = u != nullptr && (u->viewOrder.orderFlags & bit) != 0;
}

// --- the hex's facility -------------------------------------------------------------------

constexpr int kFacilityPriceType = 352;

// The price comes from one fixed type record, whatever facility stands on the hex. A type with
// flag 0x1000 costs 1 without a look at the market; otherwise the world price of the product named
// by the type's category is used, and a missing type or market gives 0.
float facilityPrice(World& w)
{
    const UnitType* t = unitTypeById(w, kFacilityPriceType);
    const WorldMarket* market = worldMarketOf(w);
    if (t == nullptr)
        return 0.0f;
    if (t->flags & 0x1000)
        return 1.0f;
    const int product = t->unitCategory;
    const float price = market != nullptr && product >= 0 && product < 11 ? market->products[product].worldPrice : 0.0f;
    return t->classByte == 12 && product == 14 ? 2.0f * price : price;
}

void facilityPriceFigure(HookCall& c)
{
    World& w = world();
    const UnitType* t = unitTypeById(w, kFacilityPriceType);
    const CUnitList* f = firstFacility(w, c.hex);
    if (t == nullptr) {
        c.setText("-");   // no price type in the rules: no price
        return;
    }
    const float p = facilityPrice(w);
    // Number 1611 shows price times manpower as a whole number and needs no facility. The other
    // number goes on to the pay figure below.
    if (c.widget.obData == 1611) {
        c.integer = int32_t(p * float(typeManpowerPerItem(*t)));
        return;
    }
    const float gdpc = c.region != nullptr ? c.region->gdpc : 0.0f;
    // Uses the same doubled gdpc as the crew pay in hexUpkeep. A price of 2, manpower 10, gdpc 100
    // and strength 0.5 give 2000; without a facility the result is 0.
    c.number = 2.0f * p * float(typeManpowerPerItem(*t)) * gdpc * (f != nullptr ? f->strength : 0.0f);
}

void facilitySecondValue(HookCall& c)
{
    const CUnitList* f = firstFacility(world(), c.hex);
    c.number = f != nullptr ? f->condition : 0.0f;
}

void hiddenAlways(HookCall& c) { c.shown = false; }

// The cargo marks of a unit: moved right by 22 for riders that carry, and by 22 again for a
// unit that is carried or carries a load.
void cargoIndicator(HookCall& c)
{
    World& w = world();
    const CUnitList* u = c.unit;
    c.shown = u != nullptr && u->carrier == nullptr;
    if (!c.shown)
        return;
    // The position starts from obUdef, not from the current rectangle, so repeated refreshes do
    // not push the mark further right. From 100, one reason moves it to 122 and both to 144.
    int32_t left = c.widget.obUdef;
    float capacity = 0.0f;
    // Adds up what the riders' types could hold, loaded or not, so an empty rider with deck room
    // still moves the mark.
    for (const CUnitList* r = u->nextCarried; r != nullptr && r != u; r = r->nextCarried)
        if (const UnitType* t = unitTypeById(w, r->unitType))
            capacity += float(typeDeckCapacity(*t)) * r->itemCount;
    if (capacity > 0.0f)
        left += 22;
    if (u->load0 + u->load1 + u->load2 > 0.0f)
        left += 22;
    c.shown = left != c.widget.obUdef;   // no cargo: no mark
    // The width has to be taken before the left edge is overwritten, or the mark would change size
    // as it moves.
    const int32_t width = c.widget.obRect[2] - c.widget.obRect[0];
    c.widget.obRect[0] = left;
    c.widget.obRect[2] = left + width;
}

void selectionTotalsComputed(HookCall& c)
{
    // This refresh is what fills the shared totals. Code that reads selectionTotals without
    // summing sees the selection as it was when this last ran.
    sumSelectionValues(selectedUnits());
    const SelectionTotals& t = selectionTotals();
    c.shown = t.count > 0;
    c.number = t.count > 0 ? t.strength : 0.0f;
}

// What the unit carries: its own load and its riders'.
void unitLoad(HookCall& c)
{
    World& w = world();
    const CUnitList* u = c.unit;
    const UnitType* t = u != nullptr ? unitTypeById(w, u->unitType) : nullptr;
    c.shown = t != nullptr;
    if (t == nullptr)
        return;
    // The figure starts with the unit's own weight, so an empty unit does not show 0. A unit that
    // is itself carried stops there; its loads are added when the figure is taken for its carrier.
    float load = typeWeightPerItem(*t) * u->itemCount;
    if (u->carrier == nullptr) {
        load += u->load0 + u->load1;
        for (const CUnitList* r = u->nextCarried; r != nullptr && r != u; r = r->nextCarried)
            if (r->itemCount > 0.0f)
                if (const UnitType* rt = unitTypeById(w, r->unitType))
                    load += typeWeightPerItem(*rt) * r->itemCount + r->load0 + r->load1;
    }
    c.number = load;
}

void capitalShown(HookCall& c)
{
    const World& w = world();
    c.shown = false;
    if (c.hex == nullptr || c.region == nullptr)
        return;
    // The local player's capital is read from the immediate block and any other region's from the
    // simulated one, the same choice rallyPoint makes for its table.
    const bool local = c.regionIndex == int(w.state.localRegion);
    const RegionBlock& b = local ? c.region->immediate : c.region->simulated;
    // Coordinates 0,0 stand for no capital, so the hex at that position is never marked.
    if (b.capitalx == 0 && b.capitaly == 0)
        return;
    const Hex* capital = const_cast<World&>(w).hexAt(b.capitalx, b.capitaly);
    c.shown = capital == c.hex;
}

void focusUnitShown(HookCall& c) { c.shown = focusUnit() != nullptr; }
void focusOrderShown(HookCall& c)
{
    const CUnitList* u = focusUnit();
    c.shown = u != nullptr && u->viewOrder.holdUntil > world().minuteNow();
}

// The local player's knowledge of the hex against what a facility there needs to be seen.
void knownFacilityShown(HookCall& c)
{
    World& w = world();
    c.shown = false;
    if (c.hex == nullptr || firstFacility(w, c.hex) == nullptr)
        return;
    const UnitType* t = unitTypeById(w, kFacilityPriceType);
    // The sight needed comes from the fixed facility type, not from the type of the facility found
    // on the hex.
    const int needed = t != nullptr ? t->col10 : 0;
    // Without fog of war, or before a sensor map exists, knowledge counts as 255, the highest a
    // byte can hold.
    int known = 255;
    if ((w.setup.head.ruleFlags & kRuleFogOfWar) && !w.sensorMap.empty()) {
        const size_t i = size_t(c.hex - w.hexes.data());
        // The hex's place in the world's hex array is also its index in the sensor map; an index
        // past the map's end counts as no knowledge.
        known = i < w.sensorMap.size() ? w.sensorMap[i] : 0;
        const Region* local = w.region(int(w.state.localRegion));
        if (local != nullptr && local->work.sharedSight.has(c.hex->owner))
            known = std::max(known, 30 << (c.hex->flags & 3));
    }
    c.shown = known >= needed;
}

void facilityByte(HookCall& c)
{
    const CUnitList* f = firstFacility(world(), c.hex);
    c.shown = f != nullptr;
    if (f == nullptr)
        return;
    // Adding 0.8 before the cut rounds most fractions up: a strength of 0.3 shows 1 while 0.1
    // shows 0. With obUdef 0 the facility's kind is shown instead.
    c.integer = c.widget.obUdef != 0 ? int32_t(f->strength + 0.8f) : int32_t(f->kind);
}

// Rows of the screen the widget names, as many as its first widget's value, highest first; a
// number the row screen hides itself for (an order kind without a name) gets no row.
void numberedPanelRows(HookCall& c)
{
    if (c.list == nullptr)
        return;
    const char* name = recordText(c.widget.obUdefxp);
    CHap* row = name != nullptr ? findScreen(name) : nullptr;
    // The selection has to be saved before the rows are cleared and restored once the new ones
    // exist. If the named screen is not found, the list simply ends up empty.
    c.list->saveSelection();
    c.list->clearRows(true);
    if (row != nullptr && row->root != nullptr) {
        // The row count is the value on the row screen's first widget, held to 0 to 64 so that a
        // bad value cannot flood the list. It is read before the loop starts showing the screen
        // with row numbers.
        const int32_t count = std::clamp(row->root->obUdef, 0, 64);
        for (int32_t n = count - 1; n >= 0; --n) {
            // One row screen is reused for all numbers: showing it with n lets its own handlers
            // decide whether to hide it, and the next line reads that answer. A count of 3 tries
            // 2, 1 and 0.
            row->show(n, nullptr);
            if (!row->root->hidden())
                c.list->addPanelRow(rowWidth(*c.list), n, false, false, true, row);
        }
    }
    c.list->restoreSelection(false);
    c.list->stackRows(rowWidth(*c.list), c.panel.root != nullptr ? c.panel.root->firstChild : nullptr, false);
}

void productEstimate(HookCall& c)
{
    c.shown = c.hex != nullptr;
    if (c.shown)
        c.number = perPeriod(hexProductEstimate(world(), *c.hex, c.widget.obUdef));
}

void secondListChosenShown(HookCall& c)
{
    const Coblistbox* second = registeredUnitList(UnitListRole::Second, c.panel.root);
    // Needs a chosen row in two places: the widget's own slot and the second unit list of the same
    // panel. A second-list row with a negative groupValue does not count.
    c.shown = slotHasSelection(c) && second != nullptr && second->selected != nullptr && second->selected->groupValue >= 0;
}

// The rally point of the current build branch: the region's (its immediate block's) table.
uint32_t rallyPoint(const Region* r)
{
    // The branch is held to 0 to 15 before it is used as a table index. rallyChosen clamps the
    // same way, so the point it sends belongs to the branch read here.
    const int branch = std::clamp<int>(listFilterState().buildBranch, 0, 15);
    return r != nullptr ? r->immediate.table[branch] : 0;
}

uint32_t hexPacked(const World& w, const Hex* hex)
{
    if (hex == nullptr || w.header.width <= 0)
        return 0;
    // The hexes lie row by row, so with a width of 100 index 250 is x 50, y 2. The width test
    // above also prevents a division by zero.
    const size_t i = size_t(hex - w.hexes.data());
    return packHex(int(i % size_t(w.header.width)), int(i / size_t(w.header.width)));
}

void rallyButton(HookCall& c)
{
    const CUnitList* u = c.unit;
    c.shown = u != nullptr && freeUnit(*u) && !busyUnit(*u);
    // The button stays visible on other hexes but can be pressed only where the widget's hex
    // matches the region's rally point for the current build branch.
    c.disabled = hexPacked(world(), c.hex) != rallyPoint(c.region);
}

void rallyChosen(HookCall&)
{
    Region* r = localRegion();
    const uint32_t hex = cursorHexPacked(world());
    // The new point goes out as a region command and the table is not written here, in keeping
    // with the rule that orders reach the world as commands. A cursor off the map sends nothing.
    if (r != nullptr && hex != 0)
        issueRegionCommand(*r, 0xB8, uint32_t(std::clamp<int>(listFilterState().buildBranch, 0, 15)), 0, hex);
}

void onRallyPoint(HookCall& c)
{
    const CUnitList* u = c.unit;
    // The test for 0 matters: a unit without a hex and a region without a rally point both give 0
    // and would otherwise match. The region is the unit's owner, not the one the widget shows.
    c.shown = u != nullptr && unitMapHex(*u) != 0 && unitMapHex(*u) == rallyPoint(world().region(u->owner));
}

void focusOnUnitsPage(HookCall& c)
{
    const ScreenState& s = screenState();
    // The null test comes first because focusUnit may also return null, and two nulls would
    // compare as equal.
    c.shown = c.unit != nullptr && c.unit == focusUnit() && s.department == kUnitsDepartment &&
              s.subDepartmentTab[kUnitsDepartment] == 1;
}

void mapPanelMode(HookCall& c)
{
    ScreenState& s = screenState();
    c.shown = hexPanelState().departmentViewFlags & 0x1;
    // Filling this widget can also change the screen: when the panel mode is off while the units
    // department is on its page 3, the department is selected again. Expect that side effect on a
    // plain refresh.
    if (!c.shown && s.department == kUnitsDepartment && s.subDepartmentTab[kUnitsDepartment] == 3) {
        c.on = true;
        selectDepartment(kUnitsDepartment);
    }
}

void facilityOrFlagShown(HookCall& c)
{
    World& w = world();
    c.shown = c.hex != nullptr && ((c.hex->flags & 0x10) != 0 || [&] {
                  for (CUnitList* u : liveUnitsOn(w, c.hex, true))
                      if ((u->stateFlags & kUnitPlaced) && u->kind == kUnitKindStructure)
                          return true;
                  return false;
              }());
}

// The target hex chosen for the order that waits (the clicked hex once the player asked to
// pick one); none while no target was asked for.
uint32_t rememberedTargetHex(World& w) { return mapOrders().targetHexChosen ? cursorHexPacked(w) : 0; }

void rememberedTarget(HookCall& c)
{
    World& w = world();
    const uint32_t p = rememberedTargetHex(w);
    const Hex* hex = p != 0 ? w.hexAt(packedHexX(p), packedHexY(p)) : nullptr;
    // The widget is switched on when there is no target yet, and its text is then emptied so that
    // an earlier hex name does not linger.
    c.on = hex == nullptr;
    c.setText(hex != nullptr ? hexNameText(hex, p) : std::string());
}
void rememberedTargetShown(HookCall& c) { c.shown = rememberedTargetHex(world()) != 0; }

void ownedHexShown(HookCall& c)
{
    const bool shown = c.hex != nullptr && c.hex->owner != 0;
    // The hidden state equals the wanted shown state exactly when the two disagree, so this block
    // runs on a change. Redrawing the whole panel on each refresh would be needless work.
    if (c.widget.hidden() == shown) {
        setStateBits(&c.widget, wstate::kHidden, !shown);
        if (c.panel.root != nullptr)
            c.panel.root->obState |= wstate::kRedraw;
    }
    c.shown = shown;
}

// --- the unit screen's view byte and the order setting pictures ----------------------------

void filterSwitch(HookCall& c) { c.on = hexPanelState().unitFilter != 0; }
void filterShown(HookCall& c) { c.shown = hexPanelState().unitFilter != 0; }
void filterToggled(HookCall&) { hexPanelState().unitFilter ^= 1; }
void frameNPlusOne(HookCall& c) { setFrame(c.widget, c.N + 1); }
void frameN(HookCall& c) { setFrame(c.widget, c.N); }
// The route table is read one entry past N: N of -1 gives entry 0, and anything from 3 up stays at
// entry 4.
void routeName(HookCall& c) { c.setText(LOCALIZED(ordroute, std::clamp(c.N + 1, 0, 4))); }

// --- order flag commands of the picked unit ------------------------------------------------

void issueUnitFlag(const CUnitList* u, uint32_t type, uint32_t a1, uint32_t a2)
{
    Region* r = localRegion();
    // Commands go out only for units the local region owns, so the handlers that use this function
    // need no ownership test of their own.
    if (r == nullptr || u == nullptr || u->owner != r->index)
        return;
    issueRegionCommand(*r, type, u->id, a1, 0, a2);
}

// Sends the flag's mask together with the switch's state as 1 or 0. The unit's record is not
// changed here. bit16Switched sends the same command with another mask.
void holdSwitched(HookCall& c) { issueUnitFlag(c.unit, 0x15C, 0x2000, c.widget.on() ? 1 : 0); }
void bit16Switched(HookCall& c) { issueUnitFlag(c.unit, 0x15C, 0x10000, c.widget.on() ? 1 : 0); }

void byte3Shown(HookCall& c)
{
    c.on = false;
    // Without a chosen row or a unit the switch is disabled and off. With a row but no unit it is
    // enabled and still off.
    c.disabled = !hasContext(c);
    if (!c.disabled && c.unit != nullptr)
        c.on = (c.unit->viewOrder.targetClassMask & 0x80) != 0;
}
void bit16Shown(HookCall& c)
{
    c.on = false;
    c.disabled = !hasContext(c);
    if (!c.disabled && c.unit != nullptr)
        c.on = (c.unit->viewOrder.optionFlags & 0x10000) != 0;
}

void byte3Switched(HookCall& c)
{
    const CUnitList* u = c.unit;
    if (u == nullptr)
        return;
    const uint8_t old = u->viewOrder.targetClassMask;
    // Only the top bit follows the switch; the other class bits are carried over from the view's
    // record.
    const uint8_t now = c.widget.on() ? uint8_t(old | 0x80) : uint8_t(old & ~0x80);
    // Nothing is sent when the bit already has the wanted value. Bit 0x40 is added to what is
    // sent: an old mask of 0x05 switched on becomes 0x85 and goes out as 0xC5.
    if (now != old)
        issueUnitFlag(u, 0x165, now | 0x40, 0);
}

void cancelPickedOrder(HookCall& c) { issueUnitFlag(c.unit, 0x150, 0, 0); }

void cancelFocusOrder(HookCall& c)
{
    // The selection state is reset first, even when no unit is found to cancel an order for. A
    // positive S is then looked up as a unit handle and takes the place of the widget's unit.
    resetSelectionState();
    World& w = world();
    const CUnitList* u = c.S > 0 ? w.unitFromHandle(uint32_t(c.S)) : c.unit;
    if (u != nullptr && unitLive(*u))
        issueUnitFlag(u, 0x150, 0, 0);
}

void queueFlagsOfSubject(HookCall& c)
{
    World& w = world();
    CUnitList* u = c.S > 0 ? w.unitFromHandle(uint32_t(c.S)) : nullptr;
    // This path does not go through issueUnitFlag, so it has to check for itself that the unit
    // belongs to the local region.
    if (u != nullptr && unitLive(*u) && u->owner == w.state.localRegion)
        queueOrderFlagCommands(w, *u);
}

void disabledWithoutRow(HookCall& c) { c.disabled = !slotHasSelection(c); }
void shownWithNumberAndRow(HookCall& c) { c.shown = c.N != 0 && slotHasSelection(c); }
void disabledWithoutCounter(HookCall& c) { c.disabled = listFilterState().viewCounters()[1] == 0; }
// Looks at the world's cursor hex, while hexFacilityFigure uses the hex the widget is bound to.
void hexFacilityShown(HookCall& c) { c.shown = firstFacility(world(), world().cursorHex) != nullptr; }

void hexFacilityFigure(HookCall& c)
{
    const CUnitList* f = firstFacility(world(), c.hex);
    c.number = f != nullptr ? f->itemCount : 0.0f;
}
void pickedUnitFigure(HookCall& c)
{
    const CUnitList* u = pickedUnit();
    c.number = u != nullptr ? u->strength : 0.0f;
}

// --- value-changed rows ----------------------------------------------------------------------

void pickedFromRow(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr)
        return;
    World& w = world();
    // The row's obUdef holds a unit handle, not a pointer. If that unit is gone the earlier pick
    // stays in place; it is not cleared.
    CUnitList* u = w.unitFromHandle(uint32_t(c.list->selected->obUdef));
    if (u != nullptr && unitLive(*u))
        selection().pickedUnit = u;
}

void pendingKindFromRow(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr)
        return;
    int32_t kind = c.list->selected->obUdef;
    // In the list with action 1050 a kind of 0 stands for the default from the game options. The
    // other list on this handler passes 0 on unchanged.
    if (kind == 0 && c.widget.obAction == 1050)
        kind = gGameOptions.unitorderdefault;
    mapOrders().pendingOrderKind = kind;
}

// The list modes of the class and platform switches (the class mode kept per build branch).
int32_t& classMode() { return hexPanelState().classModes[std::clamp<int>(listFilterState().buildBranch, 0, 3)]; }

void classModeSwitch(HookCall& c)
{
    const int32_t mode = c.widget.obData == 607 ? classMode() : hexPanelState().platformMode;
    // A radio group holds the mode as its own value and is written only when it differs. Single
    // buttons compare their obUdef with the mode and light up on a match.
    if (c.widget.obFlags & wflag::kRadioGroup) {
        if (c.widget.getValue() != mode) {
            c.widget.setIntValue(mode, false);
            c.widget.groupValue = mode;
        }
    } else {
        c.on = c.widget.obUdef == mode;
    }
}
// classMode returns a reference, so the choice is stored for the build branch that is current at
// this moment; other branches keep theirs.
void classModeChosen(HookCall& c) { classMode() = choiceValue(c.widget); }
void platformModeChosen(HookCall& c) { hexPanelState().platformMode = choiceValue(c.widget); }
// 1754: the launch platform the design lists follow, by name (shown while one of the five is
// chosen).
void platformName(HookCall& c)
{
    const int32_t mode = hexPanelState().platformMode;
    c.shown = mode >= 0 && mode < 5;
    if (c.shown)
        c.setText(LOCALIZED(milplatformtype, mode));
}

void religionTip(HookCall& c) { setTooltip(&c.widget, 0, LOCALIZED(religions, std::clamp(c.N, 0, 11))); }
void religionShare(HookCall& c)
{
    // N is used as an index into the region's twelve shares, so a value outside 0 to 11 leaves the
    // widget's number as it was.
    if (c.region != nullptr && c.N >= 0 && c.N < 12)
        c.number = c.region->religions[c.N];
}

// The region's group, its continent: the name the scenario gives it, else its number; nothing
// for a region of no group.
void groupDescription(HookCall& c)
{
    std::string text;
    if (const int group = c.region != nullptr ? c.region->continentnum : 0; group != 0) {
        // A group number past the scenario's table is not looked up; like a group with an empty
        // name, it is shown as its number.
        const char* name = group < kContinentCount ? recordText(scenarioTables().continents[group].name) : nullptr;
        text = name != nullptr && *name != '\0' ? name : std::to_string(group);
    }
    // Widgets of type 23 are word lists and take their text through their own method; the cast is
    // valid for that type alone.
    if (c.widget.type == 23)
        static_cast<Cobwordlist&>(c.widget).setWordText(text.c_str(), false);
    else
        c.setText(text.c_str());
}

void unitFigureSlider(HookCall& c)
{
    const CUnitList* u = c.unit != nullptr ? c.unit : pickedUnit();
    // The scale ends at 1.2, so a condition of 1.0 does not fill the slider. Without a unit of its
    // own the widget falls back to the picked one.
    showFigure(c, u != nullptr ? u->condition : 0.0f, 1.2f);
}
void shownWithNumber(HookCall& c) { c.shown = c.N != 0 || c.unit != nullptr; }

void initiativePicture(HookCall& c)
{
    // The slot's value is held to 0 to 3 and used twice: as the picture frame and, two entries
    // further on, as the tooltip's place in the word table. A value of 1 shows frame 1 with entry
    // 3.
    const int32_t v = std::clamp(screenState().slots[c.slot].third, 0, 3);
    setFrame(c.widget, v);
    setTooltip(&c.widget, 0, LOCALIZED(ordinitiative, 2 + v));
}
void initiativeWord(HookCall& c) { c.setText(LOCALIZED(ordinitiative, std::clamp(c.N + 2, 0, 4))); }

// The unit's count of units destroyed, on a scale of 100.
void unitWordSlider(HookCall& c)
{
    const CUnitList* u = c.unit;
    showFigure(c, u != nullptr ? float(u->killCount) : 0.0f, 100.0f);
}

void statusIcons(HookCall& c)
{
    if (c.list != nullptr)
        drawUnitStatusIcons(*c.list, c.unit);
}

} // namespace

// Ties the handlers above to the widget numbers of the screen data; until this has run they are
// reached by no widget. A number may have a content handler that sets its look and a second one
// that acts on it, as 1485, 1933 and 1970 do.
void registerMapUnitHooks()
{
    addScreenHook(HookKind::Content, 1210, notFreeMarker);
    addScreenHook(HookKind::Content, 1211, freeUnitButton);
    // The handler chooses by number, so a number added to this list also needs its own case in
    // deploymentShown.
    addScreenHooks(HookKind::Content, {1212, 1213, 1214, 1215}, deploymentShown);
    addScreenHook(HookKind::Content, 1218, fieldableType);
    addScreenHook(HookKind::Content, 1221, hexCrewShown);
    addScreenHook(HookKind::Content, 1222, hexServiceUnitShown);
    addScreenHook(HookKind::Content, 1223, hexVisibleUnitShown);
    addScreenHook(HookKind::Content, 1224, listedUnitIcon);
    addScreenHook(HookKind::Content, 1226, upgradePicture);
    addScreenHook(HookKind::Content, 1233, hexUpkeep);
    addScreenHook(HookKind::Content, 1363, orderEndDay);
    addScreenHook(HookKind::Content, 1380, unitCounterShown);
    addScreenHook(HookKind::Content, 1485, holdWithSelection);
    addScreenHook(HookKind::Activate, 1485, holdSwitched);
    addScreenHooks(HookKind::Content, {1610, 1611}, facilityPriceFigure);
    addScreenHook(HookKind::Content, 1612, facilitySecondValue);
    addScreenHooks(HookKind::Content, {1617, 1620}, hiddenAlways);
    addScreenHook(HookKind::Content, 1625, cargoIndicator);
    addScreenHook(HookKind::Content, 1751, selectionTotalsComputed);
    addScreenHook(HookKind::Content, 1774, unitLoad);
    addScreenHook(HookKind::Content, 1817, capitalShown);
    addScreenHook(HookKind::Content, 1854, focusUnitShown);
    addScreenHook(HookKind::Content, 1856, focusOrderShown);
    addScreenHook(HookKind::Activate, 1856, cancelFocusOrder);
    addScreenHook(HookKind::Activate, 1616, cancelPickedOrder);
    addScreenHook(HookKind::Content, 1872, knownFacilityShown);
    addScreenHook(HookKind::Content, 1873, facilityByte);
    addScreenHook(HookKind::Content, 1923, numberedPanelRows);
    // The list filled by numberedPanelRows is registered a second time here, as one whose rows are
    // panels.
    addRowPanelLists({1923});
    addScreenHook(HookKind::Content, 1924, orderFlag2Bit30);
    addScreenHooks(HookKind::Content, {1925, 1949}, orderFlag2Bit13);
    addScreenHook(HookKind::Content, 1933, byte3Shown);
    addScreenHook(HookKind::Activate, 1933, byte3Switched);
    addScreenHook(HookKind::Content, 1934, bit16Shown);
    addScreenHook(HookKind::Activate, 1934, bit16Switched);
    addScreenHook(HookKind::Content, 1941, productEstimate);
    addScreenHooks(HookKind::Content, {1947, 1948}, orderFlag1Bits);
    addScreenHook(HookKind::Content, 1969, secondListChosenShown);
    addScreenHook(HookKind::Content, 1970, rallyButton);
    addScreenHook(HookKind::Activate, 1970, rallyChosen);
    addScreenHook(HookKind::Content, 1971, onRallyPoint);
    addScreenHook(HookKind::Content, 1980, focusOnUnitsPage);
    addScreenHook(HookKind::Content, 1981, mapPanelMode);
    addScreenHook(HookKind::Content, 1982, facilityOrFlagShown);
    addScreenHook(HookKind::Content, 1996, rememberedTarget);
    addScreenHook(HookKind::Content, 1998, rememberedTargetShown);
    addScreenHook(HookKind::Content, 2000, ownedHexShown);

    addScreenHook(HookKind::Content, 1058, filterSwitch);
    addScreenHook(HookKind::Activate, 1058, filterToggled);
    addScreenHook(HookKind::Content, 1061, filterShown);
    addScreenHook(HookKind::Content, 1062, frameNPlusOne);
    addScreenHook(HookKind::Content, 1067, frameN);
    addScreenHook(HookKind::Content, 1068, routeName);

    addScreenHook(HookKind::Content, 602, hexFacilityShown);
    addScreenHook(HookKind::Content, 603, shownWithNumberAndRow);
    // Both numbers share the display handler, but their changes are stored apart: 607 in the mode
    // of the current build branch, 608 in the single platform mode.
    addScreenHooks(HookKind::Content, {607, 608}, classModeSwitch);
    addScreenHook(HookKind::Changed, 607, classModeChosen);
    addScreenHook(HookKind::Changed, 608, platformModeChosen);
    addScreenHook(HookKind::Content, 1754, platformName);
    addScreenHook(HookKind::Content, 611, hexFacilityFigure);
    addScreenHook(HookKind::Content, 612, pickedUnitFigure);
    addScreenHook(HookKind::Content, 620, disabledWithoutRow);
    addScreenHook(HookKind::Activate, 620, queueFlagsOfSubject);
    addScreenHook(HookKind::Content, 625, disabledWithoutCounter);
    addScreenHook(HookKind::Content, 632, religionTip);
    addScreenHook(HookKind::Content, 633, religionShare);
    addScreenHook(HookKind::Content, 653, groupDescription);
    addScreenHook(HookKind::Content, 658, unitFigureSlider);
    addScreenHooks(HookKind::Content, {659, 698}, shownWithNumber);
    addScreenHook(HookKind::Content, 663, initiativePicture);
    addScreenHook(HookKind::Content, 664, initiativeWord);
    addScreenHook(HookKind::Content, 669, unitWordSlider);
    addScreenHook(HookKind::Content, 695, statusIcons);

    addScreenHooks(HookKind::Changed, {177, 1581}, pickedFromRow);
    addScreenHooks(HookKind::Changed, {1050, 1358}, pendingKindFromRow);
}

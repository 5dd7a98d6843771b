// Rows that read the world's own tables for the force screens: the order kinds (name,
// value and picture), the player slots (name, badge, state), the subject hex (name,
// position, people, the forces on it), the game's outcome, the cabinet post's marks,
// relation figures, and the small shown-when rows the pages share.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/widget.h"
#include "military/hex_units.h"
#include "military/order_types.h"
#include "military/unit_types.h"
#include "nation/offers.h"
#include "screens/map_orders.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/unit_presentation.h"
#include "world/hex.h"
#include "world/localized_texts.h"
#include "world/people.h"
#include "world/player_slots.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "world/unit_text.h"

namespace {

void setFrame(Cobjects& w, int32_t frame)
{
    if (w.type == kPictureWidget)
        w.u.picture.currframe = frame;
}

std::string word(const char* text) { return text != nullptr ? text : ""; }

// Order kind N of the order table, or none.
const OrderType* orderAt(int32_t n) { return n > 0 && n < kOrderTypeCount ? &gOrderTypes[n] : nullptr; }

// 516, 522: the name of order kind N (522 hidden for none); 517, 518 its value and picture
// number; 521 shown for a kind.
void orderEntry(HookCall& c)
{
    const OrderType* o = orderAt(c.N);
    switch (c.widget.obData) {
    case 516:
    case 522:
        c.shown = c.widget.obData == 516 || c.N > 0;
        c.setText(o != nullptr ? word(recordText(o->name)) : "");
        break;
    case 517:
        if (o != nullptr)
            c.number = float(o->value);
        break;
    case 518:
        if (o != nullptr)
            c.number = float(o->picture);
        break;
    case 521: c.shown = c.N > 0; break;
    default: break;
    }
}

// The unit a details row is about: the panel's (or the slot's) live unit.
const CUnitList* detailUnit(const HookCall& c) { return panelUnit(c); }

// 781: the picture of the unit's order (frame 0 without one); 782 its name.
void unitOrderPicture(HookCall& c)
{
    const CUnitList* u = detailUnit(c);
    c.shown = u != nullptr;
    const OrderType* o = u != nullptr ? orderAt(int32_t(u->viewOrder.kind)) : nullptr;
    setFrame(c.widget, o != nullptr ? std::clamp<int>(o->picture, 0, 15) : 0);
    setTooltip(&c.widget, 0, o != nullptr ? recordText(o->name) : LOCALIZED(localphrases, 51));
}
void unitOrderName(HookCall& c)
{
    const CUnitList* u = detailUnit(c);
    const OrderType* o = u != nullptr ? orderAt(int32_t(u->viewOrder.kind)) : nullptr;
    const char* name = o != nullptr ? recordText(o->name) : nullptr;
    c.setText(u == nullptr ? "" : name != nullptr && *name != '\0' ? name : word(LOCALIZED(localphrases, 51)));
}

// 736: shown with a unit; 737 shown while the unit is the one picked on the map.
void withUnit(HookCall& c) { c.shown = detailUnit(c) != nullptr; }
void pickedIsUnit(HookCall& c)
{
    const CUnitList* u = detailUnit(c);
    c.shown = u != nullptr && u == screenState().selection.pickedUnit;
}
// State 737: marked at once (bit 1 of its state), so that it is drawn as a mark.
void markAtOnce(HookCall& c) { c.widget.obState |= 0x2; }

// 795: the unit's long name: the numbered form for own and allied units, the type's for others.
void unitLongForm(HookCall& c)
{
    const CUnitList* u = detailUnit(c);
    World& world = theWorld();
    if (u == nullptr) {
        c.setText("");
        return;
    }
    std::string name = formatUnitName(world, u, true);
    c.setText(name);
}

// 796: the picture of the type's class, with its name.
void classPicture(HookCall& c)
{
    const CUnitList* u = detailUnit(c);
    const UnitType* t = u != nullptr ? unitTypeById(theWorld(), u->unitType) : c.unitType;
    if (t == nullptr && u == nullptr && int8_t(c.widget.obUdefxc[1]) == 99 && c.panel.showValue == 0)
        t = screenState().selection.pickedUnitType;
    c.shown = t != nullptr;
    if (!c.shown)
        return;
    setFrame(c.widget, std::min<int>(t->classByte, 21));
    setTooltip(&c.widget, 0, LOCALIZED(milclass, t->classByte));
}

// 797, 798: frame N; 793, 794 the units department's words (794 as a picture's tip).
void frameN(HookCall& c) { setFrame(c.widget, c.N); }
void departmentWord(HookCall& c)
{
    const char* text = LOCALIZED(unidept, c.N);
    if (c.widget.obData == 794) {
        setFrame(c.widget, c.N);
        setTooltip(&c.widget, 0, text);
    } else {
        c.setText(word(text));
    }
}

// 721, 728: a selection criterion's and a unit group's map word (entry N + 1).
void listWord(HookCall& c)
{
    const char* text = c.widget.obData == 721 ? LOCALIZED(milselect, c.N + 1) : LOCALIZED(hexmaprtug, c.N + 1);
    c.setText(word(text));
}

// The subject hex: with a unit, the hex it stands on (its carrier's when carried); else the
// hex the selector chose.
Hex* subjectHex(const HookCall& c, uint32_t& packed)
{
    World& world = theWorld();
    if (const CUnitList* u = detailUnit(c)) {
        packed = unitMapHex(*u);
        return packed != 0 ? world.hexAt(packedHexX(packed), packedHexY(packed)) : nullptr;
    }
    packed = 0;
    // A details page names the unit's hex only: without its unit it has none.
    if (int8_t(c.widget.obUdefxc[1]) == 99)
        return nullptr;
    if (c.hex != nullptr && world.header.width > 0) {
        const size_t i = size_t(c.hex - world.hexes.data());
        packed = packHex(int(i % size_t(world.header.width)), int(i / size_t(world.header.width)));
    }
    return c.hex;
}

// 709: the hex's name with its position; 710 its name (its position when it has none);
// empty without a hex.
void hexName(HookCall& c)
{
    World& world = theWorld();
    uint32_t packed = 0;
    const Hex* hex = subjectHex(c, packed);
    if (hex == nullptr) {
        c.setText("");
        return;
    }
    plat::Lock lock(world.hexNameLock);
    std::string text = hexNameText(hex, packed);
    const char* own = (hex->flags & kHexHasText) ? recordText(hex->text) : nullptr;
    if (c.widget.obData == 709 && own != nullptr && *own != '\0') {
        char at[32];
        std::snprintf(at, sizeof at, " (%d, %d)", int(packedHexX(packed)), int(packedHexY(packed)));
        text += at;
    }
    c.setText(text);
}

// 711: the people on the hex (hidden when none); 712 the strength of the units on it of the
// unit's owner (of the local region without a unit).
void hexPeople(HookCall& c)
{
    uint32_t packed = 0;
    const Hex* hex = subjectHex(c, packed);
    // The packed amount: bits 2..15, times 256 with bit 1 and a further 16 with bit 0.
    float people = 0.0f;
    if (hex != nullptr) {
        uint32_t amount = hex->value & ~3u;
        if (hex->value & 0x2)
            amount <<= 8;
        if (hex->value & 0x1)
            amount <<= 4;
        people = float(amount);
    }
    c.shown = people != 0.0f;
    c.number = people;
}
void hexForces(HookCall& c)
{
    World& world = theWorld();
    uint32_t packed = 0;
    const Hex* hex = subjectHex(c, packed);
    const CUnitList* unit = detailUnit(c);
    const int owner = unit != nullptr ? unit->owner : int(world.state.localRegion);
    float total = 0.0f;
    c.shown = hex != nullptr;
    if (hex != nullptr) {
        plat::Lock lock(world.hexUnitLock);
        for (const CUnitList* u = firstUnitInHex(world, *hex); u != nullptr; u = u->nextInHex)
            if (unitLive(*u) && u->owner == owner)
                total += u->strength;
    }
    c.number = total;
}

// 724: the region's agents.
void agentCount(HookCall& c)
{
    if (c.region != nullptr)
        c.integer = c.region->agentCount;
}

// Player slot N of the world's table, or none.
const PlayerSlot* slotAt(int32_t n)
{
    return n >= 0 && n < kPlayerSlotCount ? &theWorld().playerSlots[size_t(n)] : nullptr;
}
std::string slotName(const PlayerSlot& s) { return std::string(s.name, strnlen(s.name, sizeof s.name)); }

// 789: the slot's name, or as a picture its state; 791 its name with its state and region.
void slotRecord(HookCall& c)
{
    const PlayerSlot* s = slotAt(c.N);
    c.shown = s != nullptr && int8_t(s->state) >= 0;
    if (!c.shown)
        return;
    if (c.widget.type == kPictureWidget) {
        setFrame(c.widget, s->state);
        setTooltip(&c.widget, 0, LOCALIZED(playerstatus, s->state));
        return;
    }
    if (c.widget.obData == 789) {
        c.setText(slotName(*s));
        return;
    }
    const Region* r = theWorld().region(s->region);
    std::string text = slotName(*s);
    if (text.empty())
        text = word(LOCALIZED(playerstatus, s->state));
    if (r != nullptr && s->region != 0)
        text += std::string(" - ") + r->displayName();
    c.setText(text);
}

// 763: the flag badge of the region the row's slot leads (shown when it exists); 764 the
// slot's name with its region and the minute it has acknowledged.
void slotBadge(HookCall& c)
{
    const PlayerSlot* s = slotAt(c.N);
    const Region* r = s != nullptr && s->region != 0 ? theWorld().region(s->region) : nullptr;
    c.shown = r != nullptr;
    if (c.shown)
        showRegionBadge(c, *r);
}
void slotLine(HookCall& c)
{
    const PlayerSlot* s = slotAt(c.N);
    if (s == nullptr || s->state == 0) {
        c.setText("");
        return;
    }
    const Region* r = s->region != 0 ? theWorld().region(s->region) : nullptr;
    char text[96];
    std::snprintf(text, sizeof text, "%.15s  %.40s  %s", slotName(*s).c_str(), r != nullptr ? r->displayName() : "",
                  s->ready ? "ready" : "");
    c.setText(text);
}

// 773, 774: the last digit of N (0 to 2) chooses a picture and a text: the intelligence
// picture and its word.
void digitChoice(HookCall& c)
{
    const int d = int(std::abs(c.N) % 10);
    c.shown = d <= 2;
    if (!c.shown)
        return;
    if (c.widget.obData == 773)
        setFrame(c.widget, d);
    else
        c.setText(word(LOCALIZED(sattypes, d)));
}

// 784: while the game is decided for a side, shown for the winners; 786 shown on the local
// region's own pages; 598 (and 785) on another region's.
void amongWinners(HookCall& c)
{
    const WorldState& s = theWorld().state;
    const unsigned r = unsigned(s.localRegion);
    c.shown = s.gameOutcome < 90 && r < 256 && ((s.winningSet[r >> 5] >> (r & 31)) & 1u) != 0;
}
void localPage(HookCall& c) { c.shown = c.region != nullptr && c.region->index == int(theWorld().state.localRegion); }
void foreignPage(HookCall& c) { c.shown = c.region != nullptr && c.region->index != int(theWorld().state.localRegion); }

// 594: shown while the slot has a chosen row; 597 hidden for a widget with a value; 599
// shown while a unit is picked; 753 the panel's value in the slot's table (shown when set);
// 754 shown while the panel holds no value.
void slotHasRow(HookCall& c) { c.shown = screenState().slots[c.slot].hasSelection != 0; }
void hiddenWithValue(HookCall& c) { c.shown = c.widget.obUdef == 0; }
void unitPicked(HookCall& c)
{
    const CUnitList* u = screenState().selection.pickedUnit;
    c.shown = u != nullptr && unitLive(*u);
    // The facility page steps through facilities: a unit picked from a hex's unit list (a
    // brigade, a ship) is no facility of its, so its steps hide as its panel says none is picked.
    if (c.shown && c.panel.name() != nullptr && std::string_view(c.panel.name()) == "LAN2") {
        const UnitType* t = unitTypeById(theWorld(), u->unitType);
        c.shown = t != nullptr && (t->flags & kTypeFacility);
    }
}
void panelValueShown(HookCall& c)
{
    c.shown = c.panel.showValue != 0;
    if (c.shown)
        c.integer = c.panel.showValue;
}
void withoutPanelValue(HookCall& c) { c.shown = c.panel.showValue == 0; }

// 542: bit N of the region's own policy flags.
void regionFlagBit(HookCall& c) { c.on = c.region != nullptr && c.N >= 0 && c.N < 32 && (c.region->immediate.regionFlags & (1u << c.N)) != 0; }

// 588, 589: shown while a name is typed (the session's name).
void nameTyped(HookCall& c) { c.shown = theWorld().sessionOptions.name[0] != '\0'; }

// 735: on while the offer being composed has been answered (state 2).
void offerAnswered(HookCall& c)
{
    World& world = theWorld();
    const int s = screenState().selection.selectedRegion;
    const bool counterpart = s > 0 && s < 256 && world.region(s) != nullptr && s != int(world.state.localRegion);
    c.on = counterpart && workingDipOffer(s).status == 2;
}

// 577: the post's minister has served past the day of the last review; 586 hidden, on while
// the region keeps the post in its mask; 578 the subject region's regard for the selected
// region, plus one.
int currentPost()
{
    const int d = screenState().department;
    return d >= 1 && d <= 6 ? d - 1 : -1;
}
void ministerDue(HookCall& c)
{
    const int post = currentPost();
    c.shown = false;
    if (post < 0 || c.region == nullptr)
        return;
    const CabinetPost& p = c.region->immediate.cabinet[post];
    const uint8_t* person = p.state[0] != 0 ? theWorld().person(int(p.minister)) : nullptr;
    if (person == nullptr)
        return;
    PersonRecord record{};
    std::memcpy(&record, person, sizeof record);
    c.shown = record.work[0] < theWorld().state.currentDay;
}
void postMask(HookCall& c)
{
    const int post = currentPost();
    c.shown = false;
    c.on = post >= 0 && c.region != nullptr && (c.region->immediate.cabinet[post].holdFlags & 1u) != 0;
}
void regardPlusOne(HookCall& c)
{
    const int other = screenState().selection.selectedRegion;
    if (c.region != nullptr && other >= 0 && other < 256)
        c.number = c.region->regard[other] + 1.0f;
}

} // namespace

void registerWorldTableHooks()
{
    addScreenHooks(HookKind::Content, {516, 517, 518, 521, 522}, orderEntry);
    addScreenHook(HookKind::Content, 781, unitOrderPicture);
    addScreenHook(HookKind::Content, 782, unitOrderName);
    addScreenHook(HookKind::Content, 736, withUnit);
    addScreenHook(HookKind::Content, 737, pickedIsUnit);
    addScreenHook(HookKind::State, 737, markAtOnce);
    addScreenHook(HookKind::Content, 795, unitLongForm);
    addScreenHook(HookKind::Content, 796, classPicture);
    addScreenHooks(HookKind::Content, {797, 798}, frameN);
    addScreenHooks(HookKind::Content, {793, 794}, departmentWord);
    addScreenHooks(HookKind::Content, {721, 728}, listWord);
    addScreenHooks(HookKind::Content, {709, 710}, hexName);
    addScreenHook(HookKind::Content, 711, hexPeople);
    addScreenHook(HookKind::Content, 712, hexForces);
    addScreenHook(HookKind::Content, 724, agentCount);
    addScreenHooks(HookKind::Content, {789, 791}, slotRecord);
    addScreenHook(HookKind::Content, 763, slotBadge);
    addScreenHook(HookKind::Content, 764, slotLine);
    addScreenHooks(HookKind::Content, {773, 774}, digitChoice);
    addScreenHook(HookKind::Content, 784, amongWinners);
    addScreenHook(HookKind::Content, 786, localPage);
    addScreenHook(HookKind::Content, 598, foreignPage);
    addScreenHook(HookKind::Content, 594, slotHasRow);
    addScreenHook(HookKind::Content, 597, hiddenWithValue);
    addScreenHook(HookKind::Content, 599, unitPicked);
    addScreenHook(HookKind::Content, 753, panelValueShown);
    addScreenHook(HookKind::Content, 754, withoutPanelValue);
    addScreenHook(HookKind::Content, 542, regionFlagBit);
    addScreenHooks(HookKind::Content, {588, 589}, nameTyped);
    addScreenHook(HookKind::Content, 735, offerAnswered);
    addScreenHook(HookKind::Content, 577, ministerDue);
    addScreenHook(HookKind::Content, 586, postMask);
    addScreenHook(HookKind::Content, 578, regardPlusOne);
}

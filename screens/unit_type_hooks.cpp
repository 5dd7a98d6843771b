// The rows that describe a unit type and one unit of it: its class, branch, movement, kind,
// specialty, the regions that may field it, its pictures and the statistics of the unit
// details (figures of the type, times the unit's strength factor with a unit, or the unit's
// own). A unit is read through its handle under the world lock; a unit that is gone shows
// nothing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "military/unit_types.h"
#include "nation/region_ops.h"
#include "platform/threads.h"
#include "screens/economy_common.h"
#include "screens/map_orders.h"
#include "screens/screen_helpers.h"
#include "screens/screen_hooks.h"
#include "screens/screen_services.h"
#include "screens/unit_build.h"
#include "screens/list_filter.h"
#include "screens/screen_state.h"
#include "screens/unit_figures.h"
#include "screens/unit_lists.h"
#include "screens/unit_presentation.h"
#include "world/game_options.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/unit_text.h"
#include "world/world.h"

namespace {

// What a figure row is about.
struct FigureSubject {
    const CUnitList* unit = nullptr;
    const UnitType* type = nullptr;
};

// The unit of the row: the slot's unit, else the panel's (its value a unit handle); with a
// panel that holds no unit, the type chosen by the slot, else the picked type (the details
// opened for a design), else type N. A unit that is gone leaves nothing to show.
FigureSubject figureSubject(const HookCall& c)
{
    World& world = theWorld();
    FigureSubject s;
    const bool panelValue = int8_t(c.widget.obUdefxc[1]) == 99;
    if (c.unit != nullptr || (panelValue && c.panel.showValue != 0)) {
        const CUnitList* u = c.unit != nullptr ? c.unit : world.unitFromHandle(uint32_t(c.panel.showValue));
        if (u != nullptr && unitLive(*u)) {
            s.unit = u;
            s.type = unitTypeById(world, u->unitType);
        }
        return s;
    }
    if (c.unitType != nullptr)
        s.type = c.unitType;
    else if (panelValue)
        s.type = screenState().selection.pickedUnitType;
    else
        s.type = unitTypeById(world, c.N);
    return s;
}

// A picture widget's frame (other widgets keep other fields in its place).
void setFrame(Cobjects& w, int32_t frame)
{
    if (w.type == kPictureWidget)
        w.u.picture.currframe = frame;
}

// A text of a word list, empty when the entry is missing.
std::string word(const char* text) { return text != nullptr ? text : ""; }

// The branch of a type: 0 land, 1 air, 2 surface ships, 3 submarines.
int typeBranch(const UnitType& t) { return std::clamp<int>(typeSubclass(t), 0, 3); }

// The lowest region group of a set of region letters (bit n = group n, from 1); 32 when
// every group is in it.
int lowestRegionGroup(uint32_t bits)
{
    if (bits == 0xFFFFFFFFu)
        return 32;
    for (int i = 1; i < 32; ++i)
        if (bits & (1u << i))
            return i;
    return 0;
}

// Content.

// 401: the type's branch picture; hidden unless its type is drawn (flag 0x4).
void typeBranchPicture(HookCall& c)
{
    const FigureSubject s = figureSubject(c);
    c.shown = s.type != nullptr && (s.type->flags & 0x4) != 0;
    if (c.shown)
        setFrame(c.widget, typeBranch(*s.type) == 1 ? 2 : (s.type->flags & 0x8) ? 1 : 0);
}

// 402, 407, 408, 409: shown by what the type is: a launch platform, flag bits 17 and 22, a
// type that carries units.
void typeShownBy(HookCall& c)
{
    const UnitType* t = figureSubject(c).type;
    switch (c.widget.obData) {
    case 402: c.shown = t != nullptr && typePlatforms(*t) != 0; break;
    case 407: c.shown = t != nullptr && (t->flags & (1u << 17)) != 0; break;
    case 408: c.shown = t != nullptr && (t->flags & (1u << 22)) != 0; break;
    case 409: c.shown = t != nullptr && typeHangarSlotsPerItem(*t) != 0; break;
    default: break;
    }
}

// 406: the regions the region's arms trade reaches (the lowest group of its letters).
void regionGroupText(HookCall& c)
{
    c.setText(c.region != nullptr ? word(LOCALIZED(milregions, lowestRegionGroup(c.region->worldavail))) : "");
}

// 432: the regions that may field the type.
void typeRegionText(HookCall& c)
{
    const UnitType* t = figureSubject(c).type;
    c.setText(t != nullptr ? word(LOCALIZED(milregions, lowestRegionGroup(regionLetterMask(recordText(t->allowedRegions)))))
                           : "");
}

// 410: the weapon picture of a missile type by its kind, with its name; hidden otherwise. The
// kinds go by the second flag word: an area weapon (bit 18), a restricted (16) or a strike
// weapon (17); a missile of none of the three is a standard weapon.
void weaponPicture(HookCall& c)
{
    const UnitType* t = figureSubject(c).type;
    c.shown = t != nullptr && (t->flags & kTypeMissile) != 0;
    if (!c.shown)
        return;
    const uint32_t f2 = t->flags2;
    const int kind = (f2 & (1u << 18)) ? 0 : (f2 & (1u << 16)) ? 1 : (f2 & (1u << 17)) ? 2 : 3;
    setFrame(c.widget, kind);
    setTooltip(&c.widget, 0, LOCALIZED(weaptype, kind));
}

// 411: the technology level with its fraction; 422 and 454 the day's research slots and the
// projects under way; 453 the regions ahead in technology.
void regionTechLevel(HookCall& c)
{
    if (c.region != nullptr)
        c.number = c.region->techlevel;
}
void regionResearchCounter(HookCall& c)
{
    if (c.region != nullptr)
        c.integer = c.widget.obData == 422 ? c.region->researchSlots : c.region->activeProjects;
}
void regionsAhead(HookCall& c)
{
    if (c.region != nullptr)
        c.integer = countRegionsAbove(theWorld(), [](const Region& r) { return r.techlevel; }, *c.region);
}

// 425: the unit's formation: "3rd Corps Inf" (its formation number, the group word of its arm
// and its class's short name); empty outside a formation.
void formationText(HookCall& c)
{
    const FigureSubject s = figureSubject(c);
    const int32_t g = s.unit != nullptr ? unitGroup(*s.unit) : 0;
    if (g <= 0 || s.type == nullptr) {
        c.setText("");
        return;
    }
    const TextHandle* groups[4] = {gLocalizedTexts.milgroups_army, gLocalizedTexts.milgroups_airf,
                                   gLocalizedTexts.milgroups_navy, gLocalizedTexts.milgroups_sub};
    const int arm = std::clamp<int>(s.unit->unitClass, 0, 3);
    char text[96];
    std::snprintf(text, sizeof text, "%d%s %s %s", int(g), ordinalSuffix(g),
                  word(localizedText(groups[arm], 5, 0)).c_str(), word(LOCALIZED(milclassshort, s.type->classByte)).c_str());
    c.setText(text);
}

// 434 to 439: the type's movement, kind, specialty and branch words.
void typeWord(HookCall& c)
{
    const UnitType* t = figureSubject(c).type;
    if (t == nullptr) {
        c.setText("");
        return;
    }
    const int branch = typeBranch(*t);
    switch (c.widget.obData) {
    case 434: c.setText(word(LOCALIZED(milmove, t->classByte))); break;
    case 435: c.setText(word(LOCALIZED(miltype, unitTypeKind(*t)))); break;
    case 436: {
        const int specialty = (t->flags & 0x10) ? 1 : (t->flags & 0x2) ? 2 : (t->flags & 0x20) ? 3 : (t->flags & 0x40) ? 4 : 0;
        c.setText(word(LOCALIZED(milspecialty, specialty)));
        break;
    }
    case 437: c.setText(word(LOCALIZED(milbranch, branch))); break;
    case 438: c.setText(word(LOCALIZED(milbranchunit, branch))); break;
    case 439: c.setText(word(LOCALIZED(milbranchunitsh, branch))); break;
    default: break;
    }
}

// 443: how the type takes the initiative (its fire-rate byte: the quicker, the bolder).
void typeInitiative(HookCall& c)
{
    const UnitType* t = figureSubject(c).type;
    c.setText(t != nullptr ? word(LOCALIZED(ordinitiative, 2 + std::min(typeFireRate(*t) / 3, 2))) : "");
}

// The statistics: a number on a text widget, a whole number for the counting codes, a
// position on a slider (479 and 481 on a scale of 60 through the slider's curve, 452 on 5); a
// figure of 500 (a reach by the targets' class, the speed, the sight ...) its name as tooltip.
void typeStatistic(HookCall& c)
{
    World& world = theWorld();
    plat::Lock lock(world.worldLock);
    const FigureSubject s = figureSubject(c);
    float value = 0.0f;
    const int code = c.widget.obData;
    c.shown = s.type != nullptr && unitStatistic(world, code, c.widget.obUdef, *s.type, s.unit, c.region, value);
    if (!c.shown) {
        c.setText("");
        return;
    }
    switch (code) {
    case 472:
    case 474:
    case 477:
    case 478:
    case 480:
    case 790: c.integer = int32_t(value); return;
    case 479:
    case 481: {
        const Cobslidebar* slider = sliderOf(c.widget);
        const float curve = slider != nullptr && slider->u.slider.expnum > 0.0f ? slider->u.slider.expnum : 1.0f;
        showFigure(c, value, 60.0f, curve);
        return;
    }
    case 576: showFigure(c, value, 1.0f); return;
    case 500: setTooltip(&c.widget, 0, LOCALIZED(milspecs, c.widget.obUdef)); break;
    default: break;
    }
    if (code == 495 && c.widget.obDatafmt == 0)
        value *= 100.0f;
    if (code == 506 && value == 0.0f) {
        // An attack the type does not have reads as a word, not as a zero.
        const char* none = LOCALIZED(localwords, 20);
        c.setText(none != nullptr ? none : "");
        return;
    }
    c.number = value;
}

// 452: the unit's experience on a scale of 5; shown with a unit.
void experienceBar(HookCall& c)
{
    const FigureSubject s = figureSubject(c);
    c.shown = s.unit != nullptr;
    showFigure(c, s.unit != nullptr ? s.unit->experience : 0.0f, 5.0f);
}

// 462: the type's kind picture with its word; none for a kind past the pictures.
void typeKindPicture(HookCall& c)
{
    const UnitType* t = figureSubject(c).type;
    const int kind = t != nullptr ? unitTypeKind(*t) : -1;
    c.shown = kind >= 0;
    if (!c.shown)
        return;
    setFrame(c.widget, kind);
    setTooltip(&c.widget, 0, LOCALIZED(miltype, kind));
}

// 497: a statistic's name as the widget's tooltip.
void statisticTip(HookCall& c) { setTooltip(&c.widget, 0, LOCALIZED(milstats, c.widget.obUdef)); }

// 498: the branch's own figures of a type that launches or is launched (USTAT3A land, B air,
// C sea); nothing for submarines.
void branchFigures(HookCall& c)
{
    const UnitType* t = figureSubject(c).type;
    const int branch = t != nullptr ? typeBranch(*t) : 3;
    c.shown = t != nullptr && branch != 3 && (typePlatforms(*t) != 0 || (t->flags & (kTypeMissile | 0x200)) != 0 ||
                                              typeHangarSlotsPerItem(*t) != 0);
    if (c.shown) {
        static constexpr const char* kPanels[3] = {"USTAT3A", "USTAT3B", "USTAT3C"};
        showScreen(kPanels[branch], c.panel.showValue, &c.widget);
    }
}

// 456, 457, 718, 719: the options' check boxes (their switching is the options').
void optionShown(HookCall& c)
{
    switch (c.widget.obData) {
    case 456: c.on = (gGameOptions.flags2 & optFlags2::bautodeployset) != 0; break;
    case 457: c.on = (gGameOptions.flags2 & optFlags2::bcontinuousset) != 0; break;
    case 718: c.on = (gGameOptions.flags0 & optFlags0::bdistancehexes) != 0; break;
    case 719: c.on = (gGameOptions.flags0 & optFlags0::bshowmixedinlists) != 0; break;
    default: break;
    }
}

// 428: the type's picture with its name as tooltip.
void typePicture(HookCall& c)
{
    const UnitType* t = figureSubject(c).type;
    c.shown = t != nullptr;
    if (!c.shown)
        return;
    setUnitTypePicture(c.widget, t);
    setTooltip(&c.widget, 0, recordText(t->name));
}

// 708: the picture of entry N of the build list's types (the region's designs of the chosen
// branch, by name); 775 the agent's picture (type 21100) with its name.
void listedTypePicture(HookCall& c)
{
    World& world = theWorld();
    const std::vector<int32_t> types =
        c.region != nullptr ? buildableTypes(world, c.region->index, std::clamp(listFilterState().buildBranch, 0, 2), 0)
                            : std::vector<int32_t>{};
    const UnitType* t = c.N >= 0 && size_t(c.N) < types.size() ? unitTypeById(world, types[size_t(c.N)]) : nullptr;
    c.shown = t != nullptr;
    if (!c.shown)
        return;
    setUnitTypePicture(c.widget, t);
    setTooltip(&c.widget, 0, recordText(t->name));
}
void agentPicture(HookCall& c)
{
    constexpr int kAgentType = 21100;
    const UnitType* t = unitTypeById(theWorld(), kAgentType);
    c.shown = t != nullptr;
    if (!c.shown)
        return;
    setUnitTypePicture(c.widget, t, kAgentType);
    setTooltip(&c.widget, 0, recordText(t->name));
}

} // namespace

void registerUnitTypeHooks()
{
    addScreenHook(HookKind::Content, 401, typeBranchPicture);
    addScreenHooks(HookKind::Content, {402, 407, 408, 409}, typeShownBy);
    addScreenHook(HookKind::Content, 406, regionGroupText);
    addScreenHook(HookKind::Content, 432, typeRegionText);
    addScreenHook(HookKind::Content, 410, weaponPicture);
    addScreenHook(HookKind::Content, 411, regionTechLevel);
    addScreenHooks(HookKind::Content, {422, 454}, regionResearchCounter);
    addScreenHook(HookKind::Content, 453, regionsAhead);
    addScreenHook(HookKind::Content, 425, formationText);
    addScreenHooks(HookKind::Content, {434, 435, 436, 437, 438, 439}, typeWord);
    addScreenHook(HookKind::Content, 443, typeInitiative);
    addScreenHooks(HookKind::Content,
                   {433, 440, 445, 446, 447, 448, 449, 450, 451, 463, 464, 465, 466, 467, 468, 469, 470, 471, 472, 473,
                    474, 476, 477, 478, 479, 480, 481, 491, 492, 493, 494, 495, 496, 500, 506, 576, 713, 790, 792},
                   typeStatistic);
    addScreenHook(HookKind::Content, 452, experienceBar);
    addScreenHook(HookKind::Content, 462, typeKindPicture);
    addScreenHook(HookKind::Content, 497, statisticTip);
    addScreenHook(HookKind::Content, 498, branchFigures);
    addScreenHook(HookKind::Content, 428, typePicture);
    addScreenHook(HookKind::Content, 708, listedTypePicture);
    addScreenHook(HookKind::Content, 775, agentPicture);
    for (const char* name : {"USTAT3A", "USTAT3B", "USTAT3C"})
        addHardWiredScreen(name);
    addScreenHooks(HookKind::Content, {456, 457, 718, 719}, optionShown);
}

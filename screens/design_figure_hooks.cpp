// The rows of the design pages that describe a unit type beyond its prices: the products a
// producing type makes (the main one with its worth), its branch, launch platforms, capacity
// and counts, the base kinds it needs, its build figures for the region, and the facility
// placement's switches.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/widget.h"
#include "mapview/map_orders.h"
#include "military/facilities.h"
#include "military/unit_types.h"
#include "screens/map_orders.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/unit_build.h"
#include "screens/unit_figures.h"
#include "world/dataload.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "world/world_market.h"

namespace {

constexpr int kProducts = 11;
constexpr uint32_t kProducesGoods = 0x1;

// The type a row describes: the slot's chosen type, the subject unit's, else type N.
const UnitType* subjectType(const HookCall& c)
{
    World& world = theWorld();
    if (c.unitType != nullptr)
        return c.unitType;
    if (c.unit != nullptr)
        return unitLive(*c.unit) ? unitTypeById(world, c.unit->unitType) : nullptr;
    return unitTypeById(world, c.N);
}

// The products the type makes (weights above 0), in product order.
std::vector<int> madeProducts(const UnitType& t)
{
    std::vector<int> out;
    if (const RawProduction* w = unitTypeProductWeights(t))
        for (int i = 0; i < kProducts; ++i)
            if (w->values[i] > 0.0f)
                out.push_back(i);
    return out;
}

void setFrame(Cobjects& w, int32_t frame)
{
    if (w.type == kPictureWidget)
        w.u.picture.currframe = frame;
}

// A product's picture with its tooltip, or on a text widget the product's name.
void pictureOrText(HookCall& c, int frame, const char* tip)
{
    setFrame(c.widget, frame);
    setTooltip(&c.widget, 0, tip);
    if (c.widget.type != kPictureWidget) {
        const char* name = LOCALIZED(products, frame);
        c.setText(name != nullptr ? name : "");
    }
}

// 1318: the obUdef-th product the type makes; hidden past the last.
void productIcon(HookCall& c)
{
    const UnitType* t = subjectType(c);
    const std::vector<int> made = t != nullptr ? madeProducts(*t) : std::vector<int>{};
    const int i = c.widget.obUdef;
    c.shown = i >= 0 && i < 4 && size_t(i) < made.size();
    if (c.shown)
        pictureOrText(c, made[size_t(i)], LOCALIZED(productsl, made[size_t(i)]));
}

// 1381, 1905, 1906: the type's main product (its largest weight, the first on a tie): its
// picture, its worth at the market's reference value, its unit; hidden when it makes none.
void mainProduct(HookCall& c)
{
    const UnitType* t = subjectType(c);
    const int main = t != nullptr ? unitTypeMainProduct(*t) : -1;
    c.shown = main >= 0;
    if (!c.shown) {
        if (c.widget.type != kPictureWidget)
            c.setText("");
        return;
    }
    switch (c.widget.obData) {
    case 1381: pictureOrText(c, main, LOCALIZED(productsl, main)); break;
    case 1905: {
        World& world = theWorld();
        const WorldMarket* market = worldMarketOf(world);
        const float reference = market != nullptr ? market->products[main].wmbasecost : 0.0f;
        c.number = reference * unitTypeProductWeights(*t)->values[main];
        break;
    }
    case 1906: c.setText(LOCALIZED(produnitss, main)); break;
    default: break;
    }
}

// 1877: shown when the type makes products.
void makesProducts(HookCall& c)
{
    const UnitType* t = subjectType(c);
    c.shown = t != nullptr && !madeProducts(*t).empty();
}

// 1329: the type's branch picture: a service unit with a second class by its kind (2 air, 1
// naval, 0 land), 3 for every other type.
void branchIcon(HookCall& c)
{
    const UnitType* t = subjectType(c);
    c.shown = t != nullptr;
    if (!c.shown)
        return;
    int b = 3;
    if ((t->flags & 0x10) && typeBaseRole(*t) == 0 && typeSubclass(*t) != 0)
        b = (t->flags & 0x8) ? 2 : (t->flags2 & 0x100) ? 1 : 0;
    pictureOrText(c, b, LOCALIZED(buildmilbranch, b));
}

// 1654: launch platform obUdef (0..3): on when the type serves it, disabled when it does not.
void platformSwitch(HookCall& c)
{
    const UnitType* t = subjectType(c);
    const int p = c.widget.obUdef;
    c.shown = p >= 0 && p < 4;
    if (!c.shown)
        return;
    c.on = t != nullptr && (typePlatforms(*t) & (1u << p)) != 0;
    c.disabled = !c.on;
    setTooltip(&c.widget, 0, LOCALIZED(milplatformtype, p));
}

// 1379, 1757, 1876: the type's capacity, its count limit and the era it belongs to.
void typeByte(HookCall& c)
{
    const UnitType* t = subjectType(c);
    if (t == nullptr) {
        c.setText("");
        return;
    }
    switch (c.widget.obData) {
    case 1379: c.integer = typeDeckCapacity(*t); break;
    case 1757: c.integer = typeLimitByte(*t); break;
    case 1876: c.integer = t->col103; break;
    default: break;
    }
}

// 1881: shown for a type that goes on a base of its own kind (not a stock item).
void needsBase(HookCall& c)
{
    const UnitType* t = subjectType(c);
    c.shown = t != nullptr && typeBaseCategory(*t) != 0 && !(t->flags & kTypeFlag1000);
}

// 1883: statistic N's name as the widget's tooltip.
void statisticTipN(HookCall& c) { setTooltip(&c.widget, 0, LOCALIZED(milstats, c.N)); }

// 507: shown with a type; 729 the type's name while it has a build size; 730 what one costs
// the region (its build total); 742 the product its value table weighs most.
void typeShown(HookCall& c) { c.shown = subjectType(c) != nullptr; }
void buildableName(HookCall& c)
{
    const UnitType* t = subjectType(c);
    c.shown = t != nullptr && typeDefaultFullCount(*t) > 0;
    const char* name = c.shown ? recordText(t->name) : nullptr;
    c.setText(name != nullptr ? name : "");
}
void buildCost(HookCall& c)
{
    const UnitType* t = subjectType(c);
    c.shown = t != nullptr;
    if (c.shown)
        c.number = typeCosts(theWorld(), *t).buildTotal;
}
void valueClass(HookCall& c)
{
    const UnitType* t = subjectType(c);
    const int main = t != nullptr ? unitTypeMainProduct(*t) : -1;
    c.setText(main >= 0 ? LOCALIZED(products, main) : "");
}

// 1684: on while a railway is being placed; 755 on while the bridge (N 0) or the railway (N
// 1) is; 1943 shown while a facility type is being placed that stands on its own hex.
void railwayPlacing(HookCall& c)
{
    const MapOrderState& m = mapOrders();
    c.on = m.placing && m.chosenType == kUnitTypeFeatureB;
}
void linkLayerPlacing(HookCall& c)
{
    const MapOrderState& m = mapOrders();
    c.on = m.placing && ((m.chosenType == kUnitTypeFeatureA && c.N == 0) || (m.chosenType == kUnitTypeFeatureB && c.N == 1));
}
void facilityPlacing(HookCall& c)
{
    const MapOrderState& m = mapOrders();
    const UnitType* t = m.placing ? unitTypeById(theWorld(), m.chosenType) : nullptr;
    bool standsAlone = false;
    if (t != nullptr)
        standsAlone = (t->flags & kTypeFlag1000) ? typeBaseCategory(*t) != 0 : (t->flags & 0x20) && !(t->flags & 0x40);
    c.shown = standsAlone;
    // The layout follows the switch at once, not at the next refresh.
    setStateBits(&c.widget, wstate::kHidden, !c.shown);
    if (CHap* panel = &c.panel; panel->root != nullptr)
        panel->root->update();
}

// 706, 707, 746, 749: words of the design pages by N.
void designWord(HookCall& c)
{
    const char* text = nullptr;
    switch (c.widget.obData) {
    case 706: text = LOCALIZED(complex, c.N); break;
    case 707: text = LOCALIZED(milclassu, c.N); break;
    case 746: text = LOCALIZED(buyunits, c.N); break;
    case 749: text = LOCALIZED(milplatformtypeu, c.N); break;
    default: break;
    }
    c.setText(text != nullptr ? text : "");
}

} // namespace

const RawProduction* unitTypeProductWeights(const UnitType& t)
{
    return (t.flags & kProducesGoods) ? unitTypeRawProduction(t) : nullptr;
}

int unitTypeMainProduct(const UnitType& t)
{
    const RawProduction* w = unitTypeProductWeights(t);
    if (w == nullptr)
        return -1;
    int best = -1;
    for (int i = 0; i < kProducts; ++i)
        if (w->values[i] > 0.0f && (best < 0 || w->values[i] > w->values[best]))
            best = i;
    return best;
}

void registerDesignFigureHooks()
{
    addScreenHook(HookKind::Content, 1318, productIcon);
    addScreenHooks(HookKind::Content, {1381, 1905, 1906}, mainProduct);
    addScreenHook(HookKind::Content, 1877, makesProducts);
    addScreenHook(HookKind::Content, 1329, branchIcon);
    addScreenHook(HookKind::Content, 1654, platformSwitch);
    addScreenHooks(HookKind::Content, {1379, 1757, 1876}, typeByte);
    addScreenHook(HookKind::Content, 1881, needsBase);
    addScreenHook(HookKind::Content, 1883, statisticTipN);
    addScreenHook(HookKind::Content, 507, typeShown);
    addScreenHook(HookKind::Content, 729, buildableName);
    addScreenHook(HookKind::Content, 730, buildCost);
    addScreenHook(HookKind::Content, 742, valueClass);
    addScreenHook(HookKind::Content, 1684, railwayPlacing);
    addScreenHook(HookKind::Content, 755, linkLayerPlacing);
    addScreenHook(HookKind::Content, 1943, facilityPlacing);
    addScreenHooks(HookKind::Content, {706, 707, 746, 749}, designWord);
}

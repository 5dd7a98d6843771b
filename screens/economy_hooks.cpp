// The rows of the economy departments: the treasury's taxes, social spending and loans, and
// the production page's product list. Every change to the world goes out as a command.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "core/text_format.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "nation/region_ops.h"
#include "screens/economy_hooks.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "world/commands.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/world.h"

namespace {

constexpr uint32_t kSetSocialSpending = 0x19;
constexpr uint32_t kSetTaxRate = 0x13;
constexpr uint32_t kSetProductPrice = 0x33;

Cobslidebar* sliderOf(Cobjects& w) { return w.type == 21 ? static_cast<Cobslidebar*>(&w) : nullptr; }

// Writes a figure into the widget: a slider shows it against its scale, any other widget
// gets it as its number. A scale that is empty, reversed or not a number disables the slider.
void showFigure(HookCall& c, float figure, float scale)
{
    if (Cobslidebar* slider = sliderOf(c.widget)) {
        if (!(scale > 0.0f) || !std::isfinite(scale) || !std::isfinite(figure)) {
            c.disabled = true;
            slider->setValue(0.0f);
            return;
        }
        c.disabled = false;
        slider->setValue(figure / scale);
        return;
    }
    c.number = figure;
}

// The value a moved slider stands for on its scale; false when the slider is disabled.
bool sliderTarget(const HookCall& c, float scale, float& target)
{
    const Cobslidebar* slider = sliderOf(c.widget);
    if (slider == nullptr || (c.widget.obState & wstate::kMarker) || !(scale > 0.0f) || !std::isfinite(scale))
        return false;
    target = slider->value * scale;
    return std::isfinite(target);
}

Region* localRegion()
{
    World& world = theWorld();
    return world.region(int(world.state.localRegion));
}

void issueRegionCommand(const Region& region, uint32_t type, uint32_t a0, uint32_t a1)
{
    World& world = theWorld();
    GameCommand command{};
    initCommandHeader(world, command, type);
    command.region = region.index;
    command.a0 = a0;
    command.a1 = a1;
    issueCommand(world, command, true);
}

int productIndex(int32_t n) { return n >= 0 && n < kProductCount ? int(n) : -1; }

} // namespace

std::vector<int> productListOrder(const Region& region, int sortColumn, uint32_t mask)
{
    struct Entry {
        float key;
        int product;
    };
    std::vector<Entry> entries;
    for (int p = 0; p < kProductCount; ++p) {
        const ProductRecord& rec = region.products[p];
        uint32_t kinds = 1;
        if (rec.production != 0.0f)
            kinds |= 2;
        if (mask != 0 && (kinds & mask) == 0)
            continue;
        const float value = sortColumn == 1 ? rec.production : sortColumn == 2 ? rec.totalDemand : float(p);
        // The largest first; a figure that is not a number sorts last.
        entries.push_back({std::isnan(value) ? INFINITY : -value, p});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    std::vector<int> order;
    for (const Entry& e : entries)
        order.push_back(e.product);
    return order;
}

namespace {

// Content.

void taxBurden(HookCall& c)
{
    if (c.region != nullptr)
        showFigure(c, c.region->blockAverage(0), 1.0f);
}

void spendingMean(HookCall& c)
{
    if (c.region != nullptr)
        showFigure(c, c.region->sumCategoryValues(), 2.0f);
}

void taxRate(HookCall& c)
{
    if (c.region == nullptr || c.N < 0 || c.N >= 10)
        return;
    const float rate = c.region->immediate.taxRates[c.N];
    showFigure(c, rate, 1.5f);
    char tip[32];
    std::snprintf(tip, sizeof tip, "%3.0f %%", double(rate) * 100.0);
    setTooltip(&c.widget, 0, tip);
}

void spendingRate(HookCall& c)
{
    if (c.region != nullptr && c.N >= 0 && c.N < 8)
        showFigure(c, c.region->immediate.socialSpending[c.N], 2.0f);
}

void spendingTotal(HookCall& c)
{
    if (c.region != nullptr)
        c.number = c.region->productValue(-1, 0) / std::max(screenState().dayDivisor, 1.0f);
}

void taxName(HookCall& c)
{
    if (c.N >= 0 && c.N < 8)
        c.setText(LOCALIZED(taxest, c.N));
}

void spendingName(HookCall& c)
{
    if (c.N >= 0 && c.N < 8)
        c.setText(LOCALIZED(socialst, c.N));
}

// A tax's or a programme's tab: its name as the tooltip.
void taxTip(HookCall& c)
{
    if (c.N >= 0 && c.N < 8)
        setTooltip(&c.widget, 0, LOCALIZED(taxest, c.N));
}

void spendingTip(HookCall& c)
{
    if (c.N >= 0 && c.N < 8)
        setTooltip(&c.widget, 0, LOCALIZED(socialst, c.N));
}

void creditLimit(HookCall& c)
{
    if (c.region != nullptr)
        c.number = c.region->creditLimit();
}

void loanRate(HookCall& c)
{
    if (c.region != nullptr)
        c.number = c.region->loanRate(theWorld(), 12);
}

void loanOffer(HookCall& c)
{
    const Region* r = localRegion();
    c.shown = r != nullptr && r->loanRate(theWorld(), 12) < 0.5f && r->creditLimit() >= 10000000.0f;
}

void productName(HookCall& c)
{
    if (productIndex(c.N) >= 0)
        c.setText(LOCALIZED(products, c.N));
}

void productStock(HookCall& c)
{
    if (c.region != nullptr && productIndex(c.N) >= 0)
        c.number = c.region->products[c.N].stock;
}

void productProduction(HookCall& c)
{
    if (c.region != nullptr && productIndex(c.N) >= 0)
        c.number = c.region->products[c.N].production / std::max(screenState().dayDivisor, 1.0f);
}

void productDemand(HookCall& c)
{
    if (c.region != nullptr && productIndex(c.N) >= 0)
        c.number = c.region->products[c.N].totalDemand / std::max(screenState().dayDivisor, 1.0f);
}

void productPrice(HookCall& c)
{
    if (c.region != nullptr && productIndex(c.N) >= 0)
        c.number = c.region->products[c.N].domesticPrice;
}

void priceSetting(HookCall& c)
{
    if (c.region != nullptr && productIndex(c.N) >= 0)
        showFigure(c, c.region->immediate.products[c.N].priceSetting, 2.0f);
}

// The product list: one panel row per product from the list's entry panel (its screen
// name), obUdef the product number; the chosen product and the scroll position are kept
// across refreshes.
void productList(HookCall& c)
{
    if (c.list == nullptr || c.region == nullptr)
        return;
    Coblistbox& list = *c.list;
    CHap* entry = list.headerScreen != nullptr ? list.headerScreen : findScreen(recordText(list.obUdefxp));
    if (entry == nullptr)
        return;
    const int32_t chosen = list.selected != nullptr ? list.selected->obUdef : -1;
    list.saveSelection();
    list.clearRows(true);
    const int32_t width = list.obRect[2] - list.obRect[0] - 16;
    for (int p : productListOrder(*c.region, list.sortColumns[0], 0))
        list.addPanelRow(width, p, false, false, false, entry);
    list.restoreSelection(true);
    if (productIndex(chosen) >= 0)
        list.selectRowById(chosen, false, true, false);
}

// A tab strip of items (taxes or programmes): the tab of the slot's subject is lit.
void itemTabs(HookCall& c)
{
    Cobjects& w = c.widget;
    if (!(w.obFlags & wflag::kRadioGroup))
        return;
    const int32_t chosen = screenState().slots[c.slot].subject;
    w.groupValue = chosen;
    for (Cobjects* child = w.firstChild; child != nullptr; child = child->next)
        if (child->obFlags & wflag::kExclusive)
            setStateBits(child, wstate::kOn, child->obUdef == chosen);
}

// Value changed.

void itemChosen(HookCall& c) { c.S = c.widget.getValue(); }

void taxBurdenChanged(HookCall& c)
{
    float target = 0;
    if (Region* r = localRegion(); r != nullptr && sliderTarget(c, 1.0f, target))
        queueSpendingCommands(theWorld(), *r, target);
}

void spendingMeanChanged(HookCall& c)
{
    float target = 0;
    if (Region* r = localRegion(); r != nullptr && sliderTarget(c, 2.0f, target))
        queueSpendingBalance(theWorld(), *r, target);
}

void spendingRateChanged(HookCall& c)
{
    float target = 0;
    if (Region* r = localRegion(); r != nullptr && c.N >= 0 && c.N < 8 && sliderTarget(c, 2.0f, target))
        issueRegionCommand(*r, kSetSocialSpending, uint32_t(c.N), floatWord(target));
}

void taxRateChanged(HookCall& c)
{
    float target = 0;
    if (Region* r = localRegion(); r != nullptr && c.N >= 0 && c.N < 8 && sliderTarget(c, 1.5f, target))
        issueRegionCommand(*r, kSetTaxRate, uint32_t(c.N), floatWord(target));
}

void priceSettingChanged(HookCall& c)
{
    float target = 0;
    if (Region* r = localRegion(); r != nullptr && productIndex(c.N) >= 0 && sliderTarget(c, 2.0f, target))
        issueRegionCommand(*r, kSetProductPrice, uint32_t(c.N), floatWord(std::max(target, 0.01f)));
}

void productChosen(HookCall& c)
{
    if (c.list != nullptr && c.list->selected != nullptr)
        c.S = c.list->selected->obUdef;
}

// Activate.

void takeLoan(HookCall& c)
{
    (void)c;
    if (Region* r = localRegion())
        issueRegionCommand(*r, kCmdTakeLoan, 12, 0);
}

} // namespace

void registerEconomyHooks()
{
    addScreenHook(HookKind::Content, 912, taxBurden);
    addScreenHook(HookKind::Content, 904, spendingMean);
    addScreenHooks(HookKind::Content, {905, 915}, taxRate);
    addScreenHooks(HookKind::Content, {918, 926}, spendingRate);
    addScreenHooks(HookKind::Content, {902, 968}, spendingTotal);
    addScreenHooks(HookKind::Content, {923, 933}, taxName);
    addScreenHooks(HookKind::Content, {920, 931}, spendingName);
    addScreenHook(HookKind::Content, 927, taxTip);
    addScreenHook(HookKind::Content, 921, spendingTip);
    addScreenHook(HookKind::Content, 948, creditLimit);
    addScreenHook(HookKind::Content, 949, loanRate);
    addScreenHook(HookKind::Content, 938, loanOffer);
    addScreenHooks(HookKind::Content, {371, 372}, productName);
    addScreenHook(HookKind::Content, 351, productStock);
    addScreenHook(HookKind::Content, 343, productProduction);
    addScreenHook(HookKind::Content, 345, productDemand);
    addScreenHook(HookKind::Content, 357, productPrice);
    addScreenHook(HookKind::Content, 392, priceSetting);
    addScreenHook(HookKind::Content, 505, productList);

    addScreenHook(HookKind::Content, 909, itemTabs);
    addScreenHook(HookKind::Changed, 909, itemChosen);
    addScreenHook(HookKind::Changed, 912, taxBurdenChanged);
    addScreenHook(HookKind::Changed, 904, spendingMeanChanged);
    addScreenHooks(HookKind::Changed, {918, 926}, spendingRateChanged);
    addScreenHook(HookKind::Changed, 905, taxRateChanged);
    addScreenHook(HookKind::Changed, 392, priceSettingChanged);
    addScreenHook(HookKind::Changed, 535, productChosen);

    addScreenHook(HookKind::Activate, 938, takeLoan);
}

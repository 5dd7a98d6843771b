// The rows of the economy departments: the treasury's taxes, social spending, budget and
// loans, the economy's head figures and the resource strip, and the production page's product
// list. Every change to the world goes out as a command.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "core/text_format.h"
#include "display/interaction.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "nation/region_ops.h"
#include "screens/economy_common.h"
#include "screens/economy_hooks.h"
#include "screens/economy_lists.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "world/commands.h"
#include "world/loans.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/world.h"

namespace {

constexpr uint32_t kSetSocialSpending = 0x19;
constexpr uint32_t kSetTaxRate = 0x13;
constexpr uint32_t kSetProductPrice = 0x33;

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

// An item's name; none while no single item is chosen.
void taxName(HookCall& c) { c.setText(c.N >= 0 && c.N < 8 ? LOCALIZED(taxest, c.N) : ""); }
void spendingName(HookCall& c) { c.setText(c.N >= 0 && c.N < 8 ? LOCALIZED(socialst, c.N) : ""); }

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
    if (CHap* entry = listEntryPanel(*c.list)) {
        const std::vector<int> order = productListOrder(*c.region, c.list->sortColumns[0], 0);
        setPanelRows(*c.list, std::vector<int32_t>(order.begin(), order.end()), entry);
    }
}

// The production count list of the local region: the products in order, with the count of the
// region's facilities making each.
void productionCountList(HookCall& c)
{
    Region* r = localRegion();
    if (c.list != nullptr && r != nullptr)
        fillProductionCountList(theWorld(), *c.list, *r, findScreen("PRO1_LB1"));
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

// The budget: what the taxes bring and the programmes cost, the balance, the trade balance.

void programmeCost(HookCall& c)
{
    if (c.region != nullptr && c.N >= 0 && c.N < 8)
        c.number = perPeriod(c.region->productValue(c.N, 0));
}

void taxRevenue(HookCall& c)
{
    if (c.region != nullptr && c.N >= 0 && c.N < 8)
        c.number = perPeriod(c.region->immediate.revenues[c.N]);
}

void taxRevenueTotal(HookCall& c)
{
    if (c.region == nullptr)
        return;
    float sum = 0.0f;
    for (int i = 0; i < 8; ++i)
        sum += c.region->immediate.revenues[i];
    c.number = perPeriod(sum);
}

void budgetBalance(HookCall& c)
{
    if (c.region == nullptr)
        return;
    const float balance = c.region->immediate.budgetBalance;
    c.number = c.widget.obData == 916 ? perPeriod(balance) : balance;
    c.on = balance < 0.0f;
}

void programmeSetting(HookCall& c)
{
    if (c.region != nullptr && c.N >= 0 && c.N < 8)
        c.number = c.region->immediate.socialSpending[c.N];
}

void itemNumber(HookCall& c) { c.integer = c.N; }

void intelligenceCost(HookCall& c)
{
    if (c.region != nullptr)
        c.number = perPeriod(c.region->intelligenceCost(0));
}

void marketDues(HookCall& c)
{
    if (c.region != nullptr)
        c.number = perPeriod(c.region->worldMarketDues(c.widget.obData == 994));
}

void tradeBalance(HookCall& c)
{
    if (c.region == nullptr)
        return;
    const float income = c.region->immediate.tradeIncome, expense = c.region->immediate.tradeExpense;
    const float balance = c.widget.obData == 973 ? income - expense : expense - income;
    c.number = perPeriod(balance);
    c.on = balance < 0.0f;
}

// The budget's two detail boxes: the overview of every item while none is chosen (-1), else
// the chosen programme's (929) or tax's (930) own panel.
void programmeDetail(HookCall& c) { showScreen(c.N < 0 ? "TRE2_1B" : "TRE2_1B1", c.N, &c.widget); }
void taxDetail(HookCall& c) { showScreen(c.N < 0 ? "TRE2_2B" : "TRE2_2B1", c.N, &c.widget); }

// Loans: the region's loans in force, one panel row each (obUdef the loan's id).

// The loan with this id that the local region pays; none otherwise.
const CLoans* localLoan(World& world, int32_t id)
{
    const Region* r = localRegion();
    if (r == nullptr || id == 0)
        return nullptr;
    const CLoans* loan = world.findLoanById(uint32_t(id));
    return loan != nullptr && loan->borrower == r->index && loan->state != kLoanClosed ? loan : nullptr;
}

void loanList(HookCall& c)
{
    if (c.list == nullptr || c.region == nullptr)
        return;
    CHap* entry = listEntryPanel(*c.list);
    if (entry == nullptr)
        return;
    World& world = theWorld();
    std::vector<int32_t> ids;
    {
        plat::Lock lock(world.loansLock);
        for (CLListItem* item = world.loans.first; item != nullptr; item = item->next) {
            const CLoans* loan = static_cast<const CLoans*>(item);
            if (loan->borrower == c.region->index && loan->state != kLoanClosed && loan->loanId != 0)
                ids.push_back(int32_t(loan->loanId));
        }
    }
    setPanelRows(*c.list, ids, entry);
}

// Repaying loan N: offered while no repayment is asked for and the treasury covers what is owed.
void loanRepayable(HookCall& c)
{
    World& world = theWorld();
    const Region* r = localRegion();
    plat::Lock lock(world.loansLock);
    const CLoans* loan = localLoan(world, c.N);
    c.shown = r != nullptr && loan != nullptr && !(r->immediate.flags & kBlockRepaymentRequested) &&
              loan->principal + loan->arrears < r->treasury;
}

void loanAmount(HookCall& c)
{
    World& world = theWorld();
    plat::Lock lock(world.loansLock);
    if (const CLoans* loan = localLoan(world, c.N))
        c.number = loan->principal + loan->arrears;
}

void loanDate(HookCall& c)
{
    World& world = theWorld();
    plat::Lock lock(world.loansLock);
    if (const CLoans* loan = localLoan(world, c.N))
        c.integer = int32_t(loan->endDay != 0 ? loan->endDay : loan->startDay);
}

// The economy's head figures.
void gdpPerHead(HookCall& c) { if (c.region != nullptr) c.number = c.region->gdpc; }
void population(HookCall& c) { if (c.region != nullptr) c.number = c.region->refpopulation; }
void unemployment(HookCall& c) { if (c.region != nullptr) c.number = c.region->unemployment; }
void inflation(HookCall& c) { if (c.region != nullptr) c.number = c.region->inflation; }
void creditRating(HookCall& c) { if (c.region != nullptr) c.number = c.region->creditrating; }
void civilApproval(HookCall& c) { if (c.region != nullptr) c.number = c.region->civapproval; }
void militaryApproval(HookCall& c) { if (c.region != nullptr) c.number = c.region->milapproval; }

// The programme costs of the satellite types: t = min(N mod 10, 2).
int satelliteType(int32_t n) { return std::min(int(((n % 10) + 10) % 10), 2); }
void steppedCost(HookCall& c) { if (c.region != nullptr) c.number = c.region->steppedGdpCost(satelliteType(c.N)); }
void levelValue(HookCall& c) { c.number = float(linearLevelValue(satelliteType(c.N))); }
void scaledCost(HookCall& c) { if (c.region != nullptr) c.number = c.region->gdpScaledCost(); }

// A product's traded (bit 1) and produced (bit 0) marks.
void productTradedName(HookCall& c)
{
    if (c.region == nullptr || productIndex(c.N) < 0)
        return;
    c.setText(c.widget.obData == 1869 ? LOCALIZED(productsl, c.N) : LOCALIZED(produnitss, c.N));
    c.on = (c.region->products[c.N].flags & 0x2) != 0;
}

void productMarks(HookCall& c)
{
    if (c.region != nullptr && productIndex(c.N) >= 0)
        c.shown = (c.region->products[c.N].flags & (c.widget.obData == 1938 ? 0x2u : 0x1u)) != 0;
}

// The resource strip: the widest of its five panels that the window holds.
void resourceStrip(HookCall& c)
{
    const int32_t right = clientArea().right;
    showScreen(resourceStripName(right), 0, &c.widget);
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

void repayLoan(HookCall& c)
{
    World& world = theWorld();
    Region* r = localRegion();
    bool ours = false;
    {
        plat::Lock lock(world.loansLock);
        ours = localLoan(world, c.S) != nullptr;
    }
    if (r != nullptr && ours)
        issueRegionCommand(*r, kCmdRepayLoan, uint32_t(c.S), 0);
}

void loanChosen(HookCall& c)
{
    if (c.list != nullptr && c.list->selected != nullptr)
        c.S = c.list->selected->obUdef;
}

} // namespace

const char* resourceStripName(int32_t windowRight)
{
    return windowRight >= 1680 ? "GAM_P3_RES5"
           : windowRight >= 1600 ? "GAM_P3_RES4"
           : windowRight >= 1440 ? "GAM_P3_RES3"
           : windowRight >= 1280 ? "GAM_P3_RES2"
                                 : "GAM_P3_RES1";
}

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
    addScreenHooks(HookKind::Content, {505, 877}, productList);
    addScreenHook(HookKind::Content, 873, productionCountList);

    addScreenHook(HookKind::Content, 909, itemTabs);
    addScreenHook(HookKind::Changed, 909, itemChosen);
    addScreenHook(HookKind::Changed, 912, taxBurdenChanged);
    addScreenHook(HookKind::Changed, 904, spendingMeanChanged);
    addScreenHooks(HookKind::Changed, {918, 926}, spendingRateChanged);
    addScreenHook(HookKind::Changed, 905, taxRateChanged);
    addScreenHook(HookKind::Changed, 392, priceSettingChanged);
    addScreenHook(HookKind::Changed, 535, productChosen);

    addScreenHook(HookKind::Activate, 938, takeLoan);

    addScreenHooks(HookKind::Content, {917, 907}, programmeCost);
    addScreenHooks(HookKind::Content, {928, 974}, taxRevenue);
    addScreenHook(HookKind::Content, 910, taxRevenueTotal);
    addScreenHooks(HookKind::Content, {916, 924}, budgetBalance);
    addScreenHook(HookKind::Content, 925, programmeSetting);
    addScreenHooks(HookKind::Content, {919, 932}, itemNumber);
    addScreenHook(HookKind::Content, 963, intelligenceCost);
    addScreenHooks(HookKind::Content, {966, 994}, marketDues);
    addScreenHooks(HookKind::Content, {973, 985}, tradeBalance);
    addScreenHook(HookKind::Content, 929, programmeDetail);
    addScreenHook(HookKind::Content, 930, taxDetail);
    addScreenHook(HookKind::Content, 940, loanList);
    addScreenHook(HookKind::Content, 939, loanRepayable);
    addScreenHook(HookKind::Content, 941, loanAmount);
    addScreenHook(HookKind::Content, 943, loanDate);
    addScreenHook(HookKind::Changed, 940, loanChosen);
    addScreenHook(HookKind::Activate, 939, repayLoan);
    for (const char* name : {"TRE2_1B", "TRE2_1B1", "TRE2_2B", "TRE2_2B1"})
        addHardWiredScreen(name);

    addScreenHooks(HookKind::Content, {259, 279, 284}, gdpPerHead);
    addScreenHook(HookKind::Content, 257, population);
    addScreenHook(HookKind::Content, 276, unemployment);
    addScreenHook(HookKind::Content, 278, inflation);
    addScreenHook(HookKind::Content, 287, creditRating);
    addScreenHook(HookKind::Content, 233, civilApproval);
    addScreenHook(HookKind::Content, 235, militaryApproval);
    addScreenHook(HookKind::Content, 157, resourceStrip);
    addScreenHook(HookKind::Content, 1409, steppedCost);
    addScreenHook(HookKind::Content, 1410, levelValue);
    addScreenHook(HookKind::Content, 1411, scaledCost);
    addScreenHooks(HookKind::Content, {1869, 1871}, productTradedName);
    addScreenHooks(HookKind::Content, {1938, 1939}, productMarks);
    for (const char* name : {"GAM_P3_RES1", "GAM_P3_RES2", "GAM_P3_RES3", "GAM_P3_RES4", "GAM_P3_RES5"})
        addHardWiredScreen(name);

    registerTradeHooks();
    registerLandHooks();
}

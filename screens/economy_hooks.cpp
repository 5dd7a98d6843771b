// The rows of the economy departments: the treasury's taxes, social spending, budget and
// loans, the economy's head figures and the resource strip, and the production page's product
// list. Every change to the world goes out as a command.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/record_text.h"
#include "core/text_format.h"
#include "display/interaction.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "mapview/map_orders.h"
#include "nation/offers.h"
#include "nation/region_ops.h"
#include "screens/economy_common.h"
#include "screens/economy_hooks.h"
#include "screens/economy_lists.h"
#include "screens/list_filter.h"
#include "screens/operations_hooks.h"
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
constexpr uint32_t kSetMilitarySalaries = 0x84;
constexpr uint32_t kSetMilitaryUpkeep = 0x86;

} // namespace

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
// The chosen tax's or programme's name; on the treasury page (923, 920), before one is chosen
// with its numbered tab, what the tabs are for.
void taxName(HookCall& c)
{
    c.setText(c.N >= 0 && c.N < 8 ? LOCALIZED(taxest, c.N) : c.widget.obData == 923 ? "Choose a tax: 1 .. 8" : "");
}
void spendingName(HookCall& c)
{
    c.setText(c.N >= 0 && c.N < 8 ? LOCALIZED(socialst, c.N)
                                   : c.widget.obData == 920 ? "Choose a programme: 1 .. 8" : "");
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

// 938: the loan on offer, while the market lends and none was taken today.
void loanOffer(HookCall& c)
{
    const Region* r = localRegion();
    c.shown = r != nullptr && r->loanOffered(theWorld(), r->immediate.flags);
}

void productName(HookCall& c)
{
    if (productIndex(c.N) >= 0)
        c.setText(LOCALIZED(products, c.N));
}

// 371: heading N of the production figures (the `production` texts, 0..7).
void productionHeading(HookCall& c)
{
    if (c.N >= 0 && c.N < 8)
        c.setText(LOCALIZED(production, c.N));
}

// A product's picture (frame N) with its long name as the tooltip.
void productPicture(HookCall& c)
{
    if (productIndex(c.N) < 0)
        return;
    if (c.widget.type == kPictureWidget)
        c.widget.u.picture.currframe = c.N;
    setTooltip(&c.widget, 0, LOCALIZED(productsl, c.N));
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

// The product lists, one panel row per product from the list's entry panel (obUdef the
// product number), the chosen product and the scroll position kept across refreshes: the
// products the region holds, the largest stock first (505), and the chosen product's inputs,
// the largest need first (877).
void productList(HookCall& c)
{
    if (c.list == nullptr || c.region == nullptr)
        return;
    const bool inputs = c.widget.obData == 877;
    Coblistbox& list = *c.list;
    list.listKind = int32_t(inputs ? kProductRowInputs : kProductRowHeld);
    // A column the person chose by a header holds over the list's own order.
    const int sortColumn = list.sortColumns[0] != 0 ? list.sortColumns[0] : inputs ? 2 : 1;
    fillProductList(list, *c.region, uint32_t(list.listKind), sortColumn, listEntryPanel(list));
}

// The production count list of the local region: the products in order, with the count of the
// region's facilities making each.
void productionCountList(HookCall& c)
{
    Region* r = localRegion();
    if (c.list == nullptr || r == nullptr)
        return;
    // The list's own row panel when its screen names one, else the product row.
    CHap* row = listEntryPanel(*c.list);
    fillProductionCountList(theWorld(), *c.list, *r, row != nullptr ? row : findScreen("PRO1_LB1"));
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

// 916 (924 a year whatever the option): the budget's balance of the year with the trade, as
// the balance of the year (274) is reckoned, from the block's rates and the region's costs as
// they stand: the block's own total lacks the research and the yearly items after the
// simulated block is copied over it (as a day starts and after each command), until the end
// of the turn writes it again.
void budgetBalance(HookCall& c)
{
    if (c.region == nullptr)
        return;
    const Region& r = *c.region;
    const float balance =
        r.yearlyIncome(0) - r.yearlyExpenses(0) + r.immediate.tradeIncome - r.immediate.tradeExpense;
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

// 973: the trade balance a year, exports less imports; 985 the other way round; on when
// negative.
void tradeBalance(HookCall& c)
{
    if (c.region == nullptr)
        return;
    const float exports = dayExports(*c.region), imports = dayImports(*c.region);
    const float balance = (c.widget.obData == 973 ? exports - imports : imports - exports) * 365.0f;
    c.number = perPeriod(balance);
    c.on = balance < 0.0f;
}

// The defence spending rates: military salaries (893) and upkeep (900), scale 2.
void defenceRate(HookCall& c)
{
    if (c.region != nullptr)
        showFigure(c, c.widget.obData == 893 ? c.region->immediate.milspendsalary : c.region->immediate.milspendmaint,
                   2.0f);
}

// The forces' pay (888, 889) and upkeep (898, 899) a period: at the full rate, and at the
// region's rate.
void defenceCost(HookCall& c)
{
    if (c.region == nullptr)
        return;
    const int code = c.widget.obData;
    const bool pay = code == 888 || code == 889;
    const bool atRate = code == 889 || code == 899;
    const RegionBlock& b = c.region->immediate;
    const float base = c.region->unitCosts[pay ? 0 : 1];
    c.number = perPeriod(atRate ? base * (pay ? b.milspendsalary : b.milspendmaint) : base);
}

// The budget's two detail boxes: the overview of every item while none is chosen (-1), else
// the chosen programme's (929) or tax's (930) own panel.
void programmeDetail(HookCall& c) { showScreen(c.N < 0 ? "TRE2_1B" : "TRE2_1B1", c.N, &c.widget); }
void taxDetail(HookCall& c) { showScreen(c.N < 0 ? "TRE2_2B" : "TRE2_2B1", c.N, &c.widget); }

// Loans: what the region pays, a row each (obUdef the loan's id). A debt is a panel row: the
// word "Loan", what it owes and its date. An agreement made by an offer owes nothing: its row
// is the agreement as the lists of agreements write it, headed by the short name of the region
// it pays, the whole text the row's tip too.

// The loan with this id that the local region pays; none otherwise.
const CLoans* localLoan(World& world, int32_t id)
{
    const Region* r = localRegion();
    if (r == nullptr || id == 0)
        return nullptr;
    const CLoans* loan = world.findLoanById(uint32_t(id));
    return loan != nullptr && loan->borrower == r->index && loan->state != kLoanClosed ? loan : nullptr;
}

std::string paidAgreementText(World& world, const CLoans& loan)
{
    const Region* payee = world.region(loan.counterparty);
    const char* name = payee != nullptr ? payee->shortName() : nullptr;
    return (name != nullptr && *name != '\0' ? std::string(name) + ": " : std::string()) + agreementText(loan);
}

void loanList(HookCall& c)
{
    if (c.list == nullptr || c.region == nullptr)
        return;
    CHap* entry = listEntryPanel(*c.list);
    if (entry == nullptr)
        return;
    World& world = theWorld();
    struct Row {
        int32_t id;
        std::string agreement;   // empty for a debt
    };
    std::vector<Row> rows;
    {
        plat::Lock lock(world.loansLock);
        for (CLListItem* item = world.loans.first; item != nullptr; item = item->next) {
            const CLoans* loan = static_cast<const CLoans*>(item);
            if (loan->borrower == c.region->index && loan->state != kLoanClosed && loan->loanId != 0)
                rows.push_back({int32_t(loan->loanId), isDebt(*loan) ? std::string() : paidAgreementText(world, *loan)});
        }
    }
    Coblistbox& list = *c.list;
    list.saveSelection();
    list.clearRows(true);
    for (const Row& row : rows)
        if (row.agreement.empty())
            list.addPanelRow(rowWidth(list), row.id, false, false, false, entry);
        else
            setTooltip(list.addTextRowCopy(row.agreement.c_str(), row.id, 0, false), 0, row.agreement.c_str());
    list.layoutRows();
    list.restoreSelection(false);
}

// Repaying loan N: offered for a loan that can be paid off at once, while no repayment is
// asked for and the treasury covers what is owed.
void loanRepayable(HookCall& c)
{
    World& world = theWorld();
    const Region* r = localRegion();
    plat::Lock lock(world.loansLock);
    const CLoans* loan = localLoan(world, c.N);
    c.shown = r != nullptr && loan != nullptr && repayableAtOnce(*loan) && !(r->immediate.flags & kBlockRepaymentRequested) &&
              loan->principal + loan->arrears < r->treasury;
}

// What a debt owes: money, or goods of an agreement whose payer defaulted.
void loanAmount(HookCall& c)
{
    World& world = theWorld();
    plat::Lock lock(world.loansLock);
    if (const CLoans* loan = localLoan(world, c.N)) {
        const float owed = loan->principal + loan->arrears;
        if (loan->flags & kLoanGoods)
            c.setText(offerAmountText(owed, loan->product));
        else
            c.number = owed;
    }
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
// The published population: the world holds it in people (the scenario's millions are
// multiplied out when the world is loaded), so it is shown as it stands.
void populationCount(HookCall& c) { if (c.region != nullptr) c.number = c.region->refpopulation; }
void unemployment(HookCall& c) { if (c.region != nullptr) c.number = c.region->unemployment; }
void inflation(HookCall& c) { if (c.region != nullptr) c.number = c.region->inflation; }
void creditRating(HookCall& c) { if (c.region != nullptr) c.number = c.region->creditrating; }
void civilApproval(HookCall& c) { if (c.region != nullptr) c.number = c.region->civapproval; }
void militaryApproval(HookCall& c) { if (c.region != nullptr) c.number = c.region->milapproval; }
void subsidyRating(HookCall& c) { if (c.region != nullptr) c.number = c.region->domsubsidyrating; }

// A quotient of two figures, or a dash when the denominator is 0 or either is not a number.
void quotient(HookCall& c, float numerator, float denominator)
{
    if (denominator == 0.0f || !std::isfinite(numerator) || !std::isfinite(denominator))
        c.setText("-");
    else
        c.number = numerator / denominator;
}

// 903: the programmes' cost as a share of the income.
void programmeShare(HookCall& c)
{
    if (c.region != nullptr)
        quotient(c, c.region->productValue(-1, 0), c.region->yearlyIncome(0));
}

// 908: what intelligence costs a year: the intelligence figure (its agents among it).
void intelligenceTotal(HookCall& c)
{
    if (c.region != nullptr)
        c.number = perPeriod(c.region->intelligenceCost(0));
}

// 960: military operations at their rate with the forces' preparedness.
void operationsCost(HookCall& c)
{
    if (c.region != nullptr)
        c.number = perPeriod(c.region->costTimesRate(0) + c.region->immediate.preparednessCost);
}

// The trade and debt flows a year: 961 imports, 969 exports (as the trade balance) and 970
// the interest paid and the payments missed are the last finished day's, a year of them;
// 972 the surplus goods' value and 984 the shortfall's are already a year's (the products'
// output and demand are yearly).
void yearlyFlow(HookCall& c)
{
    const Region* r = c.region;
    if (r == nullptr)
        return;
    float yearly = 0;
    switch (c.widget.obData) {
    case 961: yearly = dayImports(*r) * 365.0f; break;
    case 969: yearly = dayExports(*r) * 365.0f; break;
    case 972: yearly = r->daySurplusValue; break;
    case 984: yearly = r->dayDeficitValue; break;
    default: {
        const FinishedDayFigures& day = finishedDayOf(*r);
        yearly = (day.interestPaid + day.missedPayments) * 365.0f;
        break;
    }
    }
    c.number = perPeriod(yearly);
}

// 270: the income with the trade income; 271: the day's first six ledger items a year with
// the forces' yearly pay, upkeep and intelligence at their full rates (the social services,
// research, agents, readiness and dues are not in it); 272: the income (trade aside) less
// 271, on when not below zero. The balance of the year (274) counts every expense: the
// accounts page says so beside each row.
float yearlyOutgoings(const Region& r)
{
    float day = 0.0f;
    for (int i = 0; i < 6; ++i)
        day += r.work.budget.money[i];
    return day * 365.0f + r.unitCosts[0] + r.unitCosts[1] + r.unitCosts[2];
}

void incomeWithTrade(HookCall& c)
{
    if (c.region != nullptr)
        c.number = perPeriod(c.region->yearlyIncome(0) + c.region->immediate.tradeIncome);
}

void outgoings(HookCall& c)
{
    if (c.region != nullptr)
        c.number = perPeriod(yearlyOutgoings(*c.region));
}

void leftOver(HookCall& c)
{
    if (c.region == nullptr)
        return;
    const float left = c.region->yearlyIncome(0) - yearlyOutgoings(*c.region);
    c.number = perPeriod(left);
    c.on = left >= 0.0f;
}

// 273: the treasury less the loans owed; 274 (322): the year's income less its expenses, the
// two totals the day's budget writes, reckoned as they stand: the shown block is copied from
// the simulated one as a day starts and after each command, and that copy's totals lack the
// research and the yearly items until the end of the turn writes them again (the income
// of 270, 272 and 903 is reckoned so too).
void netWorth(HookCall& c)
{
    if (c.region != nullptr)
        c.number = c.region->treasury - c.region->loanDebt;
}

void yearBalance(HookCall& c)
{
    if (c.region != nullptr)
        c.number = perPeriod(c.region->yearlyIncome(0) - c.region->yearlyExpenses(0));
}

// 947: the loans the region has taken.
void loansTaken(HookCall& c)
{
    if (c.region != nullptr)
        c.integer = c.region->loanCounter;
}

// 950: today's date as the mail shows it.
void todaysDate(HookCall& c)
{
    GameDate date{};
    makeDate(date, theWorld().state.currentDay);
    c.setText(formatDateLong(date));
}

// 996: the world entity's treasury.
void worldTreasury(HookCall& c)
{
    if (const Region* w = theWorld().region(0))
        c.number = w->treasury;
}

// 269: the money figures shown a day (on) or a year.
void perDayShown(HookCall& c) { c.on = screenState().dayDivisor > 1.0f; }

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

// Column k of a product record (its k-th 32-bit figure), or 0 for none or the flag word.
float productColumn(const ProductRecord& record, int k)
{
    constexpr int kColumns = int(offsetof(ProductRecord, reserved) / sizeof(float));
    constexpr int kFlagsColumn = int(offsetof(ProductRecord, flags) / sizeof(float));
    if (k < 0 || k >= kColumns || k == kFlagsColumn)
        return 0.0f;
    float value = 0.0f;
    std::memcpy(&value, reinterpret_cast<const char*>(&record) + size_t(k) * sizeof(float), sizeof value);
    return value;
}

// 1868: column (the selected list value) of product N; 1870: column N of the product the
// selected list value names, lit while that product is traded. Both a year's worth of a
// day's figure, by the money option's period.
void productColumnFigure(HookCall& c)
{
    const int chosen = screenState().selection.selectedListValue;
    const bool byColumn = c.widget.obData == 1868;
    const int product = productIndex(byColumn ? c.N : chosen);
    if (c.region == nullptr || product < 0)
        return;
    const ProductRecord& record = c.region->products[product];
    c.number = perPeriod(productColumn(record, byColumn ? chosen : c.N) * 365.0f);
    if (!byColumn)
        c.on = (record.flags & 0x2) != 0;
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

// A new salary rate changes the region's income at once; the upkeep rate is read by the
// budget figures as they are shown.
void defenceRateChanged(HookCall& c)
{
    float target = 0;
    Region* r = localRegion();
    if (r == nullptr || !sliderTarget(c, 2.0f, target))
        return;
    const bool salaries = c.widget.obAction == 893;
    issueRegionCommand(*r, salaries ? kSetMilitarySalaries : kSetMilitaryUpkeep, floatWord(target), 0);
    if (salaries)
        r->computeIncome(theWorld(), 0);
}

void budgetItemChosen(HookCall& c) { c.S = c.widget.getValue(); }

// The chosen product: the subject of the list's slot and the product whose inputs and
// details the product lists show.
void productChosen(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr || productIndex(c.list->selected->obUdef) < 0)
        return;
    c.S = c.list->selected->obUdef;
    listFilterState().chosenProduct = c.S;
}

// State: the loans' slot starts with no loan chosen (940); the production count list starts
// on the preferred terrain column (873), which a row then chooses. Before any type has been
// placed or any row chosen there is no column (-1): the list then starts on the product the
// production pages chose last.
void noLoanChosen(HookCall& c) { c.S = 0; screenState().slots[c.slot].subject = 0; }

void countListOpened(HookCall& c)
{
    const int column = mapOrders().preferredColumn;
    screenState().slots[c.slot].subject = productIndex(column) >= 0 ? column : listFilterState().chosenProduct;
}

void countRowChosen(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr || productIndex(c.list->selected->obUdef) < 0)
        return;
    // The row's product is the selected list value the product figures read, and the preferred
    // terrain column the production department's type list goes by.
    screenState().selection.selectedListValue = c.list->selected->obUdef;
    mapOrders().preferredColumn = c.list->selected->obUdef;
    if (c.list->selected->obUdef != listFilterState().chosenProduct) {
        listFilterState().chosenProduct = c.list->selected->obUdef;
        c.S = c.list->selected->obUdef;
    }
}

// 809: a product's picture and name by the last digit of N; hidden from 11 on.
void productByDigit(HookCall& c)
{
    c.shown = c.N >= 0 && c.N < 11;
    if (!c.shown)
        return;
    const int p = c.N % 10;
    if (c.widget.type == kPictureWidget)
        c.widget.u.picture.currframe = p;
    c.setText(LOCALIZED(products, p));
}

// 812: the 32-bit value of player slot N: the last game minute the player acknowledged.
void playerSlotWord(HookCall& c)
{
    World& world = theWorld();
    if (c.N < 0 || c.N >= kPlayerSlotCount)
        return;
    c.integer = int32_t(acknowledgedMinute(playerSlotRow(world, uint32_t(c.N))));
}

void zeroInteger(HookCall& c) { c.integer = 0; }
void zeroFigure(HookCall& c) { c.number = 0.0f; }

// 828: a list whose rows come from a list attached to the screens; none is attached here, so
// it stays empty. Opening it lets it choose several rows.
void attachedList(HookCall& c)
{
    if (c.list != nullptr)
        c.list->clearRows(true);
}

void attachedListOpened(HookCall& c)
{
    if (c.list == nullptr)
        return;
    c.list->obFlags |= wflag::kToggle;
    c.list->clearRows(true);
    c.list->layoutRows();
}

// Activate.

void takeLoan(HookCall& c)
{
    (void)c;
    if (Region* r = localRegion(); r != nullptr && r->loanOffered(theWorld(), r->immediate.flags))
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
    addScreenHooks(HookKind::Content, {902, 968, 906}, spendingTotal);
    addScreenHooks(HookKind::Content, {923, 933}, taxName);
    addScreenHooks(HookKind::Content, {920, 931}, spendingName);
    addScreenHook(HookKind::Content, 927, taxTip);
    addScreenHook(HookKind::Content, 921, spendingTip);
    addScreenHook(HookKind::Content, 948, creditLimit);
    addScreenHook(HookKind::Content, 949, loanRate);
    addScreenHook(HookKind::Content, 938, loanOffer);
    addScreenHooks(HookKind::Content, {372, 875}, productName);
    addScreenHook(HookKind::Content, 371, productionHeading);
    addScreenHook(HookKind::Content, 886, productPicture);
    addScreenHook(HookKind::Content, 351, productStock);
    addScreenHook(HookKind::Content, 343, productProduction);
    addScreenHook(HookKind::Content, 345, productDemand);
    addScreenHook(HookKind::Content, 357, productPrice);
    addScreenHook(HookKind::Content, 392, priceSetting);
    addScreenHooks(HookKind::Content, {505, 877}, productList);
    addScreenHook(HookKind::Content, 873, productionCountList);

    addScreenHooks(HookKind::Content, {901, 909}, itemTabs);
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
    addScreenHooks(HookKind::Content, {963, 780}, intelligenceCost);
    addScreenHooks(HookKind::Content, {966, 994}, marketDues);
    addScreenHooks(HookKind::Content, {973, 985}, tradeBalance);
    addScreenHook(HookKind::Content, 929, programmeDetail);
    addScreenHook(HookKind::Content, 930, taxDetail);
    addScreenHook(HookKind::Content, 940, loanList);
    addRowPanelLists({505, 877, 940});
    addScreenHook(HookKind::Content, 939, loanRepayable);
    addScreenHook(HookKind::Content, 941, loanAmount);
    addScreenHook(HookKind::Content, 943, loanDate);
    addScreenHook(HookKind::Changed, 940, loanChosen);
    addScreenHooks(HookKind::Content, {893, 900}, defenceRate);
    addScreenHooks(HookKind::Content, {888, 889, 898, 899}, defenceCost);
    addScreenHooks(HookKind::Changed, {893, 900}, defenceRateChanged);
    addScreenHook(HookKind::Changed, 901, budgetItemChosen);
    addScreenHook(HookKind::Activate, 939, repayLoan);
    for (const char* name : {"TRE2_1B", "TRE2_1B1", "TRE2_2B", "TRE2_2B1"})
        addHardWiredScreen(name);

    addScreenHooks(HookKind::Content, {259, 279, 284}, gdpPerHead);
    addScreenHook(HookKind::Content, 257, population);
    addScreenHook(HookKind::Content, 1742, populationCount);
    addScreenHook(HookKind::Content, 276, unemployment);
    addScreenHook(HookKind::Content, 278, inflation);
    addScreenHook(HookKind::Content, 287, creditRating);
    addScreenHook(HookKind::Content, 233, civilApproval);
    addScreenHook(HookKind::Content, 235, militaryApproval);
    addScreenHook(HookKind::Content, 993, subsidyRating);
    addScreenHook(HookKind::Content, 157, resourceStrip);
    addScreenHooks(HookKind::Content, {1869, 1871}, productTradedName);
    addScreenHooks(HookKind::Content, {1938, 1939}, productMarks);
    addScreenHooks(HookKind::Content, {1868, 1870}, productColumnFigure);
    addScreenHook(HookKind::Content, 903, programmeShare);
    addScreenHook(HookKind::State, 940, noLoanChosen);
    addScreenHook(HookKind::State, 873, countListOpened);
    addScreenHook(HookKind::Changed, 873, countRowChosen);
    addScreenHook(HookKind::Content, 809, productByDigit);
    addScreenHook(HookKind::Content, 812, playerSlotWord);
    addScreenHook(HookKind::Content, 881, zeroInteger);
    addScreenHooks(HookKind::Content, {882, 885, 971, 981, 983}, zeroFigure);
    addScreenHook(HookKind::Content, 828, attachedList);
    addScreenHook(HookKind::State, 828, attachedListOpened);
    addScreenHook(HookKind::Content, 908, intelligenceTotal);
    addScreenHook(HookKind::Content, 960, operationsCost);
    addScreenHooks(HookKind::Content, {961, 969, 970, 972, 984}, yearlyFlow);
    addScreenHook(HookKind::Content, 270, incomeWithTrade);
    addScreenHook(HookKind::Content, 271, outgoings);
    addScreenHook(HookKind::Content, 272, leftOver);
    addScreenHook(HookKind::Content, 273, netWorth);
    addScreenHooks(HookKind::Content, {274, 322}, yearBalance);
    addScreenHook(HookKind::Content, 947, loansTaken);
    addScreenHook(HookKind::Content, 950, todaysDate);
    addScreenHook(HookKind::Content, 996, worldTreasury);
    addScreenHook(HookKind::Content, 269, perDayShown);
    addScreenHook(HookKind::Content, 913, spendingRate);
    addScreenHook(HookKind::Changed, 913, spendingRateChanged);
    for (const char* name : {"GAM_P3_RES1", "GAM_P3_RES2", "GAM_P3_RES3", "GAM_P3_RES4", "GAM_P3_RES5"})
        addHardWiredScreen(name);

    registerTradeHooks();
    registerLandHooks();
}

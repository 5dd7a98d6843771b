// The rows of the production and trade page of one product: its stock, production, demand and
// trade figures, and the sliders of its trade settings (what to sell, at what price, what to
// buy and up to what price, the share of the surplus offered). Every setting goes out as a
// command of the local region for the product.
#include <algorithm>
#include <cmath>

#include "core/text_format.h"
#include "display/panel.h"
#include "display/widget.h"
#include "screens/economy_common.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "world/game_options.h"
#include "world/commands.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/world.h"
#include "world/world_market.h"
#include "nation/economy.h"
#include "nation/region_ops.h"

namespace {

// Commands that set one word of a product's trade settings: (product, value).
constexpr uint32_t kSetExportShare = 0x36;
constexpr uint32_t kSetSaleAmount = 0x37;
constexpr uint32_t kSetSalesPrice = 0x39;
constexpr uint32_t kSetImportPriceLimit = 0x3B;
constexpr uint32_t kSetImportMark = 0x40;
constexpr uint32_t kSetPurchaseQuantity = 0x41;
constexpr uint32_t kSetPurchasePriceLimit = 0x42;
constexpr uint32_t kSetPolicySwitch = 0x43;
constexpr uint32_t kSetShareBase = 0x44;
// The order quantity and trade bars give small values more of their length:
// position = share ^ (1 / 2).
constexpr float kOrderCurve = 2.0f;

const ProductRecord* record(const HookCall& c)
{
    return c.region != nullptr && productIndex(c.N) >= 0 ? &c.region->products[c.N] : nullptr;
}

// The region's day totals as its last finished day left them, when N is a product: what a
// screen shows of the product's trade abroad all the next day.
const FinishedDayFigures* lastDay(const HookCall& c)
{
    return c.region != nullptr && productIndex(c.N) >= 0 ? &finishedDayOf(*c.region) : nullptr;
}

const ProductPolicy* policy(const HookCall& c)
{
    return c.region != nullptr && productIndex(c.N) >= 0 ? &c.region->immediate.products[c.N] : nullptr;
}

const WorldMarketProduct* market(int product)
{
    const WorldMarket* m = worldMarketOf(theWorld());
    return m != nullptr && productIndex(product) >= 0 ? &m->products[product] : nullptr;
}

// The world's reference price of a product (the scale of its price figures).
float referencePrice(int product) { return worldRecordValue(theWorld(), product); }

// Content.

// The trade panel of the product: the import panel while it is marked for import, else the
// export panel.
void tradePanel(HookCall& c)
{
    const ProductPolicy* p = policy(c);
    if (p == nullptr)
        return;
    showScreen((p->policyFlags & kProductPolicyImport) ? "PRO2_4A2" : "PRO2_4A1", c.N, &c.widget);
}

void importMarked(HookCall& c)
{
    if (const ProductPolicy* p = policy(c))
        c.on = (p->policyFlags & kProductPolicyImport) != 0;
}

// The sale slider runs to what the day's stock pass can offer: the stock with the day's
// production, which caps the export offer (a product with nothing to sell leaves it off).
void saleAmount(HookCall& c)
{
    if (const ProductPolicy* p = policy(c))
        showFigure(c, p->saleAmount, c.widget.type == 21 ? stockWithDayOutput(*record(c)) : 1.0f);
}

void salesPrice(HookCall& c)
{
    if (const ProductPolicy* p = policy(c))
        showFigure(c, p->salesSetting, referencePrice(c.N));
}

void exportShare(HookCall& c)
{
    if (const ProductPolicy* p = policy(c))
        showFigure(c, p->exportShare, 1.0f);
}

void importPriceLimit(HookCall& c)
{
    if (const ProductPolicy* p = policy(c))
        showFigure(c, p->importPriceLimit, referencePrice(c.N));
}

void purchaseQuantity(HookCall& c)
{
    if (const ProductPolicy* p = policy(c))
        showFigure(c, p->purchaseOrderQuantity, record(c)->stock, kOrderCurve);
}

void purchasePriceLimit(HookCall& c)
{
    if (const ProductPolicy* p = policy(c))
        showFigure(c, p->purchaseOrderPriceLimit, referencePrice(c.N));
}

void policySwitch(HookCall& c)
{
    if (const ProductPolicy* p = policy(c))
        showFigure(c, p->policySwitch, 1.0f);
}

// The trade bar: the same setting on a curve. It stays on a scale of 1: the cabinet sets the
// word to 0 or 1, so the bar does not reach past 1 (a scale of the treasury over the world
// price would write a quantity there).
void tradeBar(HookCall& c)
{
    if (const ProductPolicy* p = policy(c))
        showFigure(c, p->policySwitch, 1.0f, kOrderCurve);
}

void shareBase(HookCall& c)
{
    if (const ProductPolicy* p = policy(c))
        showFigure(c, p->policyShareBase, 2.0f);
}

// What the product's industry uses a day and what is on order to buy, together.
void usedAndOrdered(HookCall& c)
{
    if (const ProductRecord* r = record(c))
        c.number = r->industrialUseCopy + policy(c)->purchaseOrderQuantity;
}

// The last finished day's traded quantity: sold (above 0) or bought (below 0, on).
void tradedQuantity(HookCall& c)
{
    if (const FinishedDayFigures* d = lastDay(c)) {
        c.number = d->tradedQuantity[c.N];
        c.on = d->tradedQuantity[c.N] < 0.0f;
    }
}

// The last finished day's purchases as an amount (0 on a day without one), and whether
// there were any.
void boughtToday(HookCall& c)
{
    if (const FinishedDayFigures* d = lastDay(c))
        c.number = d->tradedQuantity[c.N] < 0.0f ? -d->tradedQuantity[c.N] : 0.0f;
}

void boughtTodayMark(HookCall& c)
{
    if (const FinishedDayFigures* d = lastDay(c))
        c.on = d->tradedQuantity[c.N] < 0.0f;
}

// The last finished day's traded quantity held to one side of an empty result (0): what
// was sold, or what was bought (below 0).
void soldToday(HookCall& c)
{
    if (const FinishedDayFigures* d = lastDay(c))
        c.number = std::max(d->tradedQuantity[c.N], 0.0f);
}

void boughtTodaySigned(HookCall& c)
{
    if (const FinishedDayFigures* d = lastDay(c))
        c.number = std::min(d->tradedQuantity[c.N], 0.0f);
}

void consumerDemand(HookCall& c)
{
    if (const ProductRecord* r = record(c))
        c.number = perPeriod(r->consumerDemand);
}

// How many days the stock lasts at the present demand; a dash while there is no demand.
void daysOfStock(HookCall& c)
{
    const ProductRecord* r = record(c);
    if (r == nullptr)
        return;
    if (r->totalDemand > 0.0f)
        c.number = r->stock / (r->totalDemand * 0.00273973f);
    else
        c.setText("-");
}

// How many days until the stock runs out while production falls short of demand; nothing
// while it does not.
void daysOfShortfall(HookCall& c)
{
    const ProductRecord* r = record(c);
    if (r == nullptr)
        return;
    const float gap = r->totalDemand - r->production;
    c.shown = gap > 0.0f;
    if (!c.shown)
        return;
    char number[kFormatNumberSize];
    formatNumber(number, false, 0, nullptr, false, nullptr, false, false, double(r->stock / (gap * 0.00273973f)));
    char text[96];
    safeFormat(text, sizeof text, "%s in %s days", {LOCALIZED(localphrases, 79), number});
    c.setText(text);
}

// The figures of the product and of its settings the production figures page shows.
void productFigure(HookCall& c)
{
    const ProductRecord* r = record(c);
    const ProductPolicy* p = policy(c);
    if (r == nullptr)
        return;
    const float divisor = std::max(screenState().dayDivisor, 1.0f);
    switch (c.widget.obData) {
    case 333: c.number = r->totalDemand * p->exportShare / divisor; break;   // demand the export share stands for
    case 341: c.number = lastDay(c)->tradedValue[c.N]; break;   // the last finished day's
    case 342: c.number = lastDay(c)->tradedQuantity[c.N]; c.on = c.number < 0.0f; break;
    case 354: c.number = r->outputPotential; break;
    case 349: c.number = r->importNeed / divisor; break;
    case 364: c.number = r->domesticPrice * p->priceSetting; break;          // the home price as set
    case 368: c.number = p->policyShareBase * p->policySwitch; break;
    case 363: c.number = p->priceSetting - 1.0f; c.on = c.number < 0.0f; break;
    default: break;
    }
}

// 361: how far the buying limit stands above the home price; a dash without a price.
void buyLimitAbovePrice(HookCall& c)
{
    const ProductRecord* r = record(c);
    if (r == nullptr)
        return;
    if (r->domesticPrice == 0.0f) {
        c.setText("-");
        return;
    }
    c.number = policy(c)->purchaseOrderPriceLimit / r->domesticPrice - 1.0f;
    c.on = c.number < 0.0f;
}

// 340 and 346: how easily the product is bought (340) or sold (346) on the world market.
void marketEase(HookCall& c)
{
    const WorldMarketProduct* m = market(c.N);
    if (m == nullptr)
        return;
    const bool buying = c.widget.obData == 340;
    const int level = std::clamp(int((buying ? m->buyerFill : m->sellerFill) * 2.5f), 0, 2);
    c.setText(buying ? LOCALIZED(prodimport, level) : LOCALIZED(prodexport, level));
}

// 374: shown for a product made from other products.
void madeFromInputs(HookCall& c)
{
    const WorldMarketProduct* m = market(c.N);
    c.shown = m != nullptr && std::any_of(std::begin(m->producefrom), std::end(m->producefrom) - 1,
                                          [](float share) { return share != 0.0f; });
}

// 319 (359): the world's stock of the product.
void worldStock(HookCall& c)
{
    const Region* w = theWorld().region(0);
    if (w != nullptr && productIndex(c.N) >= 0)
        c.number = w->products[c.N].stock;
}

// The production bars: production against demand (344), the stock against a year's demand
// (348), and production a period of the chosen length (352: a year, a week, a month or a day
// by the option).
void productionBar(HookCall& c)
{
    const ProductRecord* r = record(c);
    if (r == nullptr)
        return;
    switch (c.widget.obData) {
    case 344: showFigure(c, r->production, std::max(r->production, r->totalDemand)); break;
    case 348: showFigure(c, r->stock, std::max(r->stock, r->totalDemand)); break;
    default: {
        static constexpr float kPeriods[4] = {365.0f, 52.0f, 12.0f, 1.0f};
        const int choice = std::clamp(int(gGameOptions.prodgraphstock) - 1, 0, 3);
        const float periods = kPeriods[choice];
        showFigure(c, r->production / periods, std::max(r->production, r->totalDemand) / periods);
        break;
    }
    }
}

// The region's trade a year: 320 sales and 321 purchases on the world market and 327 the
// trade receipts, the last finished day's as its accounts booked them (the market settles
// a region's sales as its receipts), a year of them; 326 and 328 (965, 982) the trade
// income and expense of the budget.
void regionTrade(HookCall& c)
{
    const Region* r = c.region;
    if (r == nullptr)
        return;
    switch (c.widget.obData) {
    case 320: case 327: c.number = perPeriod(dayExports(*r) * 365.0f); break;
    case 321: c.number = perPeriod(dayImports(*r) * 365.0f); break;
    case 326: case 965: c.number = perPeriod(r->immediate.tradeIncome); break;
    default: c.number = perPeriod(r->immediate.tradeExpense); break;
    }
}

void techCategoryName(HookCall& c) { c.setText(LOCALIZED(techcategoryu, c.N)); }
void productTabName(HookCall& c) { c.setText(LOCALIZED(prodtabsl, c.N)); }

// 304 and 305: the pages' further figures, switched on (304) and shown while on (305).
void furtherFiguresSwitch(HookCall& c) { c.on = (screenState().viewFlags & 1u) != 0; }
void furtherFiguresShown(HookCall& c) { c.shown = (screenState().viewFlags & 1u) != 0; }
void furtherFiguresChanged(HookCall& c)
{
    uint32_t& flags = screenState().viewFlags;
    flags = isOn(&c.widget) ? (flags | 1u) : (flags & ~1u);
}

// 356: shown while automatic builds of kind N (0..3) are on.
void autoBuildShown(HookCall& c)
{
    c.shown = c.region != nullptr && c.N >= 0 && c.N < 4 && (c.region->immediate.flags & (0x100u << c.N)) != 0;
}

void productUnits(HookCall& c)
{
    if (productIndex(c.N) >= 0)
        c.setText(LOCALIZED(produnits, c.N));
}

void productLongName(HookCall& c)
{
    if (productIndex(c.N) >= 0)
        c.setText(LOCALIZED(productsl, c.N));
}

// Value changed: each slider sets its word of the product's settings to the value it stands
// for (a float, as the settings hold them).

void sendSetting(HookCall& c, uint32_t type, float scale, float floor = -INFINITY, float exponent = 1.0f)
{
    float target = 0;
    Region* r = localRegion();
    if (r != nullptr && productIndex(c.N) >= 0 && sliderTarget(c, scale, target, exponent))
        issueRegionCommand(*r, type, uint32_t(c.N), floatWord(std::max(target, floor)));
}

const ProductRecord* localRecord(int product)
{
    const Region* r = localRegion();
    return r != nullptr && productIndex(product) >= 0 ? &r->products[product] : nullptr;
}

float localStock(int product)
{
    const ProductRecord* p = localRecord(product);
    return p != nullptr ? p->stock : 0.0f;
}

void saleAmountChanged(HookCall& c)
{
    const ProductRecord* p = localRecord(c.N);
    sendSetting(c, kSetSaleAmount, p != nullptr ? stockWithDayOutput(*p) : 0.0f);
}
void salesPriceChanged(HookCall& c) { sendSetting(c, kSetSalesPrice, referencePrice(c.N)); }
void exportShareChanged(HookCall& c) { sendSetting(c, kSetExportShare, 1.0f); }
void importPriceLimitChanged(HookCall& c) { sendSetting(c, kSetImportPriceLimit, referencePrice(c.N)); }
void purchaseQuantityChanged(HookCall& c)
{
    sendSetting(c, kSetPurchaseQuantity, localStock(c.N), -INFINITY, kOrderCurve);
}
void purchasePriceLimitChanged(HookCall& c)
{
    sendSetting(c, kSetPurchasePriceLimit, referencePrice(c.N), 0.01f * referencePrice(c.N));
}
void tradeBarChanged(HookCall& c) { sendSetting(c, kSetPolicySwitch, 1.0f, -INFINITY, kOrderCurve); }
void shareBaseChanged(HookCall& c) { sendSetting(c, kSetShareBase, 2.0f); }

// Activate: the import mark of product S follows the check box.
void importMarkChanged(HookCall& c)
{
    Region* r = localRegion();
    if (r != nullptr && productIndex(c.S) >= 0)
        issueRegionCommand(*r, kSetImportMark, uint32_t(c.S), (c.widget.obState & wstate::kOn) ? 1u : 0u);
}

} // namespace

void registerTradeHooks()
{
    addScreenHook(HookKind::Content, 312, tradePanel);
    addScreenHook(HookKind::Content, 337, importMarked);
    addScreenHooks(HookKind::Content, {313, 314}, saleAmount);
    addScreenHooks(HookKind::Content, {365, 366}, salesPrice);
    addScreenHooks(HookKind::Content, {393, 370, 395}, exportShare);
    addScreenHooks(HookKind::Content, {390, 369}, importPriceLimit);
    addScreenHook(HookKind::Content, 385, purchaseQuantity);
    addScreenHooks(HookKind::Content, {386, 388}, purchasePriceLimit);
    addScreenHook(HookKind::Content, 378, tradeBar);
    addScreenHook(HookKind::Content, 380, policySwitch);
    addScreenHooks(HookKind::Content, {379, 381}, shareBase);
    addScreenHook(HookKind::Content, 387, usedAndOrdered);
    addScreenHooks(HookKind::Content, {330, 396}, tradedQuantity);
    addScreenHook(HookKind::Content, 878, boughtToday);
    addScreenHooks(HookKind::Content, {331, 879}, boughtTodayMark);
    addScreenHook(HookKind::Content, 377, soldToday);
    addScreenHook(HookKind::Content, 383, boughtTodaySigned);
    addScreenHook(HookKind::Content, 347, consumerDemand);
    addScreenHook(HookKind::Content, 334, daysOfStock);
    addScreenHook(HookKind::Content, 375, productUnits);
    addScreenHook(HookKind::Content, 373, productLongName);
    addScreenHook(HookKind::Content, 335, daysOfShortfall);
    addScreenHooks(HookKind::Content, {333, 341, 342, 349, 354, 363, 364, 368}, productFigure);
    addScreenHook(HookKind::Content, 361, buyLimitAbovePrice);
    addScreenHooks(HookKind::Content, {340, 346}, marketEase);
    addScreenHook(HookKind::Content, 374, madeFromInputs);
    addScreenHooks(HookKind::Content, {319, 359}, worldStock);
    addScreenHooks(HookKind::Content, {344, 348, 352}, productionBar);
    addScreenHooks(HookKind::Content, {320, 321, 326, 327, 328, 965, 982}, regionTrade);
    addScreenHook(HookKind::Content, 355, techCategoryName);
    addScreenHook(HookKind::Content, 376, productTabName);
    addScreenHook(HookKind::Content, 356, autoBuildShown);
    addScreenHook(HookKind::Content, 304, furtherFiguresSwitch);
    addScreenHook(HookKind::Content, 305, furtherFiguresShown);
    addScreenHook(HookKind::Activate, 304, furtherFiguresChanged);
    for (const char* name : {"PRO2_4A1", "PRO2_4A2"})
        addHardWiredScreen(name);

    addScreenHook(HookKind::Changed, 313, saleAmountChanged);
    addScreenHook(HookKind::Changed, 365, salesPriceChanged);
    addScreenHook(HookKind::Changed, 393, exportShareChanged);
    addScreenHook(HookKind::Changed, 390, importPriceLimitChanged);
    addScreenHook(HookKind::Changed, 385, purchaseQuantityChanged);
    addScreenHook(HookKind::Changed, 386, purchasePriceLimitChanged);
    addScreenHook(HookKind::Changed, 378, tradeBarChanged);
    addScreenHook(HookKind::Changed, 379, shareBaseChanged);
    addScreenHook(HookKind::Activate, 337, importMarkChanged);
}

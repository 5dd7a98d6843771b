// The rows of the production and trade page of one product: its stock, production, demand and
// trade figures, and the sliders of its trade settings (what to sell, at what price, what to
// buy and up to what price, the share of the surplus offered). Every setting goes out as a
// command of the local region for the product.
#include <algorithm>
#include <cmath>

#include "display/panel.h"
#include "display/widget.h"
#include "screens/economy_common.h"
#include "screens/screen_hooks.h"
#include "world/commands.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/world.h"
#include "world/world_market.h"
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

const ProductPolicy* policy(const HookCall& c)
{
    return c.region != nullptr && productIndex(c.N) >= 0 ? &c.region->immediate.products[c.N] : nullptr;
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

void saleAmount(HookCall& c)
{
    if (const ProductPolicy* p = policy(c))
        showFigure(c, p->saleAmount, c.widget.type == 21 ? std::max(2.0f * record(c)->stock, 1.0f) : 1.0f);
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

// The day's traded quantity: sold (above 0) or bought (below 0, on).
void tradedQuantity(HookCall& c)
{
    if (const ProductRecord* r = record(c)) {
        c.number = r->tradedQuantity;
        c.on = r->tradedQuantity < 0.0f;
    }
}

// The day's purchases as an amount (0 on a day without one), and whether there were any.
void boughtToday(HookCall& c)
{
    if (const ProductRecord* r = record(c))
        c.number = r->tradedQuantity < 0.0f ? -r->tradedQuantity : 0.0f;
}

void boughtTodayMark(HookCall& c)
{
    if (const ProductRecord* r = record(c))
        c.on = r->tradedQuantity < 0.0f;
}

// The day's traded quantity held to one side of an empty result (0): what was sold, or what
// was bought (below 0).
void soldToday(HookCall& c)
{
    if (const ProductRecord* r = record(c))
        c.number = std::max(r->tradedQuantity, 0.0f);
}

void boughtTodaySigned(HookCall& c)
{
    if (const ProductRecord* r = record(c))
        c.number = std::min(r->tradedQuantity, 0.0f);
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

float localStock(int product)
{
    const Region* r = localRegion();
    return r != nullptr && productIndex(product) >= 0 ? r->products[product].stock : 0.0f;
}

void saleAmountChanged(HookCall& c) { sendSetting(c, kSetSaleAmount, std::max(2.0f * localStock(c.N), 1.0f)); }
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

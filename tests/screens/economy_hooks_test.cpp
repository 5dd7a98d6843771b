// The economy departments' rows on widgets built in code: the commands a slider, a list or a
// button of the treasury and production pages issues (byte for byte), a disabled slider that
// issues nothing, the product list's order and a chosen row kept across a refresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "core/record_text.h"
#include "mapview/map_orders.h"
#include "screens/economy_common.h"
#include "screens/economy_hooks.h"
#include "screens/economy_lists.h"
#include "screens/list_filter.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "tests/test_words.h"
#include "tests/test_world.h"
#include "core/app_window.h"
#include "sim/daily_update.h"
#include "world/commands.h"
#include "world/loans.h"
#include "world/localized_texts.h"
#include "world/world_market.h"
#include "world/region.h"
#include "world/world.h"

namespace {

// The type and arguments of a command as it travels.
struct Sent {
    uint32_t type, region, a0, a1;
    bool operator==(const Sent&) const = default;
};

std::vector<Sent> queued(World& w)
{
    std::vector<Sent> out;
    for (CLListItem* item = w.commandQueue.first; item != nullptr; item = item->next) {
        const GameCommand& c = static_cast<CCmdQueList*>(item)->command;
        EXPECT_EQ(c.kind, kGameCommandKind);
        EXPECT_EQ(c.length, kGameCommandSize);
        out.push_back({c.type, c.region, c.a0, c.a1});
    }
    return out;
}

class EconomyHooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        installScreenHooks();
        World& w = theWorld();
        giveEmptyMap(w, 8, 8);
        for (int id = 1; id <= 2; ++id)
            w.obtainRegion(id);
        w.rebuildRegionIndex();
        for (int slot = 0; slot < w.regionSlotCount(); ++slot)
            if (Region* r = w.regionInSlot(slot))
                r->status = kRegionComputer;
        w.state.highestRegionIndex = 2;
        w.state.localRegion = 2;
        resetSessionTables();
        resetSelectionState();
        clearCommandQueue(w);
        panel.root = root = new Cobbox();
        root->owner = &panel;
    }
    void TearDown() override
    {
        World& w = theWorld();
        clearCommandQueue(w);
        clearList(w.loans);
        w.clearCursorState();
        w.state.localRegion = 0;
        w.state.highestRegionIndex = 0;
        w.freeSlots();
        w.freeHexes();
        resetSessionTables();
    }
    template <class T>
    T* add(int32_t data, int32_t action = 0, int32_t udef = 0)
    {
        T* w = new T();
        w->obData = data;
        w->obAction = action;
        w->obUdef = udef;
        w->owner = &panel;
        addChild(w, root);
        return w;
    }
    Region& local() { return *theWorld().region(2); }
    // An empty panel of that size for a list's rows (the test deletes it).
    static CHap* rowPanel(int32_t width, int32_t height)
    {
        CHap* entry = new CHap();
        entry->root = new Cobbox();
        entry->root->owner = entry;
        entry->root->obRect[2] = width;
        entry->root->obRect[3] = height;
        return entry;
    }
    CHap panel;
    Cobjects* root = nullptr;
};

// Gesture -> the commands it sends, for the local region (2).
TEST_F(EconomyHooks, SlidersAndButtonsIssueTheirCommands)
{
    struct Case {
        const char* gesture;
        int32_t action;
        int32_t udef;     // the item the widget stands for (its number)
        float value;      // the slider's position (0..1)
        std::vector<Sent> sent;
    };
    const std::vector<Case> cases = {
        {"tax rate 2 to 0.4 of its scale", 905, 2, 0.4f, {{0x13, 2, 2, floatWord(0.4f * 1.5f)}}},
        {"programme 3 to a quarter", 918, 3, 0.25f, {{0x19, 2, 3, floatWord(0.5f)}}},
        {"programme 7 by its second code", 926, 7, 1.0f, {{0x19, 2, 7, floatWord(2.0f)}}},
        {"price of product 1 at the bottom", 392, 1, 0.0f, {{0x33, 2, 1, floatWord(0.01f)}}},
        {"price of product 10 at 0.75", 392, 10, 0.75f, {{0x33, 2, 10, floatWord(1.5f)}}},
        {"tax rate of an item past the table", 905, 9, 0.5f, {}},
        {"price of a product past the table", 392, 11, 0.5f, {}},
        {"military salaries to 0.3 of the scale", 893, 0, 0.3f, {{0x84, 2, floatWord(0.3f * 2.0f), 0}}},
        {"military upkeep at the top", 900, 0, 1.0f, {{0x86, 2, floatWord(2.0f), 0}}},
    };
    for (const Case& c : cases) {
        clearCommandQueue(theWorld());
        auto* slider = add<Cobslidebar>(0, c.action, c.udef);
        slider->setValue(c.value);
        panel.onWidgetChanged(slider);
        EXPECT_EQ(queued(theWorld()), c.sent) << c.gesture;
    }

    // The tax burden slider with every rate at 0 spreads the caps scaled by the target.
    clearCommandQueue(theWorld());
    for (float& rate : local().immediate.taxRates)
        rate = 0.0f;
    auto* burden = add<Cobslidebar>(912, 912);
    burden->setValue(0.5f);
    panel.onWidgetChanged(burden);
    const std::vector<Sent> sent = queued(theWorld());
    ASSERT_EQ(sent.size(), 9u);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(sent[i].type, 0x13u) << i;
    EXPECT_EQ(sent[8], (Sent{0x14, 2, floatWord(0.025f), 0}));
    EXPECT_FLOAT_EQ(local().immediate.taxRates[8], 0.025f);   // ran at once on the shown block

    // Social spending evened out at the slider's value (scale 2).
    clearCommandQueue(theWorld());
    for (float& rate : local().immediate.socialSpending)
        rate = 0.0f;
    auto* spending = add<Cobslidebar>(904, 904);
    spending->setValue(0.5f);
    panel.onWidgetChanged(spending);
    const std::vector<Sent> even = queued(theWorld());
    ASSERT_EQ(even.size(), 8u);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(even[i], (Sent{0x19, 2, i, floatWord(1.0f)})) << i;

    // The loan button takes a twelve-month loan while one is on offer; once it is taken the
    // row hides and a second press sends nothing.
    clearCommandQueue(theWorld());
    worldMarketOf(theWorld())->primerate = 0.05f;
    theWorld().setup.head.initialfunds = 2;
    local().creditrating = local().worldintegrity = local().diplomaticRating = 1.0f;
    local().gdp = 1.0e10f;
    local().simulated.incomeTotal = local().simulated.expenseTotal = 100.0f;
    auto* loan = add<Cobstring>(938, 938);
    loan->obFlags |= wflag::kClickable;
    panel.refreshContent();
    EXPECT_FALSE(loan->hidden());
    panel.activateWidget(loan);
    EXPECT_EQ(queued(theWorld()), (std::vector<Sent>{{0x1E, 2, 12, 0}}));
    panel.refreshContent();
    EXPECT_TRUE(loan->hidden());
    panel.activateWidget(loan);
    EXPECT_EQ(queued(theWorld()).size(), 1u);

    // The readiness level chosen on the budget page (the strip's value) runs at once.
    clearCommandQueue(theWorld());
    auto* readiness = add<Cobstring>(0, 914);
    readiness->obFlags |= wflag::kClickable | wflag::kRadioGroup;
    readiness->groupValue = 3;
    panel.activateWidget(readiness);
    EXPECT_EQ(queued(theWorld()), (std::vector<Sent>{{0x80, 2, 3, 0}}));
    EXPECT_EQ(local().immediate.defcon, 3);
}

// A figure that is not a number gives a disabled slider, and a disabled slider sends nothing.
TEST_F(EconomyHooks, ASliderWithoutAUsableFigureIsDisabledAndSilent)
{
    auto* rate = add<Cobslidebar>(905, 905, 1);
    local().immediate.taxRates[1] = NAN;
    panel.refreshContent();
    EXPECT_TRUE(rate->obState & wstate::kMarker);
    EXPECT_EQ(rate->value, 0.0f);
    rate->setValue(0.5f);
    panel.onWidgetChanged(rate);
    EXPECT_TRUE(queued(theWorld()).empty());

    // A usable figure shows on the scale and enables the slider again.
    local().immediate.taxRates[1] = 0.75f;
    panel.refreshContent();
    EXPECT_FALSE(rate->obState & wstate::kMarker);
    EXPECT_FLOAT_EQ(rate->value, 0.5f);
}

TEST_F(EconomyHooks, ProductListOrderBySortColumnAndFilter)
{
    Region& r = local();
    for (int p = 0; p < kProductCount; ++p) {
        r.products[p].stock = 0.0f;
        std::fill(std::begin(r.products[p].inputShares), std::end(r.products[p].inputShares), 0.0f);
    }
    r.products[3].stock = 50.0f;
    r.products[7].stock = 80.0f;
    r.products[5].stock = NAN;
    // Column 0: the highest product number first.
    const std::vector<int> byNumber = productListOrder(r, 0, 0, 0);
    ASSERT_EQ(byNumber.size(), 11u);
    EXPECT_EQ(byNumber.front(), 10);
    EXPECT_EQ(byNumber.back(), 0);
    // Column 1: the largest stock first, a figure that is not a number last.
    const std::vector<int> byStock = productListOrder(r, 1, 0, 0);
    EXPECT_EQ(byStock[0], 7);
    EXPECT_EQ(byStock[1], 3);
    EXPECT_EQ(byStock.back(), 5);
    // Kind 2: only the products the region holds.
    EXPECT_EQ(productListOrder(r, 1, kProductRowHeld, 0), (std::vector<int>{7, 3, 5}));

    // Product 8 takes 0.5 of 4 and 2 of 7 a unit; product 9 takes 1 of 8.
    r.products[8].inputShares[4] = 0.5f;
    r.products[8].inputShares[7] = 2.0f;
    r.products[8].inputShares[8] = -1.0f;   // not a need
    r.products[9].inputShares[8] = 1.0f;
    // Kind 4: the chosen product's inputs, the largest need first by column 2.
    EXPECT_EQ(productListOrder(r, 2, kProductRowInputs, 8), (std::vector<int>{7, 4}));
    // Kind 8: the products that take the chosen one.
    EXPECT_EQ(productListOrder(r, 2, kProductRowUsers, 8), (std::vector<int>{9}));
    // No product chosen (or one out of range): no needs.
    EXPECT_TRUE(productListOrder(r, 2, kProductRowInputs, -1).empty());
    EXPECT_TRUE(productListOrder(r, 2, kProductRowInputs, 11).empty());
}

// The chosen product's details: only figures above 0 give a row; the time divisor scales them.
TEST_F(EconomyHooks, ProductDetailRowsLeaveOutFiguresThatAreNotAboveZero)
{
    Region& r = local();
    struct Case {
        float usePerDay, consumers, divisor;
        size_t rows;
    } cases[] = {
        {0.0f, 0.0f, 1.0f, 0},  {-2.0f, -5.0f, 1.0f, 0}, {NAN, NAN, 1.0f, 0}, {2.0f, 0.0f, 1.0f, 1},
        {0.0f, 730.0f, 1.0f, 1}, {2.0f, 730.0f, 1.0f, 2}, {2.0f, 730.0f, 0.0f, 0},
    };
    for (const Case& k : cases) {
        r.products[2].industrialUseCopy = k.usePerDay;
        r.products[2].consumerDemand = k.consumers;
        EXPECT_EQ(productDetailRows(r, 2, k.divisor).size(), k.rows) << k.usePerDay << " " << k.consumers;
    }
    // A use of 2 a day is 730 a year; per day (divisor 365) it is 2.
    r.products[2].industrialUseCopy = 2.0f;
    r.products[2].consumerDemand = 0.0f;
    EXPECT_NE(productDetailRows(r, 2, 1.0f)[0].find("730"), std::string::npos);
    EXPECT_NE(productDetailRows(r, 2, 365.0f)[0].find(" 2 "), std::string::npos);
    EXPECT_TRUE(productDetailRows(r, 11, 1.0f).empty());
}

TEST_F(EconomyHooks, TheChosenProductSurvivesARefreshAndBecomesTheSubject)
{
    // The list's entry panel: one text widget showing the row's product name.
    CHap* entry = rowPanel(100, 16);
    auto* list = add<Coblistbox>(505, 535);
    list->obRect[2] = 200;
    list->obRect[3] = 100;
    list->obUdefxc[3] = 20;
    list->buildParts();
    list->headerScreen = entry;
    for (int p = 0; p < kProductCount; ++p)
        local().products[p].stock = float(p + 1);
    panel.refreshContent();
    ASSERT_NE(list->rows, nullptr);
    int rows = 0;
    for (Cobjects* row = list->rows->firstChild; row != nullptr; row = row->next)
        ++rows;
    EXPECT_EQ(rows, kProductCount);

    list->selectRowById(4, false, true, false);
    panel.onWidgetChanged(list);
    EXPECT_EQ(screenState().slots[20].subject, 4);
    EXPECT_EQ(listFilterState().chosenProduct, 4);

    // The figures change order; the chosen product stays chosen.
    local().products[4].stock = 1e9f;
    panel.refreshContent();
    ASSERT_NE(list->selected, nullptr);
    EXPECT_EQ(list->selected->obUdef, 4);
    EXPECT_EQ(list->rows->firstChild->obUdef, 4);   // the largest stock now leads
    // A product the region does not hold leaves the list.
    local().products[6].stock = 0.0f;
    panel.refreshContent();
    int held = 0;
    for (Cobjects* row = list->rows->firstChild; row != nullptr; row = row->next)
        held += row->obUdef == 6 ? 100 : 1;
    EXPECT_EQ(held, kProductCount - 1);
    list->headerScreen = nullptr;
    delete entry;
}

// The product trade page, the land page and the loans: gesture -> the commands it sends.
TEST_F(EconomyHooks, TradeLandAndLoanGesturesIssueTheirCommands)
{
    World& w = theWorld();
    WorldMarket* market = worldMarketOf(w);
    ASSERT_NE(market, nullptr);
    market->products[2].wmfullcost = 10.0f;   // reference price 2 x 10
    market->products[2].worldPrice = 4.0f;
    local().products[2].stock = 300.0f;
    w.hexes[size_t(4 * 8 + 3)].owner = 2;
    w.setCursorHex(3, 4);
    const uint32_t cursor = packHex(3, 4);
    screenState().selection.pickedUnitClass = 5;

    volatile float reference = 20.0f;   // the floor computed as the program does
    const float floor = 0.01f * reference;
    struct Case {
        const char* gesture;
        int32_t action;
        float value;   // slider position, or 1 for a switch that is on
        std::vector<Sent> sent;
    };
    const std::vector<Case> sliders = {
        {"share of the surplus offered", 393, 0.25f, {{0x36, 2, 2, floatWord(0.25f)}}},
        {"sale now, on the stock", 313, 0.5f, {{0x37, 2, 2, floatWord(150.0f)}}},
        {"lowest sale price on the reference price", 365, 0.5f, {{0x39, 2, 2, floatWord(10.0f)}}},
        {"import price limit", 390, 0.25f, {{0x3B, 2, 2, floatWord(5.0f)}}},
        {"order quantity on the stock (curve 2)", 385, 0.5f, {{0x41, 2, 2, floatWord(75.0f)}}},
        {"order price, never below 1 % of the reference", 386, 0.0f, {{0x42, 2, 2, floatWord(floor)}}},
        {"trade bar on its curve (2)", 378, 0.5f, {{0x43, 2, 2, floatWord(0.25f)}}},
        {"share base", 379, 0.5f, {{0x44, 2, 2, floatWord(1.0f)}}},
    };
    for (const Case& c : sliders) {
        clearCommandQueue(w);
        auto* slider = add<Cobslidebar>(0, c.action, 2);
        slider->setValue(c.value);
        panel.onWidgetChanged(slider);
        EXPECT_EQ(queued(w), c.sent) << c.gesture;
    }
    // The order sent (75 of 300, run at once on the shown block) shows where it was set.
    auto* order = add<Cobslidebar>(385, 0, 2);
    panel.refreshContent();
    EXPECT_FLOAT_EQ(order->value, 0.5f);

    // Buttons: the slot's subject is the product (337), the facility type (857) or the loan (939).
    auto* loan = new CLoans();
    loan->borrower = 2;
    loan->state = kLoanOpen;
    loan->loanId = 77;
    CLListItem::addtail(w.loans, loan);
    const std::vector<Case> buttons = {
        {"import mark on", 337, 1.0f, {{0x40, 2, 4, 1}}},
        {"import mark off", 337, 0.0f, {{0x40, 2, 4, 0}}},
        {"repay the chosen loan", 939, 0.0f, {{0x1F, 2, 77, 0}}},
        {"move the capital to the chosen hex", 654, 0.0f, {{0x12A, 2, 0, 0}}},
        {"build the chosen facility type there", 857, 0.0f, {{0x120, 2, 4, floatWord(1.0f)}}},
        {"facility to reserve", 1210, 0.0f, {{0x125, 2, 5, 0}}},
        {"facility into service", 1211, 0.0f, {{0x125, 2, 5, 1}}},
        {"hold its order", 1212, 0.0f, {{0x129, 2, 5, 1}}},
        {"release its order", 1213, 0.0f, {{0x129, 2, 5, 0}}},
        {"its order B", 1214, 0.0f, {{0x123, 2, 5, 0}}},
        {"its order A", 1215, 0.0f, {{0x124, 2, 5, 0}}},
        {"mark the hex's links", 1884, 0.0f, {{0x127, 2, 0, 0}}},
        {"clear the marks", 1885, 0.0f, {{0x128, 2, 0, 0}}},
        {"its order B, switch off: released", 727, 0.0f, {{0x123, 2, 5, 1}}},
        {"its order B, switch on", 727, 1.0f, {{0x123, 2, 5, 0}}},
        {"raise the hex's base", 978, 0.0f, {{0x12E, 2, 1, 0}}},
    };
    for (const Case& c : buttons) {
        clearCommandQueue(w);
        screenState().slots[30].subject = c.action == 939 ? 77 : 4;
        auto* button = add<Cobstring>(0, c.action);
        button->obUdefxc[3] = 30;
        button->obFlags |= wflag::kClickable;
        setStateBits(button, wstate::kOn, c.value != 0.0f);
        panel.activateWidget(button);
        std::vector<Sent> sent;
        for (CLListItem* item = w.commandQueue.first; item != nullptr; item = item->next) {
            const GameCommand& cmd = static_cast<CCmdQueList*>(item)->command;
            sent.push_back({cmd.type, cmd.region, cmd.a0, cmd.a1});
            // The hex commands carry the chosen hex.
            if (c.action == 654 || c.action == 857 || c.action == 727 || c.action == 978 || c.action >= 1210) {
                EXPECT_EQ(cmd.position, cursor) << c.gesture;
            }
        }
        EXPECT_EQ(sent, c.sent) << c.gesture;
    }
    // The base one step down; with every class picked (6) the order goes to classes 0..5.
    clearCommandQueue(w);
    auto* lower = add<Cobstring>(0, 978, 1);
    lower->obFlags |= wflag::kClickable;
    panel.activateWidget(lower);
    EXPECT_EQ(queued(w), (std::vector<Sent>{{0x12E, 2, 0, 0}}));
    clearCommandQueue(w);
    screenState().selection.pickedUnitClass = 6;
    auto* every = add<Cobstring>(0, 727);
    every->obFlags |= wflag::kClickable;
    panel.activateWidget(every);
    // The base's own slot first, then every class.
    std::vector<Sent> perClass{{0x123, 2, 6, 1}};
    for (uint32_t k = 0; k < 6; ++k)
        perClass.push_back({0x123, 2, k, 1});
    EXPECT_EQ(queued(w), perClass);

    // Without a chosen hex the hex buttons send nothing; a loan of another region is not repaid.
    w.clearCursorState();
    loan->borrower = 1;
    for (int32_t action : {654, 857, 1210, 1884, 727, 978, 939}) {
        clearCommandQueue(w);
        screenState().slots[30].subject = action == 939 ? 77 : 4;
        auto* button = add<Cobstring>(0, action);
        button->obUdefxc[3] = 30;
        button->obFlags |= wflag::kClickable;
        panel.activateWidget(button);
        EXPECT_TRUE(queued(w).empty()) << action;
    }
}

// "Sell now" runs to what the day can sell: the stock with the day's production, which the day's
// stock pass caps the offer at. The slider's end sends that much and the pass offers all of it;
// a product with nothing to sell leaves the slider off.
TEST_F(EconomyHooks, TheSaleSliderRunsToWhatTheDaysStockPassOffers)
{
    World& w = theWorld();
    Region& r = local();
    r.products[2].stock = 300.0f;
    r.products[2].production = 3650.0f;   // 10 a day: 310 to sell
    const struct {
        float position, sent;
    } cases[] = {{0.5f, 155.0f}, {1.0f, 310.0f}};
    for (const auto& k : cases) {
        clearCommandQueue(w);
        auto* slider = add<Cobslidebar>(313, 313, 2);
        panel.refreshContent();
        slider->setValue(k.position);
        panel.onWidgetChanged(slider);
        ASSERT_EQ(queued(w), (std::vector<Sent>{{0x37, 2, 2, floatWord(k.sent)}})) << k.position;
        panel.refreshContent();   // the amount (run at once on the shown block) where it was set
        EXPECT_FLOAT_EQ(slider->value, k.position);
    }
    // The end's amount reaches the day's offer whole.
    const float before = r.products[2].stock;
    r.simulated.products[2].saleAmount = r.immediate.products[2].saleAmount;
    r.productStockPass(w);
    EXPECT_FLOAT_EQ(r.products[2].exportOffer, 310.0f);
    EXPECT_FLOAT_EQ(r.products[2].stock, before + 10.0f);

    // Nothing to sell: the slider is off and sends nothing.
    r.products[5].stock = 1.0f;
    r.products[5].production = 0.0f;
    clearCommandQueue(w);
    auto* empty = add<Cobslidebar>(313, 313, 5);
    panel.refreshContent();
    EXPECT_TRUE(empty->obState & wstate::kMarker);
    empty->setValue(1.0f);
    panel.onWidgetChanged(empty);
    EXPECT_TRUE(queued(w).empty());
}

// The loan line offers repaying only what the treasury covers; the resource strip is the
// widest the window holds; a market slider without a price is disabled.
// The forces' costs: each base on its own rate (a mix-up of the pairs shows here).
TEST_F(EconomyHooks, MilitaryCostsTakeTheirOwnRates)
{
    Region& r = local();
    r.unitCosts[0] = 100.0f;   // pay
    r.unitCosts[1] = 50.0f;    // upkeep
    r.immediate.milspendsalary = 1.5f;
    r.immediate.milspendmaint = 0.5f;
    const struct {
        int32_t code;
        const char* shown;
    } cases[] = {{888, "100"}, {889, "150"}, {898, "50"}, {899, "25"}};
    for (const auto& k : cases) {
        auto* w = add<Cobstring>(k.code);
        panel.refreshContent();
        EXPECT_STREQ(w->text(), k.shown) << k.code;
    }
}

// The day's trade of a product, bought (below 0) or sold: the amount bought, its mark, and the
// quantity held to either side of 0.
TEST_F(EconomyHooks, TheDaysTradeShowsWhatWasBoughtAndSold)
{
    const struct {
        float traded;
        const char *bought, *sold, *boughtSigned;
        bool mark;
    } cases[] = {{-40.0f, "40", "0", "-40", true}, {0.0f, "0", "0", "0", false}, {25.0f, "0", "25", "0", false}};
    for (const auto& k : cases) {
        local().products[3].tradedQuantity = k.traded;
        theWorld().keepFinishedDays();   // the day finished
        auto* bought = add<Cobstring>(878, 0, 3);
        auto* sold = add<Cobstring>(377, 0, 3);
        auto* boughtSigned = add<Cobstring>(383, 0, 3);
        auto* mark = add<Cobstring>(331, 0, 3);
        panel.refreshContent();
        EXPECT_STREQ(bought->text(), k.bought) << k.traded;
        EXPECT_STREQ(sold->text(), k.sold) << k.traded;
        EXPECT_STREQ(boughtSigned->text(), k.boughtSigned) << k.traded;
        EXPECT_EQ((mark->obState & wstate::kOn) != 0, k.mark) << k.traded;
    }
}

// The figures that stand for a day's total show the last finished day's all the next day:
// the end of the turn keeps what the day gathered, and the next wake's clear of the day's
// totals, which the simulation gathers again only at the day's end, leaves them as they
// were. The day paid 3 in interest and missed 1, sold abroad for 40 and bought for 60;
// product 3 sold 25 for 1,000, product 4 was bought, 40 for 2,000.
TEST_F(EconomyHooks, ADaysTotalsShowTheLastFinishedDayAfterTheNextWakesClear)
{
    World& w = theWorld();
    Region& r = local();
    r.interestPaidToday = 3.0f;
    r.missedPaymentsToday = 1.0f;
    r.work.dayBudget.runOfFive[3] = 40.0f;    // the sales abroad, as the treasury books them
    r.work.dayBudget.runOfFive[4] = -60.0f;   // and the purchases
    r.dayMarketSales = r.dayTradeReceipts = 40.0f;
    r.dayMarketPurchases = r.dayTradePayments = 60.0f;
    r.products[3].tradedQuantity = 25.0f;
    r.products[3].tradedValue = 1000.0f;
    r.products[4].tradedQuantity = -40.0f;
    r.products[4].tradedValue = -2000.0f;
    AppWindow log{};
    endOfTurn(w, log);
    clearWakeAccumulators(w);
    ASSERT_EQ(r.interestPaidToday, 0.0f);
    ASSERT_EQ(r.dayTradeReceipts, 0.0f);
    ASSERT_EQ(r.products[4].tradedQuantity, 0.0f);

    constexpr float kMark = NAN;   // a switch: only its on flag counts
    const struct {
        int32_t code, product;
        float shown;
        bool on;
    } rows[] = {
        {970, 0, 4.0f * 365.0f, false},    // interest and arrears, a year of the day's
        {320, 0, 40.0f * 365.0f, false},   // the sales on the world market
        {321, 0, 60.0f * 365.0f, false},   // the purchases
        {327, 0, 40.0f * 365.0f, false},   // the trade receipts
        {330, 3, 25.0f, false},            // traded: sold
        {330, 4, -40.0f, true},            // bought
        {396, 4, -40.0f, true},
        {342, 4, -40.0f, true},
        {341, 3, 1000.0f, false},          // its value
        {341, 4, -2000.0f, false},
        {377, 3, 25.0f, false},            // what was sold
        {377, 4, 0.0f, false},
        {383, 4, -40.0f, false},           // what was bought, below 0
        {878, 4, 40.0f, false},            // what was bought
        {878, 3, 0.0f, false},
        {331, 4, kMark, true},             // the mark: bought abroad
        {879, 3, kMark, false},
    };
    for (const auto& row : rows) {
        auto* widget = add<Cobstring>(row.code, 0, row.product);
        widget->obDatafmt = 14;   // two decimals, no millions; whole numbers from a thousand up
        panel.refreshContent();
        if (!std::isnan(row.shown)) {
            std::string digits;
            for (const char* p = widget->text(); p != nullptr && *p; ++p)
                if (*p != ',')
                    digits += *p;
            EXPECT_NEAR(std::strtod(digits.c_str(), nullptr), row.shown, 0.011)
                << row.code << " of product " << row.product << " shows " << digits;
        }
        EXPECT_EQ(isOn(widget), row.on) << row.code << " of product " << row.product;
    }
}

TEST_F(EconomyHooks, PanelsFollowTheirFigures)
{
    World& w = theWorld();
    auto* loan = new CLoans();
    loan->borrower = 2;
    loan->state = kLoanOpen;
    loan->loanId = 9;
    loan->principal = 900.0f;
    loan->arrears = 100.0f;
    CLListItem::addtail(w.loans, loan);
    local().treasury = 1000.5f;
    auto* repay = add<Cobstring>(939, 939, 9);
    panel.refreshContent();
    EXPECT_FALSE(repay->hidden());
    local().treasury = 999.0f;
    panel.refreshContent();
    EXPECT_TRUE(repay->hidden());
    local().treasury = 5000.0f;
    local().immediate.flags |= kBlockRepaymentRequested;
    panel.refreshContent();
    EXPECT_TRUE(repay->hidden());

    struct Width {
        int32_t right;
        const char* strip;
    };
    for (const Width& c : {Width{1024, "GAM_P3_RES1"}, Width{1279, "GAM_P3_RES1"}, Width{1280, "GAM_P3_RES2"},
                           Width{1599, "GAM_P3_RES3"}, Width{1600, "GAM_P3_RES4"}, Width{1680, "GAM_P3_RES5"}})
        EXPECT_STREQ(resourceStripName(c.right), c.strip) << c.right;

    // A slider whose range comes from the market is disabled while the market has no price.
    auto* price = add<Cobslidebar>(365, 365, 6);
    panel.refreshContent();
    EXPECT_TRUE(price->obState & wstate::kMarker);
    clearCommandQueue(w);
    price->setValue(0.5f);
    panel.onWidgetChanged(price);
    EXPECT_TRUE(queued(w).empty());
}

// The budget's loans, what the local region pays: a debt is a loan row with what it owes
// (the goods it missed for an agreement whose payer defaulted) and the repay button while it
// can be paid off at once; an agreement made by an offer, of goods or money, owes nothing: its
// row is the agreement headed by the region it pays, the whole text its tip, with no repaying.
TEST_F(EconomyHooks, TheBudgetsLoansShowADebtByWhatItOwesAndAnAgreementAsItself)
{
    World& w = theWorld();
    TestWords words;
    words.setAgreementWords();
    words.set(w.region(1)->regionname, "Norland");
    struct Record {
        uint32_t id;
        uint8_t state, borrower, schedule;
        uint32_t flags;
        int16_t payments;
        float each, principal, arrears;
    };
    const uint32_t defaulted = kLoanGoods | kLoanInterestOnPrincipal | kLoanInstalmentsRepayPrincipal;
    for (const Record& k : {Record{11, kLoanOpen, 2, kLoanMonthly, kLoanInterestOnPrincipal, 0, 0.0f, 900.0f, 100.0f},
                            Record{12, kLoanRepaidAtEnd, 2, kLoanYearly, kLoanGoods, 4, 3340.0f, 0.0f, 0.0f},
                            Record{13, kLoanRepaidAtEnd, 2, kLoanMonthly, 0, 11, 12.5e6f, 0.0f, 0.0f},
                            Record{14, kLoanRepaidAtEnd, 2, kLoanDaily, defaulted, 0, 3340.0f, 120.0f, 0.0f},
                            Record{15, kLoanClosed, 2, kLoanYearly, kLoanGoods, 4, 3340.0f, 0.0f, 0.0f},
                            Record{16, kLoanRepaidAtEnd, 1, kLoanYearly, kLoanGoods, 4, 3340.0f, 0.0f, 0.0f}}) {
        auto* loan = new CLoans();
        loan->loanId = k.id;
        loan->state = k.state;
        loan->borrower = k.borrower;
        loan->counterparty = k.borrower == 2 && k.id != 11 ? 1 : 0;
        loan->schedule = k.schedule;
        loan->flags = k.flags;
        loan->instalmentsLeft = k.payments;
        loan->transferAmount = loan->instalment = k.each;
        loan->principal = k.principal;
        loan->arrears = k.arrears;
        CLListItem::addtail(w.loans, loan);
    }
    local().treasury = 1e9f;

    CHap* entry = rowPanel(380, 17);   // the loan row's panel
    auto* list = add<Coblistbox>(940, 940);
    list->obRect[2] = 400;
    list->obRect[3] = 60;
    list->buildParts();
    list->headerScreen = entry;
    panel.refreshContent();
    // Each row's loan id and, for an agreement, its text (a loan's panel row has none).
    std::vector<std::pair<int32_t, std::string>> rows;
    for (Cobjects* row = list->rows->firstChild; row != nullptr; row = row->next) {
        if (row->obFlags & wflag::kPanelRow) {
            rows.emplace_back(row->obUdef, "");
            continue;
        }
        rows.emplace_back(row->obUdef, textOf(static_cast<Cobstring*>(row)));
        EXPECT_STREQ(recordText(row->toolTip), rows.back().second.c_str());
    }
    EXPECT_EQ(rows, (std::vector<std::pair<int32_t, std::string>>{
                        {11, ""}, {12, "Norland: 4x yearly Grain 3,340 t"}, {13, "Norland: 11x monthly $ 12.50 M"}, {14, ""}}));

    // Each record's figure and repay button.
    const struct {
        int32_t id;
        const char* owed;   // null: not a debt
        bool repayable;
    } figures[] = {{11, "1,000", true}, {12, nullptr, false}, {13, nullptr, false}, {14, "Grain 120 t", false}};
    for (const auto& k : figures) {
        auto* owed = add<Cobstring>(941, 0, k.id);
        owed->obDatafmt = 14;
        auto* repay = add<Cobstring>(939, 939, k.id);
        panel.refreshContent();
        if (k.owed != nullptr) {
            EXPECT_STREQ(owed->text(), k.owed) << k.id;
        }
        EXPECT_EQ(!repay->hidden(), k.repayable) << k.id;
    }
    list->headerScreen = nullptr;
    delete entry;
}

// The economy's head figures on a region whose values are set here: each row against the value
// it shows (a share as a per cent, money with its sign, a count as it is), a quotient whose
// denominator is 0 as a dash, and the day's moves as up, down or nothing.
TEST_F(EconomyHooks, HeadFiguresShowTheRegionsValues)
{
    Region& r = local();
    r.gdpc = 6000.0f;
    r.refpopulation = 2500000.0f;   // people, as the world holds it once loaded
    r.unemployment = 0.081f;
    r.inflation = 0.023f;
    r.creditrating = 0.6f;
    r.treasury = 5000000.0f;
    r.loanDebt = 1000000.0f;
    r.work.counterA = 40;
    r.work.counterB = 12;
    std::fill(std::begin(r.immediate.revenues), std::end(r.immediate.revenues), 0.0f);
    r.yearlyIncomeItem = 0.0f;        // no income: the programmes' share has no denominator
    r.immediate.socialSpending[0] = 1.0f;
    r.socialCosts[0] = 100.0f;
    r.work.snapshot.treasury = 6000000.0f;   // the treasury fell since the day began
    r.work.snapshot.gdpc = 5000.0f;          // GDP per head rose
    r.work.snapshot.refpopulation = 2500000.0f;    // the population did not move
    r.products[3].stock = 100.0f;
    r.products[3].domesticPrice = 0.0f;      // no home price: the buying limit has no denominator
    struct Case {
        int32_t data, fmt, udef;
        const char* text;
    };
    const std::vector<Case> cases = {
        {259, 20, 0, "$ 6,000"},
        {1742, 0, 0, "2,500,000"},
        {276, 11, 0, "8.1 %"},
        {278, 11, 0, "2.3 %"},
        {287, 11, 0, "60.0 %"},
        {273, 21, 0, "$ 4.00 M"},
        {232, 0, 0, "40"},
        {234, 0, 0, "12"},
        {903, 11, 0, "-"},
        {361, 11, 3, "-"},
    };
    std::vector<Cobstring*> texts;
    for (const Case& c : cases) {
        auto* t = add<Cobstring>(c.data, 0, c.udef);
        t->obDatafmt = c.fmt;
        texts.push_back(t);
    }
    panel.refreshContent();
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_STREQ(textOf(texts[i]), cases[i].text) << "code " << cases[i].data;

    // With income the share is a figure again.
    r.immediate.revenues[2] = 1000.0f;
    panel.refreshContent();
    EXPECT_STRNE(textOf(texts[8]), "-");

    // The day's moves: the treasury is down (on), GDP per head up (off), the population hidden.
    auto* treasury = add<Cobstring>(292);
    auto* gdpc = add<Cobstring>(293);
    auto* population = add<Cobstring>(294);
    panel.refreshContent();
    EXPECT_TRUE(isOn(treasury));
    EXPECT_FALSE(treasury->hidden());
    EXPECT_FALSE(isOn(gdpc));
    EXPECT_FALSE(gdpc->hidden());
    EXPECT_TRUE(population->hidden());
}

// Every mark of the day's moves on the economy page compares a figure that the game moves: after
// a day's update (the figures taken as the day began, then its passes: the treasury, the GDP
// pass's output and its share a head, the people, the military approval, the hexes held and
// settled counted anew), a loan taken and an event that the people welcome (civil approval),
// each of them shows.
TEST_F(EconomyHooks, EveryMarkOfTheDaysMovesShowsOnceTheDayMovesItsFigure)
{
    World& w = theWorld();
    Region& r = local();
    r.gdpc = 6000.0f;
    r.civilianPopulation = 1000000.0f;
    r.civapproval = r.milapproval = 0.5f;
    r.treasury = 1000000.0f;
    r.creditrating = 0.6f;   // what the market lends on
    r.worldintegrity = r.diplomaticRating = 1.0f;
    for (int x = 0; x < 4; ++x) {
        Hex& h = *w.hexAt(x, 2);
        h.owner = 2;
        h.flags = x == 0 ? kHexUrban : 0;   // one settled hex among the four, the capital's
    }
    for (RegionBlock* b : {&r.immediate, &r.simulated}) {
        b->capitalx = 0;
        b->capitaly = 2;
    }
    runDailyUpdate(w);
    r.takeLoan(w, 1, 0x02000001u, 12);
    ASSERT_GT(r.loanDebt, 0.0f);
    r.adjustRatings(w, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    for (int32_t code = 292; code <= 300; ++code) {
        auto* mark = add<Cobstring>(code);
        panel.refreshContent();
        EXPECT_FALSE(mark->hidden()) << code;
    }
}

} // namespace

namespace {

// The distance tool: columns count once (the shorter way round on a wrapping map), rows only
// where the columns do not cover them, a half row between columns of opposite parity.
TEST(DistanceTool, MeasuresHexesOnTheGridAndRoundAWrappingMap)
{
    World& w = theWorld();
    const auto width = w.header.width;
    const auto flags = w.header.flags;
    w.header.width = 100;
    const struct {
        bool wraps;
        int px, py, qx, qy, hexes;
    } cases[] = {
        {true, 2, 5, 97, 5, 5},    // round the edge
        {false, 2, 5, 97, 5, 95},  // no wrap: across the map
        {false, 4, 4, 4, 9, 5},    // one column
        {false, 1, 5, 2, 5, 1},    // odd to even, same row: neighbours
        {false, 1, 5, 2, 6, 1},    // down from an odd column: neighbours
        {false, 1, 5, 2, 4, 2},    // up from an odd column: against the shift
        {false, 2, 5, 3, 4, 1},    // up from an even column: neighbours
        {false, 3, 3, 9, 5, 6},    // the rows lie within the columns' reach
        {false, 0, 0, 0, 0, 0},
    };
    for (const auto& k : cases) {
        w.header.flags = k.wraps ? 0x2u : 0u;
        EXPECT_EQ(measuredHexes(w, k.px, k.py, k.qx, k.qy), k.hexes)
            << k.px << "," << k.py << " -> " << k.qx << "," << k.qy;
    }
    w.header.width = width;
    w.header.flags = flags;
}

} // namespace

// "Measure from here" starts measuring at the chosen hex; the links figure then shows the
// distance to the hex chosen next, in km, and "Stop" (shown only while measuring) ends it, as
// does the end of the game.
TEST_F(EconomyHooks, TheDistanceToolMeasuresFromTheChosenHex)
{
    World& w = theWorld();
    w.header.mapScale = 20;
    w.setCursorHex(2, 3);
    auto* from = add<Cobbox>(275, 275, 1);
    auto* stop = add<Cobbox>(275, 275, 0);
    auto* distance = add<Cobstring>(264);
    panel.refreshContent();
    EXPECT_TRUE(stop->hidden());
    panel.activateWidget(from);
    w.setCursorHex(5, 3);
    panel.refreshContent();
    EXPECT_FALSE(stop->hidden());
    EXPECT_STREQ(distance->text(), "60");   // three hexes of 20 km
    panel.activateWidget(stop);
    panel.refreshContent();
    EXPECT_TRUE(stop->hidden());
    EXPECT_FALSE(screenState().measuring);
    // Measuring again when the game ends (a load ends it first): the next game's figure is
    // the chosen hex's links (none), not the distance from a hex of the game before.
    panel.activateWidget(from);
    w.setCursorHex(2, 3);
    panel.refreshContent();
    ASSERT_STREQ(distance->text(), "60");
    resetSessionTables();
    panel.refreshContent();
    EXPECT_STREQ(distance->text(), "0");
    EXPECT_TRUE(stop->hidden());
}

// A product figure by column: the makers page's chosen product (the selected list value) gives
// column N as a year of today's rate, lit while the product is traded; the flag word is no figure.
TEST_F(EconomyHooks, TheChosenProductsColumnIsAYearOfTodaysFigure)
{
    Region& r = local();
    r.products[3].industrialUsePerDay = 2.0f;
    r.products[3].flags = 0x2;
    screenState().selection.selectedListValue = 3;
    const int usedColumn = int(offsetof(ProductRecord, industrialUsePerDay) / sizeof(float));
    const int flagColumn = int(offsetof(ProductRecord, flags) / sizeof(float));
    auto* used = add<Cobstring>(1870, 0, usedColumn);
    auto* flags = add<Cobstring>(1870, 0, flagColumn);
    panel.refreshContent();
    EXPECT_STREQ(textOf(used), "730");
    EXPECT_TRUE(isOn(used));
    EXPECT_STREQ(textOf(flags), "0");
    // Each product's figure in the column the selected list value names (3, production).
    r.products[5].production = 2.0f;
    r.products[5].industrialUsePerDay = 9.0f;
    auto* made = add<Cobstring>(1868, 0, 5);
    auto* none = add<Cobstring>(1868, 0, 6);
    auto* noProduct = add<Cobstring>(1868, 0, 11);
    panel.refreshContent();
    EXPECT_STREQ(textOf(made), "730");
    EXPECT_STREQ(textOf(none), "0");
    EXPECT_STREQ(textOf(noProduct), "");
    // The flag word and the columns past the figures read 0; a day under the per-day option.
    for (int column : {flagColumn, 40, -1}) {
        screenState().selection.selectedListValue = column;
        panel.refreshContent();
        EXPECT_STREQ(textOf(made), "0") << column;
    }
    screenState().selection.selectedListValue = usedColumn;
    screenState().dayDivisor = 365.0f;
    panel.refreshContent();
    EXPECT_STREQ(textOf(made), "9");
    screenState().dayDivisor = 1.0f;
    screenState().selection.selectedListValue = 0;
}

// The makers list opens on the preferred terrain column (the main product of the type chosen
// for placing, or the makers row chosen last); with no column (-1) or one past the products,
// on the product the production pages chose last.
TEST_F(EconomyHooks, TheMakersListOpensOnThePreferredColumnElseTheChosenProduct)
{
    auto* makers = add<Coblistbox>(873, 873);
    makers->obUdefxc[3] = kChosenProductSlot;
    makers->buildParts();
    listFilterState().chosenProduct = 6;
    const struct {
        int column, subject;
    } cases[] = {{4, 4}, {0, 0}, {10, 10}, {-1, 6}, {11, 6}};
    for (const auto& c : cases) {
        mapOrders().preferredColumn = c.column;
        screenState().slots[kChosenProductSlot].subject = 99;
        panel.initWidget(makers);
        EXPECT_EQ(screenState().slots[kChosenProductSlot].subject, c.subject) << c.column;
    }
    mapOrders().preferredColumn = -1;
}

// Every money row of the treasury, budget, accounts and military spending pages against the
// region's budget of the day, as the day's budget writes it: each row shows a year of its
// figure, or a day under the per-day option. Figures the simulation keeps a day (imports,
// exports, interest) are a year at 365 times; figures it keeps a year (the budget's totals,
// revenues and balance, the forces' costs, the goods' surplus and shortfall, whose output and
// demand are yearly) stand as they are. A row that counts a period twice, or none, or reads a
// figure the budget does not write, fails here.
TEST_F(EconomyHooks, EveryMoneyRowIsAYearOfTheDaysBudgetOrADay)
{
    Region& r = local();
    RegionBlock& b = r.immediate;
    r.gdp = 3650000.0f;
    r.gdpc = 0.5f;
    r.worldintegrity = 0.5f;
    r.simulated.flags |= kBlockWorldMarketMember;
    for (int i = 0; i < 8; ++i) {
        r.socialCosts[i] = 3650.0f * float(i + 1);
        b.socialSpending[i] = 0.5f;
    }
    for (float& rate : b.taxRates)
        rate = 0.2f;
    r.civapproval = 0.6f;
    r.wealthIndex = 1.0f;
    b.milspendsalary = 1.5f;
    b.milspendmaint = 0.5f;
    b.milspendThird = 1.0f;
    b.preparednessCost = 3650.0f;
    r.unitCosts[0] = 73000.0f;    // the forces' pay, upkeep and intelligence a year at full rates
    r.unitCosts[1] = 36500.0f;
    r.unitCosts[2] = 7300.0f;
    r.agentCount = 2;             // two agents at ten years of GDP per head a year each
    r.intelligenceItem = 10.0f;   // a day
    // The trade abroad: the day before sold 50 and bought 100 a day; today's own figures
    // are cleared until its end.
    r.work.lastTurnBudget.runOfFive[3] = 50.0f;
    r.work.lastTurnBudget.runOfFive[4] = -100.0f;
    r.work.dayBudget = RegionBudgetItems{};
    r.dayImportValue = r.dayExportValue = 0.0f;
    r.dayTradeReceipts = r.dayTradePayments = 0.0f;
    // The interest and the payments missed of the day before, today's cleared.
    r.interestPaidToday = 4.0f;
    r.missedPaymentsToday = 1.0f;
    theWorld().keepFinishedDays();
    r.interestPaidToday = r.missedPaymentsToday = 0.0f;
    // The goods: product 0 made beyond its demand, product 1 short of it, both a year's amounts.
    for (ProductRecord& p : r.products)
        p = ProductRecord{};
    r.products[0].production = 1000.0f;
    r.products[0].totalDemand = 800.0f;
    r.products[0].fullUnitCost = 5.0f;
    r.products[0].stock = 1.0e6f;
    r.products[1].production = 300.0f;
    r.products[1].totalDemand = 500.0f;
    r.products[1].fullUnitCost = 7.0f;
    r.products[1].stock = 1.0e6f;
    r.products[0].domesticPrice = 4.0f;
    r.products[1].domesticPrice = 6.0f;
    r.productMarketPass(theWorld());
    ASSERT_FLOAT_EQ(r.daySurplusValue, 1000.0f);   // (1000 - 800) x 5
    ASSERT_FLOAT_EQ(r.dayDeficitValue, 1400.0f);   // (500 - 300) x 7
    // The day's budget: its revenues, totals, trade and balance are the game's own. The people
    // buy 500 of product 0 a year and the market took 700.
    r.products[0].consumerDemand = 500.0f;
    r.products[0].consumerDemandCopy = 700.0f;
    r.computeIncome(theWorld(), 0);
    float revenues = 0.0f;
    for (int i = 0; i < 8; ++i)
        revenues += b.revenues[i];
    ASSERT_GT(b.revenues[3], 0.0f);
    ASSERT_GT(b.incomeTotal, 0.0f);
    ASSERT_GT(b.expenseTotal, 0.0f);
    ASSERT_NE(b.incomeTotal, b.expenseTotal);
    ASSERT_NE(b.tradeIncome, b.tradeExpense);

    const float social = 3650.0f * 36.0f * 0.5f;
    const float intelligence = 7300.0f + 2.0f * 0.5f * 3650.0f + 10.0f * 365.0f;
    const float outgoings = 73000.0f + 36500.0f + 7300.0f;
    const struct {
        int32_t code, udef;
        float yearly;
    } rows[] = {
        {902, 0, social},
        {906, 0, social},
        {907, 2, 3650.0f * 3.0f * 0.5f},
        {917, 2, 3650.0f * 3.0f * 0.5f},
        {910, 0, revenues},
        {928, 3, b.revenues[3]},
        {916, 0, b.budgetBalance},
        {963, 0, intelligence},
        {908, 0, intelligence},
        {966, 0, (0.02f - 0.005f) * 3650000.0f},
        {994, 0, (0.02f - 0.005f) * 3650000.0f},
        {973, 0, (50.0f - 100.0f) * 365.0f},
        {985, 0, (100.0f - 50.0f) * 365.0f},
        {888, 0, 73000.0f},
        {889, 0, 73000.0f * 1.5f},
        {898, 0, 36500.0f},
        {899, 0, 36500.0f * 0.5f},
        {960, 0, 36500.0f * 0.5f + 3650.0f},
        {270, 0, b.incomeTotal + b.tradeIncome},
        {271, 0, outgoings},
        {272, 0, b.incomeTotal - outgoings},
        {274, 0, b.incomeTotal - b.expenseTotal},
        {961, 0, 100.0f * 365.0f},
        {969, 0, 50.0f * 365.0f},
        {970, 0, 5.0f * 365.0f},
        {972, 0, 1000.0f},
        {984, 0, 1400.0f},
    };
    auto shown = [](Cobstring* w) {
        std::string digits;
        for (const char* p = w->text(); *p; ++p)
            if (*p != ',')
                digits += *p;
        return std::strtod(digits.c_str(), nullptr);
    };
    for (const float divisor : {1.0f, 365.0f}) {
        screenState().dayDivisor = divisor;
        for (const auto& row : rows) {
            auto* w = add<Cobstring>(row.code, 0, row.udef);
            w->obDatafmt = 14;   // two decimals, no millions; whole numbers from a thousand up
            panel.refreshContent();
            const double expected = double(row.yearly / divisor);
            EXPECT_NEAR(shown(w), expected, std::fabs(expected) < 1000.0 ? 0.011 : 1.0)
                << row.code << " a " << (divisor > 1.0f ? "day" : "year");
        }
    }
    screenState().dayDivisor = 1.0f;

    // The accounts' rows side by side: income less the forces at full rates (272) and the
    // balance of the year (274) part by what 271 leaves out of the year's spending: the social
    // services, the forces at their own rates in place of the full ones, the agents and the
    // intelligence, readiness and the world market's dues.
    auto* left = add<Cobstring>(272, 0, 0);
    auto* balance = add<Cobstring>(274, 0, 0);
    left->obDatafmt = balance->obDatafmt = 14;
    panel.refreshContent();
    const float dues = (0.02f - 0.005f) * 3650000.0f;
    const float leftOut = social + 73000.0f * 1.5f + 36500.0f * 0.5f + intelligence + 3650.0f + dues - outgoings;
    EXPECT_GT(leftOut, 0.0f);
    EXPECT_NEAR(shown(left) - shown(balance), leftOut, 2.0);

    // Research and the yearly items count in the shown block only. The simulated block copied
    // over it (as a day starts or a command ends) brings totals without them: the balance of
    // the year, the budget's balance with the trade and the income stay whole.
    r.researchCostBase[0] = 36500.0f;
    b.researchSpending[0] = 1.0f;
    r.yearlyIncomeItem = 20.0f;
    r.yearlyExpenseItem = 50.0f;
    r.simulated = b;   // the two blocks alike
    r.computeIncome(theWorld(), 0);
    const float whole = b.incomeTotal - b.expenseTotal, withTrade = b.budgetBalance;
    const float income = b.incomeTotal + b.tradeIncome;
    r.computeIncome(theWorld(), 1);
    ASSERT_GT(r.simulated.incomeTotal - r.simulated.expenseTotal, whole + 1000.0f);
    ASSERT_LT(r.simulated.incomeTotal + r.simulated.tradeIncome, income - 1000.0f);
    b = r.simulated;
    auto* budget = add<Cobstring>(916, 0, 0);
    auto* incomeRow = add<Cobstring>(270, 0, 0);
    budget->obDatafmt = incomeRow->obDatafmt = 14;
    panel.refreshContent();
    EXPECT_NEAR(shown(balance), double(whole), 1.0);
    EXPECT_NEAR(shown(budget), double(withTrade), 1.0);
    EXPECT_NEAR(shown(incomeRow), double(income), 1.0);
}

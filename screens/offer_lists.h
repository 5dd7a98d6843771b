// Composing a diplomatic offer on the offer screen: what may still be offered, what one half
// already holds with its running value, and adding or removing an item together with the
// items it needs or that need it. The offer record and its text form are the nation's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class World;
struct DipOfferHalf;

// Item kinds of addOfferItem (and categories of the available-items list).
constexpr int kOfferItemTreaty = 1;
constexpr int kOfferItemAgreement = 3;     // a product deal or a money payment
constexpr int kOfferItemTechnology = 4;
constexpr int kOfferItemDesign = 5;
constexpr int kOfferItemUnit = 6;          // id: the unit's id

// Row kinds of the description list (removeOfferItem takes them).
constexpr int kOfferRowTreaty = 0;
constexpr int kOfferRowMoney = 1;
constexpr int kOfferRowUnit = 2;
constexpr int kOfferRowTechnology = 4;
constexpr int kOfferRowDesign = 5;
constexpr int kOfferRowProduct = 6;

// The money item of the agreement category (items below 11 are the products).
constexpr int kOfferMoneyItem = 12;
constexpr int kOfferDealRecords = 13;

// How a product or money item is paid: period kind 0 once, 1 daily, 2 weekly, 3 monthly,
// 4 yearly; count payments of amount each.
struct OfferDeal {
    uint8_t period = 0;
    int16_t count = 1;
    float amount = 0;
};
// The screen's deal records, one per product tab (kOfferMoneyItem the money).
OfferDeal& offerDeal(int item);
// The number of payments a period kind starts with.
int defaultDealCount(int period);

struct OfferRow {
    int kind = 0;
    int32_t id = 0;
    std::string text;
};

// The money a half pays: its money items, each amount times its payments (at least one).
float offerHalfMoney(const DipOfferHalf& half);
// True when the treaty kind or a kind it extends (through the linked kinds) is offered.
bool treatyOrParentOffered(int kind, const uint8_t (&treaties)[128]);
// What the giver may still add to the half for the receiver: treaties (id kind, or kind +
// 1000 to end one in force), the product and money tabs, technologies, unit designs the
// giver can field and the receiver cannot, or the giver's units on active duty. An arm of 0
// or more keeps the designs and units of that arm (typeBuildArm) only.
std::vector<OfferRow> offerChoices(World& world, const DipOfferHalf& half, int category, int giver, int receiver,
                                   int arm = -1);
// The half's items as rows (when rows is given); recomputes its value and empty flag.
float describeOfferHalf(World& world, DipOfferHalf& half, std::vector<OfferRow>* rows);
// Adds an item and what it needs (the prerequisites of a technology or a design that the
// receiver lacks). A deal
// item takes its record from offerDeal(item); a new deal below 1.0 is not added.
void addOfferItem(World& world, DipOfferHalf& half, int kind, int32_t item, int giver, int receiver, bool refresh);
// Removes the item of a description row and what needs it (a technology takes the designs
// and technologies that need it along). Returns whether the half still
// holds anything.
bool removeOfferItem(World& world, DipOfferHalf& half, int rowKind, int32_t id, bool refresh);

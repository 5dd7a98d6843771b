// Accepting a diplomatic offer (command 0xb4), carrying out one half of it, and valuing
// offers for the computer players and the offer screen.
#pragma once
#include <cstdint>

class World;
class CNewsList;
struct DipOffer;
struct DipOfferHalf;

// Reasons an offer half cannot pass.
constexpr int kOfferTreatyAsIs = 1;
constexpr int kOfferMoneyShort = 2;
constexpr int kOfferProductShort = 3;
constexpr int kOfferTechnologyUnknown = 4;
constexpr int kOfferDesignUnbuildable = 5;
constexpr int kOfferUnitNotHanded = 6;
constexpr int kOfferStockTooLow = 7;
constexpr int kOfferHexForeign = 8;

// Checks (checkOnly) or carries out every item of half from giver to receiver: -1 when all
// pass (or after carrying them out), else the reason of the first item that fails.
int applyDipOffer(World& world, int giver, uint32_t commandId, DipOfferHalf& half, int receiver, bool checkOnly);

// What the evaluation of an offer found besides its score.
struct DipOfferVerdict {
    int reason = 0;
    bool treatiesInvolved = false;
    float bothWeight = 0;          // weight of the offered treaties that are also asked
    float moneyAsked = 0;          // the money the evaluator would pay
    float compensation = 0;        // what the evaluator would ask to make the deal even
};

// The score of an offer for its addressee region: -2 for an offer it refuses outright, else
// -1..1 (above 0 acceptable).
float evaluateDipOffer(World& world, int region, const DipOffer& offer, DipOfferVerdict& verdict);
// The value of one half's items to the region, dealing with partner; reason and money
// (what the region would pay) are added to.
float valueDipOfferItems(World& world, int region, int partner, const DipOfferHalf& half, bool incoming,
                         bool paymentMode, int& reason, float& money);
// The offer screen's verdict light: 2 when the region would accept the offer from other.
int dipOfferScoreText(World& world, int region, int other, DipOffer& offer);
// A coarse level 0..2 of the region's standing of a kind, for the offer screen.
int dipOfferScreenValue(World& world, int region, int kind);

// One action of an e-mail item (the local player's). True when the action answered the item
// (it may go from the list); an item already answered is not answered again.
bool handleDipOfferPopup(World& world, CNewsList& item, int action);

// The diplomatic offer record: what the proposer gives and what it asks in return, its
// text form, the offer screen's entry points on the records, and the register of sent offers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CLoans;
class CUnitList;
class World;

// One half of an offer.
struct DipOfferHalf {
    DipOfferHalf() = default;
    ~DipOfferHalf();
    DipOfferHalf(const DipOfferHalf&) = delete;
    DipOfferHalf& operator=(const DipOfferHalf&) = delete;

    uint8_t treaties[128] = {};           // per treaty kind 1..127: < 128 in force, >= 128 ended
    uint32_t hexListMask = 0;             // bit i: hex list i holds entries
    std::vector<uint32_t> hexLists[4];    // packed hex positions
    std::vector<CLoans*> loans;           // owned offer items
    std::vector<CUnitList*> units;        // world units, not owned
    std::vector<int32_t> unitCounts;      // the amount of each unit to hand over
    std::vector<int32_t> technologies;
    std::vector<int32_t> unitDesigns;
    float value = 0;
    uint32_t halfFlags = 0;

    // Empties the half (loan items destroyed), clears bit 0 and sets bit 1 of halfFlags.
    void clear();
    bool empty() const;
};

constexpr uint32_t kDipOfferCounter = 0x1;   // the offer answers an earlier one
constexpr uint32_t kDipOfferAtWar = 0x2;     // the proposer was at war with the addressee

// One offer between two regions.
struct DipOffer {
    DipOffer() = default;
    ~DipOffer() { clear(); }
    DipOffer(const DipOffer&) = delete;
    DipOffer& operator=(const DipOffer&) = delete;

    uint8_t toRegion = 0;
    uint8_t fromRegion = 0;
    uint8_t validity = 0;                 // 0: 7 days, 1: 15 days, 2 and above: 30 days
    uint8_t status = 0;
    uint32_t sentDay = 0;
    uint32_t sentMinute = 0;
    uint32_t expiryDay = 0;
    uint32_t spare = 0;
    DipOfferHalf offered;
    DipOfferHalf requested;
    uint32_t flags = 0;                   // kDipOffer* bits
    char* message = nullptr;              // owned
    char* textBuffer = nullptr;           // owned
    int32_t textCapacity = 0;
    int32_t textLength = 0;

    // Clears both halves, frees the text and message, clears bit 0 of flags and the expiry.
    void clear();
    // The offer's text form; the record keeps it in textBuffer until the next write.
    const char* writeText();
    // Makes the text buffer n bytes larger, keeping its contents.
    void growText(int32_t n);
    // Fills offer from its text form (units are looked up in the world). With answer the
    // text is an offer received, read as the start of a counter-offer: the regions and the
    // halves swap. A text without "DIPOFFER" leaves the offer as it was; a malformed text
    // (a value out of range, a section that does not end, too many entries) leaves both
    // halves empty and returns false.
    static bool parseText(World& world, const char* text, DipOffer& offer, bool answer);
    static bool parseText(const char* text, DipOffer& offer, bool answer);
};

// The amount of an offer's money or goods item as the offer screen and the mail write it:
// goods with the product's name and unit ("Grain 325 t"), money in dollars with millions
// shortened. product is the goods' product number, -1 for money.
std::string offerAmountText(float amount, int product);

// An agreement's money or goods item as the offer screen and the state pages list it: its
// payments left at its period and each payment's amount ("4x yearly Grain 2,560 t"), or the
// period alone for one paid once or without end ("monthly $ 12.50 M").
std::string agreementText(const CLoans& item);

// The days an offer stays open for a validity choice.
int dipOfferValidityDays(uint8_t validity);

// The local player's working offer toward a region (one per region index).
DipOffer& workingDipOffer(int region);

// The offer screen: the empty template toward a region, opening the screen on a text, and
// sending. The screen itself registers how it is shown (map, department, popup).
using DipOfferScreenOutlet = void (*)(int otherRegion);
void setDipOfferScreenOutlet(DipOfferScreenOutlet outlet);
int dipOfferCounterpart();
void openNewDipOffer(World& world, int otherRegion);
DipOffer& openDipOfferPopup(World& world, int otherRegion, const char* text, bool answer);
void sendDipOffer(World& world, DipOffer& offer);
// The offer screen's send action on the working offer toward the counterpart: from the
// local player, open for the chosen validity, sent, then cleared. Returns the day it expires.
uint32_t sendWorkingDipOffer(World& world, int counterpart);

// The register of offers sent: an offer can be accepted only when it was sent, to the
// region that accepts it, with exactly this text, and not yet answered. Player offers are
// registered on every machine by the proposer's command 0xb2 (word 0 the addressee, word 1
// the text's hash, word 2 the expiry day); generated offers by the simulation itself.
uint32_t dipOfferTextHash(const char* text);
void registerSentOffer(World& world, int proposer, int recipient, uint32_t textHash, uint32_t expiryDay);
// Whether an entry matches and is not answered yet (nothing changed).
bool isSentOffer(const World& world, int proposer, int recipient, uint32_t textHash);
// Marks the matching entry answered; false (nothing changed) when there is none.
bool claimSentOffer(World& world, int proposer, int recipient, uint32_t textHash);

// The diplomatic offer record: what the proposer gives and what it asks in return.
#pragma once
#include <cstdint>
#include <vector>

class CLoans;
class CUnitList;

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
};

// One offer between two regions.
struct DipOffer {
    DipOffer() = default;
    ~DipOffer() { clear(); }
    DipOffer(const DipOffer&) = delete;
    DipOffer& operator=(const DipOffer&) = delete;

    uint8_t toRegion = 0;
    uint8_t fromRegion = 0;
    uint8_t validity = 0;
    uint8_t status = 0;
    uint32_t sentDay = 0;
    uint32_t sentMinute = 0;
    uint32_t expiryDay = 0;
    uint32_t spare = 0;
    DipOfferHalf offered;
    DipOfferHalf requested;
    uint32_t flags = 0;                   // bit 0 counter-offer, bit 1 at war when sent
    char* message = nullptr;              // owned
    char* textBuffer = nullptr;           // owned
    int32_t textCapacity = 0;
    int32_t textLength = 0;

    // Clears both halves, frees the text and message, clears bit 0 of flags and the expiry.
    void clear();
    // Fills offer from its text form; the text form's reader comes with the offer screen,
    // until then the offer is left as it was.
    static void parseText(const char* text, DipOffer& offer, bool answer);
};

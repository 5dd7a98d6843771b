// The diplomatic offer record.
#include "nation/offers.h"

#include "world/loans.h"

DipOfferHalf::~DipOfferHalf()
{
    for (CLoans* loan : loans)
        delete loan;
}

void DipOfferHalf::clear()
{
    for (uint8_t& t : treaties)
        t = 0;
    hexListMask = 0;
    for (auto& list : hexLists)
        list.clear();
    for (CLoans* loan : loans)
        delete loan;
    loans.clear();
    value = 0;
    halfFlags = (halfFlags & ~1u) | 2u;
    units.clear();
    unitCounts.clear();
    technologies.clear();
    unitDesigns.clear();
}

void DipOffer::clear()
{
    offered.clear();
    requested.clear();
    delete[] textBuffer;
    textBuffer = nullptr;
    delete[] message;
    message = nullptr;
    textCapacity = 0;
    textLength = 0;
    flags &= ~1u;
    expiryDay = 0;
}

void DipOffer::parseText(const char* /*text*/, DipOffer& /*offer*/, bool /*answer*/) {}

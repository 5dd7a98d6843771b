// The world events pass of the world entity and the generated diplomatic offers.
#pragma once
#include <cstdint>
#include <string>

class World;
struct Region;

// Once a day for the world entity: standing warnings, censure and expulsion from the world
// market, the world's favour, aid to members in good standing, and the random events.
void worldEventsPass(World& world, Region& entity);

// The items of an offer the simulation makes of its own accord. Each is left out when 0.
struct GeneratedOffer {
    uint32_t number = 0;                  // the news item's first number
    const uint32_t* units = nullptr;      // unit ids ending with 0, or none
    int32_t technology = 0;
    int32_t unitDesign = 0;
    int32_t treatyOffered = 0;            // a treaty kind 1..127
    bool treatyOfferedInForce = false;    // put in force (else ended)
    int32_t treatyRequested = 0;
    bool treatyRequestedInForce = false;
    float moneyGranted = 0;
    float moneyAsked = 0;
    int32_t product = 0;
    float productAmount = 0;              // units of the product given
    int32_t payments = 0;                 // 0 counts as one payment
};
// The text of the offer from one region to another (open for seven days from today; the
// last day through expiryDay). Nothing is registered or posted.
std::string writeGeneratedOffer(World& world, int from, int to, const GeneratedOffer& offer, uint32_t& expiryDay);
// Builds the offer from one region to another, registers it as sent and posts its text with
// the news template.
void sendGeneratedOffer(World& world, int from, int newsSelector, int to, int newsTemplate, const GeneratedOffer& offer);

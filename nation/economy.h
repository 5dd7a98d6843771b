// What the daily economy passes share: their news templates, posting to the region itself
// and the root helper of their formulas.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>

#include "nation/news.h"

class World;
struct ProductRecord;

constexpr int kNewsShortageSmall = 110;      // a product ran short (up to half the day's use)
constexpr int kNewsShortageLarge = 111;      // a product ran short (more than half)
constexpr int kNewsShortageDetail = 112;     // to the region itself: the numbers of the shortage
constexpr int kNewsPriceCutsDemand = 283;    // a high price setting chokes consumer demand
constexpr int kNewsShortageToAllies = 287;   // to the allies of a region short of a product
constexpr int kNewsLowUnemployment = 292;

inline float fourthRoot(float x) { return std::sqrt(std::sqrt(x)); }

// A quotient whose divisor the data can make 0 (a wealth index, a service quality, a
// population, a base GDP per head): such a term counts as 0 instead of turning the
// region's values infinite.
inline float ratioOrZero(float a, float b) { return b != 0.0f ? a / b : 0.0f; }

// A product's stock once the day's stock pass has added the day's production (it clears a
// stock under 2 units): the most that pass lets the day's export offer hold.
float stockWithDayOutput(const ProductRecord& product);

// A news item to the region about itself.
inline void postOwnNews(World& world, int region, int templateId, const uint32_t (&numbers)[4])
{
    postNewsToRegion(world, region, region, templateId, nullptr, numbers, 0, false);
}

// The bounds every live region's economy keeps: each figure finite, populations, GDP per
// head and the rates inside their ranges. Returns the number of regions checked and
// appends one line per figure out of bounds to problems.
int checkEconomyBounds(const World& world, std::string& problems);

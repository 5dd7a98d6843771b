// The population pass of a region: literacy and crime, births and deaths, contentment with
// the migration it draws, the reserve's volunteers and conscripts, and supply satisfaction.
#include <algorithm>
#include <cmath>

#include "world/world.h"
#include "nation/government.h"
#include "nation/economy.h"
#include "world/region.h"

// Moves a region's people on by one day, mostly by blending old values with small new shares. The
// order matters: literacy and crime come first because births, deaths and the contentment sum H
// read the new values. H then drives the migration flows and, at the end, supply satisfaction.
// Recruitment works on the population after births, deaths and military losses, while the earlier
// rates use the count from the start of the pass. An empty region returns at once with nothing
// changed.
void Region::populationPass(World& world)
{
    const float P = totalPopulation;
    if (P == 0.0f)
        return;
    const float* q = work.socialQuality;
    const float W = wealthIndex;

    // The weights 483, 10, 4, 2 and 1 add up to 500, and 0.002 divides by that, so 96.6% of the
    // old literacy carries over.
    literacy = (literacy * 483.0f + std::sqrt(q[1]) * 10.0f +
                std::sqrt((q[6] + q[5] + q[0] + civapproval + 0.5f) * 0.25f) * 4.0f + researchEfficiency * 2.0f + W) *
               0.002f;
    literacy = std::min(literacy, 1.0f);

    // Poor service feeds crime back into itself: q[5] at 0.25 doubles this term. The test avoids
    // dividing by zero.
    const float crimeFromService = q[5] > 0.0f ? crimerate / std::sqrt(q[5]) : 0.0f;
    crimerate = (crimerate * 76.0f + ratioOrZero(42.0f, W) + ratioOrZero(42.0f, q[5]) * 2.0f + crimeFromService) * 0.0125f;
    crimerate = std::clamp(crimerate, 1.0f, 1000.0f);

    const float e = (1.0f - literacy) * 4.0f + 1.0f;
    const float a = std::max(1.0f - q[1], 0.0f);
    // g is the relative distance from 23000 in either direction, so 11500 and 34500 both give 0.5
    // and raise births equally.
    float g = gdpc * (1.0f / 23000.0f);
    g = gdpc <= 23000.0f ? 1.0f - g : g - 1.0f;
    const float defconF = float(simulated.defcon);
    const float birthRate = std::max((g + defconF * (1.0f / 6.0f) + (q[4] - 0.5f) + a + e) * 10.0f, 2.0f);
    yearlyBirths = birthRate * P * 0.001f;
    float change = yearlyBirths * (1.0f / 365.0f);

    float d = std::max(1.0f - q[0], 0.0f) * 4.0f + e + a;
    if (gdpc < 20000.0f)
        d += 1.0f - gdpc * 0.00005f;
    // A crime rate of 30 is neutral here; 60 adds 1 to d.
    d += crimerate * (1.0f / 30.0f) - 1.0f;
    // The floor keeps the square root's argument positive. At d = 1 the yearly rate is 10 deaths
    // per thousand.
    d = std::max(d, 0.1f);
    yearlyDeaths = std::sqrt(d) * 10.0f * P * 0.001f;
    // Military losses are already a daily figure, so they are not divided by 365.
    change -= yearlyDeaths * (1.0f / 365.0f) + work.dayMilitaryLosses;

    // A whole number; in 64 bits, so that no map's hex size can overflow it.
    const int64_t hexSize = world.header.mapScale;
    // The added 1 keeps the area above zero for a region without land, because the density term
    // divides by it.
    const int64_t area = int64_t(landHexCount) * hexSize * hexSize + 1;
    const float areaF = float(area);

    const float burden = blockAverage(1);
    const float* t = simulated.taxRates;
    // Each term is measured from a neutral point: a tax sum of 0.7, a burden of 0.4, unemployment
    // of 0.08 and a crime rate of 30 each contribute zero.
    float H = (1.0f - (t[0] + t[1]) * 1.4285715f) + (1.0f - burden * 2.5f) * 2.0f + (worldintegrity - 0.5f) * 2.0f +
              (milapproval - 0.5f) +
              ((0.08f - unemployment) * 6.0f + (std::sqrt(W) - 1.0f) +
               (std::sqrt(ratioOrZero(gdpc, work.initialGdpc)) - 1.0f) * 4.0f + (1.0f - crimerate * (1.0f / 30.0f)) * 0.5f +
               (literacy - 0.9f) * (1.0f / 3.0f) + (tourismrating - 0.65f) * 0.5f + (envrating - 0.65f) * 0.5f +
               (supplySatisfaction - 0.65f) * 2.0f + (generalRatings[1] - 0.65f) +
               (1.0f - fourthRoot(P / areaF * (1.0f / 85.0f))) + (generalRatings[0] - 0.65f) +
               (treatyintegrity - 0.65f) * (1.0f / 3.0f) - (defconF - 1.0f) * 0.5f) +
              govTypeFactor(govtype, 8);
    for (int i = 0; i < 8; ++i)
        H += (q[i] - 0.75f) * 2.0f;

    // Between -20 and 20 both flows respond to H. At H = 0 each fourth power is 160000, which adds
    // 0.5% of P; at H = 20 the inflow share reaches 8% and the outflow share is zero.
    const float up = std::max(H + 20.0f, 0.0f), down = std::min(H - 20.0f, 0.0f);
    const float up2 = up * up, down2 = down * down;
    migrantInflow = areaF * 0.01f + up2 * up2 * P * 3.125e-8f;
    const float damping = simulated.taxRates[9];
    if (damping > 500.0f)
        migrantInflow *= std::sqrt(500.0f / damping);
    migrantOutflow = areaF * 0.002f + down2 * down2 * P * 3.125e-8f;

    // The two migration flows are only stored, not added here.
    totalPopulation += change;
    civilianPopulation += change;

    work.volunteers = work.conscripts = 0;
    const float x = totalPopulation * 0.1f - (popminreserve + armyInUnits);
    if (x <= 0.0f) {
        // With reserve and army at a tenth of the population or more, nobody is recruited and the
        // reserve shrinks by 1% a pass, after a cap that cannot go below zero.
        popminreserve = std::min(popminreserve, std::max((totalPopulation - armyInUnits) * 0.5f - 17.0f, 0.0f)) * 0.99f;
    } else {
        const float m = std::min(x * 0.1f, totalPopulation * 0.1f);
        float k = 1.0f;
        if (popminreserve > 25000.0f) {
            // Recruitment fades with the square of the reserve's size: 50000 gives a quarter.
            const float r = 25000.0f / popminreserve;
            k = r * r;
        }
        const float salary = simulated.milspendsalary;
        const float s1 = salary <= 1.0f ? salary : std::sqrt(salary);
        const float factor = govTypeFactor(govtype, 9);
        // This is a yearly figure, of which one day's part joins the reserve. No unemployment or
        // no salary means no volunteers.
        work.volunteers = unemployment * 16.666668f * civapproval * s1 * (defconF + 1.0f) * factor * milapproval * k * m * 0.1f;
        popminreserve += work.volunteers * (1.0f / 365.0f);
        // A set bit turns conscription on. The 0.1 added to a low salary lets it draw people even
        // without pay.
        if (simulated.flags & kBlockConscription) {
            const float s2 = salary <= 1.0f ? salary + 0.1f : std::sqrt(salary);
            work.conscripts = std::sqrt(unemployment * 12.5f) * std::sqrt(s2 * civapproval * milapproval) *
                              (defconF + 1.0f) * factor * k * m;
            popminreserve += work.conscripts * (1.0f / 365.0f);
        }
    }

    float s = 0;
    for (int i = 0; i < 8; ++i)
        s += q[i] - 0.3f;
    const float sPrime = s > 0.0f ? s * 0.125f : 0.0f;
    const float w = (simulated.flags & kBlockConscription) ? 0.95f : 1.0f;
    // At H = 0 without conscription the weights are 39 old to 1 new, so satisfaction drifts toward
    // sPrime; conscription lowers the old weight to 38.95.
    supplySatisfaction = (((H * 0.01f + 1.0f) * 2.0f + w + 36.0f) * supplySatisfaction + sPrime) * 0.025f;
}

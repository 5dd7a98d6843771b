// The government-type factor table and the preparedness cost.
#include "nation/government.h"

// Looks up how a government type scales a figure, with 1 as the neutral factor, and prices
// preparedness by defcon.
const float kGovTypeFactors[6][11] = {
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f},
    {1.0f, 1.0f, 1.0f, 0.4f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f},
    {1.0f, 1.0f, 1.0f, 1.5f, 1.5f, 1.0f, 1.0f, 1.0f, -1.0f, 1.2f, 0.0f},
    {0.5f, 0.7f, 0.8f, 1.5f, 2.0f, 0.5f, 0.5f, 0.5f, -2.0f, 1.5f, 0.0f},
    {0.7f, 0.9f, 0.9f, 2.0f, 1.4f, 0.5f, 1.0f, 0.7f, -2.0f, 2.0f, 0.0f},
    {1.0f, 1.0f, 1.0f, 1.5f, 1.5f, 1.0f, 1.0f, 1.0f, -1.0f, 1.2f, 0.0f},
};

float govTypeFactor(int govtype, int column)
{
    if (govtype < 0 || govtype > 5 || column < 0 || column > 10)
        return 1.0f;
    return kGovTypeFactors[govtype][column];
}

float preparednessCost(float spendingSum, float factor, int32_t defcon)
{
    const float d = float(defcon);
    // The cost grows with the square of defcon: a spending sum of 100 at factor 1 costs 40 at
    // defcon 2 and 160 at defcon 4.
    return ((spendingSum * factor) * (d * d)) * 0.1f;
}

// Government types: the factor table by government type and the preparedness cost.
#pragma once
#include <cstdint>

// Government-type factors: 6 rows by govtype, 11 columns (7: preparedness, 1: price).
extern const float kGovTypeFactors[6][11];
// The factor of a government type and column; 1 outside the table.
float govTypeFactor(int govtype, int column);

// A block's preparedness cost: ((military spending sum x factor) x defcon squared) x 0.1.
float preparednessCost(float spendingSum, float factor, int32_t defcon);

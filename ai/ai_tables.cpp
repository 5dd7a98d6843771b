// The computer player's data tables.
#include "ai/ai_tables.h"

BuildSequenceRow gBuildSequence[kBuildSequenceRows]{};
WeightingRow gUnitWeighting[kWeightingRows]{};
WeightingRow gMissileWeighting[kWeightingRows]{};
AiResponseRow gAiResponse[kAiResponseRows]{};

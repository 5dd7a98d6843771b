// The training levels.
#include "military/training.h"

#include <cstring>

TrainingLevel gTrainingLevels[kTrainingLevels]{};

// Frees the texts before the memset, which would otherwise wipe the handles needed to free them.
void releaseTrainingLevels()
{
    for (TrainingLevel& t : gTrainingLevels) {
        freeRecordText(t.name);
        freeRecordText(t.description);
    }
    std::memset(gTrainingLevels, 0, sizeof gTrainingLevels);
}

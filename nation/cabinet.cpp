// The cabinet tables.
#include "nation/cabinet.h"

#include <cstring>

// Holds the cabinet priority and concern tables, zeroed at start, and releases the texts their
// entries own.
CabinetPriority gCabinetPriorities[kCabinetPosts][kCabinetEntries]{};
CabinetConcern gCabinetConcerns[kCabinetPosts][kCabinetEntries]{};

void releaseCabinetTables()
{
    for (int p = 0; p < kCabinetPosts; ++p)
        for (int e = 0; e < kCabinetEntries; ++e) {
            freeRecordText(gCabinetPriorities[p][e].name);
            freeRecordText(gCabinetPriorities[p][e].description);
            freeRecordText(gCabinetConcerns[p][e].name);
        }
    // Wiped only after the frees, since this erases the handles; a repeated call then meets zeroed
    // records.
    std::memset(gCabinetPriorities, 0, sizeof gCabinetPriorities);
    std::memset(gCabinetConcerns, 0, sizeof gCabinetConcerns);
}

// Research commands. The research queues are not built yet: no project exists, and these
// change nothing (the commands that call them still count).
#include "nation/research_queue.h"

CResearchList* findResearchById(World&, uint32_t) { return nullptr; }
void createResearchProject(World&, Region&, uint32_t, uint32_t, uint32_t, uint32_t) {}
void confirmResearchProject(World&, uint32_t) {}
void alterResearchCommand(World&, Region&, int, uint32_t, int) {}

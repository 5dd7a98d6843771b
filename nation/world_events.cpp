// World events and generated offers (filled in with world events and diplomacy).
#include "nation/world_events.h"

void worldEventsPass(World&, Region&) {}
void sendGeneratedOffer(int from, int newsSelector, int to, int newsTemplate, const GeneratedOffer& offer) {}

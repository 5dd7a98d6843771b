// Diplomacy commands run by the executor for region R (flag 0 immediate, 1 simulated):
// war, surrender, contested hexes, the loans a region pays to another and accepted offers.
#pragma once
#include <cstdint>

#include "world/commands.h"

class World;
struct Region;

void declareWarCommand(World& world, Region& region, int flag, uint32_t other);
// Surrender of the region to another. With merge the other region takes the region's
// treasury, reserve and stocks (and with knowledge its designs and technologies).
void diplomaticActionCommand(World& world, Region& region, int flag, uint32_t other, bool merge = false,
                             bool knowledge = false);
// A contested hex between the region and another.
void regionEventCommandB9(World& world, Region& region, int flag, uint32_t hex, uint32_t other);
// Cancels the loans the region pays to another.
void cancelLoansFromCommand(World& world, Region& region, int flag, uint32_t other);
// Accepts the offer of the offering region (simulated run only); the offer text is the
// command's block, ending with its terminator.
void executeDipOfferCommand(World& world, Region& region, uint32_t commandId, uint32_t offering, CommandData& text);

// The chat line that announces a surrender; the session fills it, a headless run has none.
using SurrenderChatOutlet = void (*)(int region, int to);
void setSurrenderChatOutlet(SurrenderChatOutlet outlet);

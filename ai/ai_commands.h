// The commands of the computer players: one builder for the common header and one issue
// call, which always sends to the peers.
#pragma once
#include <cstdint>

#include "world/commands.h"

class World;

constexpr int kAiOfferTemplate = 400;      // the mail of an offer
constexpr int kAiCounterOfferTemplate = 405;

// A zero-filled command of a type for the acting region, with three word arguments.
GameCommand aiCommand(const World& world, int region, uint32_t type, uint32_t a0 = 0, uint32_t a1 = 0,
                      uint32_t a2 = 0);
// Issues a computer player's command with the send flag set (and its attached block).
void issueAiCommand(World& world, const GameCommand& command, CommandData data = {});

struct GeneratedOffer;

// Sends an offer text from one region to another: its register entry travels as command
// 0xb2 (so every peer registers it), and the mail with the text is posted with the template.
void postAiOffer(World& world, int from, int to, int newsTemplate, const char* text, uint32_t expiryDay,
                 uint32_t number = 0);
// Sends an offer of the simulation's generated kind (news template 400).
void sendAiOffer(World& world, int from, int to, const GeneratedOffer& offer);

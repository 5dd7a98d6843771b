// The computer players' command builder and issue call.
#include "ai/ai_commands.h"

#include <string>

#include "nation/news.h"
#include "nation/offers.h"
#include "nation/world_events.h"

// Fills in the commands that computer players send and hands them to the shared issue call; an
// offer goes out as a command with its text's hash and as a news item with the text.
GameCommand aiCommand(const World& world, int region, uint32_t type, uint32_t a0, uint32_t a1, uint32_t a2)
{
    GameCommand cmd{};
    initCommandHeader(world, cmd, type);
    cmd.region = uint8_t(region);
    cmd.a0 = a0;
    cmd.a1 = a1;
    cmd.a2 = a2;
    return cmd;
}

void issueAiCommand(World& world, const GameCommand& command, CommandData data)
{
    issueCommand(world, command, true, std::move(data));
}

void postAiOffer(World& world, int from, int to, int newsTemplate, const char* text, uint32_t expiryDay,
                 uint32_t number)
{
    // The command carries a hash, not the text, so both calls here must use the same string.
    issueAiCommand(world, aiCommand(world, from, 0xB2, uint32_t(to), dipOfferTextHash(text), expiryDay));
    const uint32_t numbers[4] = {number, 0, 0, 0};
    createNewsItem(world, to, true, newsTemplate, from, text, numbers, 0, 0);
}

void sendAiOffer(World& world, int from, int to, const GeneratedOffer& offer)
{
    uint32_t expiryDay = 0;
    // Takes expiryDay by reference, so it has to run before the post.
    const std::string text = writeGeneratedOffer(world, from, to, offer, expiryDay);
    postAiOffer(world, from, to, kAiOfferTemplate, text.c_str(), expiryDay, offer.number);
}

// Chat messages: a line from a player's slot to a set of recipients.
#pragma once
#include <cstdint>
#include <string>

#include "core/lists.h"

class CChatMsg : public CLListItem {
public:
    // recipients: -1 every player, 0 only the sender's own slot.
    CChatMsg(uint32_t senderSlot, const char* text, int32_t recipients)
        : senderSlot(senderSlot), recipients(recipients), text(text ? text : "") {}

    // Empties the chat list; the caller holds the world's chat lock.
    static void clearList();

    uint32_t senderSlot;
    int32_t recipients;
    std::string text;
};

// Sends the message to its recipients (shown locally outside a network game).
void sendChat(CChatMsg& message);

// The network object's send call; the peer session itself is not built yet.
#include "net/net_stage.h"
#include "net/chat.h"
#include "world/settings.h"

#include <cstring>

NetStage gNetStage;

void NetStage::sendChatNotice(const char* line)
{
    CChatMsg notice(localSlot, line, -1);
    sendChat(notice);
}

HRESULT NetStage::sendTo(const void* message, uint32_t recipient, bool loopBack, uint32_t payloadLength,
                         const void* payload) {
    if (!sessionActive || !message) return E_FAIL;
    uint32_t size = 0;
    std::memcpy(&size, static_cast<const uint8_t*>(message) + 4, sizeof(size));
    if (transport_)
        transport_(static_cast<const uint8_t*>(message), size, recipient, loopBack,
                   static_cast<const uint8_t*>(payload), payload ? payloadLength : 0);
    return S_OK;
}

void NetStage::resetPlayerSlots(PlayerSlot (&slots)[kPlayerSlotCount], uint32_t slot)
{
    if (slot >= static_cast<uint32_t>(kPlayerSlotCount))
        slot = 0;
    for (PlayerSlot& row : slots)
        row = PlayerSlot{.playerId = kNoPlayerId};
    localSlot = slot;
    PlayerSlot& own = slots[slot];
    own.state = kSlotPerson;
    own.ready = 0;
    own.playerId = 0;   // this computer's own player, before its id is known
    const std::string& name = gNetworkSettings.playerName;
    std::memcpy(own.name, name.data(), std::min(name.size(), sizeof own.name - 1));
}

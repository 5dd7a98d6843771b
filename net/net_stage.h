// The network object: the session flags the core reads and the one call that sends a
// message to the peers. Until the peer session is built nothing leaves the machine; a
// transport can be attached to see what would be sent.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "world/peer_session.h"
#include "world/player_slots.h"
#include "platform/types.h"

// A host answering the search: its address, the tick of its last reply and whether it
// still counts as there.
struct HostEntry {
    std::string address;
    uint32_t lastReply = 0;
    bool live = false;
};

class NetStage : public PeerSession {
public:
    // What leaves the machine: the message record (its size is its second 32-bit word),
    // the recipient (0 = every player), the loop-back flag and the payload after it.
    using Transport = std::function<void(const uint8_t* message, uint32_t messageSize, uint32_t recipient,
                                         bool loopBack, const uint8_t* payload, uint32_t payloadLength)>;

    // Sends with guaranteed delivery; E_FAIL when no session is active.
    HRESULT sendTo(const void* message, uint32_t recipient, bool loopBack, uint32_t payloadLength,
                   const void* payload) override;
    void sendChatNotice(const char* line) override;

    // The host clears the ready state of slots 1 to 31 (the lobby is not built yet).
    void clearAllReady() {}

    // Clears the slot table and puts the local player, as a person and not ready, into the
    // given slot, which becomes the local slot (a slot outside the table becomes 0).
    void resetPlayerSlots(PlayerSlot (&slots)[kPlayerSlotCount], uint32_t slot);

    void setTransport(Transport transport) { transport_ = std::move(transport); }

    std::string connectHostName;   // the "hostname" part of the address to join

    // Session set-up and tear-down. Until the peer session exists nothing is hosted,
    // found or joined: hosting and joining fail.
    HRESULT init(int withLobby);
    void prepare();
    HRESULT host();
    HRESULT startHostEnumeration();
    HRESULT connect(const HostEntry& entry);
    void closeSession();           // the host accepts no more players
    void close();                  // ends the session and releases the peer
    bool hasPeerOrSession() const { return peerCreated || sessionActive; }
    bool peerCreated = false;

private:
    Transport transport_;
};

extern NetStage gNetStage;

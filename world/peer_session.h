// What the model and the simulation know of the peer session: this machine's role and
// slot, and the calls that send a message or a chat notice to the peers. The network
// object is one; a program without it (headless, single player) has a plain one that has
// no session and sends nothing.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/threads.h"
#include "platform/types.h"

constexpr uint32_t kNetSetupApplied = 0x8;   // a set-up from the host was applied

class PeerSession {
public:
    PeerSession() = default;
    virtual ~PeerSession() = default;
    PeerSession(const PeerSession&) = delete;
    PeerSession& operator=(const PeerSession&) = delete;

    bool isHost = false;
    // Both change on the network thread (the session ends, the host gives a slot) while the
    // interface, simulation and runner threads read them.
    std::atomic<bool> sessionActive{false};
    std::atomic<uint32_t> localSlot{0};
    uint32_t hostPlayer = 0;
    uint32_t stateFlags = 0;   // kNet* bits

    // Sends with guaranteed delivery: the message record (its size is its second 32-bit
    // word) to the recipient (0 = every player), then the payload; E_FAIL when no session
    // is active.
    virtual HRESULT sendTo(const void* message, uint32_t recipient, bool loopBack, uint32_t payloadLength,
                           const void* payload) { return E_FAIL; }
    // A chat line from the local slot to every player.
    virtual void sendChatNotice(const char* line) {}
    // The lock of the player-slot table, which the network thread changes while players
    // come and go; none without a session object.
    virtual plat::CriticalSection* slotTableLock() { return nullptr; }

    // Set whenever what the lag wait reads changes (a player's acknowledged minute, a player
    // seated or gone, the session's end), so that a simulation waiting for the others sleeps
    // until then and goes on at once. Auto-reset: the simulation thread is its one waiter.
    plat::Event& playersMoved() { return playersMoved_; }
    void notePlayersMoved() { playersMoved_.set(); }

private:
    plat::Event playersMoved_{false};
};

// The peer session in force: the network object once it has installed itself, else a
// plain one of this layer's own.
PeerSession& peerSession();
void installPeerSession(PeerSession* session);

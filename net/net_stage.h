// The network object: sending messages to the peers and the session's own flags.
#pragma once
#include <cstdint>
#include "platform/types.h"

class NetStage {
public:
    bool isHost = false;
    bool sessionActive = false;
    uint32_t localSlot = 0;      // the local player's slot index

    // Sends a message record (header, then payload) to one player or to all (0), with
    // loop-back when asked. E_FAIL when no session is active.
    HRESULT sendTo(const void* message, uint32_t recipient, bool loopBack, uint32_t payloadLength,
                   const void* payload);
};

NetStage& theNetStage();

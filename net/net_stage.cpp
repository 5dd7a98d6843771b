// The network object's send call; the peer session itself is not built yet.
#include "net/net_stage.h"

#include <cstring>

NetStage gNetStage;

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

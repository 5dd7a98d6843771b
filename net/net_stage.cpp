// The network object; the session transport is filled in with multiplayer.
#include "net/net_stage.h"

NetStage& theNetStage()
{
    static NetStage stage;
    return stage;
}

HRESULT NetStage::sendTo(const void* message, uint32_t recipient, bool loopBack, uint32_t payloadLength,
                         const void* payload)
{
    return E_FAIL;
}

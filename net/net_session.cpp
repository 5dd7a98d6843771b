// The network object's session set-up and tear-down. The peer session is not built yet:
// nothing is hosted, found or joined, and the calls report that.
#include "net/net_stage.h"
#include "net/host_search.h"

HostSearch gHostSearch;

HRESULT NetStage::init(int)
{
    peerCreated = true;
    return S_OK;
}

void NetStage::prepare()
{
    const plat::Lock hold(gHostSearch.lock);
    gHostSearch.hosts.clear();
}

HRESULT NetStage::host() { return E_FAIL; }

HRESULT NetStage::startHostEnumeration() { return S_OK; }

HRESULT NetStage::connect(const HostEntry&) { return E_FAIL; }

void NetStage::closeSession() {}

void NetStage::close()
{
    sessionActive = false;
    isHost = false;
    peerCreated = false;
    const plat::Lock hold(gHostSearch.lock);
    gHostSearch.hosts.clear();
}

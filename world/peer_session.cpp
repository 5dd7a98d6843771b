// The peer session in force.
#include "world/peer_session.h"

#include <atomic>

namespace {
std::atomic<PeerSession*> gInstalled{nullptr};
}

// Null brings the plain session back. The pointer is borrowed: a replaced session is not deleted
// here.
void installPeerSession(PeerSession* session) { gInstalled = session; }

PeerSession& peerSession()
{
    if (PeerSession* installed = gInstalled.load())
        return *installed;
    static PeerSession plain;
    return plain;
}

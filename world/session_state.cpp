// The session's shared state and the one in force.
#include "world/session_state.h"

#include "platform/messages.h"

namespace {
std::atomic<SessionState*> gInstalled{nullptr};
}

void SessionState::setSessionThreadsRunning(bool run)
{
    // Until a session start has made the event there is nothing to set or reset, so the change is
    // ignored.
    if (simRun == nullptr) return;
    if (run)
        simRun->set();
    else
        simRun->reset();
}

void installSessionState(SessionState* state) { gInstalled = state; }

SessionState& sessionState()
{
    if (SessionState* installed = gInstalled.load())
        return *installed;
    // Built on the first call made with nothing installed; values set here do not move to a state
    // installed later.
    static SessionState plain;
    return plain;
}

void postEventNotice(uintptr_t code) { plat::postMessage(kMsgEventPopup, code, 0, plat::Delivery::kept); }

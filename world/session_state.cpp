// The session's shared state and the one in force.
#include "world/session_state.h"

namespace {
std::atomic<SessionState*> gInstalled{nullptr};
}

void SessionState::setSessionThreadsRunning(bool run)
{
    for (plat::Event* event : {simRun.get(), aiRun.get()}) {
        if (event == nullptr) continue;
        if (run)
            event->set();
        else
            event->reset();
    }
}

void installSessionState(SessionState* state) { gInstalled = state; }

SessionState& sessionState()
{
    if (SessionState* installed = gInstalled.load())
        return *installed;
    static SessionState plain;
    return plain;
}

// The computer player's thread procedure.
#include "ai/ai_thread.h"

#include "platform/floatmode.h"

uint32_t aiThreadProc(plat::Event& stop, plat::Event& run, int region) {
    plat::forceFloatMode();
    for (;;) {
        // Index 0 is the stop event: it is chosen when both are set.
        if (plat::waitAny({&stop, &run}) == 0) return kAiThreadExitCode;
        runComputerPlayerRound(region);
        if (stop.wait(kAiRoundPauseMs)) return kAiThreadExitCode;
    }
}

void runComputerPlayerRound(int) {
    // The decision passes read the world and issue game commands; none exist yet.
}

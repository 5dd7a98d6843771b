// The game application object: the session's mode flags and the events and handles of
// the session threads (simulation, computer players).
#pragma once
#include <cstdint>
#include "platform/threads.h"

constexpr int kComputerPlayerThreads = 256;

struct GameApp {
    uint32_t mode = 0;             // 0 map editor, 1 menus and lobby, 2 game running
    uint32_t networkMode = 0;      // 0 none, 1 host, 2 client
    uint32_t networkActive = 0;    // non-zero while a network session is active
    uint32_t mapEditor = 0;
    uint32_t loading = 0;
    uint32_t gameType = 0;         // 0 single scenario, 1 campaign, 2 network host, 3 client
    uint32_t fullRefresh = 0;      // the screens redraw everything on their next frame

    // Simulation thread: quit wins over run; both reset by hand.
    plat::Event simQuitEvent{true};
    plat::Event simRunEvent{true};
    plat::Thread simThread;

    // Computer players: one thread per region index, all released by the run event.
    plat::Event aiStopEvent{true};
    plat::Event aiRunEvent{true};
    plat::Thread aiThreads[kComputerPlayerThreads];
};

// The one application object of the program.
GameApp& theGameApp();

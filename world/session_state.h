// The session's shared state: what every layer may read of the running program (its mode,
// the network mode, the paused flag, the refresh request) and the session threads with the
// events they wait on. The game application object of the interface is one of these; a
// headless run without it uses a plain one.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/threads.h"

constexpr uint32_t kAppMapEditor = 0;
constexpr uint32_t kAppMenus = 1;
constexpr uint32_t kAppGameRunning = 2;

constexpr uint32_t kNetworkNone = 0;
constexpr uint32_t kNetworkHost = 1;
constexpr uint32_t kNetworkClient = 2;

// Bits of the screens' shared flag word.
constexpr uint32_t kScreenPaused = 0x10;   // the game is paused

struct SessionState {
    SessionState() = default;
    virtual ~SessionState() = default;
    SessionState(const SessionState&) = delete;
    SessionState& operator=(const SessionState&) = delete;

    std::atomic<uint32_t> mode{kAppMenus};   // kApp* values; the map is drawn in 0 and 2
    uint32_t networkMode = kNetworkNone;     // from the command line: kNetwork* values
    std::atomic<uint32_t> networkActive{0};  // non-zero while a network session is active
    bool mapEditor = false;
    uint32_t loading = 0;                    // 1 while a game is being loaded
    uint32_t gameType = 0;                   // 0 scenario, 1 campaign, 2 host, 3 client
    uint8_t scenarioSource = 0;
    std::atomic<bool> speedChangeLock{false};  // while set, the game speed does not change
    std::atomic<uint32_t> screenFlags{0};    // the screens' shared flag word: kScreen* bits
    std::atomic<bool> fullRefresh{false};    // every panel refreshes on the next frame
    std::atomic<bool> newMail{false};
    int32_t viewValues[4] = {};

    // The session threads and their events (manual reset), made by the session start and
    // released by the session stop once every thread has ended.
    std::unique_ptr<plat::Event> simQuit;
    std::unique_ptr<plat::Event> simRun;
    std::unique_ptr<plat::Thread> simThread;
    std::unique_ptr<plat::Thread> imageryThread;

    // Asks every panel to refresh on the next frame (any thread).
    void requestRefresh() { fullRefresh = true; }
    // The game-speed change: a running speed sets the simulation's run event, a speed of 0
    // resets it.
    void setSessionThreadsRunning(bool run);
};

// The session state in force: the interface's game application object once it has
// installed itself, else a plain one of this layer's own (a headless program).
SessionState& sessionState();
void installSessionState(SessionState* state);

// The program's own window messages, posted from any thread.
constexpr uint32_t kMsgApp = 0x8000;                // network notices, code in wParam
constexpr uint32_t kMsgSystemCommands = 0x8001;     // drain the system-command queue
constexpr uint32_t kMsgEventPopup = 0x8002;         // simulation notices, code in wParam

// A notice of the simulation (kMsgEventPopup): never dropped, however full the window's queue
// (the end of a game opens its popup, and the headless game counts the days by them).
void postEventNotice(uintptr_t code);

// Codes of kMsgApp.
constexpr uintptr_t kAppPlayerJoined = 3;
constexpr uintptr_t kAppChatArrived = 4;
constexpr uintptr_t kAppSetupArrived = 5;
constexpr uintptr_t kAppSlotsChanged = 6;
constexpr uintptr_t kAppHostFound = 7;
constexpr uintptr_t kAppConnected = 8;
constexpr uintptr_t kAppRegionAsked = 9;   // host: a player asks for a region (value: slot << 8 | region)
constexpr uintptr_t kAppPlayerLeft = 0x8001;
constexpr uintptr_t kAppSessionEnded = 0x8002;

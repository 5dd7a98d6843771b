// The program's frame: start-up and shutdown in their order, the main loop that
// alternates window messages and frames, and the window procedure that turns the
// program's own messages into work on the user-interface thread.
#pragma once
#include "world/session_state.h"
#include <cstdint>
#include <string>
#include <vector>

#include "world/game_outcome.h"
#include "platform/types.h"

struct RegistrySettings;
struct LaunchOptions;


// Codes of kMsgEventPopup.
constexpr uintptr_t kEventTurnDone = 1;
constexpr uintptr_t kEventDayDone = 2;
constexpr uintptr_t kEventOpenMail = 3;
// kEventElection, kEventLost and kEventWon are with the game outcomes.

// The window timer that drives the screens' 250 ms work.
constexpr uint32_t kShellTimerId = 1;
constexpr uint32_t kShellTimerMs = 250;

// The whole run: start-up, main loop, shutdown (again while the restart flag is set).
// Returns the exit code; 3 (with a message) when the game window cannot be opened.
int runProgram(const std::vector<std::string>& args);

// Sets up the services in their order; E_FAIL when the display cannot start.
HRESULT initShell(const RegistrySettings& settings);
// Shows the start or, in the map editor, starts the editing session.
void startShell(const RegistrySettings& settings, const LaunchOptions& launch);
// Stops the services in their order.
void shutdownShell(const RegistrySettings& settings);

// Reads the screens' translations of the language (LocalText-GUI and LocalText-START, each
// a GUITRANS section of text pairs); a missing file, or one without that section, is logged
// and the screens keep their own texts. Nothing else in them is read: another section and an
// include are passed over with a log line. Returns how many files were read.
int readScreenTranslations();
// Builds the font table from the localised font database.
void loadFontTable();
// The start-up pictures; always 0.
int showSplash();
// Starts the intro music looping; always 0.
int playIntroMusic();

// The shortest time between two frames where presenting does not wait for the display.
constexpr uint32_t kFrameCapMs = 16;

// Runs until WM_QUIT; returns its wParam.
int runMainLoop();

// The window procedure of the main window.
intptr_t mainWndProc(uint32_t message, uintptr_t wParam, intptr_t lParam);

// The window timer: WM_TIMER with the id every period while it is set.
void setWindowTimer(uint32_t id, uint32_t periodMs);
void killWindowTimer(uint32_t id);
// Posts WM_TIMER when the timer is due; the ms until the next one is due (kInfinite for none).
uint32_t pollWindowTimer();

struct GameApp;

// On the window timer: a joining client in the lobby repeats its request for the session's
// state every 500 ms until the host's set-up has been applied.
void repeatStateRequest(GameApp& game);

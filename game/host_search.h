// The network session a game started from the command line asks for: hosting at once, or the
// search for the host to join. While it searches, a popup says at which address it looks and
// how long it goes on looking; the person may end the search (and the program) at any moment,
// and a search, join or hosting that fails ends the run with its words in a message box.
#pragma once
#include <cstdint>

#include "platform/clock.h"

class World;
struct GameApp;

// How long a client started from the command line looks for a host, and how often it
// looks at the hosts found (the search's own window timer).
constexpr uint32_t kHostSearchMs = 60000;
constexpr uint32_t kHostSearchPollMs = 100;
constexpr uint32_t kHostSearchTimerId = 2;

// How long a joiner has looked for its host, in this process's own running time: a look that
// comes late (the process was stopped, swapped out or starved of a core) leaves out the time it
// did not run, as the scripted waits and the transport's watch of a silent player do. After
// such a hold-up the search goes on for at least kHostSearchGraceMs, so that the network thread
// asks the host again and reads its answer before the search may end: a host that was up all
// along is found. The game program's search and the headless runner's joiner keep one each.
class HostSearchTime {
public:
    static constexpr uint32_t kHostSearchGraceMs = 2000;
    explicit HostSearchTime(uint32_t limitMs = kHostSearchMs);
    // At each look at the hosts found (a tenth of a second apart or less while the process runs).
    void look();
    uint32_t limitMs() const { return limitMs_; }
    // The search's own time as of the last look, and the whole seconds left of it (rounded up:
    // the limit shows until a second has passed).
    uint32_t spentMs() const { return lastLook_ - started_; }
    int secondsLeft() const;
    // The limit has been spent, and the search has run long enough since its last hold-up.
    bool over() const;

private:
    uint32_t limitMs_;
    plat::OwnStallWatch ownStall_;
    uint32_t started_ = 0;
    uint32_t lastLook_ = 0;
    bool heldUp_ = false;
    uint32_t heldUpAt_ = 0;   // the look that found the last hold-up
};

// Hosts or joins as the command line asked. A host shows the lobby at once; a client starts
// its search and returns, the search going on at its timer (pollHostSearch). A run whose
// hosting fails ends (failStart).
void startCommandLineSession(World& world, GameApp& app, uint32_t searchMs = kHostSearchMs);

// Whether a client's search for its host is under way.
bool hostSearchRunning();

// At the search's timer: joins a host that answered and shows the lobby, ends the run when
// the join is refused or no host answered in time, and otherwise brings the popup's time up
// to date.
void pollHostSearch(World& world, GameApp& app);

// The person ends the search (Escape, the window's close, an interrupt): it stops at once,
// with a line that says so on the terminal; the caller closes the window. Nothing when no
// search is under way.
void stopHostSearch();

// A game run without a window, for tests and measurements: a scenario started through the
// normal session start with every region led by a computer player, run for a number of
// days on the simulation thread, then stopped.
#pragma once
#include <cstdint>
#include <string>

struct HeadlessOptions {
    std::string scenario = "Sixteen Realms";
    int days = 10;
    int speedLevel = 6;
    bool computerPlayers = true;     // false: the computer-player threads are stopped at once
    uint32_t stallMs = 60000;        // no day finished for this long: the run fails
};

struct HeadlessResult {
    bool ok = false;
    std::string error;
    int daysRun = 0;
    uint64_t stateHash = 0;
    double secondsPerDay = 0.0;
    double endOfTurnSeconds = 0.0;   // wall time from each day's end to the end of its turn
};

// Runs the game; the world stays loaded (for the report) until the next run.
HeadlessResult runHeadlessGame(const HeadlessOptions& options);

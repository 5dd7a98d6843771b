// How a run of the game program ends when it cannot do what it was started for (no display,
// no host to join, a refused join): one line on standard error that says why, and the exit
// status the run returns once its window is closed.
#pragma once
#include <string>

// Exit statuses of the game program.
constexpr int kExitBadCommandLine = 2;
constexpr int kExitNoWindow = 3;
constexpr int kExitNoSession = 4;

// Prints "dunmark: <message>" on standard error, remembers the status (the first one counts)
// and asks the window to close.
void failRun(int status, const std::string& message);
// The status failRun remembered; 0 when the run did not fail.
int runFailureStatus();
// Forgets the failure (a restart begins clean).
void clearRunFailure();

// Prints where the program wrote a saved game or its session log (the file notice).
void printFileWritten(const char* what, const std::string& path);

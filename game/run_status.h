// How a run of the game program ends when it cannot do what it was started for (no display,
// no game folder, no host to join, a refused join): one line on standard error that says why,
// and the exit status the run returns once its window is closed.
#pragma once
#include <string>

// Exit statuses of the game program.
constexpr int kExitBadCommandLine = 2;
constexpr int kExitNoWindow = 3;
constexpr int kExitNoSession = 4;
constexpr int kExitNoGameFolder = 5;

// Prints "dunmark: <message>" on standard error, remembers the status (the first one counts)
// and asks the window to close.
void failRun(int status, const std::string& message);
// As failRun, for a start the person may have made from a desktop, where no terminal shows the
// line: once the window has closed, tellRunFailure shows the same words in a message box.
void failStart(int status, const std::string& message);
// Prints "dunmark: <message>" on standard error and shows the message in a message box where
// there is a display to show it on; waits until the box is closed.
void tellStartFailure(const std::string& message);
// Shows the message of failStart in a message box, once the window has closed; nothing when
// the run did not fail so.
void tellRunFailure();
// The status failRun remembered; 0 when the run did not fail.
int runFailureStatus();
// Forgets the failure (a restart begins clean).
void clearRunFailure();

// Prints where the program wrote a saved game or its session log (the file notice).
void printFileWritten(const char* what, const std::string& path);

// The debug trace ("DK: ") and the session log file ("DKLOG: ").
#pragma once
#include "core/app_window.h"

#include <string>
#include <vector>

// Formats into a 2048-byte buffer after "DK: " (longer texts are cut) and hands it to the
// trace sink. No line break is added. The format must be the program's own text.
void debugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Closes the log file (writeLog opens it again when it writes: created anew while the record's
// start-fresh flag is set, else appended to; the flag is cleared either way).
void closeLogFile(AppWindow& app);

// Starts a session log: at the first of the paths that no other copy of the program on this
// machine holds, held from now until the next session log starts, created anew and made the
// record's log file. False, with what the system said, when none can be opened (the record
// then has no log file).
bool startSessionLogFile(AppWindow& app, const std::vector<std::string>& paths, std::string& why);
// Moves the held session log, with what it holds, to the first of the paths no other copy
// holds (it stays where it is when it is there already). False, with why, when it cannot be
// moved: it stays where it was.
bool moveSessionLogFile(AppWindow& app, const std::vector<std::string>& paths, std::string& why);

// When logging is enabled: "DKLOG: " and the formatted text in a 256-byte line (cut to
// fit), written with one write call; opens the file first when needed. Safe from several
// threads: lines never interleave. Failures are ignored. The format must be the
// program's own text.
void writeLog(AppWindow& app, const char* format, ...) __attribute__((format(printf, 2, 3)));
// As writeLog, for what a person must see whether or not a session log is open (a damaged
// data file): while none is open, the line goes to the outlet a program gave for it (the
// game program's: standard error), without the log's prefix; with no outlet it is dropped.
void writeLogOrTell(AppWindow& app, const char* format, ...) __attribute__((format(printf, 2, 3)));
using UnloggedLineOutlet = void (*)(const char* line);
void setUnloggedLineOutlet(UnloggedLineOutlet outlet);

// While a batch is open, the lines written to that record's log are gathered and written to
// the file with one write call when the last open batch closes, in the order they came
// (a report of a few hundred lines costs one write instead of one each).
class LogBatch {
public:
    explicit LogBatch(AppWindow& app);
    ~LogBatch();
    LogBatch(const LogBatch&) = delete;
    LogBatch& operator=(const LogBatch&) = delete;
};

// The debug trace ("DK: ") and the session log file ("DKLOG: ").
#pragma once
#include "core/app_window.h"

// Formats into a 2048-byte buffer after "DK: " (longer texts are cut) and hands it to the
// trace sink. No line break is added. The format must be the program's own text.
void debugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Closes the log file (writeLog opens it again when it writes: created anew while the record's
// start-fresh flag is set, else appended to; the flag is cleared either way).
void closeLogFile(AppWindow& app);

// When logging is enabled: "DKLOG: " and the formatted text in a 256-byte line (cut to
// fit), written with one write call; opens the file first when needed. Safe from several
// threads: lines never interleave. Failures are ignored. The format must be the
// program's own text.
void writeLog(AppWindow& app, const char* format, ...) __attribute__((format(printf, 2, 3)));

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

// The debug trace ("DK: ") and the session log file ("DKLOG: ").
#pragma once
#include "core/app_window.h"

// Formats into a 2048-byte buffer after "DK: " (longer texts are cut) and hands it to the
// trace sink. No line break is added. The format must be the program's own text.
void debugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Opens the log file named in the record when none is open: created anew when the
// start-fresh flag is set, else appended to. The flag is cleared either way, so later
// openings in the same session append. A failure leaves no file open.
void openLogFile(AppWindow& app);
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

// The debug trace and the session log file.
#include "core/log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/trace.h"

namespace {

constexpr size_t kTraceBufferSize = 2048;
constexpr size_t kLogLineSize = 256;

// Guards the log file's opening, writing and closing: the user-interface, simulation and
// network threads all log.
std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

void openLogFileLocked(AppWindow& app) {
    if (app.logFileName[0] == '\0' || app.logFile.isOpen()) return;
    const bool append = app.logStartFresh == 0;
    app.logFile.open(app.logFileName, append);
    app.logStartFresh = 0;
}

} // namespace

void debugTrace(const char* format, ...) {
    char buffer[kTraceBufferSize];
    static constexpr char kPrefix[] = "DK: ";
    constexpr size_t prefixLength = sizeof(kPrefix) - 1;
    std::memcpy(buffer, kPrefix, prefixLength);
    va_list args;
    va_start(args, format);
    // vsnprintf cuts an over-long text and always terminates it.
    std::vsnprintf(buffer + prefixLength, sizeof(buffer) - prefixLength, format, args);
    va_end(args);
    plat::traceOutput(buffer);
}

void openLogFile(AppWindow& app) {
    const std::lock_guard<std::mutex> lock(logMutex());
    openLogFileLocked(app);
}

void closeLogFile(AppWindow& app) {
    const std::lock_guard<std::mutex> lock(logMutex());
    app.logFile.close();
}

void writeLog(AppWindow& app, const char* format, ...) {
    if (app.logEnabled == 0) return;
    char line[kLogLineSize];
    static constexpr char kPrefix[] = "DKLOG: ";
    constexpr size_t prefixLength = sizeof(kPrefix) - 1;
    std::memcpy(line, kPrefix, prefixLength);
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(line + prefixLength, sizeof(line) - prefixLength, format, args);
    va_end(args);
    if (written < 0) return;
    // The text as it stands in the buffer: cut to the line less its terminator.
    const size_t textLength = std::min<size_t>(static_cast<size_t>(written), sizeof(line) - prefixLength - 1);
    const std::lock_guard<std::mutex> lock(logMutex());
    openLogFileLocked(app);
    if (app.logFile.isOpen()) app.logFile.write(line, prefixLength + textLength);
}

// The debug trace and the session log file.
#include "core/log.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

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

// The open batches' lines (logMutex held).
struct PendingLines {
    AppWindow* app = nullptr;
    int depth = 0;
    std::string lines;
};
PendingLines& pendingLines() {
    static PendingLines pending;
    return pending;
}

void openLogFileLocked(AppWindow& app) {
    if (app.logFileName[0] == '\0' || app.logFile.isOpen()) return;
    const bool append = app.logStartFresh == 0;
    app.logFile.open(app.logFileName, append);
    app.logStartFresh = 0;
}

// Puts prefix, then the formatted text, into buffer: cut to fit and always terminated.
// Returns the bytes the line holds (the terminator not counted), or nothing when the text
// cannot be formatted (the buffer then holds the prefix alone).
std::optional<size_t> formatPrefixed(char* buffer, size_t size, const char* prefix, const char* format,
                                     va_list args) {
    const size_t prefixLength = std::strlen(prefix);
    std::memcpy(buffer, prefix, prefixLength);
    const int written = std::vsnprintf(buffer + prefixLength, size - prefixLength, format, args);
    if (written < 0) {
        buffer[prefixLength] = '\0';
        return std::nullopt;
    }
    return prefixLength + std::min<size_t>(static_cast<size_t>(written), size - prefixLength - 1);
}

} // namespace

void debugTrace(const char* format, ...) {
    char buffer[kTraceBufferSize];
    va_list args;
    va_start(args, format);
    formatPrefixed(buffer, sizeof(buffer), "DK: ", format, args);
    va_end(args);
    plat::traceOutput(buffer);
}

void closeLogFile(AppWindow& app) {
    const std::lock_guard<std::mutex> lock(logMutex());
    app.logFile.close();
}

namespace {

// Why no path was free.
const char* const kEveryNameHeld = "another copy of the program on this machine writes a log under each of its names";

// Claims the first of the paths no other copy holds: its index, or -1 with why.
int holdFirstFree(const std::vector<std::string>& paths, plat::FileHold& hold, std::string& why) {
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].size() >= sizeof AppWindow::logFileName) continue;
        if (hold.take(paths[i])) return int(i);
        if (!hold.heldElsewhere()) {
            why = hold.errorText();
            return -1;
        }
    }
    why = kEveryNameHeld;
    return -1;
}

} // namespace

bool startSessionLogFile(AppWindow& app, const std::vector<std::string>& paths, std::string& why) {
    const std::lock_guard<std::mutex> lock(logMutex());
    app.logFile.close();
    app.logHold.release();
    app.logFileName[0] = '\0';
    plat::FileHold hold;
    const int chosen = holdFirstFree(paths, hold, why);
    if (chosen < 0) return false;
    const std::string& path = paths[size_t(chosen)];
    plat::WriteFile file;
    if (!file.open(path, false)) {
        why = file.errorText();
        return false;
    }
    std::memcpy(app.logFileName, path.c_str(), path.size() + 1);
    app.logFile = std::move(file);
    app.logHold = std::move(hold);
    app.logStartFresh = 0;
    return true;
}

bool moveSessionLogFile(AppWindow& app, const std::vector<std::string>& paths, std::string& why) {
    const std::lock_guard<std::mutex> lock(logMutex());
    if (!app.logHold.held() || app.logFileName[0] == '\0') {
        why = "no session log is open";
        return false;
    }
    for (const std::string& path : paths)
        if (path == app.logFileName) return true;
    // The claim on the new name only keeps others off it while the log is renamed over it: the
    // log's own claim goes with its file.
    plat::FileHold place;
    const int chosen = holdFirstFree(paths, place, why);
    if (chosen < 0) return false;
    const std::string& path = paths[size_t(chosen)];
    if (std::rename(app.logFileName, path.c_str()) != 0) {
        why = std::strerror(errno);
        return false;
    }
    std::memcpy(app.logFileName, path.c_str(), path.size() + 1);
    return true;
}

namespace {

void writeLogLine(AppWindow& app, const char* format, va_list args) {
    char line[kLogLineSize];
    const std::optional<size_t> length = formatPrefixed(line, sizeof(line), "DKLOG: ", format, args);
    if (!length) return;
    const std::lock_guard<std::mutex> lock(logMutex());
    PendingLines& pending = pendingLines();
    if (pending.depth > 0 && pending.app == &app) {
        pending.lines.append(line, *length);
        return;
    }
    openLogFileLocked(app);
    if (app.logFile.isOpen()) app.logFile.write(line, *length);
}

} // namespace

void writeLog(AppWindow& app, const char* format, ...) {
    if (app.logEnabled == 0) return;
    va_list args;
    va_start(args, format);
    writeLogLine(app, format, args);
    va_end(args);
}

namespace {
std::atomic<UnloggedLineOutlet> gUnlogged{nullptr};
}

void setUnloggedLineOutlet(UnloggedLineOutlet outlet) { gUnlogged = outlet; }

void writeLogOrTell(AppWindow& app, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (app.logEnabled != 0 && app.logFileName[0] != '\0') {
        writeLogLine(app, format, args);
    } else if (const UnloggedLineOutlet outlet = gUnlogged.load()) {
        char line[kLogLineSize];
        if (formatPrefixed(line, sizeof(line), "", format, args)) outlet(line);
    }
    va_end(args);
}

LogBatch::LogBatch(AppWindow& app) {
    const std::lock_guard<std::mutex> lock(logMutex());
    PendingLines& pending = pendingLines();
    if (pending.depth == 0) pending.app = &app;
    ++pending.depth;
}

LogBatch::~LogBatch() {
    const std::lock_guard<std::mutex> lock(logMutex());
    PendingLines& pending = pendingLines();
    if (--pending.depth > 0) return;
    if (!pending.lines.empty()) {
        openLogFileLocked(*pending.app);
        if (pending.app->logFile.isOpen()) pending.app->logFile.write(pending.lines.data(), pending.lines.size());
        pending.lines.clear();
    }
    pending.app = nullptr;
}

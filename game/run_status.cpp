// The failure status of a run and the notices of files written.
#include "game/run_status.h"

#include <atomic>
#include <cstdio>

#include "platform/messages.h"
#include "platform/window.h"

namespace {

std::atomic<int> gFailure{0};
// The message failStart keeps for the box (the user-interface thread's).
std::string gStartFailure;

// The box puts what went wrong and what to do on lines of their own, and begins with a capital
// (the words are the clause the terminal's line puts after "dunmark: ").
void showInBox(std::string message) {
    if (const size_t at = message.find("; "); at != std::string::npos) message.replace(at, 2, ";\n");
    if (!message.empty() && message[0] >= 'a' && message[0] <= 'z') message[0] = char(message[0] - 'a' + 'A');
    plat::showMessageBox("Dunmark", message);
}

} // namespace

void failStart(int status, const std::string& message) {
    gStartFailure = message;
    failRun(status, message);
}

void tellStartFailure(const std::string& message) {
    std::fprintf(stderr, "dunmark: %s\n", message.c_str());
    std::fflush(stderr);
    showInBox(message);
}

void tellRunFailure() {
    if (gStartFailure.empty()) return;
    showInBox(gStartFailure);
    gStartFailure.clear();
}

void failRun(int status, const std::string& message) {
    std::fprintf(stderr, "dunmark: %s\n", message.c_str());
    int none = 0;
    gFailure.compare_exchange_strong(none, status);
    plat::postMessage(plat::WM_CLOSE);
}

int runFailureStatus() { return gFailure.load(); }

void clearRunFailure() {
    gFailure = 0;
    gStartFailure.clear();
}

void printFileWritten(const char* what, const std::string& path) {
    std::printf("dunmark: %s: %s\n", what, path.c_str());
    std::fflush(stdout);
}

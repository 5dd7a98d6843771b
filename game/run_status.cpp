// The failure status of a run and the notices of files written.
#include "game/run_status.h"

#include <atomic>
#include <cstdio>

#include "platform/messages.h"

namespace {

std::atomic<int> gFailure{0};

} // namespace

void failRun(int status, const std::string& message) {
    std::fprintf(stderr, "dunmark: %s\n", message.c_str());
    int none = 0;
    gFailure.compare_exchange_strong(none, status);
    plat::postMessage(plat::WM_CLOSE);
}

int runFailureStatus() { return gFailure.load(); }

void clearRunFailure() { gFailure = 0; }

void printFileWritten(const char* what, const std::string& path) {
    std::printf("dunmark: %s: %s\n", what, path.c_str());
    std::fflush(stdout);
}

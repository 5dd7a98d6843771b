// The debug-trace sink: standard error when DUNMARK_TRACE is set, otherwise dropped.
#include "platform/trace.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace plat {

namespace {

std::atomic<TraceSink> gSink{nullptr};

void standardErrorSink(const char* text) {
    std::fputs(text, stderr);
    std::fflush(stderr);
}

} // namespace

bool traceEnabled() {
    // The environment is read once; the answer holds for the whole run.
    static const bool enabled = std::getenv("DUNMARK_TRACE") != nullptr;
    return enabled;
}

void setTraceSink(TraceSink sink) { gSink.store(sink); }

void traceOutput(const char* text) {
    if (text == nullptr) return;
    if (const TraceSink sink = gSink.load()) {
        sink(text);
        return;
    }
    if (traceEnabled()) standardErrorSink(text);
}

} // namespace plat

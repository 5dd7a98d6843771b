// The debug-trace sink: standard error when DUNMARK_TRACE is set, otherwise nothing.
#pragma once

namespace plat {

void traceOutput(const char* text);
bool traceEnabled();
// Tests redirect the sink; nullptr restores the default.
using TraceSink = void (*)(const char* text);
void setTraceSink(TraceSink sink);

} // namespace plat

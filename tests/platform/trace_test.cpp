// The trace sink writes to standard error only when DUNMARK_TRACE is set.
#include "platform/trace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include "tests/temp_path.h"

namespace {

// Runs the trace in a child process (the environment is read once per process) whose
// standard error goes to a file, and returns what it wrote.
std::string traceInChild(bool enabled) {
    std::string path;
    const int fd = makeTempFile("dunmark-trace", path);
    EXPECT_GE(fd, 0);
    const pid_t child = fork();
    if (child == 0) {
        plat::setTraceSink(nullptr);   // the default sink, whatever the parent had set
        if (enabled)
            setenv("DUNMARK_TRACE", "1", 1);
        else
            unsetenv("DUNMARK_TRACE");
        dup2(fd, 2);
        plat::traceOutput("DK: hello\n");
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(fd);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    unlink(path.c_str());
    return text;
}

std::string gCaught;
void catchTrace(const char* text) { gCaught += text; }

TEST(Trace, StandardErrorOnlyWhenAskedAndSinkReplaceable) {
    EXPECT_EQ(traceInChild(true), "DK: hello\n");
    EXPECT_EQ(traceInChild(false), "");

    gCaught.clear();
    plat::setTraceSink(catchTrace);
    plat::traceOutput("a");
    plat::traceOutput(nullptr);
    plat::traceOutput("b");
    plat::setTraceSink(nullptr);
    EXPECT_EQ(gCaught, "ab");
}

} // namespace

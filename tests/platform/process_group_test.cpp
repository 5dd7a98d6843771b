// A child process in a group of its own ends with the program that waits for it: a program
// that takes a termination or an interrupt while it waits goes on, and the child and what it
// started (as the window library starts the process that shows a message box) are gone; a
// program killed outright takes them with it too.
#include "platform/process_group.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Whether the process is gone: no such process, or one that has ended and waits to be reaped.
bool gone(pid_t pid)
{
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// The exit status of the program, or -(the signal) that ended it; 1000 when it did not end
// within the time.
int finish(pid_t program, std::chrono::seconds within)
{
    const auto until = Clock::now() + within;
    int status = 0;
    while (::waitpid(program, &status, WNOHANG) == 0) {
        if (Clock::now() > until) {
            ::kill(program, SIGKILL);
            ::waitpid(program, &status, 0);
            return 1000;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A program whose child starts a process of its own that waits long (as a box waits for its
// click) and tells its number through the pipe; the program ends with what the wait gave (the
// child's status, or 99 for -1).
pid_t startProgram(int (&pipeEnds)[2], bool waitLong)
{
    const pid_t program = ::fork();
    if (program != 0) return program;
    ::close(pipeEnds[0]);
    const int result = plat::runInOwnProcessGroup([&pipeEnds, waitLong] {
        const pid_t shown = ::fork();
        if (shown == 0) {
            ::sleep(waitLong ? 60 : 0);
            ::_exit(0);
        }
        (void)!::write(pipeEnds[1], &shown, sizeof shown);
        int status = 0;
        ::waitpid(shown, &status, 0);
        return 7;
    });
    ::_exit(result == -1 ? 99 : result);
}

TEST(ProcessGroup, TheChildAndWhatItStartedEndWithTheProgram)
{
    struct Case {
        const char* what;
        int signal;     // sent to the program while it waits; 0: none
        int status;     // the program's exit status, or -(the signal that ended it)
    };
    const Case cases[] = {
        {"the child's own end", 0, 7},
        {"a termination", SIGTERM, 99},
        {"an interrupt", SIGINT, 99},
        {"a hang-up", SIGHUP, 99},
        {"the program killed", SIGKILL, -SIGKILL},
    };
    for (const Case& c : cases) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t program = startProgram(pipeEnds, c.signal != 0);
        ASSERT_GT(program, 0);
        ::close(pipeEnds[1]);
        pid_t shown = 0;
        ASSERT_EQ(::read(pipeEnds[0], &shown, sizeof shown), ssize_t(sizeof shown)) << c.what;
        ::close(pipeEnds[0]);
        if (c.signal != 0) ::kill(program, c.signal);
        EXPECT_EQ(finish(program, std::chrono::seconds(20)), c.status) << c.what;
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (!gone(shown) && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(gone(shown)) << c.what << ": the process the child started stays";
        if (!gone(shown)) ::kill(shown, SIGKILL);
    }
}

} // namespace

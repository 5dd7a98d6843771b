// A child process in a group of its own ends with the program that waits for it: a program
// that takes a termination or an interrupt while it waits goes on, and the child and what it
// started (as the window library starts the process that shows a message box) are gone, also
// when the child is stopped or takes no termination; a program killed outright takes them
// with it too. The child writes to a terminal that stops background writers.
#include "platform/process_group.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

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

// What the child does once it has started its process and told the numbers.
enum class ChildWay {
    waits,          // for its process
    stops,          // stops itself, as a write to a terminal set to stop background writers does
    takesNoEnd,     // ignores a termination and goes on after its process has ended
};

// The numbers the child tells: its own and its process's.
struct Told {
    pid_t child = 0;
    pid_t shown = 0;
};

// A program whose child starts a process of its own that waits long (as a box waits for its
// click) and tells the numbers through the pipe; the program ends with what the wait gave (the
// child's status, or 99 for -1).
pid_t startProgram(int (&pipeEnds)[2], bool waitLong, ChildWay way)
{
    const pid_t program = ::fork();
    if (program != 0) return program;
    ::close(pipeEnds[0]);
    const int result = plat::runInOwnProcessGroup([&pipeEnds, waitLong, way] {
        const pid_t shown = ::fork();
        if (shown == 0) {
            ::sleep(waitLong ? 60 : 0);
            ::_exit(0);
        }
        if (way == ChildWay::takesNoEnd) ::signal(SIGTERM, SIG_IGN);
        const Told told{::getpid(), shown};
        (void)!::write(pipeEnds[1], &told, sizeof told);
        if (way == ChildWay::stops) ::raise(SIGSTOP);
        int status = 0;
        ::waitpid(shown, &status, 0);
        if (way == ChildWay::takesNoEnd) ::sleep(60);
        return 7;
    });
    ::_exit(result == -1 ? 99 : result);
}

// The state letter of a process ('T' stopped), or 0.
char processState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

TEST(ProcessGroup, TheChildAndWhatItStartedEndWithTheProgram)
{
    struct Case {
        const char* what;
        int signal;     // sent to the program while it waits; 0: none
        ChildWay way;
        int status;     // the program's exit status, or -(the signal that ended it)
    };
    const Case cases[] = {
        {"the child's own end", 0, ChildWay::waits, 7},
        {"a termination", SIGTERM, ChildWay::waits, 99},
        {"an interrupt", SIGINT, ChildWay::waits, 99},
        {"a hang-up", SIGHUP, ChildWay::waits, 99},
        {"the program killed", SIGKILL, ChildWay::waits, -SIGKILL},
        {"a termination while the child is stopped", SIGTERM, ChildWay::stops, 99},
        {"an interrupt while the child is stopped", SIGINT, ChildWay::stops, 99},
        {"the program killed while the child is stopped", SIGKILL, ChildWay::stops, -SIGKILL},
        {"a termination the child ignores", SIGTERM, ChildWay::takesNoEnd, 99},
    };
    for (const Case& c : cases) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t program = startProgram(pipeEnds, c.signal != 0, c.way);
        ASSERT_GT(program, 0);
        ::close(pipeEnds[1]);
        Told told;
        ASSERT_EQ(::read(pipeEnds[0], &told, sizeof told), ssize_t(sizeof told)) << c.what;
        ::close(pipeEnds[0]);
        if (c.way == ChildWay::stops) {
            const auto until = Clock::now() + std::chrono::seconds(20);
            while (processState(told.child) != 'T' && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ASSERT_EQ(processState(told.child), 'T') << c.what;
        }
        if (c.signal != 0) ::kill(program, c.signal);
        EXPECT_EQ(finish(program, std::chrono::seconds(20)), c.status) << c.what;
        for (const pid_t pid : {told.shown, told.child}) {
            const auto until = Clock::now() + std::chrono::seconds(20);
            while (!gone(pid) && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_TRUE(gone(pid)) << c.what << ": " << (pid == told.child ? "the child" : "the process it started")
                                   << " stays";
            if (!gone(pid)) ::kill(pid, SIGKILL);
        }
    }
}

// A terminal set to stop the writes of its background groups (stty tostop): the child, in a
// group of its own, writes to it as the program would, and the program goes on when it ends.
TEST(ProcessGroup, TheChildWritesToATerminalThatStopsBackgroundWriters)
{
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string slaveName = ::ptsname(master);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // A session of its own whose terminal is the pty, the program in its foreground.
        ::close(master);
        ::setsid();
        const int terminal = ::open(slaveName.c_str(), O_RDWR);
        termios mode{};
        if (terminal < 0 || ::tcgetattr(terminal, &mode) != 0) ::_exit(98);
        mode.c_lflag |= TOSTOP;
        if (::tcsetattr(terminal, TCSANOW, &mode) != 0) ::_exit(98);
        const int result = plat::runInOwnProcessGroup([terminal] {
            static const char line[] = "the box says why\n";
            return ::write(terminal, line, sizeof line - 1) == ssize_t(sizeof line - 1) ? 7 : 8;
        });
        ::_exit(result == -1 ? 99 : result);
    }
    EXPECT_EQ(finish(program, std::chrono::seconds(20)), 7) << "the child stopped at its write";
    std::string shown;
    char buffer[256];
    pollfd ready{master, POLLIN, 0};
    while (::poll(&ready, 1, 100) > 0 && (ready.revents & POLLIN)) {
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) break;
        shown.append(buffer, size_t(got));
    }
    EXPECT_NE(shown.find("the box says why"), std::string::npos) << shown;
    ::close(master);
}

} // namespace

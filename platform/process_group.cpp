// A child process in a process group of its own, ended with the program that waits for it.
#include "platform/process_group.h"

#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <iterator>

namespace plat {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How often the wait looks whether the child has ended or an ending signal came (the signal
// may reach another thread of the program, which does not wake this one).
constexpr int kWaitStepMs = 20;
// How long a child has to end on the termination before its group is killed outright.
constexpr auto kEndGrace = std::chrono::seconds(2);

// The group being waited for (0: none) and whether an ending signal came meanwhile.
volatile sig_atomic_t gGroup = 0;
volatile sig_atomic_t gEndAsked = 0;

// In the program: an ending signal ends the group it waits for. A stopped process takes the
// termination only once it runs again: the group is continued too.
void endWaitedGroup(int) {
    gEndAsked = 1;
    const pid_t group = gGroup;
    if (group > 0) {
        ::kill(-group, SIGTERM);
        ::kill(-group, SIGCONT);
    }
}

// Waits for the child's end: its status, or -1 when it could not be waited for. Once an ending
// signal has come the child's group has a short while to end; then it is killed, whatever it
// does (stopped, or taking no termination).
pid_t waitForChild(pid_t child, int& status) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point killAt{};
    bool killed = false;
    for (;;) {
        const pid_t ended = ::waitpid(child, &status, WNOHANG);
        if (ended != 0 && !(ended < 0 && errno == EINTR)) return ended;
        if (gEndAsked && !killed) {
            const Clock::time_point now = Clock::now();
            if (killAt == Clock::time_point{}) {
                killAt = now + kEndGrace;
            } else if (now >= killAt) {
                ::kill(-child, SIGKILL);
                killed = true;
            }
        }
        ::poll(nullptr, 0, kWaitStepMs);
    }
}

// In the child: a termination (the program's, or the program's death) or a hang-up (the one its
// group gets stopped once the program is gone) ends the child's whole group, itself last.
void endOwnGroup(int) {
    ::signal(SIGTERM, SIG_DFL);
    ::kill(0, SIGTERM);
}

} // namespace

int runInOwnProcessGroup(const std::function<int()>& body) {
    const pid_t parent = ::getpid();
    // Neither side takes an ending signal before its own handling of it is in place.
    sigset_t ending, before;
    sigemptyset(&ending);
    for (const int s : kEndingSignals) sigaddset(&ending, s);
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    struct sigaction take{};
    take.sa_handler = endWaitedGroup;
    sigemptyset(&take.sa_mask);
    struct sigaction kept[std::size(kEndingSignals)] = {};
    gEndAsked = 0;
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &take, &kept[i]);

    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        struct sigaction own{};
        own.sa_handler = endOwnGroup;
        sigemptyset(&own.sa_mask);
        sigaction(SIGTERM, &own, nullptr);
        sigaction(SIGHUP, &own, nullptr);
        ::signal(SIGINT, SIG_DFL);
        // The group is not the terminal's foreground: where the terminal stops background
        // writers (stty tostop), a write of the child's (the box's library telling something)
        // would stop it, and the box with it. It writes as the program would.
        ::signal(SIGTTOU, SIG_IGN);
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        // The program may have died before the watch on it was set.
        if (::getppid() != parent) endOwnGroup(SIGTERM);
        ::_exit(body() & 0xFF);
    }
    if (child > 0) {
        ::setpgid(child, child);   // the child does the same: whichever runs first
        gGroup = child;
        if (gEndAsked) ::kill(-child, SIGTERM);   // a signal another thread took before
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    int status = 0;
    const pid_t ended = child > 0 ? waitForChild(child, status) : -1;
    gGroup = 0;
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &kept[i], nullptr);
    if (child <= 0 || ended != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace plat

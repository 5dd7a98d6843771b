// A child process in a process group of its own, ended with the program that waits for it.
#include "platform/process_group.h"

#include <pthread.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace plat {

namespace {

constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The group being waited for (0: none) and whether an ending signal came meanwhile.
volatile sig_atomic_t gGroup = 0;
volatile sig_atomic_t gEndAsked = 0;

// In the program: an ending signal ends the group it waits for.
void endWaitedGroup(int) {
    gEndAsked = 1;
    const pid_t group = gGroup;
    if (group > 0) ::kill(-group, SIGTERM);
}

// In the child: a termination (the program's, or the program's death) ends the child's whole
// group, itself last.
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
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGHUP, SIG_DFL);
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
    pid_t ended = -1;
    if (child > 0)
        while ((ended = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
        }
    gGroup = 0;
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) sigaction(kEndingSignals[i], &kept[i], nullptr);
    if (child <= 0 || ended != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace plat

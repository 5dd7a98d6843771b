// The programs run as a person runs them: a child process with its own working folder,
// environment changes and output file; its exit status and output are read afterwards.
//
// What every child wrote stays with the test that started it: a test that fails prints,
// after its result, the output of each child of it that failed (a peer's sanitizer report,
// why it gave up), whatever the test did with the files meanwhile; a child whose output
// holds a sanitizer's report fails its test; a child the test left running is stopped when
// the test ends. The test programs install the printer (`keepChildOutputs`, from
// tests/test_main.cpp).
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace child_runs {

struct Child {
    pid_t pid = -1;
    std::string output;   // the file standard output and standard error go to
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One child of the running test: its output once it ended (read from its file at once, so
// that the test may remove the file), or the file while it runs.
struct Kept {
    pid_t pid = -1;
    std::string command;
    std::string output;
    bool ended = false;
    std::string status;   // how it ended ("exit status 66", "killed")
    std::string text;
};

inline std::vector<Kept>& keptChildren()
{
    static std::vector<Kept> children;
    return children;
}

// Whether a program's output holds a sanitizer's report: each one closes its report with
// such a summary line ("SUMMARY: ThreadSanitizer: data race …").
inline bool holdsSanitizerReport(const std::string& text)
{
    for (size_t at = text.find("SUMMARY: "); at != std::string::npos; at = text.find("SUMMARY: ", at + 1)) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if ((at == 0 || text[at - 1] == '\n') && line.find("Sanitizer") != std::string::npos) return true;
    }
    return false;
}

// Notes that the child has ended with the raw wait status (-1: unknown).
inline void noteEnded(pid_t pid, int status)
{
    for (Kept& kept : keptChildren()) {
        if (kept.pid != pid || kept.ended) continue;
        kept.ended = true;
        kept.text = readText(kept.output);
        kept.status = status == -1                ? "ended"
                      : WIFEXITED(status)         ? "exit status " + std::to_string(WEXITSTATUS(status))
                      : WIFSIGNALED(status)       ? "signal " + std::to_string(WTERMSIG(status))
                                                  : "status " + std::to_string(status);
        if (holdsSanitizerReport(kept.text))
            ADD_FAILURE() << kept.command << " (" << kept.status << ") wrote a sanitizer's report: its output follows";
    }
}

// Starts argv[0] with the arguments in folder (none: this process's folder). env holds
// "NAME=value" to set and "NAME" to remove from this process's environment.
inline Child start(const std::vector<std::string>& argv, const std::string& output, const std::string& folder = "",
                   const std::vector<std::string>& env = {})
{
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& change : env)
            if (change.substr(0, change.find('=')) == name) replaced = true;
        if (!replaced) environment.push_back(entry);
    }
    for (const std::string& change : env)
        if (change.find('=') != std::string::npos) environment.push_back(change);
    std::vector<std::string> args = argv;
    std::vector<char*> rawArgs, rawEnv;
    for (std::string& a : args) rawArgs.push_back(a.data());
    rawArgs.push_back(nullptr);
    for (std::string& e : environment) rawEnv.push_back(e.data());
    rawEnv.push_back(nullptr);
    // An interrupt and a termination reach the child as they reach a program a person started
    // from a terminal, whatever this process was started with (a background job ignores them).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
    Child child;
    child.output = output;
    if (posix_spawn(&child.pid, rawArgs[0], &files, &attributes, rawArgs.data(), rawEnv.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (child.pid > 0) {
        std::string command;
        for (const std::string& a : argv) command += (command.empty() ? "" : " ") + a;
        keptChildren().push_back(Kept{child.pid, command, output, false, "", ""});
    }
    return child;
}

// A test's wait for its children bounds a hang, not a slow machine: the suite may run where the
// cores are busy with other work (a load of four times the cores), and each program then gets
// about a fifth of the time it has on an idle machine. A wait is given that many times what it
// would need there.
constexpr int kBusyMachine = 5;
inline std::chrono::steady_clock::time_point hangDeadline(std::chrono::steady_clock::duration idle)
{
    return std::chrono::steady_clock::now() + idle * kBusyMachine;
}

// Waits for the child, killing it past the deadline: its exit status, -1 when it was killed
// or did not start.
inline int finish(Child& child, std::chrono::steady_clock::time_point deadline)
{
    if (child.pid < 0) return -1;
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(child.pid, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, &status, 0);
            noteEnded(child.pid, status);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended != child.pid) status = -1;   // no status to be had
    noteEnded(child.pid, status);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether the child still runs: an ended child is left for `finish` to collect.
inline bool running(const Child& child)
{
    siginfo_t info{};
    return child.pid > 0 && waitid(P_PID, id_t(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Runs the child to its end, however long it takes: its exit status, -1 when it was killed
// or did not start. With no output file named, it writes to one of its own that is removed
// once read (a test that fails still prints what it held).
inline int run(const std::vector<std::string>& argv, const std::string& output = "", const std::string& folder = "",
               const std::vector<std::string>& env = {})
{
    static int runs = 0;
    const std::string file =
        output.empty() ? testing::TempDir() + "child-" + std::to_string(getpid()) + "-" + std::to_string(++runs) + ".txt"
                       : output;
    Child child = start(argv, file, folder, env);
    const int status = finish(child, std::chrono::steady_clock::time_point::max());
    if (output.empty()) std::remove(file.c_str());
    return status;
}

// The words of a command line, split at spaces (no quoting).
inline std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> list;
    for (std::string word; in >> word;) list.push_back(word);
    return list;
}

// The first line of the text that begins with the prefix; empty when none does.
inline std::string lineStarting(const std::string& text, const std::string& prefix)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return line;
    return std::string();
}

// At each test's end: a child still running is stopped, and when the test failed the output
// of every child that failed (any exit status but 0, a signal, a sanitizer's report) is
// printed after the test's result, a long one by its first and last parts; the children
// that ended well are named, with their last line.
class ChildOutputs : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo& test) override
    {
        for (Kept& kept : keptChildren())
            if (!kept.ended) {
                kill(kept.pid, SIGKILL);
                int status = 0;
                waitpid(kept.pid, &status, 0);
                kept.ended = true;
                kept.text = readText(kept.output);
                kept.status = "left running by the test, stopped";
            }
        if (test.result()->Failed())
            for (const Kept& kept : keptChildren()) {
                const std::string& text = kept.text;
                if (kept.status == "exit status 0" && !holdsSanitizerReport(text)) {
                    const size_t end = text.find_last_not_of('\n');
                    const size_t start = end == std::string::npos ? 0 : text.find_last_of('\n', end) + 1;
                    const std::string last = end == std::string::npos ? "" : text.substr(start, end + 1 - start);
                    std::printf("---- %s ended well (exit status 0), its last line: %s\n", kept.command.c_str(),
                                last.c_str());
                    continue;
                }
                constexpr size_t kHead = 64 * 1024, kTail = 192 * 1024;
                std::printf("---- output of %s (%s) ----\n", kept.command.c_str(), kept.status.c_str());
                if (text.size() <= kHead + kTail)
                    std::fwrite(text.data(), 1, text.size(), stdout);
                else {
                    std::fwrite(text.data(), 1, kHead, stdout);
                    std::printf("\n[… %zu bytes left out …]\n", text.size() - kHead - kTail);
                    std::fwrite(text.data() + text.size() - kTail, 1, kTail, stdout);
                }
                if (!text.empty() && text.back() != '\n') std::printf("\n");
                std::printf("---- end of the output of %s ----\n", kept.command.c_str());
            }
        std::fflush(stdout);
        keptChildren().clear();
    }
};

inline void keepChildOutputs() { testing::UnitTest::GetInstance()->listeners().Append(new ChildOutputs); }

} // namespace child_runs

// The programs run as a person runs them: a child process with its own working folder,
// environment changes and output file; its exit status and output are read afterwards.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
};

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
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&files, folder.c_str());
    Child child;
    child.output = output;
    if (posix_spawn(&child.pid, rawArgs[0], &files, nullptr, rawArgs.data(), rawEnv.data()) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return child;
}

// Waits for the child, killing it past the deadline: its exit status, -1 when it was killed
// or did not start.
inline int finish(Child& child, std::chrono::steady_clock::time_point deadline)
{
    if (child.pid < 0) return -1;
    int status = 0;
    while (waitpid(child.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child.pid, SIGKILL);
            waitpid(child.pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

} // namespace child_runs

// Three copies of the headless game on loopback: a host and two clients play the bundled
// world in lockstep, each leading a region of its own, and end with the same state hash and
// no differing checksum, also when one client is held up for a while (the others wait for
// its acknowledgements). Each client orders a unit at the start: it exists on every peer.
#include <gtest/gtest.h>

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kDays = 6;   // the sanitizers slow every peer down several times
#else
constexpr int kDays = 30;
#endif

// Every peer plays from its own copy of the game folder: a game writes its options file
// back when it ends, and the bundled folder must stay as committed.
std::string gameFolderCopy(const std::string& name)
{
    namespace fs = std::filesystem;
    const fs::path copy = fs::path(testing::TempDir()) / (name + "-" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(copy, ec);
    fs::copy(DUNMARK_DATA_DIR, copy, fs::copy_options::recursive, ec);
    return ec ? std::string() : copy.string();
}

struct Peer {
    pid_t pid = -1;
    std::string output;
    std::string folder;
};

Peer launch(const std::vector<std::string>& args, const std::string& output)
{
    Peer peer;
    peer.output = output;
    peer.folder = gameFolderCopy(output.substr(output.find_last_of('/') + 1));
    std::vector<std::string> argv{DUNMARK_HEADLESS, "--data", peer.folder, "--days", std::to_string(kDays)};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    posix_spawn(&peer.pid, raw[0], &files, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    return peer;
}

struct Outcome {
    std::string hash;          // the state hash line, or why there is none
    std::string syncErrors;    // the "sync errors: " line
    std::string orders;        // what the peer ordered ("region R unit ID facility ID")
    std::string units;         // the players' units when the run ended
};

// The text after a prefix on the first line that starts with it; empty when none does.
std::string lineAfter(const std::string& text, const std::string& prefix)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    return std::string();
}

// Waits for the peer (killing it past the deadline) and returns its closing lines.
Outcome finishWithLines(Peer& peer, std::chrono::steady_clock::time_point deadline);

std::string finish(Peer& peer, std::chrono::steady_clock::time_point deadline)
{
    return finishWithLines(peer, deadline).hash;
}

Outcome finishWithLines(Peer& peer, std::chrono::steady_clock::time_point deadline)
{
    int status = 0;
    while (waitpid(peer.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(peer.pid, SIGKILL);
            waitpid(peer.pid, &status, 0);
            return Outcome{"timed out", "", "", ""};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::ifstream in(peer.output);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream lines(text);
    std::string line, hash = "no hash", failure;
    while (std::getline(lines, line)) {
        if (line.rfind("state hash: ", 0) == 0) hash = line;
        if (line.rfind("headless: ", 0) == 0) failure = line;   // why a peer gave up
    }
    if (hash == "no hash" && !failure.empty()) hash = "no hash (" + failure + ", exit " + std::to_string(status) + ")";
    else if (hash == "no hash") hash = "no hash (exit status " + std::to_string(status) + ")";
    std::remove(peer.output.c_str());
    std::error_code ec;
    std::filesystem::remove_all(peer.folder, ec);
    return Outcome{hash, lineAfter(text, "sync errors: "), lineAfter(text, "scripted orders: "),
                   lineAfter(text, "player units: ")};
}

// The unit id of a "region R unit ID facility ID" line, as "R:ID".
std::string orderedUnit(const std::string& orders)
{
    unsigned region = 0;
    char id[16] = {};
    if (std::sscanf(orders.c_str(), "region %u unit %8s", &region, id) != 2) return "none";
    return std::to_string(region) + ":" + id;
}

TEST(Multiplayer, ThreePeersOnLoopbackEndWithOneHash)
{
    const std::string port = std::to_string(40000 + getpid() % 4000);
    // Per process: other test runs on this machine use the same temporary folder.
    const std::string dir = testing::TempDir() + std::to_string(getpid()) + "-";
    Peer host = launch({"--host", "--players", "3", "--port", port, "--password", "pw", "--orders"}, dir + "mp-host.txt");
    Peer a = launch({"--join", "127.0.0.1", "--port", port, "--password", "pw", "--name", "A", "--orders"},
                    dir + "mp-a.txt");
    Peer b = launch({"--join", "127.0.0.1", "--port", port, "--password", "pw", "--name", "B", "--orders"},
                    dir + "mp-b.txt");
    // One client is held up for a moment in the middle of the game: the others wait for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(b.pid, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    kill(b.pid, SIGCONT);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    const Outcome h = finishWithLines(host, deadline), oa = finishWithLines(a, deadline),
                  ob = finishWithLines(b, deadline);
    EXPECT_EQ(h.hash.rfind("state hash: ", 0), 0u) << h.hash;
    EXPECT_EQ(h.hash, oa.hash);
    EXPECT_EQ(h.hash, ob.hash);
    for (const Outcome* peer : {&h, &oa, &ob}) EXPECT_EQ(peer->syncErrors, "0");
    // Each client's unit, made at issue there and on arrival elsewhere, is on every peer.
    for (const Outcome* client : {&oa, &ob}) {
        const std::string unit = orderedUnit(client->orders);
        ASSERT_NE(unit, "none") << client->orders;
        EXPECT_EQ(unit.find(":00000000"), std::string::npos) << client->orders;
        for (const Outcome* peer : {&h, &oa, &ob})
            EXPECT_NE((" " + peer->units + " ").find(" " + unit + " "), std::string::npos) << unit << " in " << peer->units;
    }
}

TEST(Multiplayer, AJoinerWithTheWrongPasswordIsRefused)
{
    const std::string port = std::to_string(44000 + getpid() % 4000);
    // Per process: other test runs on this machine use the same temporary folder.
    const std::string dir = testing::TempDir() + std::to_string(getpid()) + "-";
    Peer host = launch({"--host", "--players", "2", "--port", port, "--password", "right"}, dir + "pw-host.txt");
    Peer wrong = launch({"--join", "127.0.0.1", "--port", port, "--password", "wrong"}, dir + "pw-joiner.txt");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    const std::string refused = finish(wrong, deadline);
    EXPECT_EQ(refused.rfind("no hash", 0), 0u) << refused;
    kill(host.pid, SIGTERM);
    finish(host, deadline);
}

} // namespace

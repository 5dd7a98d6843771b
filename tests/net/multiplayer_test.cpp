// Three copies of the headless game on loopback: a host and two clients play the bundled
// world in lockstep, each leading a region of its own, and end with the same state hash and
// no differing checksum, also when one client is held up for a while (the others wait for
// its acknowledgements). Each client orders a unit at the start: it exists on every peer.
// Each copy writes a session log of its own, named after the region it leads.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/child_runs.h"
#include "tests/host_answers.h"

namespace {

// The sanitizers slow every peer down several times.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
constexpr int kDays = kSanitized ? 6 : 30;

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

struct Peer : child_runs::Child {
    std::string folder;
};

// With `home` set, the peer keeps its settings and saved games under it (its own XDG
// folders), so that a second run finds what the first one saved.
Peer launch(const std::vector<std::string>& args, const std::string& output, const std::string& home = "",
            int days = kDays)
{
    Peer peer;
    peer.folder = gameFolderCopy(output.substr(output.find_last_of('/') + 1));
    std::vector<std::string> argv{DUNMARK_HEADLESS, "--data", peer.folder, "--days", std::to_string(days)};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env;
    if (!home.empty()) env = {"XDG_CONFIG_HOME=" + home + "/config", "XDG_DATA_HOME=" + home + "/data"};
    static_cast<child_runs::Child&>(peer) = child_runs::start(argv, output, "", env);
    return peer;
}

// Whether the host copy answers a search of its port: the joiners start once it does.
testing::AssertionResult hostReady(const Peer& host, const std::string& port)
{
    return child_runs::hostAnswers(host, port, child_runs::hangDeadline(std::chrono::minutes(1)));
}

struct Outcome {
    std::string hash;          // the state hash line, or why there is none
    std::string syncErrors;    // the "sync errors: " line
    std::string orders;        // what the peer ordered ("region R unit ID facility ID")
    std::string units;         // the players' units when the run ended
    std::string tookHostsGame; // the host's saved game a joiner took
    std::string log;           // the session log it wrote
    std::string leading;       // the region it led ("N NAME")
    std::string saved;         // where it saved the game ("PATH (--load NAME)")
    std::string saveNote;      // what its save said of itself
    std::string output;        // all it wrote
};

// The text after a prefix on the first line that starts with it; empty when none does.
std::string lineAfter(const std::string& text, const std::string& prefix)
{
    const std::string line = child_runs::lineStarting(text, prefix);
    return line.empty() ? line : line.substr(prefix.size());
}

// Waits for the peer (killing it past the deadline) and returns its closing lines. A test
// that fails prints the whole output of a peer that failed (tests/child_runs.h).
Outcome finishWithLines(Peer& peer, std::chrono::steady_clock::time_point deadline)
{
    const int status = child_runs::finish(peer, deadline);
    const std::string text = child_runs::readText(peer.output);
    std::remove(peer.output.c_str());
    std::error_code ec;
    std::filesystem::remove_all(peer.folder, ec);
    std::istringstream lines(text);
    std::string line, hash = "no hash", failure;
    while (std::getline(lines, line)) {
        if (line.rfind("state hash: ", 0) == 0) hash = line;
        if (line.rfind("headless: ", 0) == 0) failure = line;   // why a peer gave up
    }
    const std::string ended = status == -1 ? "stopped by a signal or past its time" : "exit status " + std::to_string(status);
    if (hash == "no hash") hash = "no hash (" + (failure.empty() ? ended : failure + ", " + ended) + ")";
    // A peer that printed its hash and then failed (a sanitizer's report at its exit) fails too.
    else if (status != 0) hash += " (" + ended + ")";
    return Outcome{hash, lineAfter(text, "sync errors: "), lineAfter(text, "scripted orders: "),
                   lineAfter(text, "player units: "), lineAfter(text, "took the host's saved game: "),
                   lineAfter(text, "session log: "), lineAfter(text, "leading region "),
                   lineAfter(text, "saved: "), lineAfter(text, "saved, but "), text};
}

std::string finish(Peer& peer, std::chrono::steady_clock::time_point deadline)
{
    return finishWithLines(peer, deadline).hash;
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
    ASSERT_TRUE(hostReady(host, port));
    Peer a = launch({"--join", "127.0.0.1", "--port", port, "--password", "pw", "--name", "A", "--orders"},
                    dir + "mp-a.txt");
    Peer b = launch({"--join", "127.0.0.1", "--port", port, "--password", "pw", "--name", "B", "--orders"},
                    dir + "mp-b.txt");
    // One client is held up for a moment in the middle of the game: the others wait for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    kill(b.pid, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    kill(b.pid, SIGCONT);
    const auto deadline = child_runs::hangDeadline(std::chrono::minutes(4));
    const Outcome h = finishWithLines(host, deadline), oa = finishWithLines(a, deadline),
                  ob = finishWithLines(b, deadline);
    EXPECT_EQ(h.hash.rfind("state hash: ", 0), 0u) << h.hash;
    EXPECT_EQ(h.hash, oa.hash);
    EXPECT_EQ(h.hash, ob.hash);
    for (const Outcome* peer : {&h, &oa, &ob}) EXPECT_EQ(peer->syncErrors, "0");
    // Each said where it waited for the others, and for how long, as the wait began.
    EXPECT_NE(child_runs::lineStarting(h.output, "waiting up to 60 s for 2 more players to join on port " + port +
                                                     " (3 players, the host counted)"),
              "")
        << h.output;
    for (const Outcome* client : {&oa, &ob})
        EXPECT_NE(child_runs::lineStarting(client->output, "looking for the host at 127.0.0.1:" + port + " for up to 60 s"),
                  "")
            << client->output;
    // The copies share one saved-game folder, and each writes its own session log, named
    // after the region it leads (a joiner's, seated after its game started, too), numbered
    // where another copy held that name when it was taken.
    for (const Outcome* peer : {&h, &oa, &ob}) {
        const std::string region = peer->leading.substr(peer->leading.find(' ') + 1);
        EXPECT_TRUE(!region.empty() && (peer->log.ends_with("-" + region + ".log") ||
                                        peer->log.find("-" + region + "-") != std::string::npos))
            << peer->log << " for " << peer->leading;
    }
    EXPECT_NE(h.log, oa.log);
    EXPECT_NE(h.log, ob.log);
    EXPECT_NE(oa.log, ob.log);
    // Each client's unit, made at issue there and on arrival elsewhere, is on every peer.
    for (const Outcome* client : {&oa, &ob}) {
        const std::string unit = orderedUnit(client->orders);
        ASSERT_NE(unit, "none") << client->orders;
        EXPECT_EQ(unit.find(":00000000"), std::string::npos) << client->orders;
        for (const Outcome* peer : {&h, &oa, &ob})
            EXPECT_NE((" " + peer->units + " ").find(" " + unit + " "), std::string::npos) << unit << " in " << peer->units;
    }
}

// Three copies on one machine with one person's folder, as in three terminals, each saving the
// game at the end under one name: each save is written (through a temporary of its own, none
// left behind), and a copy that saved while another copy saves into the same folder says
// that the file holds the game of the copy that saved last (every copy but the last to save
// had another still running).
TEST(Multiplayer, CopiesSharingAFolderEachSaveAndSaySo)
{
    const std::string port = std::to_string(44000 + getpid() % 4000);
    const std::string dir = testing::TempDir() + std::to_string(getpid()) + "-shared-";
    const std::string home = dir + "home";
    const std::vector<std::string> save{"--save", "shared"};
    const auto join = [&](const char* name) {
        std::vector<std::string> args{"--join", "127.0.0.1", "--port", port, "--name", name};
        args.insert(args.end(), save.begin(), save.end());
        return launch(args, dir + name + ".txt", home, 2);
    };
    std::vector<std::string> hostArgs{"--host", "--players", "3", "--port", port};
    hostArgs.insert(hostArgs.end(), save.begin(), save.end());
    Peer host = launch(hostArgs, dir + "host.txt", home, 2);
    ASSERT_TRUE(hostReady(host, port));
    Peer a = join("A"), b = join("B");
    const auto deadline = child_runs::hangDeadline(std::chrono::minutes(4));
    const Outcome copies[] = {finishWithLines(host, deadline), finishWithLines(a, deadline), finishWithLines(b, deadline)};
    const std::string folder = home + "/data/Ravelstone/Dunmark QV/Savegame/Multiplayer/";
    int told = 0;
    for (const Outcome& copy : copies) {
        EXPECT_EQ(copy.hash.rfind("state hash: ", 0), 0u) << copy.hash;   // and it ended with status 0
        EXPECT_EQ(copy.hash, copies[0].hash);
        EXPECT_EQ(copy.saved, folder + "shared-QV.SAV (--load shared-QV)");
        if (copy.saveNote.empty()) continue;
        ++told;
        EXPECT_EQ(copy.saveNote.rfind("another copy of the game on this machine saves its network games into the "
                                      "same folder: the file holds the game of the copy that saved it last",
                                      0),
                  0u)
            << copy.saveNote;
    }
    EXPECT_GE(told, 2);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"shared-QV.SAV"});
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

// A network game saved on both machines at the end of a run, both copies quit, and resumed
// from the save by both: they go on in step and end with one hash (each machine saved and
// loads its own copy, under the one name, in its own save folder). With the players leading
// regions of their own, and without: then no region speaks for a player, and only the minute
// acknowledgements hold the peers together from the saved minute on (the first of them must
// not overtake the slot table that tells the peers whose acknowledgement it is). With regions
// the joiner is given no --load: it takes the host's saved game from its own copy of that
// name, as the lobby does; a joiner without that copy says at once which game it lacks.
TEST(Multiplayer, ANetworkSaveIsResumedByBothPeersWithOneHash)
{
    for (const bool orders : {true, false}) {
        SCOPED_TRACE(orders ? "players leading regions (--orders)" : "no region led by a player");
        const std::string dir = testing::TempDir() + std::to_string(getpid()) + (orders ? "-resume-" : "-resume-free-");
        const std::string hostHome = dir + "host", joinHome = dir + "join";
        int round = 0;
        const auto play = [&](const std::vector<std::string>& extra, int days, const std::string& joinerHome,
                              bool joinerLoads) {
            const std::string port = std::to_string(61000 + (getpid() % 500) * 8 + (orders ? 0 : 4) + round++);
            std::vector<std::string> hostArgs{"--host", "--players", "2", "--port", port};
            std::vector<std::string> joinArgs{"--join", "127.0.0.1", "--port", port, "--name", "J"};
            if (orders) {
                hostArgs.push_back("--orders");
                joinArgs.push_back("--orders");
            }
            hostArgs.insert(hostArgs.end(), extra.begin(), extra.end());
            for (size_t i = 0; i < extra.size(); ++i) {
                if (!joinerLoads && extra[i] == "--load") ++i;
                else joinArgs.push_back(extra[i]);
            }
            Peer host = launch(hostArgs, dir + "host.txt", hostHome, days);
            EXPECT_TRUE(hostReady(host, port));
            Peer join = launch(joinArgs, dir + "join.txt", joinerHome, days);
            const auto deadline = child_runs::hangDeadline(std::chrono::minutes(4));
            return std::make_pair(finishWithLines(host, deadline), finishWithLines(join, deadline));
        };
        const auto [savedHost, savedJoin] = play({"--save", "evening"}, kDays / 2, joinHome, true);
        ASSERT_EQ(savedHost.hash.rfind("state hash: ", 0), 0u) << savedHost.hash;
        ASSERT_EQ(savedHost.hash, savedJoin.hash);
        for (const std::string& home : {hostHome, joinHome})
            ASSERT_TRUE(std::filesystem::exists(home + "/data/Ravelstone/Dunmark QV/Savegame/Multiplayer/evening-QV.SAV"))
                << home;

        // Without regions, the resumed game is also saved and resumed once more: each start
        // from a save is a start far from the first minute.
        const int resumes = orders ? 1 : 2;
        std::string before = savedHost.hash;
        for (int r = 0; r < resumes; ++r) {
            std::vector<std::string> extra{"--load", "evening-QV"};
            if (r + 1 < resumes) extra.insert(extra.end(), {"--save", "evening"});
            const auto [host, join] = play(extra, kDays / 2, joinHome, !orders);
            EXPECT_EQ(host.hash.rfind("state hash: ", 0), 0u) << host.hash;
            EXPECT_EQ(host.hash, join.hash);
            EXPECT_NE(host.hash, before);   // the game went on
            EXPECT_EQ(host.syncErrors, "0");
            EXPECT_EQ(join.syncErrors, "0");
            EXPECT_EQ(join.tookHostsGame, orders ? "evening-QV" : "");
            before = host.hash;
        }
        if (orders) {
            // A joiner whose folder holds no such save.
            const auto [host, join] = play({"--load", "evening-QV"}, 2, dir + "stranger", false);
            // Said from the host's word on its game, not from a wait that ran out: the words
            // are those of the save it lacks, and no give-up of a stalled run goes with them.
            EXPECT_NE(join.hash.find("the host goes on with the saved game evening-QV, which this machine does not have"),
                      std::string::npos) << join.hash;
            EXPECT_EQ(join.hash.find("made no progress"), std::string::npos) << join.hash;
            std::error_code ec;
            std::filesystem::remove_all(dir + "stranger", ec);
        }
        std::error_code ec;
        std::filesystem::remove_all(hostHome, ec);
        std::filesystem::remove_all(joinHome, ec);
    }
}

// A resumed game whose joiner is held up (stopped) for longer than the host waits for a day
// to finish: the host gives up and says why. It pauses its simulation first, so that what it
// does before it leaves (its wait for the joiner to reach its minute, its hash) sees one
// minute, even as the joiner, set going again, sends the minutes that would let the host's
// simulation go on: under the thread sanitizer the host's end holds no report
// (tests/child_runs.h fails a test whose child wrote one). The hold stays under the network's
// time-out, which would drop the joiner; once the host has gone the joiner is stopped.
TEST(Multiplayer, AResumedHostGivesUpOnAJoinerHeldPastTheStallTime)
{
    const std::string dir = testing::TempDir() + std::to_string(getpid()) + "-held-";
    const std::string hostHome = dir + "host", joinHome = dir + "join";
    int round = 0;
    const auto start = [&](const std::vector<std::string>& both, const std::vector<std::string>& hostOnly, int days) {
        const std::string port = std::to_string(56000 + (getpid() % 500) * 2 + round++);
        std::vector<std::string> hostArgs{"--host", "--players", "2", "--port", port, "--orders"};
        std::vector<std::string> joinArgs{"--join", "127.0.0.1", "--port", port, "--name", "J", "--orders"};
        for (auto* args : {&hostArgs, &joinArgs}) args->insert(args->end(), both.begin(), both.end());
        hostArgs.insert(hostArgs.end(), hostOnly.begin(), hostOnly.end());
        Peer host = launch(hostArgs, dir + "host.txt", hostHome, days);
        EXPECT_TRUE(hostReady(host, port));
        return std::make_pair(host, launch(joinArgs, dir + "join.txt", joinHome, days));
    };
    {
        auto [host, join] = start({"--save", "evening"}, {}, 2);
        const auto deadline = child_runs::hangDeadline(std::chrono::minutes(3));
        const std::string hash = finish(host, deadline);
        ASSERT_EQ(hash.rfind("state hash: ", 0), 0u) << hash;
        ASSERT_EQ(finish(join, deadline), hash);
    }
    // The host gives up 2 s after its last day; the joiner is held 4 s from its first minutes.
    auto [host, join] = start({"--load", "evening-QV"}, {"--stall", "2"}, 20);
    const auto deadline = child_runs::hangDeadline(std::chrono::minutes(3));
    while (std::chrono::steady_clock::now() < deadline && child_runs::running(join) &&
           child_runs::lineStarting(child_runs::readText(join.output), "leading region ").empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(join.pid, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    kill(join.pid, SIGCONT);
    const auto released = std::chrono::steady_clock::now();
    const std::string gaveUp = finish(host, deadline);
    // Its last wait is for the joiner's minute to reach its own, which it tells when it stops
    // (a minute it may not have acknowledged yet), not the whole minute the wait may last.
    EXPECT_LT(std::chrono::steady_clock::now() - released, std::chrono::seconds(45));
    kill(join.pid, SIGKILL);
    finish(join, deadline);
    // It says where it stood; its simulation, paused, is not stuck.
    EXPECT_TRUE(std::regex_search(gaveUp, std::regex("headless: the simulation made no progress for 2 s: it stood on day "
                                                     "[0-9]+ of the run \\([^)]*\\), minute [0-9]+ of the day "
                                                     "\\([0-9:]+\\), exit status 1")))
        << gaveUp;
    std::error_code ec;
    std::filesystem::remove_all(hostHome, ec);
    std::filesystem::remove_all(joinHome, ec);
}

// A copy that stops for 20 s (a loaded machine, a laptop that swaps, a debugger) stays in the
// game: the joiner stopped as the game starts, the host later in the game. Each time the other
// waits, and once both run again they go on in step: one hash, nobody left, no region handed
// to a computer player. (Past the library's own time-outs: the joiner's connection gave its
// host up after 5 s, the host a silent joiner after about 12.)
TEST(Multiplayer, ACopyStoppedForTwentySecondsStaysInTheGame)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // Its 40 s of holds would lengthen the sanitizers' jobs by a minute or more; the transport's
    // own test of a quiet player runs there.
    GTEST_SKIP() << "played by the Release suite";
#endif
    constexpr int days = 60;
    const std::string port = std::to_string(42000 + getpid() % 4000);
    const std::string dir = testing::TempDir() + std::to_string(getpid()) + "-stopped-";
    Peer host = launch({"--host", "--players", "2", "--port", port, "--orders"}, dir + "host.txt", "", days);
    ASSERT_TRUE(hostReady(host, port));
    Peer join = launch({"--join", "127.0.0.1", "--port", port, "--name", "J", "--orders"}, dir + "join.txt", "", days);
    const auto deadline = child_runs::hangDeadline(std::chrono::minutes(2));
    while (std::chrono::steady_clock::now() < deadline && child_runs::running(join) &&
           child_runs::lineStarting(child_runs::readText(join.output), "leading region ").empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bool bothPlayedOn = true;
    for (const Peer* stopped : {&join, &host}) {
        bothPlayedOn = bothPlayedOn && child_runs::running(host) && child_runs::running(join);
        kill(stopped->pid, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::seconds(20));
        kill(stopped->pid, SIGCONT);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    EXPECT_TRUE(bothPlayedOn) << "a copy ended before it was stopped: nothing was tested";
    const Outcome h = finishWithLines(host, deadline), j = finishWithLines(join, deadline);
    EXPECT_EQ(h.hash.rfind("state hash: ", 0), 0u) << h.hash;
    EXPECT_EQ(h.hash, j.hash);
    EXPECT_EQ(h.syncErrors, "0");
    EXPECT_EQ(j.syncErrors, "0");
    for (const Outcome* peer : {&h, &j}) {
        EXPECT_EQ(child_runs::lineStarting(peer->output, "left the game"), "") << peer->output;
        EXPECT_EQ(child_runs::lineStarting(peer->output, "the host left the game"), "") << peer->output;
        // Its session log tells a wait for the other when it has lasted 3 s; the time it was
        // itself stopped is no wait for the other, told as one.
        const std::string log = child_runs::readText(peer->log);
        const std::regex told("Lag wait: minute [0-9]+ \\(lead [0-9]+\\) has waited ([0-9]+) ms");
        for (auto m = std::sregex_iterator(log.begin(), log.end(), told); m != std::sregex_iterator(); ++m)
            EXPECT_LT(std::stoul((*m)[1].str()), 15000ul) << m->str() << " (" << peer->log << ")";
    }
}

// A runner that is itself stopped for longer than its stall time does not take the time it did
// not run for its simulation's: once set going it plays to its last day (the copy stopped in a
// network game counted its own 20 s against its 60-s stall time, beside the 20 s it waited for
// the other).
TEST(Multiplayer, ARunnerStoppedLongerThanItsStallTimeGoesOn)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // Its 25 s of hold would lengthen the sanitizers' jobs; the watch is the transport's too.
    GTEST_SKIP() << "played by the Release suite";
#endif
    const std::string dir = testing::TempDir() + std::to_string(getpid()) + "-own-stop-";
    const std::string home = dir + "home";
    // At its own pace a day takes seconds (about 7 here): stopped for longer than its stall
    // time, it wakes with no day's end waiting for it.
    Peer alone = launch({"--paced", "--stall", "20"}, dir + "alone.txt", home, 1);
    // Stopped a second after its session log shows the game under way, within its day.
    const auto deadline = child_runs::hangDeadline(std::chrono::minutes(2));
    const auto underWay = [&] {
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home, ec))
            if (entry.path().filename().string().rfind("LOG-", 0) == 0 &&
                child_runs::readText(entry.path().string()).find("End of Turn 0") != std::string::npos)
                return true;
        return false;
    };
    while (std::chrono::steady_clock::now() < deadline && child_runs::running(alone) && !underWay())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const bool running = child_runs::running(alone);
    kill(alone.pid, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::seconds(25));
    kill(alone.pid, SIGCONT);
    EXPECT_TRUE(running) << "it ended before it was stopped: nothing was tested";
    const Outcome outcome = finishWithLines(alone, deadline);
    EXPECT_EQ(outcome.hash.rfind("state hash: ", 0), 0u) << outcome.hash;
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

// A joiner killed in the middle of the game is given up after 25 s of the host's own running
// time, also by a host that stalls now and then (stopped for 1.5 s every 6 s from the kill on),
// and its leave is told as a time-out. (A host that counted no silence across each of its late
// turns kept it past 80 s, until the network library's own time-out, which it told as a leave.)
TEST(Multiplayer, AHostThatStallsOftenGivesUpAKilledJoiner)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // Its 35 s of watching would lengthen the sanitizers' jobs; the transport's own test of a
    // player gone for good runs there.
    GTEST_SKIP() << "played by the Release suite";
#endif
    const std::string port = std::to_string(38000 + getpid() % 2000);
    const std::string dir = testing::TempDir() + std::to_string(getpid()) + "-killed-";
    const std::string home = dir + "home";
    Peer host = launch({"--host", "--players", "2", "--port", port, "--orders"}, dir + "host.txt", home, 60);
    ASSERT_TRUE(hostReady(host, port));
    Peer join = launch({"--join", "127.0.0.1", "--port", port, "--name", "J", "--orders"}, dir + "join.txt", "", 60);
    const auto deadline = child_runs::hangDeadline(std::chrono::minutes(2));
    while (std::chrono::steady_clock::now() < deadline && child_runs::running(join) &&
           child_runs::lineStarting(child_runs::readText(join.output), "leading region ").empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(child_runs::running(host) && child_runs::running(join)) << "a copy ended before the kill";
    kill(join.pid, SIGKILL);
    const auto killed = std::chrono::steady_clock::now();
    // The host's session log, once it tells that the joiner was removed.
    const auto removal = [&] {
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home, ec)) {
            if (entry.path().filename().string().rfind("LOG-", 0) != 0) continue;
            const std::string log = child_runs::readText(entry.path().string());
            const size_t at = log.find("NetStage: removing player");
            if (at != std::string::npos) return log.substr(at, log.find('\n', at) - at);
        }
        return std::string();
    };
    std::string removed;
    while (removed.empty() && child_runs::running(host) && std::chrono::steady_clock::now() < killed + std::chrono::seconds(90)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(4500));
        kill(host.pid, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        kill(host.pid, SIGCONT);
        removed = removal();
    }
    const auto givenUpWithin = std::chrono::steady_clock::now() - killed;
    kill(host.pid, SIGKILL);
    finish(host, deadline);
    finish(join, deadline);
    EXPECT_NE(removed.find("reason=00000002"), std::string::npos) << "told as a time-out: " << removed;
    // 25 s of its own time, beside its stops of a quarter of the time, and a look every 6 s.
    EXPECT_LT(givenUpWithin, std::chrono::seconds(50));
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

// A host alone in its session (one player) saves and resumes: it too takes its own minute
// acknowledgements only once it knows its slot, from a slot table of its own.
TEST(Multiplayer, ALoneHostResumesItsNetworkSave)
{
    const std::string dir = testing::TempDir() + std::to_string(getpid()) + "-alone-";
    const std::string home = dir + "host";
    std::string before;
    for (const char* const step : {"--save", "--load"}) {
        const std::string port = std::to_string((step[2] == 's' ? 57000 : 58000) + getpid() % 1000);
        Peer host = launch({"--host", "--players", "1", "--port", port, step, step[2] == 's' ? "alone" : "alone-QV"},
                           dir + "host.txt", home, 3);
        const Outcome outcome = finishWithLines(host, child_runs::hangDeadline(std::chrono::minutes(2)));
        ASSERT_EQ(outcome.hash.rfind("state hash: ", 0), 0u) << step << ": " << outcome.hash;
        EXPECT_NE(outcome.hash, before);
        before = outcome.hash;
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

TEST(Multiplayer, AJoinerWithTheWrongPasswordIsRefused)
{
    const std::string port = std::to_string(44000 + getpid() % 4000);
    // Per process: other test runs on this machine use the same temporary folder.
    const std::string dir = testing::TempDir() + std::to_string(getpid()) + "-";
    Peer host = launch({"--host", "--players", "2", "--port", port, "--password", "right"}, dir + "pw-host.txt");
    ASSERT_TRUE(hostReady(host, port));
    Peer wrong = launch({"--join", "127.0.0.1", "--port", port, "--password", "wrong"}, dir + "pw-joiner.txt");
    const auto deadline = child_runs::hangDeadline(std::chrono::minutes(2));
    const std::string refused = finish(wrong, deadline);
    EXPECT_EQ(refused.rfind("no hash", 0), 0u) << refused;
    kill(host.pid, SIGTERM);
    finish(host, deadline);
}

} // namespace

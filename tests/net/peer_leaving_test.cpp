// Players leaving a network game of three headless copies on loopback: when one joiner is
// killed mid-game the host and the other joiner are told, pause, set the game going again and
// finish with one state hash, the leaver's region handed to a computer player; when the host is killed the joiners are told the host is lost
// and finish on their own, each ending with a status and a last line that say it played on alone
// from where it lost the host; a joiner whose host leaves before the game begins says so and
// ends as one that lost its host. A joiner without the session's password is told so.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/child_runs.h"
#include "tests/host_answers.h"

using namespace child_runs;

namespace {

// The kill must come while the game is still running, on a fast machine too: three copies in
// step make up to eighteen days a second in a Release build on an idle machine, four and a half
// under the address sanitizer and under one and a half under the thread sanitizer, so each game
// lasts at least three times the wait before the kill.
#if defined(__SANITIZE_THREAD__)
constexpr int kDays = 30;
constexpr int kKillAfterMs = 6000;
#elif defined(__SANITIZE_ADDRESS__)
constexpr int kDays = 90;
constexpr int kKillAfterMs = 6000;
#else
constexpr int kDays = 120;
constexpr int kKillAfterMs = 2000;
#endif

struct Game {
    Child host, a, b;
    std::string dir;
};

// With `seated` every player leads a region of its own (the runner's scripted orders). The
// joiners start once the host answers a search of its port.
testing::AssertionResult startGame(Game& game, const std::string& name, int portBase, bool seated = false)
{
    game.dir = testing::TempDir() + std::to_string(getpid()) + "-" + name + "-";
    const std::string port = std::to_string(portBase + getpid() % 4000);
    const std::string days = std::to_string(kDays);
    const auto args = [&](std::vector<std::string> list) {
        list.insert(list.end(), {"--port", port, "--password", "pw", "--days", days});
        if (seated) list.push_back("--orders");
        return list;
    };
    game.host = start(args({DUNMARK_HEADLESS, "--host", "--players", "3"}), game.dir + "host.txt", DUNMARK_DATA_DIR);
    if (testing::AssertionResult ready = hostAnswers(game.host, port, hangDeadline(std::chrono::seconds(60))); !ready)
        return ready;
    game.a = start(args({DUNMARK_HEADLESS, "--join", "127.0.0.1", "--name", "A"}), game.dir + "a.txt", DUNMARK_DATA_DIR);
    game.b = start(args({DUNMARK_HEADLESS, "--join", "127.0.0.1", "--name", "B"}), game.dir + "b.txt", DUNMARK_DATA_DIR);
    // Seated players: the first joiner has its region before it is killed.
    const auto seatedBy = hangDeadline(std::chrono::seconds(60));
    while (seated && lineStarting(readText(game.a.output), "leading region ").empty() &&
           std::chrono::steady_clock::now() < seatedBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Mid-game: the three have met and play.
    std::this_thread::sleep_for(std::chrono::milliseconds(kKillAfterMs));
    return testing::AssertionSuccess();
}

TEST(PeerLeaving, AJoinerKilledMidGameLeavesTheOthersInStep)
{
    Game game;
    ASSERT_TRUE(startGame(game, "leave", 36000, true));
    kill(game.a.pid, SIGKILL);
    finish(game.a, std::chrono::steady_clock::now());
    const auto deadline = hangDeadline(std::chrono::minutes(3));
    EXPECT_EQ(finish(game.host, deadline), 0) << readText(game.host.output);
    EXPECT_EQ(finish(game.b, deadline), 0) << readText(game.b.output);
    const std::string host = readText(game.host.output), b = readText(game.b.output);
    const std::string hash = lineStarting(host, "state hash: ");
    EXPECT_NE(hash, "") << host;
    EXPECT_EQ(hash, lineStarting(b, "state hash: "));
    // Both were told which slot left and set the paused game going again.
    EXPECT_NE(lineStarting(host, "left the game: slot "), "") << host;
    EXPECT_EQ(lineStarting(host, "left the game: "), lineStarting(b, "left the game: "));
    // The leaver's region is led by a computer player at full response on both machines.
    EXPECT_NE(lineStarting(host, "left the game: ").find(", status 3, response levels 100 100 100"), std::string::npos)
        << host;
    EXPECT_NE(lineStarting(host, "pauses by other players set going again: "), "") << host;
    EXPECT_NE(lineStarting(b, "pauses by other players set going again: "), "") << b;
    for (const Child* c : {&game.host, &game.a, &game.b}) std::remove(c->output.c_str());
}

TEST(PeerLeaving, TheHostKilledMidGameLeavesTheJoinersToFinish)
{
    // Seated: the host is killed only once a joiner is in the game (a host slow to start under
    // a loaded machine or a sanitizer would otherwise die before anyone joined).
    Game game;
    ASSERT_TRUE(startGame(game, "host-lost", 38000, true));
    kill(game.host.pid, SIGKILL);
    finish(game.host, std::chrono::steady_clock::now());
    const auto deadline = hangDeadline(std::chrono::minutes(3));
    for (Child* joiner : {&game.a, &game.b}) {
        EXPECT_EQ(finish(*joiner, deadline), 4) << readText(joiner->output);
        const std::string text = readText(joiner->output);
        EXPECT_NE(lineStarting(text, "the host left the game"), "") << text;
        EXPECT_NE(lineStarting(text, "state hash: "), "") << text;
        // The last line: where it lost the host (a day of the run, a minute of that day).
        const size_t end = text.find_last_not_of('\n');
        const std::string last = text.substr(text.find_last_of('\n', end) + 1, end - text.find_last_of('\n', end));
        unsigned day = 0, days = 0, minute = 0;
        EXPECT_EQ(std::sscanf(last.c_str(), "headless: lost the host on day %u of %u, at minute %u of that day", &day,
                              &days, &minute),
                  3)
            << last;
        EXPECT_TRUE(day >= 1 && day <= days && days == unsigned(kDays) && minute <= 1440) << last;
        EXPECT_NE(last.find("played on alone"), std::string::npos) << last;
    }
    for (const Child* c : {&game.host, &game.a, &game.b}) std::remove(c->output.c_str());
}

// A joiner held up (stopped) before the game began, whose host meanwhile gives it up or ends
// its session: once it runs again it says so and ends with the status of a joiner that lost its
// host (4), at once, where it waited out its minute for a slot and ended as a run that could
// not start. The test is the host.
TEST(PeerLeaving, AJoinerWhoseHostLeftBeforeTheGameEndsAsOneThatLostItsHost)
{
    for (const bool dropped : {true, false}) {
        SCOPED_TRACE(dropped ? "the host gave the joiner up" : "the host ended its session");
        TestHost host(31000, 2000, dropped ? 0 : 1);
        ASSERT_NE(host.port(), 0);
        const std::string out = testing::TempDir() + std::to_string(getpid()) + "-left-before.txt";
        const std::string home = testing::TempDir() + std::to_string(getpid()) + "-left-before";
        std::filesystem::remove_all(home);
        const std::string port = std::to_string(host.port());
        Child joiner = start({DUNMARK_HEADLESS, "--join", "127.0.0.1", "--port", port, "--days", "1"}, out,
                             DUNMARK_DATA_DIR,
                             {"XDG_CONFIG_HOME=" + home + "/config", "XDG_DATA_HOME=" + home + "/data"});
        // A joiner marks its folder of network saves once its join is answered.
        const auto joined = [&home] {
            return std::filesystem::exists(home + "/data/Ravelstone/Dunmark QV/Savegame/Multiplayer");
        };
        const auto deadline = hangDeadline(std::chrono::minutes(1));
        ASSERT_TRUE(host.joinedBy(joiner, deadline, joined)) << readText(out);
        const auto going = host.leaveWhileHeld(joiner, dropped);
        EXPECT_EQ(finish(joiner, deadline), 4) << readText(out);
        EXPECT_LT(std::chrono::steady_clock::now() - going, std::chrono::seconds(25)) << readText(out);
        EXPECT_EQ(lineStarting(readText(out), "headless: "),
                  "headless: the host left the game before it gave this machine its slot")
            << readText(out);
        std::remove(out.c_str());
        std::filesystem::remove_all(home);
    }
}

TEST(PeerLeaving, AJoinerWithoutThePasswordIsToldSo)
{
    const std::string dir = testing::TempDir() + std::to_string(getpid()) + "-nopw-";
    const std::string port = std::to_string(34000 + getpid() % 4000);
    Child host = start({DUNMARK_HEADLESS, "--host", "--players", "2", "--port", port, "--password", "pw"},
                       dir + "host.txt", DUNMARK_DATA_DIR);
    const auto deadline = hangDeadline(std::chrono::minutes(1));
    ASSERT_TRUE(hostAnswers(host, port, deadline));
    Child joiner = start({DUNMARK_HEADLESS, "--join", "127.0.0.1", "--port", port}, dir + "joiner.txt", DUNMARK_DATA_DIR);
    EXPECT_EQ(finish(joiner, deadline), 1);
    EXPECT_EQ(lineStarting(readText(joiner.output), "headless: "),
              "headless: the host at 127.0.0.1:" + port + " asks for a password (--password)");
    kill(host.pid, SIGTERM);
    finish(host, deadline);
    std::remove(host.output.c_str());
    std::remove(joiner.output.c_str());
}

} // namespace

// A copy of a program that hosts a network game is ready for its joiners once it answers a
// search of its port: the tests that run several copies start each joiner only then, however
// long the host took to load on a busy machine (a joiner started at a fixed moment gave up its
// own search before a host held up for a minute answered). A host that took long is said in
// the test's output, with how long, so that a hold-up shows for what it is. A test may host
// itself for a copy that joins it (TestHost).
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <signal.h>
#include <unistd.h>

#include "platform/peer_transport.h"
#include "tests/child_runs.h"

namespace child_runs {

// A host slower than this to answer is told in the test's output.
constexpr auto kLongToAnswer = std::chrono::seconds(10);

// Waits until the host copy, started as `host`, answers a search of 127.0.0.1:port with at
// least `players` players in its session (the host counted: 2 once a first joiner is in), or
// ends, or the deadline passes. A failure names "the host never answered" (or the players it
// never had) and holds the host's output so far.
inline testing::AssertionResult hostAnswers(const Child& host, const std::string& port,
                                            std::chrono::steady_clock::time_point deadline, uint32_t players = 1)
{
    std::atomic<uint32_t> answered{0};   // the most players an answer gave, plus one; 0 for no answer
    plat::PeerEvents events;
    events.hostFound = [&answered](const plat::HostReply& reply) {   // the network thread alone writes it
        if (reply.players + 1 > answered.load()) answered = reply.players + 1;
    };
    plat::PeerTransport search(events);
    if (search.startHostSearch("127.0.0.1", uint16_t(std::stoi(port)), 100) != S_OK)
        return testing::AssertionFailure() << "the search of port " << port << " could not be started";
    const auto since = [&host] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - host.started).count();
    };
    while (answered.load() < players + 1) {
        const bool ended = !running(host);
        if (ended || std::chrono::steady_clock::now() > deadline) {
            search.close();
            testing::AssertionResult failure = testing::AssertionFailure();
            if (answered.load() == 0)
                failure << "the host never answered a search of 127.0.0.1:" << port;
            else
                failure << "the host on 127.0.0.1:" << port << " never had " << players << " players (at most "
                        << answered.load() - 1 << ")";
            char took[64];
            std::snprintf(took, sizeof took, " in the %.1f s since its start", since());
            failure << took << (ended ? ", and it ended" : "") << "; its output:\n" << readText(host.output);
            return failure;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    search.close();
    if (std::chrono::steady_clock::now() - host.started > kLongToAnswer) {
        if (players > 1)
            std::printf("[   NOTE   ] the host on port %s had %u players %.1f s after its start\n", port.c_str(),
                        unsigned(players), since());
        else
            std::printf("[   NOTE   ] the host on port %s answered its first search %.1f s after its start\n",
                        port.c_str(), since());
        std::fflush(stdout);
    }
    return testing::AssertionSuccess();
}

// A host of the test's own on 127.0.0.1 for one copy that joins it, so that the test can leave
// the joiner as a host does: give it up, or end the session. It takes the first free one of
// twenty ports tried in [base, base + span), each test process and `offset` trying its own
// (port() is 0 when none was free).
class TestHost {
public:
    TestHost(int base, int span, int offset)
    {
        for (int attempt = 0; attempt < 20 && port_ == 0; ++attempt) {
            const uint16_t tried = uint16_t(base + (getpid() * 2 + offset + 97 * attempt) % span);
            if (transport_.host(tried, "Test", "Hosty", 16, "") == S_OK) port_ = tried;
        }
    }
    uint16_t port() const { return port_; }
    // Whether the copy has joined by the deadline, while it runs: this host welcomed it, and
    // `tookTheWelcome` (what the copy does once its join is answered) holds. A joiner left
    // before it has read the welcome cannot tell the welcome from no answer.
    template <typename Took>
    bool joinedBy(const Child& copy, std::chrono::steady_clock::time_point deadline, const Took& tookTheWelcome) const
    {
        while ((joiner_ == 0 || !tookTheWelcome()) && running(copy) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return joiner_ != 0 && tookTheWelcome();
    }
    // The joiner is stopped; the host gives it up (`dropIt`) or ends the session, and lets the
    // goodbye leave while the joiner is held; then the joiner goes on. When it went on.
    std::chrono::steady_clock::time_point leaveWhileHeld(const Child& copy, bool dropIt)
    {
        kill(copy.pid, SIGSTOP);
        if (dropIt)
            transport_.dropPlayer(joiner_);
        else
            transport_.close();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        kill(copy.pid, SIGCONT);
        return std::chrono::steady_clock::now();
    }

private:
    plat::PeerEvents events()
    {
        plat::PeerEvents e;
        e.playerCreated = [this](uint32_t id, const std::string&, bool isHost) {
            if (!isHost) joiner_ = id;
        };
        return e;
    }
    std::atomic<uint32_t> joiner_{0};
    plat::PeerTransport transport_{events()};
    uint16_t port_ = 0;
};

} // namespace child_runs

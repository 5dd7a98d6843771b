// The peer transport on loopback: joining, routing through the host with the sender
// stamped, refusals, leaving, and the host search.
#include <gtest/gtest.h>

#include "tests/eventually.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/peer_transport.h"

namespace {

using namespace std::chrono_literals;

struct Recorder {
    std::mutex lock;
    std::vector<std::pair<uint32_t, std::string>> messages;   // sender, text
    std::vector<uint32_t> created, destroyed;
    std::vector<plat::HostReply> hosts;
    bool terminated = false;

    plat::PeerEvents events()
    {
        plat::PeerEvents e;
        e.playerCreated = [this](uint32_t id, const std::string&, bool) {
            std::lock_guard<std::mutex> hold(lock);
            created.push_back(id);
        };
        e.playerDestroyed = [this](uint32_t id, plat::PlayerLeft) {
            std::lock_guard<std::mutex> hold(lock);
            destroyed.push_back(id);
        };
        e.received = [this](uint32_t from, const uint8_t* data, size_t size) {
            std::lock_guard<std::mutex> hold(lock);
            messages.emplace_back(from, std::string(reinterpret_cast<const char*>(data), size));
        };
        e.sessionTerminated = [this] {
            std::lock_guard<std::mutex> hold(lock);
            terminated = true;
        };
        e.hostFound = [this](const plat::HostReply& r) {
            std::lock_guard<std::mutex> hold(lock);
            hosts.push_back(r);
        };
        return e;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> hold(lock);
        return messages.size();
    }
};

uint16_t testPort(int offset)
{
    // A range of its own, apart from the other network tests running at the same time.
    return uint16_t(50000 + (getpid() * 4 + offset) % 10000);
}

TEST(PeerTransport, JoinRouteAndLeave)
{
    Recorder h, a, b;
    plat::PeerTransport host(h.events()), ca(a.events()), cb(b.events());
    const uint16_t port = testPort(1);
    ASSERT_EQ(host.host(port, "Game", "Host", 16, ""), S_OK);
    ASSERT_EQ(ca.connect("127.0.0.1", port, "Anna", "", 2000), S_OK);
    ASSERT_EQ(cb.connect("127.0.0.1", port, "Bo", "", 2000), S_OK);
    EXPECT_EQ(ca.hostPlayer(), host.localPlayer());
    EXPECT_NE(ca.localPlayer(), cb.localPlayer());
    ASSERT_TRUE(eventually([&] { return host.playerCount() == 3 && ca.playerCount() == 3; }));

    // To everyone without loop-back: the two others get it, stamped with the real sender.
    ASSERT_EQ(ca.send(plat::kNoPeerPlayer, "hi", 2, false), S_OK);
    ASSERT_TRUE(eventually([&] { return h.count() == 1 && b.count() == 1; }));
    EXPECT_EQ(h.messages[0].first, ca.localPlayer());
    EXPECT_EQ(b.messages[0].first, ca.localPlayer());
    // With loop-back the sender gets its own copy; to one player only that one.
    ASSERT_EQ(host.send(cb.localPlayer(), "one", 3, true), S_OK);
    ASSERT_TRUE(eventually([&] { return b.count() == 2 && h.count() == 2; }));
    EXPECT_EQ(b.messages[1], std::make_pair(host.localPlayer(), std::string("one")));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(a.count(), 0u);

    // A client that leaves is destroyed on the host and on the other client.
    const uint32_t leaving = cb.localPlayer();
    cb.close();
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> x(h.lock), y(a.lock);
        return !h.destroyed.empty() && !a.destroyed.empty();
    }));
    EXPECT_EQ(h.destroyed[0], leaving);
    EXPECT_EQ(host.playerCount(), 2u);
    // The host ends the session: the client learns of it.
    host.close();
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> x(a.lock);
        return a.terminated;
    }));
    EXPECT_FALSE(ca.connected());
}

TEST(PeerTransport, RefusesWrongPasswordFullSessionAndAfterStart)
{
    Recorder h, c;
    plat::PeerTransport host(h.events());
    const uint16_t port = testPort(2);
    ASSERT_EQ(host.host(port, "Game", "Host", 2, "s3cret"), S_OK);
    plat::ConnectRefusal why{};
    {
        plat::PeerTransport wrong(c.events());
        EXPECT_EQ(wrong.connect("127.0.0.1", port, "X", "guess", 2000, &why), E_FAIL);
        EXPECT_EQ(why, plat::ConnectRefusal::wrongPassword);
        plat::PeerTransport none(c.events());
        EXPECT_EQ(none.connect("127.0.0.1", port, "X", "", 2000, &why), E_FAIL);
        EXPECT_EQ(why, plat::ConnectRefusal::wrongPassword);
    }
    plat::PeerTransport first(c.events()), second(c.events());
    ASSERT_EQ(first.connect("127.0.0.1", port, "A", "s3cret", 2000), S_OK);
    EXPECT_EQ(second.connect("127.0.0.1", port, "B", "s3cret", 2000, &why), E_FAIL);
    EXPECT_EQ(why, plat::ConnectRefusal::sessionFull);
    host.setMaxPlayers(16);
    host.setAccepting(false);
    EXPECT_EQ(second.connect("127.0.0.1", port, "B", "s3cret", 2000, &why), E_FAIL);
    EXPECT_EQ(why, plat::ConnectRefusal::notAccepting);
    // Nobody at the address.
    plat::PeerTransport lost(c.events());
    EXPECT_EQ(lost.connect("127.0.0.1", uint16_t(port + 1), "C", "", 300, &why), E_FAIL);
    EXPECT_EQ(why, plat::ConnectRefusal::noAnswer);
}

TEST(PeerTransport, SearchFindsTheHostOnLoopback)
{
    Recorder h, s;
    plat::PeerTransport host(h.events()), searcher(s.events());
    const uint16_t port = testPort(3);
    ASSERT_EQ(host.host(port, "Evening game", "Host", 16, ""), S_OK);
    ASSERT_EQ(searcher.startHostSearch("127.0.0.1", port, 50), S_OK);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> x(s.lock);
        return s.hosts.size() >= 2;
    }));
    searcher.stopHostSearch();
    std::lock_guard<std::mutex> x(s.lock);
    EXPECT_EQ(s.hosts[0].sessionName, "Evening game");
    EXPECT_EQ(s.hosts[0].address, "127.0.0.1");
    EXPECT_EQ(s.hosts[0].players, 1u);
    EXPECT_EQ(s.hosts[0].maxPlayers, 16u);
    EXPECT_EQ(0, std::memcmp(s.hosts[0].instance, s.hosts[1].instance, 16));
}

TEST(PeerTransport, ConstantTimeEqual)
{
    EXPECT_TRUE(plat::constantTimeEqual("", ""));
    EXPECT_TRUE(plat::constantTimeEqual("abc", "abc"));
    EXPECT_FALSE(plat::constantTimeEqual("abc", "abd"));
    EXPECT_FALSE(plat::constantTimeEqual("abc", "abcd"));
    EXPECT_FALSE(plat::constantTimeEqual("", "a"));
}

} // namespace

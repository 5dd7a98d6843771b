// The peer transport on loopback: joining, routing through the host with the sender
// stamped, refusals, leaving, the host search, and a host that silent connections and bare
// search queries cannot abuse.
#include <gtest/gtest.h>

#include "tests/eventually.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <enet/enet.h>

#include <chrono>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/peer_transport.h"

namespace {

using namespace std::chrono_literals;

struct Recorder {
    std::mutex lock;
    std::vector<std::pair<uint32_t, std::string>> messages;   // sender, text
    std::vector<uint32_t> created, destroyed;
    std::vector<plat::PlayerLeft> why;   // of each one destroyed
    std::vector<plat::HostReply> hosts;
    bool terminated = false;

    plat::PeerEvents events()
    {
        plat::PeerEvents e;
        e.playerCreated = [this](uint32_t id, const std::string&, bool) {
            std::lock_guard<std::mutex> hold(lock);
            created.push_back(id);
        };
        e.playerDestroyed = [this](uint32_t id, plat::PlayerLeft reason) {
            std::lock_guard<std::mutex> hold(lock);
            destroyed.push_back(id);
            why.push_back(reason);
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

uint16_t testPort(int offset, int attempt = 0)
{
    // A range of its own, apart from the other network tests running at the same time; the
    // tests of this program take offsets below 32, so that two of its processes started close
    // together (ctest starts them a pid or two apart) never take one port.
    return uint16_t(50000 + ((getpid() % 300) * 32 + offset + 97 * attempt) % 10000);
}

// Hosts on the port of `offset`, or on another when a program holds that one (any socket of the
// machine may take a port of this range: another test's joiner did): the port, 0 on failure.
uint16_t hostOnTestPort(plat::PeerTransport& host, int offset, const std::string& session, uint32_t maxPlayers,
                        const std::string& password = "")
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const uint16_t port = testPort(offset, attempt);
        if (host.host(port, session, "Host", maxPlayers, password) == S_OK) return port;
        if (!host.hostPortHeld()) return 0;
    }
    return 0;
}

TEST(PeerTransport, JoinRouteAndLeave)
{
    Recorder h, a, b;
    plat::PeerTransport host(h.events()), ca(a.events()), cb(b.events());
    const uint16_t port = hostOnTestPort(host, 1, "Game", 16);
    ASSERT_NE(port, 0);
    ASSERT_EQ(ca.connect("127.0.0.1", port, "Anna", "", 10000), S_OK);
    ASSERT_EQ(cb.connect("127.0.0.1", port, "Bo", "", 10000), S_OK);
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
    EXPECT_EQ(h.why[0], plat::PlayerLeft::normal);
    EXPECT_EQ(a.why[0], plat::PlayerLeft::normal) << "the others are told why";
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
    const uint16_t port = hostOnTestPort(host, 2, "Game", 2, "s3cret");
    ASSERT_NE(port, 0);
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
    ASSERT_EQ(first.connect("127.0.0.1", port, "A", "s3cret", 10000), S_OK);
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
    const uint16_t port = hostOnTestPort(host, 3, "Evening game", 16);
    ASSERT_NE(port, 0);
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

// A joiner that looks for its host before the host is up (the host still loads its game) finds
// it once it is: the search goes on asking, and the host answers from its first moment.
TEST(PeerTransport, ASearchStartedBeforeItsHostFindsItOnceItIsUp)
{
    Recorder h, s;
    plat::PeerTransport host(h.events()), searcher(s.events());
    // The hosts found on a port: another program's host on a port tried first (the search
    // finds it, and this test's host then takes the next port) is no answer to this search.
    const auto found = [&s](uint16_t on) {
        std::lock_guard<std::mutex> x(s.lock);
        return size_t(std::count_if(s.hosts.begin(), s.hosts.end(),
                                    [on](const plat::HostReply& h) { return h.port == on; }));
    };
    uint16_t port = 0;
    size_t foundBeforeTheHost = 0;
    for (int attempt = 0; attempt < 20 && port == 0; ++attempt) {
        const uint16_t tried = testPort(26, attempt);
        ASSERT_EQ(searcher.startHostSearch("127.0.0.1", tried, 50), S_OK);
        std::this_thread::sleep_for(300ms);   // several queries, none answered
        foundBeforeTheHost = found(tried);
        if (host.host(tried, "Late game", "Host", 16, "") == S_OK) port = tried;
        else ASSERT_TRUE(host.hostPortHeld()) << host.hostRefusal();
    }
    ASSERT_NE(port, 0);
    EXPECT_EQ(foundBeforeTheHost, 0u);
    ASSERT_TRUE(eventually([&] { return found(port) > 0; })) << "the host made after the search began was not found";
    std::lock_guard<std::mutex> x(s.lock);
    const auto late = std::find_if(s.hosts.begin(), s.hosts.end(), [port](const plat::HostReply& h) { return h.port == port; });
    EXPECT_EQ(late->sessionName, "Late game");
}

// Connections from one local address that never send the join packet; with reopen each one
// the host drops is opened again at once.
class SilentCrowd {
public:
    SilentCrowd(const char* from, uint16_t port, size_t count, bool reopen) : reopen_(reopen)
    {
        ENetAddress bind{};
        enet_address_set_host_ip(&bind, from);
        bind.port = 0;
        client_ = enet_host_create(&bind, count, 2, 0, 0);
        enet_address_set_host_ip(&target_, "127.0.0.1");
        target_.port = port;
        if (client_ == nullptr) return;
        for (size_t i = 0; i < count; ++i) enet_host_connect(client_, &target_, 2, 0);
        thread_ = std::thread([this] { run(); });
    }
    ~SilentCrowd()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (client_ != nullptr) enet_host_destroy(client_);
    }
    bool ready() const { return client_ != nullptr; }
    size_t opened() const { return opened_; }

private:
    void run()
    {
        while (!stop_) {
            ENetEvent e;
            while (enet_host_service(client_, &e, 2) > 0) {
                if (e.type == ENET_EVENT_TYPE_CONNECT) ++opened_;
                if (e.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(e.packet);
                if (e.type == ENET_EVENT_TYPE_DISCONNECT && reopen_) enet_host_connect(client_, &target_, 2, 0);
            }
        }
    }
    ENetHost* client_ = nullptr;
    ENetAddress target_{};
    bool reopen_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> opened_{0};
    std::thread thread_;
};

TEST(PeerTransport, SilentConnectionsDoNotKeepAPlayerOut)
{
    // Every place the transport has, taken by connections that never introduce themselves:
    // from one address (each reopened when dropped), or a few from each of several.
    struct Case {
        const char* what;
        std::vector<const char*> addresses;
        size_t perAddress;
        bool reopen;
    };
    const Case cases[] = {
        {"one address", {"127.0.0.2"}, 24, true},
        {"several addresses", {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6", "127.0.0.7"}, 4, false},
    };
    int offset = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder h, j;
        plat::PeerTransport host(h.events());
        const uint16_t port = hostOnTestPort(host, offset++, "Game", 4);
        ASSERT_NE(port, 0);
        std::vector<std::unique_ptr<SilentCrowd>> crowds;
        for (const char* from : c.addresses) {
            crowds.push_back(std::make_unique<SilentCrowd>(from, port, c.perAddress, c.reopen));
            ASSERT_TRUE(crowds.back()->ready());
        }
        // Until every connection has been through once.
        eventually([&] {
            size_t opened = 0;
            for (auto& crowd : crowds) opened += crowd->opened();
            return opened >= c.addresses.size() * c.perAddress;
        });
        plat::PeerTransport joiner(j.events());
        plat::ConnectRefusal why{};
        EXPECT_EQ(joiner.connect("127.0.0.1", port, "Player", "", 3000, &why), S_OK) << int(why);
        EXPECT_TRUE(eventually([&] { return host.playerCount() == 2; }));
        joiner.close();
        crowds.clear();
        host.close();
    }
}

// A raw search query from a socket of the test's own; the answer's size, or 0 for none.
size_t searchAnswer(uint16_t port, size_t queryBytes)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return 0;
    timeval wait{0, 400000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::vector<uint8_t> query(queryBytes, 0);
    std::memcpy(query.data(), "DKQ1", 4);
    sendto(fd, query.data(), query.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    uint8_t answer[1024];
    const ssize_t n = recv(fd, answer, sizeof answer, 0);
    close(fd);
    return n > 0 ? size_t(n) : 0;
}

TEST(PeerTransport, SearchAnswersNoMoreBytesThanItWasSent)
{
    Recorder h;
    plat::PeerTransport host(h.events());
    const uint16_t port = hostOnTestPort(host, 20, std::string(200, 'N'), 16);
    ASSERT_NE(port, 0);
    EXPECT_EQ(searchAnswer(port, 8), 0u) << "a bare query is not answered";
    const size_t answer = searchAnswer(port, 293);
    EXPECT_EQ(answer, 34u + 200u) << "a query padded to the longest answer is";
    EXPECT_LE(answer, 293u);
}

// A peer of the test's own that reads only every 50 ms, so that what is sent to it leaves
// slowly (a window of the transport at a time, acknowledged only when it reads), and that
// never gives the other side up by time-out within a test's wait: it learns of a leave only
// from the goodbye. It hosts (a joiner of ours connects to it; it welcomes it as the
// transport's host does) or joins a host of ours (introducing itself as a joiner does).
class SlowPeer {
public:
    SlowPeer(bool hosting, uint16_t port) : hosting_(hosting)
    {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = port;
        host_ = enet_host_create(hosting ? &address : nullptr, 1, 2, 0, 0);
        if (host_ == nullptr) return;
        if (!hosting) {
            ENetPeer* peer = enet_host_connect(host_, &address, 2, plat::kPeerProtocol);
            if (peer != nullptr) enet_peer_timeout(peer, 0, 60000, 60000);
        }
        thread_ = std::thread([this] { run(); });
    }
    ~SlowPeer() { vanish(); }
    bool ready() const { return host_ != nullptr; }
    bool left() const { return left_; }
    size_t messages() const { return messages_; }
    // Held, it reads and answers nothing (a stopped process); let go, it goes on.
    void hold(bool held) { held_ = held; }
    // It ends the connection as the network library ends one it has given up by time-out: with
    // no goodbye of the transport's.
    void dropWithoutGoodbye() { drop_ = true; }
    // It is gone without a word (a killed process, a cable pulled out).
    void vanish()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (host_ != nullptr) enet_host_destroy(host_);
        host_ = nullptr;
    }

private:
    void run()
    {
        while (!stop_) {
            ENetEvent e;
            if (drop_.exchange(false))
                for (size_t i = 0; i < host_->peerCount; ++i) enet_peer_disconnect_now(&host_->peers[i], 0);
            while (!held_ && enet_host_service(host_, &e, 0) > 0) handle(e);
            std::this_thread::sleep_for(50ms);
        }
    }
    void handle(ENetEvent& e)
    {
        switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            enet_peer_timeout(e.peer, 0, 60000, 60000);
            if (!hosting_) {
                std::vector<uint8_t> hello{'H', plat::kPeerProtocol};   // the join packet: name, no password
                hello.resize(2 + 16);
                std::memcpy(hello.data() + 2, "Slow", 4);
                hello.insert(hello.end(), {0, 0});
                send(e.peer, hello);
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (hosting_ && e.packet->dataLength > 0 && e.packet->data[0] == 'H') {
                // The welcome: the joiner is player 2, the host player 1, nobody else there.
                send(e.peer, {'W', 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
            } else if (e.packet->dataLength > 0 && e.packet->data[0] == 'D') {
                ++messages_;
            }
            enet_packet_destroy(e.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            left_ = true;
            break;
        default:
            break;
        }
    }
    static void send(ENetPeer* peer, const std::vector<uint8_t>& bytes)
    {
        enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
    }
    bool hosting_;
    ENetHost* host_ = nullptr;
    std::atomic<bool> stop_{false}, left_{false}, held_{false}, drop_{false};
    std::atomic<size_t> messages_{0};
    std::thread thread_;
};

// A slow peer that hosts on the port of `offset`, or on another when a program holds that one.
std::unique_ptr<SlowPeer> slowHostOnTestPort(int offset, uint16_t& port)
{
    std::unique_ptr<SlowPeer> slow;
    for (int attempt = 0; attempt < 20 && !(slow && slow->ready()); ++attempt) {
        port = testPort(offset, attempt);
        slow = std::make_unique<SlowPeer>(true, port);
    }
    return slow;
}

TEST(PeerTransport, AClosesGoodbyeGoesWhateverItsQueueDoes)
{
    // 64 MB queued to a peer that reads slowly cannot leave in the time a close waits for it:
    // the goodbye goes all the same, so the peer learns of the leave at once, not by time-out,
    // with only part of the queue (a close that handed the whole queue over first sent the
    // goodbye behind it). The close returns, the network thread's end included: its bound is
    // fifty times the 0.2 s it keeps, a hang, not a slow machine (a sanitizer's build on
    // loaded cores took nearly 3 s).
    constexpr int kMessages = 64;
    const std::vector<uint8_t> message(plat::kMaxPeerMessage, 0x5A);
    for (const bool ourHostCloses : {true, false}) {
        SCOPED_TRACE(ourHostCloses ? "the host closes" : "a joiner closes");
        Recorder r;
        plat::PeerTransport ours(r.events());
        std::unique_ptr<SlowPeer> slow;
        if (ourHostCloses) {
            const uint16_t port = hostOnTestPort(ours, 21, "Game", 16);
            ASSERT_NE(port, 0);
            slow = std::make_unique<SlowPeer>(false, port);
            ASSERT_TRUE(slow->ready());
            ASSERT_TRUE(eventually([&] { return ours.playerCount() == 2; }));
        } else {
            uint16_t port = 0;
            slow = slowHostOnTestPort(22, port);
            ASSERT_TRUE(slow->ready());
            ASSERT_EQ(ours.connect("127.0.0.1", port, "Anna", "", 5000), S_OK);
        }
        for (int i = 0; i < kMessages; ++i)
            ASSERT_EQ(ours.send(plat::kNoPeerPlayer, message.data(), message.size(), false), S_OK);
        const auto closing = std::chrono::steady_clock::now();
        ours.close();
        EXPECT_LT(std::chrono::steady_clock::now() - closing, 10s);
        EXPECT_TRUE(eventually([&] { return slow->left(); })) << "the goodbye did not come";
        EXPECT_LT(slow->messages(), size_t(kMessages)) << "the queue left in time: nothing was tested";
    }
}

// A player that answers nothing for 20 s (its copy stopped or swapped out) stays in the
// session, on either side: a joiner whose host went quiet, and a host whose joiner did, both
// beyond the network library's own time-outs. One that is gone for good is known gone: the
// host's joiner leaves the session, the joiner's session ends (the wait bounds a hang; the
// player is given up 25 s after its last word).
TEST(PeerTransport, AQuietPlayerStaysAndOneGoneIsGivenUp)
{
    Recorder onHost, onJoiner;
    plat::PeerTransport host(onHost.events()), joiner(onJoiner.events());
    const uint16_t hostPort = hostOnTestPort(host, 23, "Game", 16);
    ASSERT_NE(hostPort, 0);
    uint16_t joinedPort = 0;
    SlowPeer quietJoiner(false, hostPort);
    const std::unique_ptr<SlowPeer> quietHostHeld = slowHostOnTestPort(24, joinedPort);
    SlowPeer& quietHost = *quietHostHeld;
    ASSERT_TRUE(quietJoiner.ready() && quietHost.ready());
    ASSERT_TRUE(eventually([&] { return host.playerCount() == 2; }));
    ASSERT_EQ(joiner.connect("127.0.0.1", joinedPort, "Anna", "", 5000), S_OK);
    const auto gone = [](Recorder& r) {
        std::lock_guard<std::mutex> hold(r.lock);
        return !r.destroyed.empty() || r.terminated;
    };

    quietJoiner.hold(true);
    quietHost.hold(true);
    std::this_thread::sleep_for(20s);
    quietJoiner.hold(false);
    quietHost.hold(false);
    // What is sent once they answer again reaches them; nobody left.
    ASSERT_EQ(host.send(plat::kNoPeerPlayer, "after", 5, false), S_OK);
    ASSERT_EQ(joiner.send(plat::kNoPeerPlayer, "after", 5, false), S_OK);
    EXPECT_TRUE(eventually([&] { return quietJoiner.messages() == 1 && quietHost.messages() == 1; }));
    EXPECT_FALSE(gone(onHost));
    EXPECT_FALSE(gone(onJoiner));
    EXPECT_TRUE(joiner.connected());
    EXPECT_EQ(host.playerCount(), 2u);

    quietJoiner.vanish();
    quietHost.vanish();
    const auto deadline = std::chrono::steady_clock::now() + 45s;
    while (std::chrono::steady_clock::now() < deadline && !(gone(onHost) && gone(onJoiner)))
        std::this_thread::sleep_for(100ms);
    EXPECT_TRUE(gone(onHost)) << "the host kept a joiner that is gone";
    EXPECT_EQ(onHost.why, std::vector<plat::PlayerLeft>{plat::PlayerLeft::timedOut});
    EXPECT_EQ(host.playerCount(), 1u);
    EXPECT_TRUE(gone(onJoiner)) << "the joiner kept a host that is gone";
    EXPECT_FALSE(joiner.connected());
}

// A joiner that the network library gives up by its own time-out (the library's end of a
// connection, which carries no goodbye) has timed out, as one the transport's watch gives up.
TEST(PeerTransport, ALibrarysTimeOutIsToldAsOne)
{
    Recorder onHost;
    plat::PeerTransport host(onHost.events());
    const uint16_t port = hostOnTestPort(host, 25, "Game", 16);
    ASSERT_NE(port, 0);
    SlowPeer joiner(false, port);
    ASSERT_TRUE(joiner.ready());
    ASSERT_TRUE(eventually([&] { return host.playerCount() == 2; }));
    joiner.dropWithoutGoodbye();
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> hold(onHost.lock);
        return !onHost.why.empty();
    }));
    std::lock_guard<std::mutex> hold(onHost.lock);
    EXPECT_EQ(onHost.why, std::vector<plat::PlayerLeft>{plat::PlayerLeft::timedOut});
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

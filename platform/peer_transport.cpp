// The peer transport over ENet: a star around the host, one network thread per machine.
#include "platform/peer_transport.h"

#include <enet/enet.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include <ifaddrs.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "platform/clock.h"

namespace plat {

namespace {

// Packets on the connection, each starting with its type byte.
constexpr uint8_t kHello = 'H';     // client to host: version, name, password
constexpr uint8_t kWelcome = 'W';   // host to client: its id, the host's id, the players
constexpr uint8_t kJoined = 'J';    // host to clients: a player arrived
constexpr uint8_t kLeft = 'L';      // host to clients: a player left
constexpr uint8_t kData = 'D';      // a message between players, stamped by the host
constexpr uint8_t kRefused = 'R';   // host to client: the join is refused
constexpr size_t kNameBytes = 16;
constexpr size_t kMaxPassword = 256;
constexpr uint32_t kHelloTimeoutMs = 5000;   // a connection that does not introduce itself is dropped
// A player of the session (a joiner on the host, the host on a joiner) from whom nothing has
// come for kSilentPlayerMs, not even the acknowledgement of what was sent to it, is gone. A
// copy held up for less (a loaded machine, a moment of swapping, a debugger) stays in the
// game. The network library's own time-outs for the session's connections lie beyond it, so
// that this watch is the one that decides; the connect wait keeps the caller's time-out.
constexpr uint32_t kSilentPlayerMs = 25000;
constexpr uint32_t kLibraryTimeoutMs = 2 * kSilentPlayerMs;
// The word every goodbye of ours carries. The library ends a connection it has given up by
// time-out with none (0): a player lost so has timed out, one that said goodbye has left.
constexpr uint32_t kGoodbye = 1;
// Connections that have not introduced themselves yet: at most this many from one address,
// and at most kMaxSilent in all, so that the transport's places beyond the session's
// players stay free for joiners (when a new one comes and all are taken, the oldest
// silent one goes).
constexpr size_t kMaxSilentPerAddress = 4;
constexpr size_t kMaxSilent = 8;
constexpr size_t kTransportPlaces = kMaxSessionPlayers + kMaxSilent;
constexpr uint32_t kHostPlayerId = 1;
// A close lets what was queued leave ahead of the goodbye for at most kCloseQueueMs from its
// call (the network thread's end counts in it); the goodbye then goes whatever is left, and the
// close ends by kCloseMs.
constexpr uint32_t kCloseQueueMs = 150;
constexpr uint32_t kCloseMs = 200;
// The network thread sleeps until a datagram arrives or another thread gives it something to
// send, and turns at least this often for the library's timers (resending, pings) and the
// watch of silent players.
constexpr int kTurnMs = 10;

// The search: a query datagram and the host's answer, on the session's own port.
constexpr char kQueryMagic[4] = {'D', 'K', 'Q', '1'};
constexpr char kReplyMagic[4] = {'D', 'K', 'R', '1'};
constexpr size_t kMaxSessionName = 259;
// A query is padded to the size of the longest answer, so that answering it never sends
// more bytes than were received (the search cannot be used to flood a third party).
constexpr size_t kReplyHeadBytes = 34;
constexpr size_t kQueryBytes = kReplyHeadBytes + kMaxSessionName;

std::once_flag gEnetOnce;
bool gEnetReady = false;

bool enetReady()
{
    std::call_once(gEnetOnce, [] {
        gEnetReady = enet_initialize() == 0;
        if (gEnetReady) std::atexit(enet_deinitialize);
    });
    return gEnetReady;
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putName(std::vector<uint8_t>& out, const std::string& name)
{
    char bytes[kNameBytes] = {};
    std::memcpy(bytes, name.data(), std::min(name.size(), kNameBytes - 1));
    out.insert(out.end(), bytes, bytes + kNameBytes);
}

std::string getName(const uint8_t* p)
{
    const size_t n = strnlen(reinterpret_cast<const char*>(p), kNameBytes - 1);
    return std::string(reinterpret_cast<const char*>(p), n);
}

// A name as the session shows it: printable, at most 15 characters, never empty.
std::string playerDisplayName(const std::string& name)
{
    std::string clean;
    for (const char c : name) {
        if (clean.size() >= kNameBytes - 1) break;
        clean += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '_' : c;
    }
    return clean.empty() ? std::string("PLAYER") : clean;
}

std::string addressText(const ENetAddress& address)
{
    char text[32] = {};
    enet_address_get_host_ip(&address, text, sizeof text);
    return text;
}

} // namespace

struct PeerTransport::Impl {
    explicit Impl(PeerTransport& owner) : self(owner), wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~Impl()
    {
        if (wakeFd >= 0) ::close(wakeFd);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    PeerTransport& self;
    // Wakes the network thread from its sleep: there is something to send, a player to drop,
    // a goodbye to say, or the thread is to stop. (Without it, the thread turns every kTurnMs.)
    const int wakeFd;
    void wake() const
    {
        const uint64_t one = 1;
        if (wakeFd >= 0) (void)!::write(wakeFd, &one, sizeof one);
    }
    // Sleeps until the socket has a datagram (none given: no socket), the thread is woken, or
    // `ms` have passed.
    void sleepUntilWork(ENetSocket socket, int ms) const
    {
        pollfd watched[2] = {{wakeFd, POLLIN, 0}, {socket, POLLIN, 0}};
        if (::poll(watched, socket == ENET_SOCKET_NULL ? 1 : 2, ms) > 0 && (watched[0].revents & POLLIN)) {
            uint64_t count = 0;
            (void)!::read(wakeFd, &count, sizeof count);
        }
    }
    ENetHost* host = nullptr;
    ENetPeer* server = nullptr;   // a client's connection to the host
    std::thread thread;
    std::atomic<bool> stop{false};

    // When a player of the session was last heard from: the library's time of the last
    // acknowledgement it sent (the library pings a quiet connection, so a live player answers
    // every half second or so), as last seen, and this machine's tick when it changed.
    struct Hearing {
        uint32_t libraryTime = 0;
        uint32_t at = 0;
    };

    struct Outgoing {
        uint32_t to;
        std::vector<uint8_t> bytes;
        bool loopBack;
    };
    std::mutex outLock;
    std::deque<Outgoing> out;
    std::vector<uint32_t> drops;   // players the host drops
    std::atomic<bool> leaving{false};   // a client says goodbye at the next turn

    // Host side: the players behind the connections.
    struct Remote {
        uint32_t id = 0;
        std::string name;
        bool introduced = false;
        bool refused = false;   // told why it cannot join; kept as silent until it goes
        uint32_t connectedAt = 0;
        Hearing heard;          // once introduced
    };
    std::map<ENetPeer*, Remote> remotes;
    std::map<uint32_t, ENetPeer*> peersById;
    uint32_t nextId = kHostPlayerId + 1;
    std::string password;
    std::string sessionTitle;
    std::mutex titleLock;
    std::string joinedTitle;   // the name of the session joined, as its host sent it
    std::string localName;
    std::atomic<bool> accepting{false};
    uint8_t instance[16] = {};

    // Client side: the answer to the join.
    std::mutex joinLock;
    std::condition_variable joinChanged;
    bool joinAnswered = false;
    bool joinAccepted = false;
    ConnectRefusal refusal = ConnectRefusal::none;
    std::map<uint32_t, std::string> knownPlayers;
    Hearing hostHeard;   // once the join is accepted
    // The network thread's turns: one that came late says how long this machine did not run,
    // which counts in nobody's silence.
    plat::OwnStallWatch ownStall;

    // The search, under its own lock (started and stopped from any thread).
    std::mutex searchLock;
    ENetSocket searchSocket = ENET_SOCKET_NULL;
    ENetAddress searchTarget{};
    uint32_t searchInterval = 500;
    uint32_t lastQuery = 0;

    static thread_local Impl* current;

    void start()
    {
        if (thread.joinable()) return;
        stop = false;
        ownStall.reset();
        thread = std::thread([this] { run(); });
    }

    // Stops the service thread (a host search runs it before there is a host) while the host
    // is made, so that it never reads the host half made; says whether it ran.
    bool pause()
    {
        if (!thread.joinable()) return false;
        stop = true;
        wake();
        thread.join();
        return true;
    }

    void run()
    {
        current = this;
        while (!stop) {
            pollSearch();
            if (host == nullptr) {
                drainOutgoing();
                sleepUntilWork(ENET_SOCKET_NULL, 5);
                continue;
            }
            // What the others sent is read and acknowledged first, however much this machine
            // has to send: a copy that wakes from a stop, or gets a core again, answers at once.
            ENetEvent event;
            int serviced = enet_host_service(host, &event, 0);
            while (serviced > 0) {
                handle(event);
                serviced = enet_host_check_events(host, &event);
            }
            if (self.hosting_) dropSilentConnections();
            dropSilentPlayers();
            drainOutgoing();
            // What the turn queued (the queue handed over, the host's routing, answers) leaves
            // before the sleep.
            enet_host_flush(host);
            sleepUntilWork(host->socket, kTurnMs);
        }
        // What is still queued is the close's to send or drop, within its time.
        if (host) enet_host_flush(host);
        current = nullptr;
    }

    // --- sending ---------------------------------------------------------------------

    // Queues the bytes to the peer. A peer that takes nothing more (it is leaving, or gone)
    // refuses the packet, which is then freed here: the library frees only what it took.
    static void send(ENetPeer* peer, const std::vector<uint8_t>& bytes)
    {
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        if (packet != nullptr && enet_peer_send(peer, 0, packet) < 0 && packet->referenceCount == 0)
            enet_packet_destroy(packet);
    }

    static std::vector<uint8_t> dataPacket(uint32_t from, uint32_t to, bool loopBack, const uint8_t* data,
                                           size_t size)
    {
        std::vector<uint8_t> p;
        p.reserve(10 + size);
        p.push_back(kData);
        put32(p, from);
        put32(p, to);
        p.push_back(loopBack ? 1 : 0);
        p.insert(p.end(), data, data + size);
        return p;
    }

    void deliverLocal(uint32_t from, const uint8_t* data, size_t size)
    {
        if (self.events_.received) self.events_.received(from, data, size);
    }

    // The host routes a message from one player (the local one or a connection).
    void route(uint32_t from, uint32_t to, bool loopBack, const uint8_t* data, size_t size)
    {
        const uint32_t hostId = self.localPlayer_;
        const bool toEveryone = to == kNoPeerPlayer;
        const std::vector<uint8_t> bytes = dataPacket(from, to, loopBack, data, size);
        for (auto& [peer, remote] : remotes) {
            if (!remote.introduced) continue;
            const bool isSender = remote.id == from;
            const bool addressed = toEveryone ? !isSender : remote.id == to;
            if (addressed || (isSender && loopBack)) send(peer, bytes);
        }
        const bool hostIsSender = from == hostId;
        const bool hostAddressed = toEveryone ? !hostIsSender : to == hostId;
        if (hostAddressed || (hostIsSender && loopBack)) deliverLocal(from, data, size);
    }

    // Hands the queued messages to the connections, in order. It stops early, leaving the rest
    // at the head of the queue, once the thread is asked to stop or, for the close, once the
    // tick `until` has come: a great deal queued takes a while to hand over (each message is
    // copied and cut into the connection's packets), and a close neither waits for that nor
    // does it past its time.
    void drainOutgoing(std::optional<uint32_t> until = std::nullopt)
    {
        std::deque<Outgoing> batch;
        std::vector<uint32_t> dropping;
        {
            std::lock_guard<std::mutex> hold(outLock);
            batch.swap(out);
            dropping.swap(drops);
        }
        const auto enough = [this, until] { return until ? int32_t(*until - tickCount()) <= 0 : bool(stop); };
        if (leaving.exchange(false) && !self.hosting_ && server != nullptr)
            enet_peer_disconnect(server, kGoodbye);
        for (const uint32_t id : dropping) {
            const auto found = peersById.find(id);
            if (found == peersById.end()) continue;
            ENetPeer* peer = found->second;
            enet_peer_disconnect(peer, kGoodbye);
            hostLost(peer, PlayerLeft::dropped);
        }
        for (auto next = batch.begin(); next != batch.end(); ++next) {
            if (enough()) {
                std::lock_guard<std::mutex> hold(outLock);
                out.insert(out.begin(), std::make_move_iterator(next), std::make_move_iterator(batch.end()));
                return;
            }
            Outgoing& o = *next;
            if (self.hosting_) {
                route(self.localPlayer_, o.to, o.loopBack, o.bytes.data(), o.bytes.size());
            } else if (server != nullptr && self.connected_) {
                send(server, dataPacket(self.localPlayer_, o.to, o.loopBack, o.bytes.data(), o.bytes.size()));
            }
        }
    }

    // --- events ----------------------------------------------------------------------

    void handle(ENetEvent& event)
    {
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (self.hosting_) {
                admitConnection(event.peer);
            } else if (event.peer == server) {
                std::vector<uint8_t> hello{kHello, kPeerProtocol};
                putName(hello, localName);
                const size_t n = std::min(password.size(), kMaxPassword);
                hello.push_back(uint8_t(n));
                hello.push_back(uint8_t(n >> 8));
                hello.insert(hello.end(), password.begin(), password.begin() + long(n));
                send(server, hello);
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (self.hosting_)
                hostReceive(event.peer, event.packet->data, event.packet->dataLength);
            else
                clientReceive(event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (self.hosting_)
                hostLost(event.peer, event.data == kGoodbye ? PlayerLeft::normal : PlayerLeft::timedOut);
            else
                clientLost();
            break;
        default:
            break;
        }
    }

    void refuse(ENetPeer* peer, ConnectRefusal why)
    {
        std::vector<uint8_t> p{kRefused};
        put32(p, uint32_t(why));
        send(peer, p);
        enet_peer_disconnect_later(peer, kGoodbye);
        // It holds its place until the goodbye is through: it counts as a silent connection,
        // so that refused joiners cannot fill the places either.
        const auto found = remotes.find(peer);
        if (found != remotes.end()) found->second.refused = true;
    }

    void hostReceive(ENetPeer* peer, const uint8_t* data, size_t size)
    {
        auto found = remotes.find(peer);
        if (found == remotes.end() || size < 1) return;
        Remote& remote = found->second;
        if (remote.refused) return;
        if (!remote.introduced) {
            // The first packet must introduce the player. A copy of another version is told
            // why in a refusal, which every version reads alike.
            if (size >= 2 && data[0] == kHello && data[1] != kPeerProtocol)
                return refuse(peer, ConnectRefusal::otherVersion);
            JoinPacket join;
            if (!readJoinPacket(data, size, join)) {
                enet_peer_disconnect_now(peer, kGoodbye);
                remotes.erase(found);
                return;
            }
            if (!accepting) return refuse(peer, ConnectRefusal::notAccepting);
            if (self.playerCount_ >= self.maxPlayers_) return refuse(peer, ConnectRefusal::sessionFull);
            if (!password.empty() && !constantTimeEqual(join.password, password))
                return refuse(peer, ConnectRefusal::wrongPassword);
            remote.id = nextId++;
            remote.name = join.name;
            remote.introduced = true;
            keepInSession(peer, remote.heard);
            peersById[remote.id] = peer;
            ++self.playerCount_;
            // The newcomer learns who is there; the others learn of the newcomer.
            std::vector<uint8_t> welcome{kWelcome};
            put32(welcome, remote.id);
            put32(welcome, self.localPlayer_);
            std::vector<std::pair<uint32_t, std::string>> present{{self.localPlayer_, localName}};
            for (auto& [other, r] : remotes)
                if (r.introduced && other != peer) present.emplace_back(r.id, r.name);
            put32(welcome, uint32_t(present.size()));
            for (auto& [id, name] : present) {
                put32(welcome, id);
                welcome.push_back(id == self.localPlayer_ ? 1 : 0);
                putName(welcome, name);
            }
            // Then the session's name, which the joiner shows as the host named it.
            const size_t titleLength = std::min<size_t>(sessionTitle.size(), 255);
            welcome.push_back(uint8_t(titleLength));
            welcome.insert(welcome.end(), sessionTitle.begin(), sessionTitle.begin() + long(titleLength));
            send(peer, welcome);
            std::vector<uint8_t> joined{kJoined};
            put32(joined, remote.id);
            joined.push_back(0);
            putName(joined, remote.name);
            for (auto& [other, r] : remotes)
                if (r.introduced && other != peer) send(other, joined);
            if (self.events_.playerCreated) self.events_.playerCreated(remote.id, remote.name, false);
            return;
        }
        if (data[0] != kData || size < 10) return;
        // The sender is the connection's player, whatever the packet claims.
        route(remote.id, get32(data + 5), data[9] != 0, data + 10, size - 10);
    }

    void hostLost(ENetPeer* peer, PlayerLeft reason)
    {
        auto found = remotes.find(peer);
        if (found == remotes.end()) return;
        const Remote remote = found->second;
        remotes.erase(found);
        if (!remote.introduced) return;
        peersById.erase(remote.id);
        --self.playerCount_;
        std::vector<uint8_t> left{kLeft};
        put32(left, remote.id);
        put32(left, uint32_t(reason));
        for (auto& [other, r] : remotes)
            if (r.introduced) send(other, left);
        if (self.events_.playerDestroyed) self.events_.playerDestroyed(remote.id, reason);
    }

    // A new connection on the host: refused when its address already holds its share of
    // silent connections; otherwise kept, and when the silent ones are too many the oldest
    // of them is dropped.
    void admitConnection(ENetPeer* peer)
    {
        size_t silent = 0, fromAddress = 0;
        ENetPeer* oldest = nullptr;
        uint32_t oldestAge = 0;
        const uint32_t now = tickCount();
        for (auto& [other, r] : remotes) {
            if (r.introduced) continue;
            ++silent;
            if (other->address.host == peer->address.host) ++fromAddress;
            if (oldest == nullptr || now - r.connectedAt >= oldestAge) {
                oldest = other;
                oldestAge = now - r.connectedAt;
            }
        }
        if (fromAddress >= kMaxSilentPerAddress) {
            enet_peer_disconnect_now(peer, kGoodbye);
            return;
        }
        if (silent >= kMaxSilent && oldest != nullptr) {
            enet_peer_disconnect_now(oldest, kGoodbye);
            remotes.erase(oldest);
        }
        Remote fresh;
        fresh.connectedAt = now;
        remotes[peer] = fresh;
    }

    // A connection of the session: the library's time-outs are set beyond the watch's, and it
    // counts as heard from now.
    void keepInSession(ENetPeer* peer, Hearing& heard)
    {
        enet_peer_timeout(peer, 0, kLibraryTimeoutMs, kLibraryTimeoutMs);
        heard.libraryTime = peer->lastReceiveTime;
        heard.at = tickCount();
    }

    // How long the player behind the connection has been silent, as of `now`, leaving out the
    // milliseconds `notRun` that this machine did not run since the last look.
    static uint32_t silence(const ENetPeer* peer, Hearing& heard, uint32_t now, uint32_t notRun)
    {
        heard.at += std::min(notRun, now - heard.at);
        if (peer->lastReceiveTime != heard.libraryTime) {
            heard.libraryTime = peer->lastReceiveTime;
            heard.at = now;
        }
        return now - heard.at;
    }

    // The players silent for kSilentPlayerMs of this machine's own running time are gone: the
    // host loses the joiner (the others are told it timed out), a joiner its host (the session
    // has ended). A turn that came late says how long this machine itself did not run: that
    // time is nobody's silence, however often it stalls.
    void dropSilentPlayers()
    {
        const uint32_t notRun = ownStall.turn();
        const uint32_t now = tickCount();
        if (self.hosting_) {
            std::vector<ENetPeer*> silent;
            for (auto& [peer, remote] : remotes) {
                if (!remote.introduced) continue;
                if (silence(peer, remote.heard, now, notRun) >= kSilentPlayerMs) silent.push_back(peer);
            }
            for (ENetPeer* peer : silent) {
                enet_peer_disconnect_now(peer, kGoodbye);
                hostLost(peer, PlayerLeft::timedOut);
            }
            return;
        }
        if (server == nullptr || !self.connected_) return;
        if (silence(server, hostHeard, now, notRun) < kSilentPlayerMs) return;
        enet_peer_disconnect_now(server, kGoodbye);
        clientLost();
    }

    void dropSilentConnections()
    {
        const uint32_t now = tickCount();
        for (auto it = remotes.begin(); it != remotes.end();) {
            if (!it->second.introduced && now - it->second.connectedAt > kHelloTimeoutMs) {
                enet_peer_disconnect_now(it->first, kGoodbye);
                it = remotes.erase(it);
            } else {
                ++it;
            }
        }
    }

    void answerJoin(bool accepted, ConnectRefusal why)
    {
        std::lock_guard<std::mutex> hold(joinLock);
        joinAnswered = true;
        joinAccepted = accepted;
        refusal = why;
        joinChanged.notify_all();
    }

    void clientReceive(const uint8_t* data, size_t size)
    {
        if (size < 1) return;
        switch (data[0]) {
        case kWelcome: {
            if (size < 13 || self.connected_) return;
            const uint32_t count = get32(data + 9);
            const size_t players = 13 + size_t(count) * (5 + kNameBytes);
            // The session's name follows the players, length first (a host that sends none
            // ends with them).
            if (count > 64 || size < players || (size > players && size != players + 1 + data[players])) return;
            if (size > players) {
                std::lock_guard<std::mutex> hold(titleLock);
                joinedTitle.assign(reinterpret_cast<const char*>(data + players + 1), data[players]);
            }
            self.localPlayer_ = get32(data + 1);
            self.hostPlayer_ = get32(data + 5);
            if (server != nullptr) keepInSession(server, hostHeard);
            self.connected_ = true;
            if (self.events_.playerCreated) self.events_.playerCreated(self.localPlayer_, localName, false);
            const uint8_t* row = data + 13;
            for (uint32_t i = 0; i < count; ++i, row += 5 + kNameBytes) {
                const uint32_t id = get32(row);
                knownPlayers[id] = getName(row + 5);
                if (self.events_.playerCreated) self.events_.playerCreated(id, knownPlayers[id], row[4] != 0);
            }
            self.playerCount_ = count + 1;
            answerJoin(true, ConnectRefusal::none);
            break;
        }
        case kRefused:
            answerJoin(false, size >= 5 ? ConnectRefusal(get32(data + 1)) : ConnectRefusal::noAnswer);
            break;
        case kJoined:
            if (size != 6 + kNameBytes || !self.connected_) return;
            knownPlayers[get32(data + 1)] = getName(data + 6);
            ++self.playerCount_;
            if (self.events_.playerCreated)
                self.events_.playerCreated(get32(data + 1), getName(data + 6), data[5] != 0);
            break;
        case kLeft:
            if (size != 9 || !self.connected_) return;
            if (knownPlayers.erase(get32(data + 1)) == 0) return;
            --self.playerCount_;
            if (self.events_.playerDestroyed) self.events_.playerDestroyed(get32(data + 1), PlayerLeft(get32(data + 5)));
            break;
        case kData:
            if (size < 10 || !self.connected_) return;
            deliverLocal(get32(data + 1), data + 10, size - 10);
            break;
        default:
            break;
        }
    }

    void clientLost()
    {
        server = nullptr;
        if (!self.connected_) {
            answerJoin(false, refusal == ConnectRefusal::none ? ConnectRefusal::noAnswer : refusal);
            return;
        }
        self.connected_ = false;
        for (auto& [id, name] : knownPlayers)
            if (self.events_.playerDestroyed) self.events_.playerDestroyed(id, PlayerLeft::sessionTerminated);
        knownPlayers.clear();
        if (self.events_.sessionTerminated) self.events_.sessionTerminated();
    }

    // --- the search ------------------------------------------------------------------

    static int intercept(ENetHost* host, ENetEvent*)
    {
        Impl* impl = current;
        if (impl == nullptr || host->receivedDataLength < 8 || std::memcmp(host->receivedData, kQueryMagic, 4) != 0)
            return 0;
        if (!impl->self.hosting_ || host->receivedDataLength < kQueryBytes) return 1;
        std::vector<uint8_t> reply(kReplyMagic, kReplyMagic + 4);
        uint8_t tick[4];   // the asker's tick, sent back as it came
        std::memcpy(tick, host->receivedData + 4, sizeof tick);
        reply.insert(reply.end(), tick, tick + sizeof tick);
        reply.insert(reply.end(), impl->instance, impl->instance + 16);
        put32(reply, impl->self.playerCount_);
        put32(reply, impl->self.maxPlayers_);
        const size_t n = std::min(impl->sessionTitle.size(), kMaxSessionName);
        reply.push_back(uint8_t(n));
        reply.push_back(uint8_t(n >> 8));
        reply.insert(reply.end(), impl->sessionTitle.begin(), impl->sessionTitle.begin() + long(n));
        ENetBuffer buffer{reply.data(), reply.size()};
        enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
        return 1;
    }

    void pollSearch()
    {
        std::lock_guard<std::mutex> hold(searchLock);
        if (searchSocket == ENET_SOCKET_NULL) return;
        const uint32_t now = tickCount();
        if (lastQuery == 0 || now - lastQuery >= searchInterval) {
            lastQuery = now == 0 ? 1 : now;
            uint8_t query[kQueryBytes] = {};
            std::memcpy(query, kQueryMagic, 4);
            std::memcpy(query + 4, &now, 4);
            ENetBuffer buffer{query, sizeof query};
            enet_socket_send(searchSocket, &searchTarget, &buffer, 1);
        }
        for (int i = 0; i < 64; ++i) {
            uint8_t reply[512];
            ENetBuffer buffer{reply, sizeof reply};
            ENetAddress from{};
            const int n = enet_socket_receive(searchSocket, &from, &buffer, 1);
            if (n <= 0) break;
            if (size_t(n) < kReplyHeadBytes || std::memcmp(reply, kReplyMagic, 4) != 0) continue;
            const size_t nameLength = size_t(reply[32]) | size_t(reply[33]) << 8;
            if (nameLength > kMaxSessionName || kReplyHeadBytes + nameLength != size_t(n)) continue;
            HostReply found;
            found.address = addressText(from);
            found.port = from.port;
            std::memcpy(found.instance, reply + 8, 16);
            found.players = get32(reply + 24);
            found.maxPlayers = get32(reply + 28);
            found.sessionName.assign(reinterpret_cast<const char*>(reply + kReplyHeadBytes), nameLength);
            found.latencyMs = tickCount() - get32(reply + 4);
            if (self.events_.hostFound) self.events_.hostFound(found);
        }
    }

    void closeSearch()
    {
        if (searchSocket != ENET_SOCKET_NULL) enet_socket_destroy(searchSocket);
        searchSocket = ENET_SOCKET_NULL;
        lastQuery = 0;
    }
};

thread_local PeerTransport::Impl* PeerTransport::Impl::current = nullptr;

PeerTransport::PeerTransport(PeerEvents events) : events_(std::move(events)), impl_(std::make_unique<Impl>(*this)) {}

PeerTransport::~PeerTransport() { close(); }

HRESULT PeerTransport::host(uint16_t port, const std::string& sessionName, const std::string& playerName,
                            uint32_t maxPlayers, const std::string& password)
{
    if (!enetReady() || impl_->host != nullptr || connected_) return E_FAIL;
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port == 0 ? kDefaultSessionPort : port;
    const bool searching = impl_->pause();
    hostRefusal_.clear();
    hostPortHeld_ = false;
    errno = 0;
    impl_->host = enet_host_create(&address, kTransportPlaces, 2, 0, 0);
    if (impl_->host == nullptr) {
        // The socket's bind is what fails in practice, and it says why.
        const int error = errno;
        hostPortHeld_ = error == EADDRINUSE;
        hostRefusal_ = hostPortHeld_ ? "another program holds the port"
                       : error != 0        ? std::string(std::strerror(error))
                                           : "the network library could not open it";
        if (searching) impl_->start();
        return E_FAIL;
    }
    impl_->host->intercept = &Impl::intercept;
    boundPort_ = address.port;
    impl_->password = password;
    impl_->sessionTitle = sessionName;
    impl_->localName = playerDisplayName(playerName);
    std::random_device entropy;   // identifies the session in search answers only
    for (uint8_t& b : impl_->instance) b = uint8_t(entropy());
    maxPlayers_ = std::clamp<uint32_t>(maxPlayers, 1, kMaxSessionPlayers);
    localPlayer_ = kHostPlayerId;
    hostPlayer_ = kHostPlayerId;
    playerCount_ = 1;
    hosting_ = true;
    impl_->accepting = true;
    if (events_.playerCreated) events_.playerCreated(kHostPlayerId, impl_->localName, true);
    connected_ = true;
    impl_->start();
    return S_OK;
}

HRESULT PeerTransport::connect(const std::string& address, uint16_t port, const std::string& playerName,
                               const std::string& password, uint32_t timeoutMs, ConnectRefusal* why)
{
    if (why) *why = ConnectRefusal::noAnswer;
    if (!enetReady() || impl_->host != nullptr || connected_) return E_FAIL;
    ENetAddress target{};
    if (enet_address_set_host(&target, address.c_str()) != 0) return E_FAIL;
    target.port = port == 0 ? kDefaultSessionPort : port;
    const bool searching = impl_->pause();
    impl_->host = enet_host_create(nullptr, 1, 2, 0, 0);
    if (impl_->host == nullptr) {
        if (searching) impl_->start();
        return E_FAIL;
    }
    impl_->localName = playerDisplayName(playerName);
    impl_->password = password.substr(0, kMaxPassword);
    {
        std::lock_guard<std::mutex> hold(impl_->joinLock);
        impl_->joinAnswered = impl_->joinAccepted = false;
        impl_->refusal = ConnectRefusal::none;
    }
    impl_->server = enet_host_connect(impl_->host, &target, 2, kPeerProtocol);
    if (impl_->server == nullptr) {
        enet_host_destroy(impl_->host);
        impl_->host = nullptr;
        if (searching) impl_->start();
        return E_FAIL;
    }
    enet_peer_timeout(impl_->server, 0, 2000, std::max<uint32_t>(timeoutMs, 2000));
    impl_->start();
    std::unique_lock<std::mutex> wait(impl_->joinLock);
    // The wait is this process's own running time: a stop while it waits (the joiner held up
    // past its bound) is left out, so that the answer that came meanwhile is still read.
    plat::OwnStallWatch ownStall;
    ownStall.turn();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!impl_->joinAnswered) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) break;
        impl_->joinChanged.wait_for(wait, std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(100)),
                                    [this] { return impl_->joinAnswered; });
        deadline += std::chrono::milliseconds(ownStall.turn());
    }
    const bool accepted = impl_->joinAnswered && impl_->joinAccepted;
    if (why) *why = impl_->joinAnswered ? impl_->refusal : ConnectRefusal::noAnswer;
    wait.unlock();
    if (!accepted) {
        close();
        return E_FAIL;
    }
    return S_OK;
}

HRESULT PeerTransport::send(uint32_t to, const void* data, size_t size, bool loopBack)
{
    if (!connected_ || (size != 0 && data == nullptr) || size > kMaxPeerMessage) return E_FAIL;
    const auto* bytes = static_cast<const uint8_t*>(data);
    Impl::Outgoing message{to, std::vector<uint8_t>(bytes, bytes + size), loopBack};
    bool first = false;
    {
        std::lock_guard<std::mutex> hold(impl_->outLock);
        first = impl_->out.empty();
        impl_->out.push_back(std::move(message));
    }
    // The thread takes the whole queue at once: only the message that finds it empty has to
    // wake it (the others are taken with it), and the wake's system call is made outside the
    // lock, so that the thread taking the queue does not wait on it.
    if (first) impl_->wake();
    return S_OK;
}

void PeerTransport::setAccepting(bool accepting) { impl_->accepting = accepting; }

std::string PeerTransport::joinedSessionName() const
{
    std::lock_guard<std::mutex> hold(impl_->titleLock);
    return impl_->joinedTitle;
}

void PeerTransport::setMaxPlayers(uint32_t maxPlayers)
{
    maxPlayers_ = std::clamp<uint32_t>(maxPlayers, 1, kMaxSessionPlayers);
}

void PeerTransport::dropPlayer(uint32_t player)
{
    // The network thread owns the peer tables: it drops the player at its next turn.
    if (!hosting_) return;
    std::lock_guard<std::mutex> hold(impl_->outLock);
    impl_->drops.push_back(player);
    impl_->wake();
}

void PeerTransport::leaveSession()
{
    if (hosting_) return;
    impl_->leaving = true;
    impl_->wake();
}

HRESULT PeerTransport::startHostSearch(const std::string& target, uint16_t port, uint32_t intervalMs)
{
    if (!enetReady()) return E_FAIL;
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, target.c_str()) != 0 &&
        enet_address_set_host(&address, target.c_str()) != 0)
        return E_FAIL;
    address.port = port == 0 ? kDefaultSessionPort : port;
    ENetSocket socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (socket == ENET_SOCKET_NULL) return E_FAIL;
    enet_socket_set_option(socket, ENET_SOCKOPT_NONBLOCK, 1);
    enet_socket_set_option(socket, ENET_SOCKOPT_BROADCAST, 1);
    ENetAddress any{};
    any.host = ENET_HOST_ANY;
    any.port = 0;
    if (enet_socket_bind(socket, &any) != 0) {
        enet_socket_destroy(socket);
        return E_FAIL;
    }
    {
        std::lock_guard<std::mutex> hold(impl_->searchLock);
        impl_->closeSearch();
        impl_->searchTarget = address;
        impl_->searchInterval = std::max<uint32_t>(intervalMs, 50);
        impl_->searchSocket = socket;
    }
    searching_ = true;
    impl_->start();
    return S_OK;
}

void PeerTransport::stopHostSearch()
{
    std::lock_guard<std::mutex> hold(impl_->searchLock);
    impl_->closeSearch();
    searching_ = false;
}

void PeerTransport::close()
{
    const uint32_t closing = tickCount();
    if (impl_->thread.joinable()) {
        impl_->stop = true;
        impl_->wake();
        impl_->thread.join();
    }
    stopHostSearch();
    if (impl_->host != nullptr) {
        // What was sent before the close still goes (an answer, a last line), then the goodbye,
        // so the others learn of it at once; then the packets are let leave. A plain disconnect
        // would drop what is still queued for a peer. What is not handed over by the time the
        // queue may take is dropped.
        impl_->drainOutgoing(closing + kCloseQueueMs);
        if (hosting_) {
            for (auto& [peer, remote] : impl_->remotes) enet_peer_disconnect_later(peer, kGoodbye);
        } else if (impl_->server != nullptr) {
            enet_peer_disconnect_later(impl_->server, kGoodbye);
        }
        ENetHost* host = impl_->host;
        const auto serviceUntil = [host](uint32_t until) {
            ENetEvent event;
            while (int32_t(until - tickCount()) > 0 && enet_host_service(host, &event, 10) >= 0) {
                if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
                bool open = false;
                for (size_t i = 0; i < host->peerCount; ++i)
                    if (host->peers[i].state != ENET_PEER_STATE_DISCONNECTED) open = true;
                if (!open) return;
            }
        };
        serviceUntil(closing + kCloseQueueMs);
        // A queue that has not left by now (a great deal queued, a peer that stopped reading)
        // would keep the goodbye behind it, and the others would learn of the leave only by
        // time-out: the goodbye goes now, without what is left of the queue.
        for (size_t i = 0; i < host->peerCount; ++i) enet_peer_disconnect(&host->peers[i], kGoodbye);
        enet_host_flush(host);
        serviceUntil(closing + kCloseMs);
        enet_host_destroy(host);
        impl_->host = nullptr;
    }
    impl_->server = nullptr;
    impl_->remotes.clear();
    impl_->peersById.clear();
    impl_->knownPlayers.clear();
    {
        std::lock_guard<std::mutex> hold(impl_->outLock);
        impl_->out.clear();
    }
    impl_->nextId = kHostPlayerId + 1;
    impl_->accepting = false;
    connected_ = false;
    hosting_ = false;
    localPlayer_ = 0;
    hostPlayer_ = 0;
    playerCount_ = 0;
    boundPort_ = 0;
}

bool readJoinPacket(const uint8_t* data, size_t size, JoinPacket& join)
{
    if (data == nullptr || size < 4 + kNameBytes || data[0] != kHello || data[1] != kPeerProtocol) return false;
    const size_t pwLength = size_t(data[2 + kNameBytes]) | size_t(data[3 + kNameBytes]) << 8;
    if (pwLength > kMaxPassword || 4 + kNameBytes + pwLength != size) return false;
    join.name = playerDisplayName(getName(data + 2));
    join.password.assign(reinterpret_cast<const char*>(data + 4 + kNameBytes), pwLength);
    return true;
}

bool constantTimeEqual(const std::string& a, const std::string& b)
{
    // Compare over the longer length so the time depends on neither content.
    const size_t n = std::max(a.size(), b.size());
    uint8_t diff = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t x = i < a.size() ? uint8_t(a[i]) : 0;
        const uint8_t y = i < b.size() ? uint8_t(b[i]) : 0;
        diff |= uint8_t(x ^ y);
    }
    return diff == 0;
}

std::vector<std::string> localAddresses()
{
    std::vector<std::string> found;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return found;
    for (ifaddrs* a = list; a != nullptr && found.size() < 6; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        char text[INET_ADDRSTRLEN] = {};
        if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) found.emplace_back(text);
    }
    freeifaddrs(list);
    return found;
}

} // namespace plat

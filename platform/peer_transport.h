// The peer transport: a session of players over reliable, ordered UDP. One machine hosts;
// the others connect to it, and every message between two players travels through the
// host, which stamps it with the sender it really came from. One network thread owns the
// socket; any thread may send (the message is queued for that thread). What happens is
// reported through callbacks on the network thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

namespace plat {

constexpr uint16_t kDefaultSessionPort = 2302;
constexpr uint32_t kMaxSessionPlayers = 16;
constexpr uint32_t kNoPeerPlayer = 0;          // "every player" as a target
constexpr size_t kMaxPeerMessage = 1 << 20;    // larger messages are refused
// The version of what the transport's copies say to each other, in every joiner's first
// packet; a host refuses a joiner of another (ConnectRefusal::otherVersion). Raised whenever
// a copy of the number before would be misunderstood: 2 since every goodbye carries a word
// (one without it was a time-out).
constexpr uint8_t kPeerProtocol = 2;

// Why a player left the session. A player of the session from whom nothing came for 25 s of
// this machine's own running time (the time it was stopped or starved of a core left out) has
// timed out (a joiner's host too: its session ends); one held up for less stays. A connection
// the network library gives up has timed out too.
enum class PlayerLeft : uint32_t { normal = 1, timedOut = 2, sessionTerminated = 3, dropped = 4 };

// Why a connect failed.
enum class ConnectRefusal : uint32_t {
    none = 0,
    noAnswer = 1,       // nobody answered at the address
    sessionFull = 2,    // the host has its maximum of players
    wrongPassword = 3,  // the host wants another password
    notAccepting = 4,   // the host's game has started
    badName = 5,
    otherVersion = 6,   // the host speaks another version of the transport (kPeerProtocol)
};

// A host's answer to the search.
struct HostReply {
    std::string address;        // dotted IPv4 address of the host
    uint16_t port = 0;
    uint8_t instance[16] = {};  // the session's own identifier, the same in every answer
    std::string sessionName;
    uint32_t players = 0;
    uint32_t maxPlayers = 0;
    uint32_t latencyMs = 0;
};

struct PeerEvents {
    // A player exists in the session (the local one included, first of all).
    std::function<void(uint32_t player, const std::string& name, bool isHost)> playerCreated;
    std::function<void(uint32_t player, PlayerLeft reason)> playerDestroyed;
    // A message from a player (the host has stamped the sender).
    std::function<void(uint32_t from, const uint8_t* data, size_t size)> received;
    // The host's session ended, or the connection to it broke (clients only).
    std::function<void()> sessionTerminated;
    std::function<void(const HostReply&)> hostFound;
};

class PeerTransport {
public:
    explicit PeerTransport(PeerEvents events);
    ~PeerTransport();
    PeerTransport(const PeerTransport&) = delete;
    PeerTransport& operator=(const PeerTransport&) = delete;

    // Hosts a session on the port (0 = the default port) for at most maxPlayers players
    // (the host counts). A non-empty password must be presented by every joiner.
    HRESULT host(uint16_t port, const std::string& sessionName, const std::string& playerName,
                 uint32_t maxPlayers, const std::string& password);
    // Why the last host() failed, as the system said it; empty after a host() that worked.
    // Whether it failed because another program holds the port.
    std::string hostRefusal() const { return hostRefusal_; }
    bool hostPortHeld() const { return hostPortHeld_; }
    // Joins the session at the address and port and waits until the host has accepted or
    // refused (or timeoutMs passed). On refusal *why says why.
    HRESULT connect(const std::string& address, uint16_t port, const std::string& playerName,
                    const std::string& password, uint32_t timeoutMs, ConnectRefusal* why = nullptr);
    // Queues a message to one player or to every player (kNoPeerPlayer); with loopBack the
    // sender's own handler receives it too. E_FAIL without a session or when too large.
    HRESULT send(uint32_t to, const void* data, size_t size, bool loopBack);
    // The host stops or starts taking joiners, and caps the session's players.
    void setAccepting(bool accepting);
    void setMaxPlayers(uint32_t maxPlayers);
    uint32_t maxPlayers() const { return maxPlayers_; }
    uint32_t playerCount() const { return playerCount_; }
    // The host drops one player.
    void dropPlayer(uint32_t player);
    // A client leaves the session at the network thread's next turn (so it may be asked on
    // that thread, where close() cannot be); the host sees it leave as any other player.
    void leaveSession();
    // Asks target:port (a broadcast address searches the local network) for sessions every
    // intervalMs until stopped; answers arrive through hostFound.
    HRESULT startHostSearch(const std::string& target, uint16_t port, uint32_t intervalMs = 500);
    void stopHostSearch();
    bool searching() const { return searching_; }
    // Ends the session (the host ends it for everybody) and stops the network thread. What
    // was sent before it goes first for a moment; the goodbye then goes whatever is left of
    // the queue, so the others learn of the leave at once. Returns within about 0.2 s of the
    // call, the network thread's end included, however much is queued: what has not left by
    // then is dropped. (The thread's end waits for at most the one message it is handing
    // over, and the connections' queue is freed on top: a few milliseconds for tens of
    // megabytes.)
    void close();

    bool connected() const { return connected_; }
    bool hosting() const { return hosting_; }
    uint32_t localPlayer() const { return localPlayer_; }
    uint32_t hostPlayer() const { return hostPlayer_; }
    uint16_t boundPort() const { return boundPort_; }
    // The session's name as its host sent it when this machine joined (empty before).
    std::string joinedSessionName() const;

    struct Impl;

private:
    PeerEvents events_;
    std::unique_ptr<Impl> impl_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> hosting_{false};
    std::atomic<bool> searching_{false};
    std::atomic<uint32_t> localPlayer_{0};
    std::atomic<uint32_t> hostPlayer_{0};
    std::atomic<uint32_t> maxPlayers_{kMaxSessionPlayers};
    std::atomic<uint32_t> playerCount_{0};
    std::atomic<uint16_t> boundPort_{0};
    std::string hostRefusal_;   // the calling thread's, as host() is
    bool hostPortHeld_ = false;
    friend struct Impl;
};

// The packet a joining client sends first: its name (as the session shows it) and the
// password it offers. False for anything else or a packet whose lengths do not add up.
struct JoinPacket {
    std::string name;
    std::string password;
};
bool readJoinPacket(const uint8_t* data, size_t size, JoinPacket& join);

// True when two byte strings are equal, in a time that does not depend on where they differ.
bool constantTimeEqual(const std::string& a, const std::string& b);

// The machine's own IPv4 addresses as texts (at most six), for display.
std::vector<std::string> localAddresses();

} // namespace plat

// The network object: the peer session (hosting, the host search, joining, sending), the
// players in it with their contexts, and the lobby's player-slot table that the host owns.
// Received messages arrive on the network thread and reach the interface thread only as
// window messages (kMsgApp codes) and through the command and system-command queues.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/game_messages.h"
#include "platform/peer_transport.h"
#include "platform/threads.h"
#include "platform/types.h"
#include "world/peer_session.h"
#include "world/player_slots.h"

class World;

// Lobby messages (kind, size, argument; the slot table and the chat packet are longer).
constexpr uint32_t kLobbySlot = 0x12001;        // host to a joiner: its slot
constexpr uint32_t kLobbySlotTable = 0x12002;   // host to all: the 32 slot rows
constexpr uint32_t kLobbyTakeRegion = 0x12003;  // client to host: the sender's slot asks for a region
constexpr uint32_t kLobbyReady = 0x12004;       // to the host: the sender's slot is ready
constexpr uint32_t kLobbyNotReady = 0x12005;    // to the host: a slot is not ready
constexpr uint32_t kLobbyClosed = 0x12006;      // host to all: no more joiners
constexpr uint32_t kLobbyChat = 0x12008;        // a chat packet
constexpr uint32_t kSlotTableMessageSize = 12 + kPlayerSlotCount * sizeof(PlayerSlot);
static_assert(kSlotTableMessageSize == 1036);

constexpr uint32_t kSessionMaxPlayers = 16;
constexpr uint32_t kHostListCap = 64;
constexpr uint32_t kPlayerHostFlag = 0x4;   // player flags: the host

// The 32-bit little-endian word at a word index of a message (the caller checked its size).
inline uint32_t messageWord(const uint8_t* data, size_t index)
{
    uint32_t v;
    std::memcpy(&v, data + index * 4, 4);
    return v;
}

// A host the search found.
struct HostEntry {
    std::string address;
    uint16_t port = 0;
    uint8_t instance[16] = {};
    std::string sessionName;
    uint32_t players = 0;
    uint32_t maxPlayers = 0;
    std::string text;        // what the host list shows
    uint32_t lastReply = 0;  // tick of the last answer
    bool live = false;
};

// One player of the session, as this machine knows it.
struct PlayerContext {
    uint32_t id = 0;
    uint32_t flags = 0;      // kPlayerHostFlag
    int32_t slot = 0;        // 0 until the host gives one
    std::string name;        // at most 14 characters
    bool lobbyDropLogged = false;   // a lobby message of its was dropped in a running game
};

class NetStage : public PeerSession {
public:
    NetStage();
    ~NetStage() override;

    // What leaves the machine, for tests that look at it instead of a session: the message
    // record (its size is its second word), the recipient (0 = every player), the loop-back
    // flag and the payload. While set, sendTo uses it and needs no session.
    using Transport = std::function<void(const uint8_t* message, uint32_t messageSize, uint32_t recipient,
                                         bool loopBack, const uint8_t* payload, uint32_t payloadLength)>;
    void setTransport(Transport transport) { transport_ = std::move(transport); }

    // Sends with guaranteed delivery to one player or every player (0); E_FAIL without a
    // session or with a payload size but no payload.
    HRESULT sendTo(const void* message, uint32_t recipient, bool loopBack, uint32_t payloadLength,
                   const void* payload) override;
    void sendChatNotice(const char* line) override;

    // --- the session ------------------------------------------------------------------
    HRESULT init(int withLobby);     // the object is ready to prepare (the lobby flag is kept)
    void close();                    // ends the session, forgets players and hosts
    void reset();                    // closes and returns to the state of a fresh start
    HRESULT prepare();               // before hosting or joining
    HRESULT host();                  // hosts on the settings' port with the session name
    // Why host() failed, in words for the person who asked: the port and what held it up.
    std::string hostFailureText() const;
    HRESULT connect(const HostEntry& entry);   // joins the host, waits for its answer
    // The session's name: this machine's setting while it hosts (or before it joins), the
    // name its host gave the session once it has joined one.
    std::string sessionTitle() const;
    HRESULT startHostEnumeration();  // searches connectHostName (a broadcast address by default)
    void stopHostEnumeration();
    // Marks silent hosts not live and returns the live ones' texts; the last live host goes
    // to *last when given.
    std::vector<std::string> refreshHostList(HostEntry* last = nullptr);
    void clearHostList();
    std::vector<HostEntry> hostList();
    bool hasPeerOrSession() const { return peerCreated || sessionActive; }
    bool enumerating() const { return peer_ && peer_->searching(); }
    bool connecting();   // joining a host, not answered yet
    bool sessionLost() const { return sessionLost_; }
    uint32_t playerCount() const;
    plat::ConnectRefusal lastRefusal() const { return lastRefusal_; }

    // This machine's own IPv4 addresses (at most six, for display), looked up by the first
    // host search after the network object was made.
    size_t findLocalAddresses();
    std::vector<std::string> localAddresses;
    bool localAddressesFound = false;

    std::string connectHostName;   // the address the search asks (and a typed address)
    bool typedAddressSearch = false;   // the last search was asked for at a typed address
    bool peerCreated = false;
    bool accepting = false;   // the host takes joiners: from hosting until the game starts
    uint32_t maxPlayers = kSessionMaxPlayers;

    // --- the peer session's events (network thread; tests call them directly) ----------
    void onCreatePlayer(uint32_t id, const std::string& name, bool isHost);
    void onDestroyPlayer(uint32_t id, plat::PlayerLeft reason);
    void onReceive(uint32_t from, const uint8_t* data, size_t size);
    void onTerminateSession();
    void onHostFound(const plat::HostReply& reply);
    // The player's context; false for an unknown player.
    bool contextOf(uint32_t id, PlayerContext& out) const;

    // --- the lobby ---------------------------------------------------------------------
    // A lobby message from a player with a context: E_FAIL when refused, else 0.
    HRESULT onSessionMessage(uint32_t from, const uint8_t* data, size_t size);
    // Clears the table and puts the local player, as a person and not ready, into the
    // given slot, which becomes the local slot (a slot outside the table becomes 0).
    void resetPlayerSlots(PlayerSlot (&slots)[kPlayerSlotCount], uint32_t slot);
    HRESULT addRemotePlayer(uint32_t id);      // host: a slot for a new player
    HRESULT removeRemotePlayer(uint32_t id);   // host: the leaving player's slot is free
    // Host: the table goes to everybody, at most once a frame: a change marks it (and wakes
    // the interface thread), and sendPendingSlotTable sends it. E_FAIL without a session.
    HRESULT broadcastSlots();
    // Interface thread, once a turn of its loop: the marked table to every player, unless
    // one left less than a frame ago (now: the tick count).
    void sendPendingSlotTable(uint32_t now);
    bool slotTablePending() const { return slotTablePending_; }
    HRESULT setLocalReady();
    // A client asks the host for a region for its own slot (the host answers with the table).
    HRESULT askForRegion(uint8_t region);
    HRESULT setSlotRegion(uint32_t slot, uint8_t region);   // host
    void clearAllReady();                      // host: every slot's choice cleared
    HRESULT closeSession();                    // host: no more joiners
    plat::CriticalSection& tableLock() { return tableLock_; }
    plat::CriticalSection* slotTableLock() override { return &tableLock_; }

    // --- the players' word that they have loaded the game ---------------------------------
    // Each player's last word that it has loaded the game (a GameLoaded from its own slot):
    // kept by player, its minute taken as the slot's acknowledged minute. False, and nothing
    // kept, for a player that has said it cannot load the game of the Load in progress.
    bool noteGameLoaded(uint32_t playerId, const GameLoaded& word);
    // A player's word that it cannot load the saved game of the host's Load, or of the start
    // ordered from the lobby, and leaves: taken (true) only from a player the slot table
    // seated, at that slot, when the Load or the start came, once, and only while it has given
    // no word for that Load; any other is false.
    bool takeLoadFailure(uint32_t playerId, uint32_t slot);
    // The start of a game from the lobby, on the host before its order leaves: the slot table
    // of this moment is kept as the start's seats (for takeLoadFailure, and for the regions
    // every machine links to the players at its start: the order carries them), and the chat
    // keeps the lines from here on through the start's clear.
    void beginStart();
    // The host's start order received on a peer: the seats it carries (none: this machine's
    // table of this moment) are kept as the start's seats, the chat keeps the lines from here
    // on, and the game messages that came after the order wait until this machine has loaded
    // the game (resumeInbound): what the host sends at once from its game (the hand-over of a
    // leaver's region) belongs to the game this machine is about to load.
    void followStart(const PlayerSlot* hostSeats);
    // The seats of the last start from the lobby; false, and nothing copied, when no start
    // came since the session began or since the last Load.
    bool startSeats(PlayerSlot (&out)[kPlayerSlotCount]) const;

    // --- a saved game a player lacks, in the lobby ----------------------------------------
    // Host: the saved game its set-up goes on with ("" for a scenario). A set-up that goes
    // on with another game than before forgets what the players said they lack: each says
    // it again of the new one.
    void setSetupGame(const std::string& savedGame);
    // A player's word in the lobby that it lacks the saved game `name` (it has no copy, or
    // its copy cannot be loaded): true when it has not said so of that game since the host
    // chose it or since its last Ready. On the host, a player lacking the set-up's game loses
    // its ready flag; its next Ready is its word that it has a copy now (a joiner says Ready
    // only once its own copy of the game loads), and it is ready like any other.
    bool noteLacking(uint32_t playerId, const std::string& name);
    // This machine's own word that it lacks `name`: true when it has not said so for that
    // game since it last applied a set-up (forgetOwnLack) or joined.
    bool noteOwnLack(const std::string& name);
    void forgetOwnLack();
    // The saved game this machine said it lacks and has not applied since ("" for none).
    std::string ownLack() const;
    // Host: a player leaves the session at the network thread's next turn, as if it had gone
    // (its slot is freed, the window hears it left, its region passes to a computer player).
    void dropPlayer(uint32_t playerId);
    // The word the player sent since the session began or the last Load; false for none.
    bool gameLoadedBy(uint32_t playerId, GameLoaded& out) const;
    // The host's Load in a running game, on the host, and its order's receipt, on a peer:
    // every player's acknowledged minute and word are forgotten (the first minute of the
    // game loaded waits for every player's word), the slot table of this moment is kept for
    // the hand-over of the regions, and the game messages received wait in the inbound queue
    // until resumeInbound. Until a player's word comes, its game messages are dropped: they
    // belong to the game it leaves.
    void beginResume();
    // This machine has loaded and started the game: the waiting game messages run.
    void resumeInbound();
    // From the host's Load until every player in the session has said it loaded the game.
    bool resumeAwaited() const;
    // False for a player whose game messages belong to the game the Load left.
    bool playsTheSessionsGame(uint32_t playerId) const;
    // A row of the slot table as it stood at the last Load (a free row before any).
    PlayerSlot seatAtResume(uint32_t slot) const;

    // The system-command receiver of the session layer (it owns the checks and the queue);
    // none drops system commands.
    using SystemCommandReceiver = HRESULT (*)(World& world, const uint8_t* message, size_t length,
                                              uint32_t senderSlot, bool fromHost);
    void setSystemCommandReceiver(SystemCommandReceiver receiver) { systemReceiver_ = receiver; }
    SystemCommandReceiver systemCommandReceiver() const { return systemReceiver_; }

private:
    // A change to the slot table: the simulation reads the table under the world lock, the
    // others under the table lock, so a change holds both (the world lock first).
    // Under both locks; at its end a simulation waiting for the players looks at them again.
    struct SlotTableWrite {
        explicit SlotTableWrite(NetStage& net);
        ~SlotTableWrite();
        SlotTableWrite(const SlotTableWrite&) = delete;
        SlotTableWrite& operator=(const SlotTableWrite&) = delete;
        NetStage& net;
        plat::Lock world;
        plat::Lock table;
    };
    void post(uintptr_t code, intptr_t value = 0);
    void followStart(const PlayerSlot* hostSeats, bool holdInbound);
    // A lobby message (ready, not ready, a region asked for) that arrived in a running game:
    // dropped, with one log line per sender.
    void dropLobbyMessage(const PlayerContext& sender, uint32_t kind);
    // A sender that overran its share of the inbound queue: named in the chat; on a client
    // whose host it is, the session ends (the player is told, the host sees this one leave).
    void reportCutOff(const PlayerContext& sender, bool fromHost);
    // The slot row of a player who left becomes free, so that nobody waits on it.
    void freeSlotOf(uint32_t id, int32_t slot);
    // With the table lock held: the Load is over once every player has said it loaded.
    void endResumeWhenAllLoaded();
    PlayerSlot (&slots())[kPlayerSlotCount];
    void startInbound();
    void stopInbound();

    // Game messages leave the network thread through this queue, taken in arrival order by
    // one worker: a received command takes the world lock, which the simulation holds for a
    // whole minute or day, and the network thread keeps the connections served meanwhile.
    // Only the kinds the worker knows are queued. Each sender has a share of the queue
    // (bytes and messages waiting), the host a larger one (it speaks for every computer
    // player), and all shares together fit the queue's limit: a sender that overflows its
    // share is cut off (its message and every later one dropped; the host drops the player),
    // so that one peer's flood never costs another's messages.
    struct Inbound {
        PlayerContext sender;
        std::vector<uint8_t> bytes;
    };
    struct InboundShare {
        size_t bytes = 0;
        uint32_t messages = 0;
        bool cutOff = false;
        bool unknownLogged = false;
    };
    // Queues a game message (on the network thread); false when it is dropped.
    bool queueInbound(const PlayerContext& sender, const uint8_t* data, size_t size);
    std::mutex inboundLock_;
    std::condition_variable inboundReady_;
    std::deque<Inbound> inbound_;
    std::map<uint32_t, InboundShare> inboundShares_;   // by player id
    static constexpr size_t kInboundPeerBytes = size_t(3) << 20;
    static constexpr uint32_t kInboundPeerMessages = 4096;
    static constexpr size_t kInboundHostBytes = size_t(16) << 20;
    static constexpr uint32_t kInboundHostMessages = 16384;
    static constexpr size_t kMaxInboundBytes = size_t(64) << 20;   // beyond every peer's queue share
    static_assert(kInboundHostBytes + (kSessionMaxPlayers - 1) * kInboundPeerBytes <= kMaxInboundBytes);
    bool inboundStop_ = false;
    bool inboundHeld_ = false;   // a Load or a start is being followed: the queue waits (beginResume, followStart)
    std::atomic<bool> inboundStarted_{false};   // game messages go to the worker (from init on)
    std::thread inboundWorker_;

    // The players' words and the Load being followed, under the table lock.
    std::map<uint32_t, GameLoaded> loaded_;   // by player id
    std::set<uint32_t> cannotLoad_;           // players that said they cannot load the Load's game
    std::map<uint32_t, std::string> lacking_;  // by player id: the saved game it said it lacks in the lobby
    std::string setupGame_;                    // host: the saved game of its set-up ("" for a scenario)
    std::string ownLack_;                      // the saved game this machine said it lacks
    bool resuming_ = false;
    mutable std::set<uint32_t> droppedFrom_;          // players whose old game's messages were dropped (logged once)
    PlayerSlot resumeSeats_[kPlayerSlotCount] = {};   // the table at the last Load or start (no seat before one)
    bool startSeated_ = false;                        // resumeSeats_ are a start's from the lobby

    std::unique_ptr<plat::PeerTransport> peer_;
    Transport transport_;
    SystemCommandReceiver systemReceiver_ = nullptr;
    mutable plat::CriticalSection contextLock_;
    mutable plat::CriticalSection tableLock_;
    plat::CriticalSection hostLock_;
    std::map<uint32_t, PlayerContext> contexts_;
    std::vector<HostEntry> hosts_;
    std::atomic<bool> sessionLost_{false};   // set by close() and by the network thread
    bool connecting_ = false;   // while joining, search answers are refused
    std::atomic<bool> slotTablePending_{false};
    bool slotTableSent_ = false;     // interface thread: a table has left, at lastSlotTable_
    uint32_t lastSlotTable_ = 0;
    static constexpr uint32_t kSlotTableIntervalMs = 16;   // a frame
    plat::ConnectRefusal lastRefusal_ = plat::ConnectRefusal::none;
};

extern NetStage gNetStage;

// Posts a notice of the session to the window (kMsgApp, the code in wParam): a player who
// left and the session's end are never dropped; they, and a notice that only says "look
// again" (a chat line arrived, the table or the set-up changed), wait once however often they
// are posted (a leave once for each slot); a region asked for is an ordinary message. False
// when it was dropped.
bool postAppNotice(uintptr_t code, intptr_t value = 0);

// The lobby's host search: a session left from before is closed, the network object prepared,
// and the search started at the typed address (connectHostName) or, without one, by broadcast.
HRESULT startNetworkSession(bool useTypedAddress);

// Why a join of the host at `where` (address:port) was refused, in words for the person who
// asked; passwordGiven tells a missing password from a wrong one.
std::string joinRefusalText(plat::ConnectRefusal why, const std::string& where, bool passwordGiven);

// The display name of a slot row: the name of a person, "AI" for a computer, the LOCALIZE
// `slotinfo` text of other states up to 5, else "".
std::string playerSlotName(const PlayerSlot& row);
// The lobby's region choice for a slot, keeping regions and slots tied both ways.
void assignRegionToSlot(World& world, uint32_t slot, uint8_t region);
// The host's answer to a player who asked for a region for its own slot: the slot must be a
// person's, the region must exist and no other person may lead it (the host alone takes a
// region from a person). False when refused, with a log line.
bool grantRegionToSlot(World& world, uint32_t slot, uint8_t region);

// The network object's peer session: creating and closing it, hosting, the host search,
// joining, sending, and the session events that arrive on the network thread.
#include "net/net_stage.h"

#include <algorithm>
#include <cstring>

#include "core/app_window.h"
#include "core/log.h"
#include "core/text_chars.h"
#include "core/text_format.h"
#include "net/chat.h"
#include "net/game_messages.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "world/localized_texts.h"
#include "world/saved_game.h"
#include "world/session_state.h"
#include "world/settings.h"
#include "world/world.h"

NetStage gNetStage;

namespace {

constexpr uint32_t kSearchIntervalMs = 500;
constexpr uint32_t kConnectTimeoutMs = 5000;
constexpr size_t kContextNameLength = 14;
constexpr size_t kHostNameShown = 64;

std::string cutName(const std::string& name, size_t length) { return headOfWholeChars(name, length); }

// A copy of the map's entry for the key; false when there is none (the caller holds its lock).
template <class Map>
bool copyEntry(const Map& map, uint32_t key, typename Map::mapped_type& out)
{
    const auto found = map.find(key);
    if (found == map.end()) return false;
    out = found->second;
    return true;
}

} // namespace

NetStage::NetStage() = default;

NetStage::~NetStage()
{
    // The worker sends and drops players through the transport: it stops first.
    stopInbound();
    if (peer_) peer_->close();
}

void NetStage::startInbound()
{
    stopInbound();
    {
        std::lock_guard<std::mutex> hold(inboundLock_);
        inboundStop_ = false;
        inboundHeld_ = false;
    }
    inboundStarted_ = true;
    inboundWorker_ = std::thread([this] {
        std::unique_lock<std::mutex> hold(inboundLock_);
        for (;;) {
            inboundReady_.wait(hold, [this] { return inboundStop_ || (!inboundHeld_ && !inbound_.empty()); });
            if (inboundStop_) return;
            Inbound message = std::move(inbound_.front());
            inbound_.pop_front();
            InboundShare& share = inboundShares_[message.sender.id];
            share.bytes -= message.bytes.size();
            share.messages -= 1;
            hold.unlock();
            onGameMessage(*this, theWorld(), message.sender, message.bytes.data(), message.bytes.size());
            hold.lock();
        }
    });
}

void NetStage::stopInbound()
{
    {
        std::lock_guard<std::mutex> hold(inboundLock_);
        inboundStop_ = true;
        inbound_.clear();   // the session is over: what has not run is dropped
        inboundShares_.clear();
    }
    inboundReady_.notify_all();
    if (!inboundWorker_.joinable()) return;
    if (inboundWorker_.get_id() == std::this_thread::get_id())
        inboundWorker_.detach();   // ended from a message it runs: it returns at its next wait
    else
        inboundWorker_.join();
}

PlayerSlot (&NetStage::slots())[kPlayerSlotCount] { return theWorld().playerSlots; }

NetStage::SlotTableWrite::SlotTableWrite(NetStage& net)
    : net(net), world(theWorld().worldLock), table(net.tableLock_) {}

NetStage::SlotTableWrite::~SlotTableWrite() { net.notePlayersMoved(); }

bool postAppNotice(uintptr_t code, intptr_t value)
{
    // "Look again": one waiting is enough. A player who left and the session's end change the
    // game: never dropped, however many lines came first, and waiting once each (a slot's
    // leave once while one for that slot waits; its handler reads the slot as it is then), so
    // that no peer, joining and leaving again and again, grows the room they are kept in.
    plat::Delivery how = plat::Delivery::once;
    if (code == kAppRegionAsked)
        how = plat::Delivery::ordinary;   // a request, as a click is: each one its own
    return plat::postMessage(plat::WM_APP, code, value, how);
}

void NetStage::post(uintptr_t code, intptr_t value)
{
    // A full queue drops a request (the network never waits for the interface): one line
    // for each run of dropped ones.
    static std::atomic<bool> dropping{false};
    if (postAppNotice(code, value))
        dropping = false;
    else if (!dropping.exchange(true))
        writeLog(gAppWindow, "NetStage: the window's message queue is full: notice %u and any more are dropped\n",
                 unsigned(code));
}

HRESULT NetStage::sendTo(const void* message, uint32_t recipient, bool loopBack, uint32_t payloadLength,
                         const void* payload)
{
    if (!sessionActive || message == nullptr || (payloadLength != 0 && payload == nullptr)) return E_FAIL;
    uint32_t size = 0;
    std::memcpy(&size, static_cast<const uint8_t*>(message) + 4, sizeof(size));
    if (size < 8 || size > plat::kMaxPeerMessage || payloadLength > plat::kMaxPeerMessage - size) return E_FAIL;
    if (transport_) {
        transport_(static_cast<const uint8_t*>(message), size, recipient, loopBack,
                   static_cast<const uint8_t*>(payload), payload ? payloadLength : 0);
        return S_OK;
    }
    if (!peer_) return E_FAIL;
    // The header block and the payload travel as one message.
    std::vector<uint8_t> bytes(size + payloadLength);
    std::memcpy(bytes.data(), message, size);
    if (payloadLength != 0) std::memcpy(bytes.data() + size, payload, payloadLength);
    return peer_->send(recipient, bytes.data(), bytes.size(), loopBack);
}

void NetStage::sendChatNotice(const char* line)
{
    CChatMsg notice(int32_t(localSlot), kChatEveryone, line);
    sendChat(notice);
}

uint32_t NetStage::playerCount() const
{
    const plat::Lock hold(contextLock_);
    return uint32_t(contexts_.size());
}

// --- creating, preparing, closing -------------------------------------------------------

HRESULT NetStage::init(int /*withLobby*/)
{
    // Being launched by a lobby program has no counterpart here; the flag changes nothing.
    if (peer_) close();
    localSlot = 0;
    isHost = false;
    sessionActive = false;
    plat::PeerEvents events;
    events.playerCreated = [this](uint32_t id, const std::string& name, bool host) { onCreatePlayer(id, name, host); };
    events.playerDestroyed = [this](uint32_t id, plat::PlayerLeft why) { onDestroyPlayer(id, why); };
    events.received = [this](uint32_t from, const uint8_t* data, size_t size) { onReceive(from, data, size); };
    events.sessionTerminated = [this] { onTerminateSession(); };
    events.hostFound = [this](const plat::HostReply& reply) { onHostFound(reply); };
    peer_ = std::make_unique<plat::PeerTransport>(std::move(events));
    peerCreated = true;
    startInbound();
    return S_OK;
}

void NetStage::close()
{
    if (sessionActive) sessionLost_ = true;
    // The worker first: a message it runs may answer a player or drop one through the
    // transport, which must still be there. No thread may hold the world lock here: the
    // worker may be waiting for it. What arrives from now on is dropped.
    stopInbound();
    if (peer_) peer_->close();   // the network thread has ended when this returns
    peer_.reset();
    peerCreated = false;
    sessionActive = false;
    markNetworkSaveFolder(false);
    isHost = false;
    accepting = false;
    hostPlayer = 0;
    slotTablePending_ = false;
    slotTableSent_ = false;
    {
        const plat::Lock table(tableLock_);
        loaded_.clear();
        cannotLoad_.clear();
        droppedFrom_.clear();
        lacking_.clear();
        setupGame_.clear();
        ownLack_.clear();
        resuming_ = false;
        for (PlayerSlot& seat : resumeSeats_) seat = PlayerSlot{.playerId = kNoPlayerId};
        startSeated_ = false;
        const plat::Lock hold(contextLock_);
        contexts_.clear();
    }
    clearHostList();
    localAddresses.clear();
    localAddressesFound = false;
}

void NetStage::reset()
{
    close();
    inboundStarted_ = false;   // the network thread has ended: a fresh object runs messages directly
    localSlot = 0;
    stateFlags = 0;
    sessionLost_ = false;
    maxPlayers = kSessionMaxPlayers;
    connectHostName.clear();
    transport_ = nullptr;
    lastRefusal_ = plat::ConnectRefusal::none;
}

HRESULT NetStage::prepare()
{
    if (!peer_) return E_FAIL;
    if (gNetworkSettings.playerName.empty()) gNetworkSettings.playerName = "PLAYER";
    if (gNetworkSettings.sessionName.empty()) gNetworkSettings.sessionName = "New Game";
    return S_OK;
}

HRESULT NetStage::host()
{
    if (!peer_) return E_FAIL;
    stopHostEnumeration();
    sessionLost_ = false;
    isHost = true;
    maxPlayers = kSessionMaxPlayers;
    accepting = true;
    resetPlayerSlots(slots(), 1);
    slots()[0].state = 5;   // slot 0 is never a player
    // The session is this machine's before the transport takes its first joiner: one that
    // comes at once (it was trying while this machine loaded its game) is given its slot.
    sessionActive = true;
    const HRESULT hr = peer_->host(uint16_t(gNetworkSettings.port), gNetworkSettings.sessionName,
                                   gNetworkSettings.playerName, maxPlayers, gNetworkSettings.sessionPassword);
    if (failed(hr)) {
        sessionActive = false;
        isHost = false;
        accepting = false;
        writeLog(gAppWindow, "NetStage: the session could not be hosted on port %u\n",
                 unsigned(gNetworkSettings.port == 0 ? plat::kDefaultSessionPort : gNetworkSettings.port));
        return hr;
    }
    markNetworkSaveFolder(true);
    return S_OK;
}

std::string NetStage::hostFailureText() const
{
    const unsigned port = unsigned(gNetworkSettings.port == 0 ? plat::kDefaultSessionPort : gNetworkSettings.port);
    std::string why = peer_ ? peer_->hostRefusal() : std::string();
    if (why.empty()) why = "the network could not be started";
    // A port held by another program is most often another game's session.
    const bool held = peer_ && peer_->hostPortHeld();
    return "the session could not be hosted on port " + std::to_string(port) + " (" + why +
           (held ? ": is another game hosting there?)" : ")");
}

HRESULT NetStage::connect(const HostEntry& entry)
{
    if (!peer_ || entry.address.empty()) return E_FAIL;
    sessionLost_ = false;
    isHost = false;
    {
        const plat::Lock hold(hostLock_);
        connecting_ = true;   // from now on search answers are refused
    }
    stopHostEnumeration();
    sessionActive = true;
    plat::ConnectRefusal why = plat::ConnectRefusal::none;
    const HRESULT hr = peer_->connect(entry.address, entry.port, gNetworkSettings.playerName,
                                      gNetworkSettings.sessionPassword, kConnectTimeoutMs, &why);
    lastRefusal_ = why;
    {
        const plat::Lock hold(hostLock_);
        connecting_ = false;
    }
    if (failed(hr)) {
        sessionActive = false;
        static const char* const kWhy[] = {"", "no answer", "the session is full", "wrong or missing password",
                                           "the game has started", "bad name", "another version"};
        const size_t index = size_t(why) < std::size(kWhy) ? size_t(why) : 0;
        writeLog(gAppWindow, "NetStage: joining %s failed: %s\n", entry.address.c_str(), kWhy[index]);
        return E_FAIL;
    }
    markNetworkSaveFolder(true);
    post(kAppConnected);
    return S_OK;
}

std::string NetStage::sessionTitle() const
{
    if (!isHost && peer_ && sessionActive)
        if (std::string joined = peer_->joinedSessionName(); !joined.empty())
            return joined;
    return gNetworkSettings.sessionName;
}

bool NetStage::connecting()
{
    const plat::Lock hold(hostLock_);
    return connecting_;
}

// --- the host search --------------------------------------------------------------------

HRESULT NetStage::startHostEnumeration()
{
    if (!peer_) return E_FAIL;
    const std::string target = connectHostName.empty() ? std::string("255.255.255.255") : connectHostName;
    return peer_->startHostSearch(target, uint16_t(gNetworkSettings.port), kSearchIntervalMs);
}

HRESULT startNetworkSession(bool useTypedAddress)
{
    NetStage& net = gNetStage;
    net.typedAddressSearch = useTypedAddress;
    net.stopHostEnumeration();
    if (net.sessionActive || net.sessionLost()) {
        net.close();
        net.init(0);
    }
    if (!net.localAddressesFound)
        net.findLocalAddresses();
    if (const HRESULT r = net.prepare(); failed(r))
        return r;
    if (!useTypedAddress || net.connectHostName.empty())
        net.connectHostName = "255.255.255.255";
    return net.startHostEnumeration();
}

size_t NetStage::findLocalAddresses()
{
    localAddresses = plat::localAddresses();
    localAddressesFound = true;
    return localAddresses.size();
}

void NetStage::stopHostEnumeration()
{
    if (peer_) peer_->stopHostSearch();
}

void NetStage::onHostFound(const plat::HostReply& reply)
{
    {
        const plat::Lock hold(hostLock_);
        if (connecting_) return;
        auto same = std::find_if(hosts_.begin(), hosts_.end(), [&](const HostEntry& e) {
            return std::memcmp(e.instance, reply.instance, sizeof e.instance) == 0;
        });
        if (same == hosts_.end())
            same = std::find_if(hosts_.begin(), hosts_.end(), [](const HostEntry& e) { return !e.live; });
        if (same == hosts_.end()) {
            if (hosts_.size() >= kHostListCap) {
                // Full of live hosts: the one silent longest gives way.
                same = std::min_element(hosts_.begin(), hosts_.end(), [](const HostEntry& a, const HostEntry& b) {
                    return int32_t(a.lastReply - b.lastReply) < 0;
                });
            } else {
                hosts_.insert(hosts_.begin(), HostEntry{});
                same = hosts_.begin();
            }
        }
        HostEntry& entry = *same;
        entry.address = reply.address;
        entry.port = reply.port;
        std::memcpy(entry.instance, reply.instance, sizeof entry.instance);
        entry.sessionName = reply.sessionName;
        entry.players = reply.players;
        entry.maxPlayers = reply.maxPlayers;
        entry.lastReply = plat::tickCount();
        const std::string shown = cutName(reply.sessionName, kHostNameShown);
        char text[260];
        if (reply.maxPlayers != 0)
            safeFormat(text, sizeof text, "%s (%d/%d) (%dms)",
                       {shown.c_str(), int(reply.players), int(reply.maxPlayers), int(reply.latencyMs)});
        else
            safeFormat(text, sizeof text, "%s (%d) (%dms)", {shown.c_str(), int(reply.players), int(reply.latencyMs)});
        entry.text = text;
        entry.live = true;
    }
    post(kAppHostFound);
}

std::vector<std::string> NetStage::refreshHostList(HostEntry* last)
{
    std::vector<std::string> rows;
    const plat::Lock hold(hostLock_);
    const uint32_t now = plat::tickCount();
    const uint32_t timeout = 3 * kSearchIntervalMs;
    for (HostEntry& entry : hosts_) {
        if (entry.live && now - entry.lastReply > timeout) entry.live = false;
        if (!entry.live) continue;
        rows.push_back(entry.text);
        if (last) *last = entry;
    }
    return rows;
}

void NetStage::clearHostList()
{
    const plat::Lock hold(hostLock_);
    hosts_.clear();
}

std::vector<HostEntry> NetStage::hostList()
{
    const plat::Lock hold(hostLock_);
    return hosts_;
}

// --- the session's events -----------------------------------------------------------------

bool NetStage::contextOf(uint32_t id, PlayerContext& out) const
{
    const plat::Lock hold(contextLock_);
    return copyEntry(contexts_, id, out);
}

void NetStage::onCreatePlayer(uint32_t id, const std::string& name, bool host)
{
    PlayerContext context;
    context.id = id;
    context.flags = host ? kPlayerHostFlag : 0;
    context.name = cutName(name, kContextNameLength);
    {
        const plat::Lock hold(contextLock_);
        contexts_[id] = context;
    }
    if (host) hostPlayer = id;
    if (isHost && host) {
        // The host's own player, made while hosting starts.
        const SlotTableWrite hold(*this);
        slots()[localSlot < uint32_t(kPlayerSlotCount) ? localSlot.load() : 0].playerId = id;
    } else if (isHost && sessionActive) {
        addRemotePlayer(id);
    }
    post(kAppPlayerJoined);
}

void NetStage::onDestroyPlayer(uint32_t id, plat::PlayerLeft reason)
{
    PlayerContext context;
    if (!contextOf(id, context)) return;
    if (sessionActive || sessionLost_) {
        if (isHost && sessionActive) {
            writeLog(gAppWindow, "NetStage: removing player (name=%s, dpid=%08x, context=%08x, reason=%08x)\n",
                     context.name.c_str(), id, unsigned(context.slot), unsigned(reason));
            closeLogFile(gAppWindow);
            removeRemotePlayer(id);
        } else {
            // A client frees the row itself: the host's table may never come (the host is
            // the one who left), and the lag wait must not hold on a player who is gone.
            freeSlotOf(id, context.slot);
        }
        // The line counts in the leaver's share of the chat: a player joining and leaving
        // again and again pushes out its own leave lines, never the session's notices.
        const int entry = reason == plat::PlayerLeft::sessionTerminated ? 87 : 1;
        addChatLineFor(context.slot > 0 ? context.slot : kChatUnseatedShare, LOCALIZED(localphrases, entry),
                       {context.slot, context.name.c_str()});
    }
    {
        // A player who left is waited for no more.
        const plat::Lock table(tableLock_);
        loaded_.erase(id);
        lacking_.erase(id);
        {
            const plat::Lock hold(contextLock_);
            contexts_.erase(id);
        }
        endResumeWhenAllLoaded();
    }
    if (context.slot != 0) post(kAppPlayerLeft, context.slot);
}

void NetStage::onReceive(uint32_t from, const uint8_t* data, size_t size)
{
    if (data == nullptr || size < 8) return;
    uint32_t kind = 0;
    std::memcpy(&kind, data, sizeof kind);
    PlayerContext sender;
    const bool known = contextOf(from, sender);
    if (kind >= 0x20000 && kind <= 0x2FFFF) {
        if (!known) return;
        // The worker's thread object belongs to the thread that starts and stops it.
        if (inboundStarted_)
            queueInbound(sender, data, size);
        else
            onGameMessage(*this, theWorld(), sender, data, size);
        return;
    }
    if (sessionActive) onSessionMessage(from, data, size);
}

bool NetStage::queueInbound(const PlayerContext& sender, const uint8_t* data, size_t size)
{
    const uint32_t kind = messageWord(data, 0);
    const bool fromHost = (sender.flags & kPlayerHostFlag) != 0;
    bool cutOffNow = false;
    {
        std::lock_guard<std::mutex> hold(inboundLock_);
        // The worker has stopped (the session is closing): nothing would run it.
        if (inboundStop_) return false;
        InboundShare& share = inboundShares_[sender.id];
        if (share.cutOff)
            return false;
        if (!knownGameMessage(kind)) {
            // Nothing would run it: it takes no room. One line per sender, not one per message.
            if (!share.unknownLogged)
                writeLog(gAppWindow, "NetStage: game messages of unknown kind 0x%X from slot %d dropped\n", kind,
                         int(sender.slot));
            share.unknownLogged = true;
            return false;
        }
        const size_t bytes = fromHost ? kInboundHostBytes : kInboundPeerBytes;
        const uint32_t messages = fromHost ? kInboundHostMessages : kInboundPeerMessages;
        if (share.bytes + size > bytes || share.messages + 1 > messages) {
            share.cutOff = cutOffNow = true;
        } else {
            share.bytes += size;
            share.messages += 1;
            inbound_.push_back(Inbound{sender, std::vector<uint8_t>(data, data + size)});
        }
    }
    if (!cutOffNow) {
        inboundReady_.notify_one();
        return true;
    }
    writeLog(gAppWindow, "NetStage: slot %d (%s) sends faster than its messages can run: it is cut off\n",
             int(sender.slot), sender.name.c_str());
    // A sender that lost a message would drift from the others: the host ends its part in the
    // session (its region passes to a computer player when it is gone).
    if (!fromHost) dropPlayer(sender.id);
    reportCutOff(sender, fromHost);
    return false;
}

void NetStage::reportCutOff(const PlayerContext& sender, bool fromHost)
{
    if (!fromHost || isHost) {
        addChatLine("Player %d (%s) sent more than this machine could run: its messages are no longer taken.",
                    {sender.slot, sender.name.c_str()});
        return;
    }
    // Every command of the game passes through the host: without its messages this machine
    // cannot stay in step. The session ends here, as when the host is lost, and the host
    // sees this player leave (its region passes to a computer player there).
    addChatLine("The host sent more than this machine could run: the session has ended.", {});
    if (peer_) peer_->leaveSession();
    onTerminateSession();
}

void NetStage::onTerminateSession()
{
    if (sessionActive) {
        sessionLost_ = true;
        sessionActive = false;
        if (!isHost) {
            writeLog(gAppWindow, "NetStage: the connection to the host is lost: the session has ended\n");
            addChatLine("HOST CONNECTION LOST.", {});
        }
        // Nobody is left to keep in step with, this machine's own slot included (its minute
        // acknowledgements went through the session): the lag wait holds on no row. The
        // simulation reads the rows under the world lock, so both locks are held.
        const SlotTableWrite hold(*this);
        for (PlayerSlot& row : slots())
            if (row.state == kSlotPerson) row.state = 0;
    }
    post(kAppSessionEnded);
}

// --- the players' word that they have loaded the game -------------------------------------

bool NetStage::noteGameLoaded(uint32_t playerId, const GameLoaded& word)
{
    const plat::Lock hold(tableLock_);
    if (cannotLoad_.count(playerId) != 0) return false;   // it has left this Load
    const bool first = resuming_ && loaded_.find(playerId) == loaded_.end();
    loaded_[playerId] = word;
    if (word.slot < uint32_t(kPlayerSlotCount)) {
        storeAcknowledgedMinute(slots()[word.slot], word.minute);
        notePlayersMoved();
    }
    if (first)
        writeLog(gAppWindow, "NetStage: slot %u has loaded %s at minute %u\n", unsigned(word.slot), word.name,
                 unsigned(word.minute));
    endResumeWhenAllLoaded();
    return true;
}

bool NetStage::takeLoadFailure(uint32_t playerId, uint32_t slot)
{
    const plat::Lock hold(tableLock_);
    if (slot >= uint32_t(kPlayerSlotCount)) return false;
    // The seats are the Load's: a player that was not seated at it, or before any Load, has
    // nothing to fail at. A word about the Load it has answered already says nothing new.
    const PlayerSlot& seat = resumeSeats_[slot];
    if (seat.state != kSlotPerson || seat.playerId != playerId) return false;
    if (loaded_.count(playerId) != 0 || !cannotLoad_.insert(playerId).second) return false;
    return true;
}

void NetStage::beginStart() { followStart(nullptr, false); }

void NetStage::followStart(const PlayerSlot* hostSeats) { followStart(hostSeats, true); }

void NetStage::followStart(const PlayerSlot* hostSeats, bool holdInbound)
{
    {
        const plat::Lock hold(tableLock_);
        loaded_.clear();
        cannotLoad_.clear();
        for (int s = 0; s < kPlayerSlotCount; ++s) resumeSeats_[s] = hostSeats != nullptr ? hostSeats[s] : slots()[s];
        startSeated_ = true;
    }
    keepChatFromHere();
    if (!holdInbound) return;
    std::lock_guard<std::mutex> hold(inboundLock_);
    inboundHeld_ = true;
}

bool NetStage::startSeats(PlayerSlot (&out)[kPlayerSlotCount]) const
{
    const plat::Lock hold(tableLock_);
    if (!startSeated_) return false;
    std::copy(std::begin(resumeSeats_), std::end(resumeSeats_), std::begin(out));
    return true;
}

void NetStage::setSetupGame(const std::string& savedGame)
{
    const plat::Lock hold(tableLock_);
    if (savedGame != setupGame_) lacking_.clear();
    setupGame_ = savedGame;
}

bool NetStage::noteLacking(uint32_t playerId, const std::string& name)
{
    bool first = false, unready = false;
    {
        const plat::Lock hold(tableLock_);
        std::string& said = lacking_[playerId];
        first = said != name;
        said = name;
        if (isHost && name == setupGame_)
            for (PlayerSlot& row : slots())
                if (row.state == kSlotPerson && row.playerId == playerId && row.ready != 0) {
                    row.ready = 0;
                    unready = true;
                }
    }
    if (unready) broadcastSlots();
    return first;
}

bool NetStage::noteOwnLack(const std::string& name)
{
    const plat::Lock hold(tableLock_);
    if (ownLack_ == name) return false;
    ownLack_ = name;
    return true;
}

void NetStage::forgetOwnLack()
{
    const plat::Lock hold(tableLock_);
    ownLack_.clear();
}

std::string NetStage::ownLack() const
{
    const plat::Lock hold(tableLock_);
    return ownLack_;
}

void NetStage::dropPlayer(uint32_t playerId)
{
    if (isHost && peer_) peer_->dropPlayer(playerId);
}

bool NetStage::gameLoadedBy(uint32_t playerId, GameLoaded& out) const
{
    const plat::Lock hold(tableLock_);
    return copyEntry(loaded_, playerId, out);
}

void NetStage::beginResume()
{
    {
        const plat::Lock hold(tableLock_);
        resuming_ = true;
        startSeated_ = false;
        loaded_.clear();
        cannotLoad_.clear();
        droppedFrom_.clear();
        for (int s = 0; s < kPlayerSlotCount; ++s) {
            PlayerSlot& row = slots()[s];
            storeAcknowledgedMinute(row, 0);
            resumeSeats_[s] = row;
        }
    }
    std::lock_guard<std::mutex> hold(inboundLock_);
    inboundHeld_ = true;
}

void NetStage::resumeInbound()
{
    {
        std::lock_guard<std::mutex> hold(inboundLock_);
        if (!inboundHeld_) return;
        inboundHeld_ = false;
    }
    inboundReady_.notify_all();
}

bool NetStage::resumeAwaited() const
{
    const plat::Lock hold(tableLock_);
    return resuming_;
}

bool NetStage::playsTheSessionsGame(uint32_t playerId) const
{
    const plat::Lock hold(tableLock_);
    if (!resuming_ || loaded_.find(playerId) != loaded_.end()) return true;
    if (droppedFrom_.insert(playerId).second)
        writeLog(gAppWindow, "NetStage: player %08x has not loaded the saved game yet: its messages are dropped\n",
                 playerId);
    return false;
}

PlayerSlot NetStage::seatAtResume(uint32_t slot) const
{
    const plat::Lock hold(tableLock_);
    return slot < uint32_t(kPlayerSlotCount) ? resumeSeats_[slot] : PlayerSlot{.playerId = kNoPlayerId};
}

void NetStage::endResumeWhenAllLoaded()
{
    if (!resuming_) return;
    const plat::Lock hold(contextLock_);
    for (const auto& [id, context] : contexts_)
        if (loaded_.find(id) == loaded_.end()) return;
    resuming_ = false;
    writeLog(gAppWindow, "NetStage: every player has loaded the saved game\n");
}

std::string joinRefusalText(plat::ConnectRefusal why, const std::string& where, bool passwordGiven)
{
    switch (why) {
    case plat::ConnectRefusal::wrongPassword:
        return passwordGiven ? "the host at " + where + " refused the password"
                             : "the host at " + where + " asks for a password";
    case plat::ConnectRefusal::sessionFull: return "the game at " + where + " has all its players";
    case plat::ConnectRefusal::notAccepting: return "the game at " + where + " has started and takes no more players";
    case plat::ConnectRefusal::badName: return "the host at " + where + " refused the player name";
    case plat::ConnectRefusal::otherVersion: return "the host at " + where + " runs another version of the game";
    case plat::ConnectRefusal::noAnswer: return "no host answered at " + where;
    default: return "the host at " + where + " could not be joined";
    }
}

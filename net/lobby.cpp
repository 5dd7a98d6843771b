// The lobby: the player-slot table the host owns, its messages and the region choices.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/app_window.h"
#include "core/log.h"
#include "core/text_chars.h"
#include "net/chat.h"
#include "net/net_stage.h"
#include "platform/messages.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/session_state.h"
#include "world/settings.h"
#include "world/world.h"

namespace {

constexpr uint8_t kSlotClosed = 5;

struct LobbyWord {
    uint32_t kind;
    uint32_t size;
    uint32_t argument;
};
static_assert(sizeof(LobbyWord) == 12);

} // namespace

void NetStage::resetPlayerSlots(PlayerSlot (&table)[kPlayerSlotCount], uint32_t slot)
{
    if (slot >= static_cast<uint32_t>(kPlayerSlotCount)) slot = 0;
    const SlotTableWrite hold(*this);
    for (PlayerSlot& row : table) row = PlayerSlot{.playerId = kNoPlayerId};
    localSlot = slot;
    PlayerSlot& own = table[slot];
    own.state = kSlotPerson;
    own.ready = 0;
    own.playerId = 0;   // this computer's own player, before its id is known
    const std::string& name = gNetworkSettings.playerName;
    std::memcpy(own.name, name.data(), wholeCharsWithin(name, sizeof own.name - 1));
}

HRESULT NetStage::onSessionMessage(uint32_t from, const uint8_t* data, size_t size)
{
    PlayerContext sender;
    if (!contextOf(from, sender)) return E_FAIL;
    const uint32_t kind = messageWord(data, 0);
    if (kind < kLobbySlot || kind > kLobbyChat) return S_OK;
    const bool fromHost = (sender.flags & kPlayerHostFlag) != 0;
    switch (kind) {
    case kLobbySlot: {
        if (!fromHost) return S_OK;
        if (isHost) return E_FAIL;
        if (size != sizeof(LobbyWord)) return S_OK;
        const uint32_t slot = messageWord(data, 2);
        if (slot >= uint32_t(kPlayerSlotCount)) return S_OK;
        localSlot = slot;
        return S_OK;
    }
    case kLobbySlotTable:
        if (!fromHost || size != kSlotTableMessageSize) return S_OK;
        // The host's own copy comes back as a snapshot older than its live table (a ready
        // flag or an acknowledged minute may have changed since): it only refreshes.
        if (!isHost) {
            // Row by row; the acknowledged minutes are this machine's own knowledge (the
            // simulation reads them without a lock): a player's newer minute is kept.
            const SlotTableWrite hold(*this);
            for (int s = 0; s < kPlayerSlotCount; ++s) {
                PlayerSlot received;
                std::memcpy(&received, data + 12 + size_t(s) * sizeof(PlayerSlot), sizeof received);
                PlayerSlot& row = slots()[s];
                const uint32_t known = row.playerId == received.playerId ? acknowledgedMinute(row) : 0;
                const uint32_t minute = std::max(known, acknowledgedMinute(received));
                auto* bytes = reinterpret_cast<uint8_t*>(&row);
                const auto* from = reinterpret_cast<const uint8_t*>(&received);
                constexpr size_t ack = offsetof(PlayerSlot, ackMinute);
                std::memcpy(bytes, from, ack);
                std::memcpy(bytes + ack + 4, from + ack + 4, sizeof(PlayerSlot) - ack - 4);
                storeAcknowledgedMinute(row, minute);
            }
        }
        // The players' own contexts learn their slots from the table.
        {
            const plat::Lock table(tableLock_);
            const plat::Lock hold(contextLock_);
            for (auto& [id, context] : contexts_)
                for (int s = 0; s < kPlayerSlotCount; ++s)
                    if (slots()[s].state == kSlotPerson && slots()[s].playerId == id) context.slot = s;
        }
        post(kAppSlotsChanged);
        return S_OK;
    case kLobbyTakeRegion: {
        // Only for the sender's own slot; the interface thread answers it (the regions'
        // slot links are the world's, and the host's own choices are made there too).
        if (!isHost) return E_FAIL;
        if (sessionState().mode.load() != kAppMenus) {
            dropLobbyMessage(sender, kind);
            return S_OK;
        }
        if (size != sizeof(LobbyWord)) return S_OK;
        const uint32_t region = messageWord(data, 2);
        if (sender.slot <= 0 || sender.slot >= kPlayerSlotCount || region == 0 || region > 255) {
            writeLog(gAppWindow, "NetStage: region %u refused for slot %d\n", region, sender.slot);
            return E_FAIL;
        }
        // A region the slot leads already changes nothing: no answer.
        {
            const plat::Lock hold(tableLock_);
            if (slots()[sender.slot].region == region) return S_OK;
        }
        post(kAppRegionAsked, intptr_t(uint32_t(sender.slot) << 8 | region));
        return S_OK;
    }
    case kLobbyReady:
    case kLobbyNotReady: {
        if (!isHost) return E_FAIL;
        // The lobby's flags: a running game has no use for them, and its slot table is the
        // simulation's (written under the world lock this thread must not wait for).
        if (sessionState().mode.load() != kAppMenus) {
            dropLobbyMessage(sender, kind);
            return S_OK;
        }
        if (size != sizeof(LobbyWord)) return S_OK;
        const uint32_t slot = messageWord(data, 2);
        // A player says ready or not ready for its own slot only (the host for any).
        if (slot >= uint32_t(kPlayerSlotCount)) return S_OK;
        if (!fromHost && int32_t(slot) != sender.slot) {
            writeLog(gAppWindow, "NetStage: ready flag for slot %u refused from slot %d\n", slot, sender.slot);
            return E_FAIL;
        }
        // The flag is the table's alone (the screens read it under the table lock); the
        // table is sent again only when it changed.
        bool changed = false;
        {
            const plat::Lock hold(tableLock_);
            // A joiner says Ready only once the set-up's game loads here: a player that said
            // it lacks the saved game has a copy of it now, and is ready like any other.
            if (kind == kLobbyReady && int32_t(slot) == sender.slot) lacking_.erase(sender.id);
            const uint8_t ready = kind == kLobbyReady ? 1 : 0;
            changed = slots()[slot].ready != ready;
            slots()[slot].ready = ready;
        }
        return changed ? broadcastSlots() : S_OK;
    }
    case kLobbyClosed:
        return isHost ? E_FAIL : S_OK;
    case kLobbyChat: {
        if (size != kChatPacketSize) return S_OK;
        ChatPacket packet;
        std::memcpy(&packet, data, sizeof packet);
        return receiveChat(packet, from);
    }
    default:
        return S_OK;
    }
}

HRESULT NetStage::addRemotePlayer(uint32_t id)
{
    if (!isHost) return E_FAIL;
    PlayerContext context;
    if (!contextOf(id, context)) return E_FAIL;
    int slot = -1;
    {
        const SlotTableWrite hold(*this);
        for (int s = 0; s < kPlayerSlotCount; ++s) {
            if (slots()[s].state != 0) continue;
            // A new player's slot starts with nothing chosen.
            PlayerSlot& row = slots()[s];
            row = PlayerSlot{};
            row.state = kSlotPerson;
            row.playerId = id;
            std::memcpy(row.name, context.name.data(), std::min(context.name.size(), sizeof row.name - 1));
            slot = s;
            break;
        }
    }
    if (slot < 0) {
        if (peer_) peer_->dropPlayer(id);
        return S_OK;
    }
    {
        const plat::Lock hold(contextLock_);
        const auto found = contexts_.find(id);
        if (found != contexts_.end()) found->second.slot = slot;
    }
    if (sessionActive) {
        const LobbyWord message{kLobbySlot, sizeof(LobbyWord), uint32_t(slot)};
        sendTo(&message, id, true, 0, nullptr);
    }
    const HRESULT hr = broadcastSlots();
    return failed(hr) ? hr : S_OK;
}

HRESULT NetStage::removeRemotePlayer(uint32_t id)
{
    if (!isHost) return E_FAIL;
    PlayerContext context;
    if (!contextOf(id, context)) return E_FAIL;
    freeSlotOf(id, context.slot);
    return broadcastSlots();
}

void NetStage::freeSlotOf(uint32_t id, int32_t slot)
{
    const SlotTableWrite hold(*this);
    if (slot <= 0 || slot >= kPlayerSlotCount) return;
    PlayerSlot& row = slots()[slot];
    if (row.state == kSlotPerson && row.playerId == id) {
        row.state = 0;
        row.playerId = kNoPlayerId;
        std::memset(row.name, 0, sizeof row.name);
    }
}

HRESULT NetStage::broadcastSlots()
{
    if (!isHost || !sessionActive) return E_FAIL;
    // However many changes come between two frames (a peer may send thousands), every
    // player gets one table a frame.
    if (!slotTablePending_.exchange(true)) post(kAppSlotsChanged);
    return S_OK;
}

void NetStage::sendPendingSlotTable(uint32_t now)
{
    if (!slotTablePending_.load() || (slotTableSent_ && now - lastSlotTable_ < kSlotTableIntervalMs)) return;
    slotTablePending_ = false;
    if (!isHost || !sessionActive) return;
    uint8_t message[kSlotTableMessageSize] = {};
    const uint32_t head[3] = {kLobbySlotTable, kSlotTableMessageSize, 0};
    std::memcpy(message, head, sizeof head);
    {
        const plat::Lock hold(tableLock_);
        std::memcpy(message + 12, slots(), sizeof(PlayerSlot) * kPlayerSlotCount);
    }
    slotTableSent_ = true;
    lastSlotTable_ = now;
    sendTo(message, 0, true, 0, nullptr);
}

void NetStage::dropLobbyMessage(const PlayerContext& sender, uint32_t kind)
{
    {
        const plat::Lock hold(contextLock_);
        const auto found = contexts_.find(sender.id);
        if (found == contexts_.end() || found->second.lobbyDropLogged) return;
        found->second.lobbyDropLogged = true;
    }
    writeLog(gAppWindow, "NetStage: lobby message 0x%X from slot %d dropped: the game is running (further ones are "
             "dropped without a line)\n", kind, sender.slot);
}

HRESULT NetStage::setLocalReady()
{
    if (isHost) {
        {
            const plat::Lock hold(tableLock_);
            if (localSlot < uint32_t(kPlayerSlotCount)) slots()[localSlot].ready = 1;
        }
        broadcastSlots();
    } else if (sessionActive) {
        const LobbyWord message{kLobbyReady, sizeof(LobbyWord), localSlot};
        sendTo(&message, hostPlayer, true, 0, nullptr);
    }
    return S_OK;
}

HRESULT NetStage::askForRegion(uint8_t region)
{
    if (isHost || !sessionActive || region == 0) return E_FAIL;
    const LobbyWord message{kLobbyTakeRegion, sizeof(LobbyWord), region};
    return sendTo(&message, hostPlayer, true, 0, nullptr);
}

HRESULT NetStage::setSlotRegion(uint32_t slot, uint8_t region)
{
    if (!isHost || slot >= uint32_t(kPlayerSlotCount)) return E_FAIL;
    {
        const SlotTableWrite hold(*this);
        PlayerSlot& row = slots()[slot];
        row.region = region;
        row.ready = 0;
        row.reserved2 = 0;
    }
    return broadcastSlots();
}

void NetStage::clearAllReady()
{
    if (!isHost) return;
    for (int slot = 1; slot < kPlayerSlotCount; ++slot) {
        {
            const SlotTableWrite hold(*this);
            PlayerSlot& row = slots()[slot];
            row.region = 0;
            row.reserved2 = 0;
            row.ready = 0;
        }
        broadcastSlots();
    }
}

HRESULT NetStage::closeSession()
{
    if (!isHost) return E_FAIL;
    accepting = false;
    maxPlayers = std::max<uint32_t>(playerCount(), 1);
    if (peer_) {
        peer_->setAccepting(false);
        peer_->setMaxPlayers(maxPlayers);
    }
    if (sessionActive) {
        const uint32_t message[2] = {kLobbyClosed, 8};
        sendTo(message, 0, true, 0, nullptr);
    }
    return S_OK;
}

std::string playerSlotName(const PlayerSlot& row)
{
    if (row.state == kSlotPerson) return std::string(row.name, strnlen(row.name, sizeof row.name));
    if (row.state == kSlotComputer) return "AI";
    if (row.state <= kSlotClosed) return LOCALIZED(slotinfo, row.state);
    return "";
}

void assignRegionToSlot(World& world, uint32_t slot, uint8_t region)
{
    NetStage& net = gNetStage;
    Region* chosen = world.region(region);
    if (region == 0 || chosen == nullptr || slot >= uint32_t(kPlayerSlotCount)) return;
    uint8_t previous = 0;
    uint32_t holder = 0;
    {
        const plat::Lock hold(net.tableLock());
        previous = world.playerSlots[slot].region;
        holder = chosen->playerSlot;
    }
    if (Region* old = world.region(previous)) old->playerSlot = 0;
    if (holder < uint32_t(kPlayerSlotCount) && holder != slot) {
        bool human = false;
        {
            const plat::Lock hold(net.tableLock());
            human = world.playerSlots[holder].state == kSlotPerson;
        }
        if (human) {
            chosen->playerSlot = 0;
            net.setSlotRegion(holder, 0);
        }
    }
    chosen->playerSlot = slot;
    net.setSlotRegion(slot, region);
}

bool grantRegionToSlot(World& world, uint32_t slot, uint8_t region)
{
    NetStage& net = gNetStage;
    if (!net.isHost || slot == 0 || slot >= uint32_t(kPlayerSlotCount)) return false;
    const Region* chosen = world.region(region);
    bool person = false, heldByAnother = false;
    {
        const plat::Lock hold(net.tableLock());
        person = world.playerSlots[slot].state == kSlotPerson;
        for (uint32_t s = 1; s < uint32_t(kPlayerSlotCount); ++s)
            heldByAnother = heldByAnother ||
                            (s != slot && world.playerSlots[s].state == kSlotPerson && world.playerSlots[s].region == region);
    }
    if (!person || region == 0 || chosen == nullptr || heldByAnother) {
        writeLog(gAppWindow, "Lobby: slot %u may not take region %u\n", slot, unsigned(region));
        return false;
    }
    assignRegionToSlot(world, slot, region);
    return true;
}

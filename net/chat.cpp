// Chat messages: sending by slot, receiving with the sender check, the history-limited list.
#include "net/chat.h"

#include <cstring>

#include "core/text_chars.h"
#include "net/net_stage.h"
#include "platform/clock.h"
#include "world/game_options.h"
#include "world/session_state.h"
#include "world/world.h"

namespace {

CLListHead gChatList;   // under the world's chat lock
uint64_t gChatSequence = 0;   // the sequence number the next line gets (under the lock)
uint64_t gChatKeptFrom = 0;   // keepChatFromHere's mark; 0: none (under the lock)

uint32_t slotBit(int32_t slot) { return slot >= 0 && slot < kPlayerSlotCount ? 1u << slot : 0; }

static_assert(kChatUnseatedShare == kPlayerSlotCount);

// The sender whose share a line counts in (a slot outside the table, but for the share of
// the players without a slot, counts as the session's).
size_t senderIndex(const CChatMsg& message)
{
    return message.shareSlot > 0 && message.shareSlot <= kChatUnseatedShare ? size_t(message.shareSlot) : 0;
}

} // namespace

CChatMsg::CChatMsg(int32_t senderSlot, uint32_t recipients, const char* text)
    : senderSlot(senderSlot),
      recipients(recipients != 0 ? recipients : slotBit(senderSlot)),
      time(plat::tickCount()),
      text(text ? text : ""),
      shareSlot(senderSlot)
{
}

void CChatMsg::clearList()
{
    const plat::Lock hold(theWorld().chatLock);
    ::clearList(gChatList);
    gChatKeptFrom = 0;
}

void keepChatFromHere()
{
    const plat::Lock hold(theWorld().chatLock);
    gChatKeptFrom = gChatSequence + 1;
}

void clearChatForStart()
{
    const plat::Lock hold(theWorld().chatLock);
    for (CLListItem* item = gChatList.first; item != nullptr;) {
        CLListItem* next = item->next;
        if (gChatKeptFrom == 0 || static_cast<CChatMsg*>(item)->sequence < gChatKeptFrom) {
            CLListItem::remove(gChatList, item);
            delete item;
        }
        item = next;
    }
    gChatKeptFrom = 0;
}

std::string fitChatText(const std::string& text, size_t room)
{
    if (text.size() <= room)
        return text;
    static constexpr char kMore[] = "...";
    constexpr size_t kMoreLength = sizeof kMore - 1;
    if (room <= kMoreLength)
        return std::string(kMore, room);
    // The last space that leaves room for the mark ends the line, the words before it whole.
    // A word longer than half the room (a long name) would take most of the line with it: it
    // is cut between two characters instead, never inside one.
    const size_t reach = room - kMoreLength;
    size_t end = text.rfind(' ', reach);
    if (end == std::string::npos || end < reach / 2)
        end = wholeCharsWithin(text, reach);
    // No lone separator before the mark.
    while (end > 0 && std::strchr(" ,;:(", text[end - 1]) != nullptr)
        --end;
    return text.substr(0, end) + kMore;
}

HRESULT sendChat(const CChatMsg& message)
{
    if (message.text.empty()) return E_FAIL;
    ChatPacket packet{};
    packet.kind = kLobbyChat;
    packet.size = kChatPacketSize;
    packet.senderSlot = message.senderSlot;
    packet.recipients = message.recipients;
    const std::string sent = fitChatText(message.text, kChatTextLength);
    std::memcpy(packet.text, sent.data(), sent.size());

    NetStage& net = gNetStage;
    World& world = theWorld();
    const int32_t local = int32_t(net.localSlot);
    if (!world.networkSession || !net.sessionActive) {
        if ((message.recipients & slotBit(local)) != 0 || message.senderSlot == local)
            addChatLine("%s", {packet.text});
        return S_OK;
    }
    PlayerSlot slots[kPlayerSlotCount];
    {
        const plat::Lock hold(net.tableLock());
        std::memcpy(slots, world.playerSlots, sizeof slots);
    }
    const bool lobby = sessionState().mode == kAppMenus;
    const uint32_t ownId = local >= 0 && local < kPlayerSlotCount ? slots[local].playerId : 0;
    auto deliver = [&](uint32_t player) {
        // This computer's own player (before its id is known too) takes the packet directly,
        // once; the others without it coming back (a loop-back per recipient would show the
        // sender its own line once for every player it went to).
        if (player == 0 || player == ownId)
            receiveChat(packet, 0);
        else
            net.sendTo(&packet, player, false, 0, nullptr);
    };
    if (lobby && net.hostPlayer != 0) deliver(net.hostPlayer);
    for (int slot = 1; slot < kPlayerSlotCount; ++slot) {
        const PlayerSlot& row = slots[slot];
        if (row.state != kSlotPerson) continue;
        if (lobby) {
            if (row.playerId != net.hostPlayer) deliver(row.playerId);
        } else if ((message.recipients & slotBit(slot)) != 0 || slot == message.senderSlot) {
            deliver(row.playerId);
        }
    }
    return S_OK;
}

HRESULT receiveChat(const ChatPacket& received, uint32_t fromPlayer)
{
    ChatPacket packet = received;
    if (packet.senderSlot < 0 || packet.senderSlot >= kPlayerSlotCount) return E_FAIL;
    NetStage& net = gNetStage;
    if (fromPlayer != 0) {
        PlayerContext sender;
        if (!net.contextOf(fromPlayer, sender)) return E_FAIL;
        if (packet.senderSlot == 0) {
            // System notices come from the host only.
            if ((sender.flags & kPlayerHostFlag) == 0) return E_FAIL;
        } else {
            const plat::Lock hold(net.tableLock());
            if (theWorld().playerSlots[packet.senderSlot].playerId != fromPlayer) return E_FAIL;
        }
    }
    packet.text[sizeof packet.text - 1] = '\0';
    auto* message = new CChatMsg(packet.senderSlot, packet.recipients, packet.text);
    if (packet.senderSlot > 0) {
        const plat::Lock hold(net.tableLock());
        message->author = playerSlotName(theWorld().playerSlots[packet.senderSlot]);
    }
    appendChatMessage(message);
    postAppNotice(kAppChatArrived);
    return S_OK;
}

void addChatLine(const char* pattern, std::initializer_list<FormatArg> args)
{
    addChatLineFor(0, pattern, args);
}

void addChatLineFor(int32_t playerSlot, const char* pattern, std::initializer_list<FormatArg> args)
{
    // Filled whole (a path or a player's reason may be long): the chat lists wrap a long line
    // over further rows. The session's own word: no player's, so no name before it (slot 0),
    // for this machine only.
    const std::string line = safeFormatText(pattern, args);
    auto* message = new CChatMsg(0, slotBit(int32_t(gNetStage.localSlot)), line.c_str());
    message->shareSlot = playerSlot;
    appendChatMessage(message);
    postAppNotice(kAppChatArrived);
}

void appendChatMessage(CChatMsg* message)
{
    const plat::Lock hold(theWorld().chatLock);
    message->sequence = ++gChatSequence;
    CLListItem::addtail(gChatList, message);
    const int32_t limit = std::max<int32_t>(gGameOptions.chatsavehistory, 0) + 1;
    while (int32_t(gChatList.count) > limit) {
        // Each sender's share: the one holding the most lines gives up its oldest (with one
        // sender, or several holding alike, the oldest line of all), so one player's flood
        // pushes out its own lines and never another's, nor the session's notices.
        int32_t held[kChatUnseatedShare + 1] = {};
        int32_t most = 0;
        for (CLListItem* item = gChatList.first; item; item = item->next)
            most = std::max(most, ++held[senderIndex(*static_cast<const CChatMsg*>(item))]);
        CLListItem* gone = gChatList.first;
        while (held[senderIndex(*static_cast<const CChatMsg*>(gone))] != most)
            gone = gone->next;
        CLListItem::remove(gChatList, gone);
        delete gone;
    }
}

std::vector<std::string> chatLines(bool recentOnly)
{
    std::vector<std::string> lines;
    const uint32_t now = plat::tickCount();
    const uint32_t shown = gGameOptions.opdelaysms[5];
    const plat::Lock hold(theWorld().chatLock);
    for (CLListItem* item = gChatList.first; item; item = item->next) {
        const auto* message = static_cast<const CChatMsg*>(item);
        const int32_t age = int32_t(now - message->time);
        if (recentOnly && (age < 0 || uint32_t(age) >= shown)) continue;
        std::string author = message->author;
        if (author.empty() && message->senderSlot > 0 && message->senderSlot < kPlayerSlotCount)
            author = playerSlotName(theWorld().playerSlots[message->senderSlot]);
        lines.push_back(author + " : " + message->text);
    }
    return lines;
}

size_t chatMessageCount()
{
    const plat::Lock hold(theWorld().chatLock);
    return gChatList.count;
}

// Chat: lines between the players of a session and the program's own notices to the
// player, kept in one locked list that the chat screens show.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/lists.h"
#include "core/text_format.h"
#include "platform/types.h"

constexpr uint32_t kChatEveryone = 0xFFFFFFFFu;   // every slot's bit
constexpr size_t kChatTextLength = 111;
constexpr uint32_t kChatPacketSize = 128;
// The share of the chat history of the notices about players this machine knew no slot of
// (one that joined and left before the host's table reached it): one share for them all.
constexpr int32_t kChatUnseatedShare = 32;

class CChatMsg : public CLListItem {
public:
    // A recipient mask of 0 becomes the sender's own bit only.
    CChatMsg(int32_t senderSlot, uint32_t recipients, const char* text);
    static void clearList();   // empties the chat list (and forgets keepChatFromHere's mark)

    int32_t senderSlot;
    uint32_t recipients;      // bit i: slot i receives the line
    uint32_t time;            // milliseconds when made
    std::string text;
    // Who sent it, as the slot table named the sender when the line arrived (the slot may
    // change hands or go to a computer player later): empty for a notice of slot 0.
    std::string author;
    // The slot whose share of the history the line counts in: its sender's, or for the
    // session's notice of a player's message or leave, that player's (0: the session's own
    // share; kChatUnseatedShare: the players who had no slot here).
    int32_t shareSlot;
    uint64_t sequence = 0;    // its place in the order the list took its lines
};

#pragma pack(push, 1)
struct ChatPacket {
    uint32_t kind;            // 0x12008
    uint32_t size;            // 128
    int32_t senderSlot;
    uint32_t recipients;
    char text[112];           // at most 111 characters; the last byte is always 0
};
#pragma pack(pop)
static_assert(sizeof(ChatPacket) == kChatPacketSize);

// A line shortened to at most `room` bytes for the chat packet: a longer one ends at the last
// whole word that leaves room for "...", which marks that it goes on (a word longer than half
// the room is cut between two characters).
std::string fitChatText(const std::string& text, size_t room);
// Delivers a message to its recipients (a line longer than the packet holds goes shortened by
// fitChatText); E_FAIL for an empty text.
HRESULT sendChat(const CChatMsg& message);
// Accepts a packet that arrived from a player: its sender slot must be 0 from the host or
// the slot of the player that sent it; E_FAIL when dropped.
HRESULT receiveChat(const ChatPacket& packet, uint32_t fromPlayer);
// A notice of the session shown only on this computer (slot 0: no sender's name), from a
// template filled by the safe filler.
void addChatLine(const char* pattern, std::initializer_list<FormatArg> args);
// The same for a notice that a player's message brought about: shown as the session's own,
// counted in that player's share of the history, so that what a player sends never pushes
// out the session's own notices.
void addChatLineFor(int32_t playerSlot, const char* pattern, std::initializer_list<FormatArg> args);
// Adds a message to the list. Beyond "chatsavehistory:" + 1 lines the share (shareSlot)
// holding the most gives up its oldest: the oldest line of all while the shares hold alike.
void appendChatMessage(CChatMsg* message);
// The lines to show, oldest first: "%s : %s" with the author's name as the line arrived
// (empty for slot 0); recentOnly keeps the lines younger than "opdelaysms:" entry 5.
std::vector<std::string> chatLines(bool recentOnly);
size_t chatMessageCount();
// The start of a game ordered from the lobby: the lines that come from here on (a player who
// cannot load the game and leaves, its leave) belong to the game, and the start's own clear
// (clearChatForStart) keeps them.
void keepChatFromHere();
// A game session starts: the chat is emptied of the lines from before keepChatFromHere's mark
// (of every line when there is none), and the mark is forgotten.
void clearChatForStart();

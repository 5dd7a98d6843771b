// One player's chat flood in a running network game, on the host, through the real session on
// loopback and the main window's procedure: the notices that change the game still arrive. A
// player's word that it cannot load the host's saved game counts only as its answer to the
// host's Load, and it leaves as it says. Joiners leaving the host's lobby leave their slots to
// the next joiners; once the game has started a leaver's region passes to a computer player.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ai/ai_thread.h"
#include "core/app_window.h"
#include "core/textdb.h"
#include "game/startup.h"
#include "net/chat.h"
#include "net/game_messages.h"
#include "net/net_stage.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/peer_transport.h"
#include "screens/game_app.h"
#include "sim/executor.h"
#include "tests/loopback_session.h"
#include "world/commands.h"
#include "world/dataload.h"
#include "world/game_options.h"
#include "world/region.h"
#include "world/session_state.h"
#include "world/settings.h"
#include "world/world.h"

namespace {

using namespace std::chrono_literals;

// Waits up to half a minute (thousands of messages cross the loopback, under a sanitizer too).
template <class F>
bool within(F f)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!f()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

bool chatHas(const std::string& words)
{
    const std::vector<std::string> lines = chatLines(false);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(words) != std::string::npos; });
}

// The host of a running game: regions 1 to 3, the host in slot 1; a joiner that speaks the
// wire protocol itself takes slot 2 and leads region 2, and the session then takes no more
// joiners, as a started game's does.
class ChatFlood : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::setGameFolder(DUNMARK_DATA_DIR);
        setTextDbLanguage("LOCALEN");
        ASSERT_EQ(openDataFile(".INI", "Variables", true, nullptr, kSecLocalize), S_OK);
        giveNetworkWorld();
        for (int r = 1; r <= 3; ++r) theWorld().region(r)->status = kRegionComputer;
        gGameOptions.chatsavehistory = 10;
        gAppWindow.shellStage = 3;
        gGameApp.mode = kAppGameRunning;
        withdrawComputerPlayers();
        plat::clearMessages();
        CChatMsg::clearList();
        port_ = uint16_t(12000 + getpid() % 6000);
        ASSERT_EQ(hostOnLoopback(port_), S_OK);
    }
    void TearDown() override
    {
        joiner_.close();
        gNetStage.reset();
        withdrawComputerPlayers();
        clearCommandQueue(theWorld());
        theWorld().networkSession = false;
        for (PlayerSlot& row : theWorld().playerSlots) row = PlayerSlot{};
        gGameApp.mode = kAppMenus;
        gNetworkSettings.port = 0;
        CChatMsg::clearList();
        plat::clearMessages();
    }

    plat::PeerEvents joinerEvents()
    {
        plat::PeerEvents e;
        e.received = [this](uint32_t, const uint8_t* data, size_t size) {
            uint32_t words[3];
            if (size != sizeof words) return;
            std::memcpy(words, data, sizeof words);
            if (words[0] == kLobbySlot) slot_ = int32_t(words[2]);
        };
        return e;
    }

    uint16_t port_ = 0;
    std::atomic<int32_t> slot_{-1};
    plat::PeerTransport joiner_{joinerEvents()};
};

// While the interface thread is busy, the joiner sends more chat lines than the window's
// queue holds messages, then leaves. The window hears of the lines once and of the leave
// at all; the leave's handler pauses the game and issues the hand-over, and the commands,
// run as the simulation runs them, give the region to a computer player. The chat keeps the
// host's own word from before the flood and the leave's notice: the flooder's lines push out
// only its own.
TEST_F(ChatFlood, TheLeaveAfterAFloodArrivesAndTheRegionIsHandedOver)
{
    World& w = theWorld();
    ASSERT_EQ(joiner_.connect("127.0.0.1", port_, "Flood", "", 5000), S_OK);
    ASSERT_TRUE(within([&] { return slot_ == 2; }));
    assignRegionToSlot(w, 2, 2);
    w.region(2)->status = kRegionHuman;
    gNetStage.closeSession();   // the game has started: no more joiners
    addChatLine("Before the flood", {});

    constexpr int kLines = int(plat::kMaxQueuedMessages) + 1000;
    for (int i = 0; i < kLines; ++i) {
        ChatPacket line{};
        line.kind = kLobbyChat;
        line.size = kChatPacketSize;
        line.senderSlot = 2;
        line.recipients = kChatEveryone;
        std::snprintf(line.text, sizeof line.text, "flood %d", i);
        ASSERT_EQ(joiner_.send(joiner_.hostPlayer(), &line, sizeof line, false), S_OK);
    }
    ASSERT_TRUE(within([] { return chatHas("flood " + std::to_string(kLines - 1)); }));
    joiner_.close();
    ASSERT_TRUE(within([] { return chatHas("(Flood) has left the game"); }));

    // The interface thread takes its messages again.
    int chatNotices = 0;
    bool left = false;
    ASSERT_TRUE(within([&] {
        for (plat::Message msg; plat::peekMessage(msg, true);) {
            chatNotices += msg.message == kMsgApp && msg.wParam == kAppChatArrived ? 1 : 0;
            left = left || (msg.message == kMsgApp && msg.wParam == kAppPlayerLeft && msg.lParam == 2);
            mainWndProc(msg.message, msg.wParam, msg.lParam);
        }
        return left;
    }));
    EXPECT_LE(chatNotices, 2) << "one notice waits for any number of lines";
    EXPECT_EQ(w.playerSlots[2].state, kSlotComputer);
    EXPECT_EQ(w.speedNow(), 0u) << "the leave pauses the game";

    std::vector<CCmdQueList*> queued;
    {
        const plat::Lock hold(w.commandQueueLock);
        for (CLListItem* item = w.commandQueue.first; item; item = item->next)
            queued.push_back(static_cast<CCmdQueList*>(item));
    }
    for (CCmdQueList* item : queued) executeCommand(w, item->command, item->data, 1);
    EXPECT_EQ(w.region(2)->status, kRegionComputer);
    const uint8_t* levels = w.region(2)->immediate.responseLevels;
    EXPECT_EQ(std::vector<int>(levels, levels + 3), (std::vector<int>{100, 100, 100}));

    const std::vector<std::string> lines = chatLines(false);
    EXPECT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines.front(), " : Before the flood");
    EXPECT_TRUE(chatHas(" : Player 2 (Flood) has left the game.")) << lines.back();
}

// A second joiner that looks on: the players it saw leave and the commands it received.
struct Onlooker {
    std::mutex lock;
    std::vector<uint32_t> left;
    std::vector<GameCommand> commands;
    std::atomic<int32_t> slot{-1};
    plat::PeerTransport transport{events()};

    plat::PeerEvents events()
    {
        plat::PeerEvents e;
        e.playerDestroyed = [this](uint32_t player, plat::PlayerLeft) {
            std::lock_guard<std::mutex> hold(lock);
            left.push_back(player);
        };
        e.received = [this](uint32_t, const uint8_t* data, size_t size) {
            uint32_t words[3];
            if (size < sizeof words) return;
            std::memcpy(words, data, sizeof words);
            if (words[0] == kLobbySlot && size == sizeof words) slot = int32_t(words[2]);
            if (words[0] == kGameCommandMessage && size >= sizeof(GameCommand)) {
                std::lock_guard<std::mutex> hold(lock);
                commands.emplace_back();
                std::memcpy(&commands.back(), data, sizeof(GameCommand));
            }
        };
        return e;
    }
};

// The host in its lobby: the session open to joiners, no game running.
class LobbyLeavers : public ChatFlood {
protected:
    void SetUp() override
    {
        ChatFlood::SetUp();
        gGameApp.mode = kAppMenus;
    }
    void join(Onlooker& j, const char* name)
    {
        ASSERT_EQ(j.transport.connect("127.0.0.1", port_, name, "", 5000), S_OK);
        ASSERT_TRUE(within([&] { return j.slot > 0; })) << name;
    }
    // The joiner leaves; the host's interface thread takes its messages (the slot table's
    // frame among them) until the window has handled the leave of that slot.
    static void leave(Onlooker& j)
    {
        const int32_t slot = j.slot;
        j.transport.close();
        bool handled = false;
        ASSERT_TRUE(within([&] {
            gNetStage.sendPendingSlotTable(plat::tickCount());
            for (plat::Message msg; plat::peekMessage(msg, true);) {
                mainWndProc(msg.message, msg.wParam, msg.lParam);
                handled = handled || (msg.message == kMsgApp && msg.wParam == kAppPlayerLeft && msg.lParam == slot);
            }
            return handled;
        })) << "slot " << slot;
    }
    static PlayerSlot row(int slot)
    {
        const plat::Lock hold(gNetStage.tableLock());
        return theWorld().playerSlots[slot];
    }
};

// More joiners than the table has slots come and leave one after another while one stays:
// each takes the slot the last one left, which the host's window leaves free (no computer
// takes it), and the table still seats a newcomer at the end. Their leave lines count in the
// share of the chat of the slot they held: the session's own notices and the line of the one
// who stays are not pushed out, and the newest leave lines are kept. Then the host starts the game
// (no more joiners): the last joiner, who leads region 2, leaves, and its slot and region go
// to a computer player by the hand-over's commands.
TEST_F(LobbyLeavers, ALeaversSlotIsFreeForTheNextJoinerUntilTheGameStarts)
{
    World& w = theWorld();
    Onlooker stays;
    join(stays, "Stays");
    ASSERT_EQ(stays.slot, 2);
    addChatLine("Before the churn", {});
    ChatPacket hello{kLobbyChat, kChatPacketSize, 2, kChatEveryone, "hello"};
    ASSERT_EQ(stays.transport.send(stays.transport.hostPlayer(), &hello, sizeof hello, false), S_OK);
    ASSERT_TRUE(within([] { return chatHas("Stays : hello"); }));
    for (int i = 0; i < kPlayerSlotCount + 8; ++i) {
        Onlooker again;
        join(again, "Again");
        ASSERT_EQ(again.slot, 3) << "joiner " << i;
        leave(again);
        ASSERT_EQ(row(3).state, 0) << "joiner " << i;
    }
    Onlooker last;
    join(last, "Last");
    EXPECT_EQ(last.slot, 3);
    for (int s = 4; s < kPlayerSlotCount; ++s) EXPECT_EQ(row(s).state, 0) << "slot " << s;
    EXPECT_STREQ(row(3).name, "Last");
    EXPECT_EQ(w.commandQueue.count, 0);
    const std::vector<std::string> lines = chatLines(false);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], " : Before the churn");
    EXPECT_EQ(lines[1], "Stays : hello");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " : Player 3 (Again) has left the game."), 9);

    assignRegionToSlot(w, 3, 2);
    w.region(2)->status = kRegionHuman;
    gNetStage.closeSession();
    gGameApp.mode = kAppGameRunning;
    leave(last);
    EXPECT_EQ(row(3).state, kSlotComputer);
    EXPECT_TRUE(computerPlayerEnlisted(2));
    EXPECT_EQ(row(2).state, kSlotPerson) << "the one who stays keeps its seat";
    // The leave's pause, then the hand-over's five commands for region 2.
    std::vector<uint32_t> handOver;
    const plat::Lock hold(w.commandQueueLock);
    for (const CLListItem* item = w.commandQueue.first; item; item = item->next) {
        const GameCommand& command = static_cast<const CCmdQueList*>(item)->command;
        if (command.region == 2) handOver.push_back(command.type);
    }
    EXPECT_EQ(handOver, (std::vector<uint32_t>{0x8002, 0x8E, 0x8E, 0x8E, 0x8F}));
}

// A joiner's word that it cannot load the host's saved game answers the host's Load. Sent
// a hundred times in the running game with no Load, it is dropped: no line in the chat, and
// the joiner keeps its seat and its messages count. After the host's Load a hundred of them
// make one line, and the joiner leaves as it says: the host drops it, the other joiner sees
// it go, and the leave's notice reaches the window, whose hand-over gives its region to a
// computer player by commands that reach the other joiner too. The session's own lines stay.
TEST_F(ChatFlood, ACannotLoadWordIsTakenOnceAndOnlyAsTheAnswerToTheHostsLoad)
{
    World& w = theWorld();
    ASSERT_EQ(joiner_.connect("127.0.0.1", port_, "Flood", "", 5000), S_OK);
    ASSERT_TRUE(within([&] { return slot_ == 2; }));
    Onlooker onlooker;
    ASSERT_EQ(onlooker.transport.connect("127.0.0.1", port_, "Watch", "", 5000), S_OK);
    ASSERT_TRUE(within([&] { return onlooker.slot == 3; }));
    assignRegionToSlot(w, 2, 2);
    w.region(2)->status = kRegionHuman;
    gNetStage.closeSession();   // the game has started: no more joiners
    addChatLine("Before the words", {});

    GameLoaded word;
    word.slot = 2;
    word.flags = kGameLoadFailed | kGameLoadedSave;
    std::strcpy(word.name, "MPSAVE-Evening-7-QV");
    const auto sendWords = [&] {
        for (int i = 0; i < 100; ++i) ASSERT_EQ(joiner_.send(joiner_.hostPlayer(), &word, sizeof word, false), S_OK);
    };
    const auto acknowledged = [&w] {
        const plat::Lock hold(gNetStage.tableLock());
        return acknowledgedMinute(w.playerSlots[2]);
    };
    const uint32_t ack[4] = {kMinuteAckMessage, 16, 2, 5};
    sendWords();
    ASSERT_EQ(joiner_.send(joiner_.hostPlayer(), ack, sizeof ack, false), S_OK);   // runs after the words
    ASSERT_TRUE(within([&] { return acknowledged() == 5; }));
    EXPECT_FALSE(chatHas("cannot load"));
    EXPECT_TRUE(joiner_.connected());
    EXPECT_EQ(w.playerSlots[2].state, kSlotPerson);

    // The host's Load: it loads and starts the save (here nothing is loaded), then the game
    // messages that waited run.
    {
        const plat::Lock load(w.worldLock);
        gNetStage.beginResume();
    }
    gNetStage.resumeInbound();
    sendWords();
    ASSERT_TRUE(within([&] { return !joiner_.connected(); })) << "the host drops it";
    bool left = false;
    ASSERT_TRUE(within([&] {
        for (plat::Message msg; plat::peekMessage(msg, true);) {
            left = left || (msg.message == kMsgApp && msg.wParam == kAppPlayerLeft && msg.lParam == 2);
            mainWndProc(msg.message, msg.wParam, msg.lParam);
        }
        return left;
    }));
    EXPECT_EQ(w.playerSlots[2].state, kSlotComputer);
    ASSERT_TRUE(within([&] {
        std::lock_guard<std::mutex> hold(onlooker.lock);
        return std::any_of(onlooker.commands.begin(), onlooker.commands.end(),
                           [](const GameCommand& c) { return c.type == 0x8002 && c.region == 2 && c.a0 == 3; });
    })) << "the hand-over reaches the other joiner";
    {
        std::lock_guard<std::mutex> hold(onlooker.lock);
        EXPECT_EQ(onlooker.left, std::vector<uint32_t>{joiner_.localPlayer()});
    }

    const std::vector<std::string> lines = chatLines(false);
    EXPECT_EQ(lines.front(), " : Before the words");
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         " : Player 2 (Flood) left the game: it cannot load the saved game MPSAVE-Evening-7-QV"),
              1);
    EXPECT_TRUE(chatHas(" : Player 2 (Flood) has left the game."));
    onlooker.transport.close();
}

} // namespace

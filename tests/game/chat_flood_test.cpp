// One player's chat flood in a running network game, on the host, through the real session on
// loopback and the main window's procedure: the notices that change the game still arrive.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ai/ai_thread.h"
#include "core/app_window.h"
#include "core/textdb.h"
#include "game/startup.h"
#include "net/chat.h"
#include "net/net_stage.h"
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
// wire protocol itself takes slot 2 and leads region 2.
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

} // namespace

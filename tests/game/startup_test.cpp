// The main window's procedure: the program's own messages, the timer work and the input
// gate while starting; the main loop's end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "ai/ai_thread.h"
#include "core/app_window.h"
#include "game/host_search.h"
#include "game/run_status.h"
#include "game/session_messages.h"
#include "game/startup.h"
#include "game/sys_commands.h"
#include "world/world.h"
#include "display/popups.h"
#include "net/net_stage.h"
#include "world/settings.h"
#include "platform/clock.h"
#include "platform/messages.h"
#include "platform/peer_transport.h"
#include "screens/game_app.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_text.h"
#include "nation/news.h"
#include "tests/temp_game_folder.h"
#include "tests/test_world.h"
#include "world/dataload.h"
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

class ShellMessages : public ::testing::Test {
protected:
    void SetUp() override {
        plat::clearMessages();
        closeAllPopups();
        gAppWindow.shellStage = 3;
        gAppWindow.skipFlag = 0;
        gGameApp.fullRefresh = false;
        gGameApp.newMail = false;
        gGameApp.networkActive = 0;
        gGameApp.timerLatch = false;
        gGameOptions.setDefaults();
        theWorld().state.speed = 0;
    }
    void TearDown() override { plat::clearMessages(); }

    static void setOutcome(uint32_t outcome) {
        std::memcpy(reinterpret_cast<uint8_t*>(&theWorld().state) + 1292, &outcome, sizeof outcome);
    }
};

TEST_F(ShellMessages, EventPopupCodes) {
    struct Case {
        uintptr_t code;
        bool newMail;
        bool network;
        uint32_t outcome;
        const char* popup;   // null: none opens
    };
    const Case cases[] = {
        {kEventOpenMail, false, false, 0, nullptr},
        {kEventOpenMail, true, false, 0, "EMAIL"},
        {kEventElection, false, false, 0, "POP_ELECT"},
        {kEventLost, false, false, 0x61, "POP_ELECT"},
        {kEventLost, false, false, 0x5F, "POP_UNI"},
        {kEventLost, false, true, 0x5F, "POP_VIC"},
        {kEventLost, false, false, 7, "POP_VIC"},
        {kEventWon, false, false, 0, "POP_VIC"},
        {100, true, false, 0, nullptr},
        {0, true, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        closeAllPopups();
        gGameApp.newMail = c.newMail;
        gGameApp.networkActive = c.network ? 1 : 0;
        setOutcome(c.outcome);
        mainWndProc(kMsgEventPopup, c.code, 0);
        if (c.popup == nullptr) {
            EXPECT_TRUE(openPopups().empty()) << "code " << c.code;
        } else {
            ASSERT_EQ(openPopups().size(), 1u) << "code " << c.code;
            EXPECT_EQ(openPopups()[0], c.popup) << "code " << c.code;
        }
    }
    setOutcome(0);
}

TEST_F(ShellMessages, DayAndTurnNoticesAskForARefresh) {
    for (uintptr_t code : {kEventTurnDone, kEventDayDone}) {
        gGameApp.fullRefresh = false;
        mainWndProc(kMsgEventPopup, code, 0);
        EXPECT_TRUE(gGameApp.fullRefresh) << code;
    }
}

// After a turn every live region's news older than the options keep goes, by the day read
// once for the pass; an eliminated region's list is left.
TEST_F(ShellMessages, TheTurnNoticeExpiresTheLiveRegionsOldNews) {
    World& w = theWorld();
    giveComputerRegions(w, 3);
    w.region(3)->status = kRegionEliminated;
    w.state.currentDay = 400;
    for (int r = 1; r <= 3; ++r)
        for (const uint32_t stamp : {10u, 400u}) {
            auto* item = new CNewsList;
            item->flags = kNewsItemNews;
            item->dayStamp = stamp;
            CLListItem::addhead(w.newsLists[r], item);
        }
    mainWndProc(kMsgEventPopup, kEventTurnDone, 0);
    EXPECT_EQ(w.newsLists[1].count, 1);
    EXPECT_EQ(w.newsLists[2].count, 1);
    EXPECT_EQ(static_cast<CNewsList*>(w.newsLists[2].first)->dayStamp, 400u);
    EXPECT_EQ(w.newsLists[3].count, 2);
    clearNewsLists(w);
    w.state.currentDay = 0;
    w.state.highestRegionIndex = 0;
    w.freeSlots();
    w.freeHexes();
}

TEST_F(ShellMessages, PlayerLeftPausesAndRefreshes) {
    for (int level = 0; level < 7; ++level) gGameOptions.speedrateslices[level] = level * 10;
    theWorld().state.speed = 40;
    mainWndProc(kMsgApp, kAppPlayerJoined, 0);
    EXPECT_EQ(theWorld().state.speed, 40u);
    EXPECT_TRUE(gGameApp.fullRefresh);
    gGameApp.fullRefresh = false;
    mainWndProc(kMsgApp, kAppPlayerLeft, 0);
    EXPECT_EQ(theWorld().state.speed, 0u);
    EXPECT_TRUE(gGameApp.fullRefresh);
}

TEST_F(ShellMessages, TimerWorkRunsOncePerFrame) {
    gGameApp.fullRefresh = true;
    mainWndProc(plat::WM_TIMER, 2, 0);
    EXPECT_FALSE(gGameApp.timerLatch);
    EXPECT_TRUE(gGameApp.fullRefresh);
    mainWndProc(plat::WM_TIMER, kShellTimerId, 0);
    EXPECT_TRUE(gGameApp.timerLatch);
    EXPECT_FALSE(gGameApp.fullRefresh);
    gGameApp.fullRefresh = true;
    mainWndProc(plat::WM_TIMER, kShellTimerId, 0);   // no frame in between: no work
    EXPECT_TRUE(gGameApp.fullRefresh);
    gGameApp.runFrame();
    mainWndProc(plat::WM_TIMER, kShellTimerId, 0);
    EXPECT_FALSE(gGameApp.fullRefresh);
}

TEST_F(ShellMessages, InputWhileStartingOnlySetsTheSkipFlag) {
    gAppWindow.shellStage = 0;
    mainWndProc(plat::WM_KEYUP, 13, 0);
    EXPECT_EQ(gAppWindow.skipFlag, 0u);
    mainWndProc(plat::WM_LBUTTONDOWN, 1, 0);
    EXPECT_EQ(gAppWindow.skipFlag, 1u);
    gAppWindow.skipFlag = 0;
    mainWndProc(plat::WM_KEYDOWN, 13, 0);
    EXPECT_EQ(gAppWindow.skipFlag, 1u);
    gAppWindow.shellStage = 3;
    gAppWindow.skipFlag = 0;
    mainWndProc(plat::WM_KEYDOWN, 13, 0);
    EXPECT_EQ(gAppWindow.skipFlag, 0u);
}

TEST_F(ShellMessages, SystemCommandsRunOnTheirMessage) {
    World& world = theWorld();
    SysCommand command{};
    initSysCommandHeader(world, command, kSysPeerProgress);
    postSystemCommand(world, command, false);
    postSystemCommand(world, command, false);
    EXPECT_EQ(world.sysCommandQueue.count, 2);
    plat::Message msg;
    ASSERT_TRUE(plat::peekMessage(msg, true));
    EXPECT_EQ(msg.message, kMsgSystemCommands);
    mainWndProc(msg.message, msg.wParam, msg.lParam);
    EXPECT_EQ(world.sysCommandQueue.count, 0);
}

TEST_F(ShellMessages, ClosingTheWindowEndsTheLoopWithItsCode) {
    plat::setWindowProc(mainWndProc);
    plat::postMessage(plat::WM_CLOSE);
    EXPECT_EQ(runMainLoop(), 0);
    plat::postQuitMessage(7);
    EXPECT_EQ(runMainLoop(), 7);
    plat::setWindowProc(nullptr);
}

} // namespace

namespace {

// A client started from the command line looks for its host at the search's own timer, while
// the window's messages go on: no host in time ends the run as a failed start; Escape and the
// window's close end the search at once, as the person's own stop (no failure).
class CommandLineClient : public ::testing::Test {
protected:
    void SetUp() override {
        plat::clearMessages();
        clearRunFailure();
        app_.networkMode = kNetworkClient;
        gAppWindow.shellStage = 3;
        // The search asks this machine only, on a port where nobody hosts.
        gNetStage.init(0);
        gNetworkSettings.connectAddress = "127.0.0.1";
        gNetworkSettings.port = 47;
    }
    void TearDown() override {
        if (hostSearchRunning()) stopHostSearch();
        gNetworkSettings.port = 0;
        gNetworkSettings.connectAddress.clear();
        gNetStage.reset();
        clearRunFailure();
        plat::clearMessages();
    }
    // Hands the search's timer to the window procedure until the window is asked to close; false
    // when it was not within the time.
    static bool closedWithin(uint32_t ms) {
        const uint32_t started = plat::tickCount();
        while (plat::tickCount() - started < ms) {
            pollWindowTimer();
            plat::Message msg;
            while (plat::peekMessage(msg, true)) {
                if (msg.message == plat::WM_CLOSE) return true;
                if (msg.message == plat::WM_TIMER && msg.wParam == kHostSearchTimerId)
                    mainWndProc(msg.message, msg.wParam, msg.lParam);
            }
            plat::sleepMs(10);
        }
        return false;
    }
    GameApp app_;
};

TEST_F(CommandLineClient, NoHostInTimeEndsTheRunAsAFailedStart) {
    startCommandLineSession(theWorld(), app_, 250);
    EXPECT_TRUE(hostSearchRunning());   // the search goes on after the start has returned
    EXPECT_TRUE(closedWithin(10000));
    EXPECT_FALSE(hostSearchRunning());
    EXPECT_EQ(runFailureStatus(), kExitNoSession);
    EXPECT_TRUE(gNetStage.refreshHostList().empty());
}

TEST_F(CommandLineClient, EscapeOrTheWindowsCloseStopsTheSearchAtOnce) {
    for (const uint32_t message : {plat::WM_KEYDOWN, plat::WM_CLOSE}) {
        startCommandLineSession(theWorld(), app_, kHostSearchMs);
        ASSERT_TRUE(hostSearchRunning());
        mainWndProc(message, message == plat::WM_KEYDOWN ? 27 : 0, 0);
        EXPECT_FALSE(hostSearchRunning()) << message;
        plat::Message msg;
        ASSERT_TRUE(plat::peekMessage(msg, true)) << message;
        // Escape asks the window to close; the close itself ends the loop.
        EXPECT_EQ(msg.message, message == plat::WM_KEYDOWN ? plat::WM_CLOSE : plat::WM_QUIT) << message;
        EXPECT_EQ(runFailureStatus(), 0) << message;
        // The search's timer went with it: nothing more comes of it.
        EXPECT_FALSE(closedWithin(300)) << message;
        plat::clearMessages();
    }
}

// A search held up past its whole limit (the program stopped, or starved of a core) while the
// host came up meanwhile: once it looks again it finds the host and asks to join (the host
// wants a password this client lacks, so the join's refusal shows it was asked), where a
// search timed by the clock ended at its first look with "no host answered".
TEST_F(CommandLineClient, ASearchHeldUpPastItsLimitFindsTheHostThatCameUpMeanwhile) {
    plat::PeerTransport host(plat::PeerEvents{});
    // A port nobody holds: taken and let go again at once.
    uint16_t port = 0;
    for (int attempt = 0; attempt < 20 && port == 0; ++attempt) {
        const uint16_t tried = uint16_t(40000 + (getpid() * 7 + 131 * attempt) % 20000);
        if (host.host(tried, "Probe", "Host", 2, "") == S_OK) port = tried;
        host.close();
    }
    ASSERT_NE(port, 0);
    gNetworkSettings.port = port;
    startCommandLineSession(theWorld(), app_, 1000);
    EXPECT_FALSE(closedWithin(300));
    plat::sleepMs(2500);   // held up: no look for longer than the search's limit
    ASSERT_EQ(host.host(port, "Late", "Host", 2, "pw"), S_OK);
    EXPECT_TRUE(closedWithin(10000));
    EXPECT_EQ(runFailureStatus(), kExitNoSession);
    EXPECT_EQ(gNetStage.lastRefusal(), plat::ConnectRefusal::wrongPassword) << "the search ended before it asked";
}

// The time a search has run is this process's own: a hold-up is left out of it and of its
// countdown, and after one the search goes on for its grace (the network thread asks the host
// again meanwhile) before it may end.
TEST(HostSearchTime, LeavesOutAHoldUpAndGoesOnForItsGraceAfterIt) {
    HostSearchTime time(1000);
    time.look();
    EXPECT_FALSE(time.over());
    plat::sleepMs(2 * plat::OwnStallWatch::kOwnStallMs);   // held up past the whole limit
    time.look();
    EXPECT_LT(time.spentMs(), 500u);
    EXPECT_EQ(time.secondsLeft(), 1);
    EXPECT_FALSE(time.over());
    const uint32_t heldUpSeen = plat::tickCount();
    while (!time.over() && plat::tickCount() - heldUpSeen < 30000) {
        plat::sleepMs(50);
        time.look();
    }
    EXPECT_TRUE(time.over());
    EXPECT_GE(plat::tickCount() - heldUpSeen, HostSearchTime::kHostSearchGraceMs);
    EXPECT_EQ(time.secondsLeft(), 0);
}

// A player who leaves a network game on the host: the region passes to a computer player,
// which joins the rounds here at once; a slot outside the table hands nothing over.
TEST_F(ShellMessages, PlayerLeftRegionGetsAComputerPlayer) {
    World& world = theWorld();
    GameApp app;
    withdrawComputerPlayers();
    const bool wasHost = gNetStage.isHost;
    gNetStage.isHost = true;
    world.playerSlots[3].state = kSlotPerson;
    world.playerSlots[3].region = 7;
    handOverSlotToAi(world, app, 40);
    EXPECT_EQ(aiRoundParticipants(), 0);
    handOverSlotToAi(world, app, 3);
    EXPECT_EQ(world.playerSlots[3].state, kSlotComputer);
    EXPECT_TRUE(computerPlayerEnlisted(7));
    EXPECT_EQ(aiRoundParticipants(), 1);
    withdrawComputerPlayers();
    gNetStage.isHost = wasHost;
    world.playerSlots[3] = PlayerSlot{};
    clearCommandQueue(world);
}

// The screens' translation files: a pair read from the language's file replaces the text of
// a screen loaded afterwards; a missing file or one without its section header is passed
// over (and logged), and the screens keep their texts.
class ScreenTranslations : public TempGameFolder {
protected:
    void SetUp() override {
        TempGameFolder::SetUp();
        savedFolder_ = gRegistrySettings.hapsDirectory;
        gRegistrySettings.hapsDirectory = "HAPSQV\\";
        std::ifstream in(std::string(DUNMARK_DATA_DIR) + "/HAPSQV/LOB_TUT.HAPX", std::ios::binary);
        put("HAPSQV/LOB_TUT.HAPX", std::string(std::istreambuf_iterator<char>(in), {}));
    }
    void TearDown() override {
        releasePanels();
        releaseGuiTranslations();
        gRegistrySettings.hapsDirectory = savedFolder_;
        TempGameFolder::TearDown();
    }
    std::string savedFolder_;
};

TEST_F(ScreenTranslations, PairsReplaceScreenTextsAndBadFilesArePassedOver) {
    const std::string header = "&&GUITRANS\t0, \r\n";
    struct Case {
        const char* gui;     // nullptr: no file
        const char* start;
        int read;
        const char* startButton;
    };
    const Case cases[] = {
        {"Start, Begin\r\n", "", 2, "Begin"},
        {nullptr, nullptr, 0, "Start"},
        {"damaged: Start, Begin\r\n", "", 1, "Start"},
    };
    for (const Case& c : cases) {
        releasePanels();
        releaseGuiTranslations();
        std::error_code ec;
        std::filesystem::remove_all(root_ / "Localize", ec);
        if (c.gui != nullptr)
            put("Localize/LOCALEN/LocalText-GUI.CSV",
                std::string_view(c.gui).starts_with("damaged: ") ? std::string(c.gui + 9) : header + c.gui);
        if (c.start != nullptr)
            put("Localize/LOCALEN/LocalText-START.CSV", header + c.start);
        EXPECT_EQ(readScreenTranslations(), c.read) << (c.gui != nullptr ? c.gui : "none");
        CHap* screen = findScreen("LOB_TUT");
        ASSERT_NE(screen, nullptr);
        Cobjects* button = findByName(screen->root, "START", -1);
        ASSERT_NE(button, nullptr);
        const char* text = textOf(static_cast<Cobstring*>(button));
        EXPECT_STREQ(text != nullptr ? text : "", c.startButton) << (c.gui != nullptr ? c.gui : "none");
    }
}

// A translation file holds screen texts only: a section of the rules in it, or an include of
// a file that holds one, changes nothing else (the player's options stand for any such table).
TEST_F(ScreenTranslations, OtherSectionsAndIncludesInATranslationFileChangeNothingElse) {
    gGameOptions.setDefaults();
    GameOptions* const target = gLoaderTargets.options;
    gLoaderTargets.options = &gGameOptions;   // where the options section goes, as at start-up
    const int32_t history = gGameOptions.chatsavehistory;
    put("INI/Extra.CSV", "&&OPTIONS\t0, \r\nchatsavehistory:\t3, \r\n");
    put("Localize/LOCALEN/LocalText-GUI.CSV",
        "&&GUITRANS\t0, \r\nStart, Begin\r\n"
        "&&OPTIONS\t0, \r\nchatsavehistory:\t5, \r\n"
        "#include Extra.CSV INI\\ 0\r\n"
        "&&GUITRANS\t0, \r\nQuit, Leave\r\n");
    EXPECT_EQ(readScreenTranslations(), 1);
    gLoaderTargets.options = target;
    EXPECT_EQ(gGameOptions.chatsavehistory, history);
    CHap* screen = findScreen("LOB_TUT");
    ASSERT_NE(screen, nullptr);
    const Cobjects* button = findByName(screen->root, "START", -1);
    ASSERT_NE(button, nullptr);
    const char* text = textOf(static_cast<const Cobstring*>(button));
    EXPECT_STREQ(text != nullptr ? text : "", "Begin");
}

} // namespace

// The network object hosting on loopback with real joiners: slots and the table, ready
// flags, chat routing and history, game messages, and a table of forged messages that the
// host refuses with the game unchanged. A client's received game messages: one peer's flood
// costs nobody else a message.
#include <gtest/gtest.h>

#include "tests/eventually.h"

#include <unistd.h>

#include <enet/enet.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "core/textdb.h"
#include "net/chat.h"
#include "net/game_messages.h"
#include "net/net_stage.h"
#include "net/network_commands.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/messages.h"
#include "platform/peer_transport.h"
#include "tests/loopback_session.h"
#include "tests/test_world.h"
#include "world/commands.h"
#include "world/dataload.h"
#include "world/game_options.h"
#include "world/game_setup.h"
#include "world/region.h"
#include "world/session_state.h"
#include "world/settings.h"
#include "world/sys_commands.h"
#include "world/world.h"

namespace {

using namespace std::chrono_literals;

// A joiner that speaks the wire protocol itself, so that it can also lie.
struct Joiner {
    std::mutex lock;
    std::vector<std::vector<uint8_t>> received;
    plat::PeerTransport transport{events()};

    plat::PeerEvents events()
    {
        plat::PeerEvents e;
        e.received = [this](uint32_t, const uint8_t* data, size_t size) {
            std::lock_guard<std::mutex> hold(lock);
            received.emplace_back(data, data + size);
        };
        return e;
    }
    void send(const void* data, size_t size) { transport.send(transport.hostPlayer(), data, size, false); }
    void sendWords(std::initializer_list<uint32_t> words)
    {
        std::vector<uint32_t> w(words);
        send(w.data(), w.size() * 4);
    }
    // How many slot tables the host has sent this joiner.
    int tables()
    {
        std::lock_guard<std::mutex> hold(lock);
        int n = 0;
        for (const auto& m : received)
            n += m.size() == kSlotTableMessageSize && std::memcmp(m.data(), &kLobbySlotTable, 4) == 0 ? 1 : 0;
        return n;
    }
    // The last slot table the host sent.
    bool lastTable(PlayerSlot (&table)[kPlayerSlotCount])
    {
        std::lock_guard<std::mutex> hold(lock);
        for (auto it = received.rbegin(); it != received.rend(); ++it) {
            uint32_t kind;
            std::memcpy(&kind, it->data(), 4);
            if (kind == kLobbySlotTable && it->size() == kSlotTableMessageSize) {
                std::memcpy(table, it->data() + 12, sizeof table);
                return true;
            }
        }
        return false;
    }
    int32_t slotGiven()
    {
        std::lock_guard<std::mutex> hold(lock);
        for (const auto& m : received) {
            uint32_t w[3];
            if (m.size() != 12) continue;
            std::memcpy(w, m.data(), 12);
            if (w[0] == kLobbySlot) return int32_t(w[2]);
        }
        return -1;
    }
};

class NetSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        giveNetworkWorld();
        for (int r = 1; r <= 3; ++r) theWorld().region(r)->status = kRegionComputer;
        gGameOptions.chatsavehistory = 10;
        sessionState().mode = kAppMenus;
        plat::clearMessages();
        CChatMsg::clearList();
        port_ = uint16_t(20000 + getpid() % 20000);   // apart from the transport tests' range
        ASSERT_EQ(hostOnLoopback(port_), S_OK);
    }
    void TearDown() override
    {
        gNetStage.reset();
        // The session's options as a world starts with them (their head names the message):
        // a test's saved-game set-up does not reach the next test, and a record without its
        // head would go unsent as a host's answer.
        initSessionOptions(theWorld().sessionOptions);
        clearCommandQueue(theWorld());
        theWorld().networkSession = false;
        gNetworkSettings.port = 0;
        gNetworkSettings.sessionPassword.clear();
        CChatMsg::clearList();
        plat::clearMessages();
    }
    // Joins a raw client and waits for its slot. The connection comes at once on an idle
    // machine; a loaded one (the suite beside a build) may take seconds over one of many joins.
    void join(Joiner& j, const char* name)
    {
        ASSERT_EQ(j.transport.connect("127.0.0.1", port_, name, gNetworkSettings.sessionPassword, 10000), S_OK);
        ASSERT_TRUE(eventually([&] { return j.slotGiven() > 0; }));
    }
    PlayerSlot row(int slot)
    {
        const plat::Lock hold(gNetStage.tableLock());
        return theWorld().playerSlots[slot];
    }
    // A turn of the host's interface loop: the slot table leaves when a change waits.
    static void frame() { gNetStage.sendPendingSlotTable(plat::tickCount()); }
    // Frames until the joiner holds a table that passes the test.
    static bool tableShows(Joiner& j, const std::function<bool(const PlayerSlot (&)[kPlayerSlotCount])>& test)
    {
        return eventually([&] {
            frame();
            PlayerSlot table[kPlayerSlotCount];
            return j.lastTable(table) && test(table);
        });
    }

    static int queued()
    {
        const plat::Lock hold(theWorld().commandQueueLock);
        return int(theWorld().commandQueue.count);
    }

    uint16_t port_ = 0;
};

TEST_F(NetSession, JoinersGetSlotsTheTableAndReadyFlags)
{
    EXPECT_EQ(row(0).state, 5);   // slot 0 is closed, the host sits in 1
    EXPECT_EQ(row(1).state, kSlotPerson);
    // The host's row is its own player's, made as hosting starts: the session is the host's by
    // then, so that a joiner the transport takes at once is given a slot of its own.
    EXPECT_EQ(row(1).playerId, gNetStage.hostPlayer);
    Joiner a, b;
    join(a, "Anna");
    join(b, "Bo");
    EXPECT_EQ(a.slotGiven(), 2);
    EXPECT_EQ(b.slotGiven(), 3);
    PlayerSlot table[kPlayerSlotCount];
    ASSERT_TRUE(tableShows(b, [](const auto& t) { return t[3].state == kSlotPerson; }));
    ASSERT_TRUE(b.lastTable(table));
    EXPECT_STREQ(table[2].name, "Anna");
    EXPECT_EQ(table[2].playerId, a.transport.localPlayer());

    // Ready for one's own slot only.
    a.sendWords({kLobbyReady, 12, 3});
    a.sendWords({kLobbyReady, 12, 2});
    ASSERT_TRUE(eventually([&] { return row(2).ready == 1; }));
    EXPECT_EQ(row(3).ready, 0);
    // The host's region choice clears the slot's ready flag; another human's region moves.
    assignRegionToSlot(theWorld(), 2, 1);
    assignRegionToSlot(theWorld(), 3, 1);
    EXPECT_EQ(row(2).region, 0);
    EXPECT_EQ(row(3).region, 1);
    EXPECT_EQ(row(2).ready, 0);
    EXPECT_EQ(theWorld().region(1)->playerSlot, 3u);

    // A player who leaves frees the slot and tells the window which one.
    plat::clearMessages();
    b.transport.close();
    ASSERT_TRUE(eventually([&] { return row(3).state == 0; }));
    bool told = false;
    EXPECT_TRUE(eventually([&] {
        plat::Message msg;
        while (plat::peekMessage(msg, true))
            if (msg.message == plat::WM_APP && msg.wParam == kAppPlayerLeft && msg.lParam == 3) told = true;
        return told;
    }));
    // The next joiner takes the lowest free slot.
    Joiner c;
    join(c, "Cy");
    EXPECT_EQ(c.slotGiven(), 3);
}

// A copy of the game whose transport speaks the first version (its leaves carried no word, so
// that each one would be told as a time-out) asks to join the host at the port: the number of
// the refusal it is given (-1 for none), once its connection has ended (or after 30 s: a hang).
int refusalOfAFirstVersionCopy(uint16_t port)
{
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
    if (client == nullptr) return -1;
    constexpr uint8_t kFirstVersion = 1;
    enet_host_connect(client, &address, 2, kFirstVersion);
    int refusal = -1;
    bool ended = false;
    const auto hang = std::chrono::steady_clock::now() + 30s;
    while (!ended && std::chrono::steady_clock::now() < hang) {
        ENetEvent e;
        if (enet_host_service(client, &e, 50) <= 0) continue;
        if (e.type == ENET_EVENT_TYPE_CONNECT) {
            // Its join packet: the version, the name in 16 bytes, no password.
            std::vector<uint8_t> hello{'H', kFirstVersion, 'O', 'l', 'd'};
            hello.resize(2 + 16 + 2);
            enet_peer_send(e.peer, 0, enet_packet_create(hello.data(), hello.size(), ENET_PACKET_FLAG_RELIABLE));
        } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
            if (e.packet->dataLength >= 5 && e.packet->data[0] == 'R') {
                uint32_t why = 0;
                std::memcpy(&why, e.packet->data + 1, 4);
                refusal = int(why);
            }
            enet_packet_destroy(e.packet);
        } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
            ended = true;
        }
    }
    enet_host_destroy(client);
    return ended ? refusal : -1;
}

// A copy of the transport's first version is refused as one, in the refusal's own words (not
// taken in, nor left to find no host), and is given no slot.
TEST_F(NetSession, ACopyOfAnEarlierTransportIsRefusedAsAnotherVersion)
{
    const int refusal = refusalOfAFirstVersionCopy(port_);
    ASSERT_EQ(refusal, int(plat::ConnectRefusal::otherVersion));
    const std::string where = "127.0.0.1:" + std::to_string(port_);
    EXPECT_EQ(joinRefusalText(plat::ConnectRefusal(refusal), where, false),
              "the host at " + where + " runs another version of the game");
    EXPECT_EQ(gNetStage.playerCount(), 1u);
    EXPECT_EQ(row(2).state, 0);
    // A joiner of this version is taken as ever, into the first free slot.
    Joiner a;
    join(a, "Anna");
    EXPECT_EQ(a.slotGiven(), 2);
}

// A player who leaves is named in every peer's chat by the bundled notice, with the slot it
// held: the text and its arguments have one shape.
TEST_F(NetSession, ALeavingPlayerIsNamedInTheChat)
{
    plat::setGameFolder(DUNMARK_DATA_DIR);
    setTextDbLanguage("LOCALEN");
    ASSERT_EQ(openDataFile(".INI", "Variables", true, nullptr, kSecLocalize), S_OK);
    Joiner a;
    join(a, "Anna");
    const int32_t slot = a.slotGiven();
    a.transport.close();
    const std::string notice = "Player " + std::to_string(slot) + " (Anna) has left the game.";
    EXPECT_TRUE(eventually([&] {
        for (const std::string& line : chatLines(false))
            if (line.find(notice) != std::string::npos)
                return true;
        return false;
    })) << (chatLines(false).empty() ? std::string("no chat") : chatLines(false).back());
}

// A joiner asks the host for a region for its own slot: the window hears slot and region, the
// host's answer ties them and every peer's table shows it; a region another person leads
// stays theirs, and a request without a region never reaches the window.
TEST_F(NetSession, AJoinerTakesARegionThroughTheHost)
{
    Joiner a, b;
    join(a, "Anna");   // slot 2
    join(b, "Bo");     // slot 3
    World& w = theWorld();
    assignRegionToSlot(w, 3, 1);
    plat::clearMessages();
    auto asked = [](intptr_t& value) {
        return eventually([&] {
            plat::Message msg;
            while (plat::peekMessage(msg, true))
                if (msg.message == plat::WM_APP && msg.wParam == kAppRegionAsked) {
                    value = msg.lParam;
                    return true;
                }
            return false;
        });
    };
    intptr_t value = 0;
    a.sendWords({kLobbyTakeRegion, 12, 0});
    a.sendWords({kLobbyTakeRegion, 12, 300});
    a.sendWords({kLobbyTakeRegion, 12, 2});
    ASSERT_TRUE(asked(value));
    EXPECT_EQ(value, intptr_t(2 << 8 | 2)) << "the refused requests came first and posted nothing";
    EXPECT_TRUE(grantRegionToSlot(w, uint32_t(value >> 8), uint8_t(value & 0xFF)));
    EXPECT_TRUE(tableShows(b, [](const auto& t) { return t[2].region == 2; }));
    EXPECT_EQ(w.region(2)->playerSlot, 2u);

    a.sendWords({kLobbyTakeRegion, 12, 1});
    ASSERT_TRUE(asked(value));
    EXPECT_FALSE(grantRegionToSlot(w, uint32_t(value >> 8), uint8_t(value & 0xFF)));
    EXPECT_EQ(row(3).region, 1);
    EXPECT_EQ(row(2).region, 2);
}

// The lobby's messages cost the host one answer per change and one table a frame, however
// many arrive: a joiner's thousands of flips of its ready flag and requests for a region
// send nothing until the host's next frame, which sends one table; a ready flag said again
// changes nothing and sends nothing.
TEST_F(NetSession, LobbyFloodsCostOneTableAFrame)
{
    Joiner a, b;
    join(a, "Anna");   // slot 2
    join(b, "Bo");     // slot 3
    ASSERT_TRUE(tableShows(b, [](const auto& t) { return t[3].state == kSlotPerson; }));
    plat::clearMessages();
    const int before = b.tables();
    for (int i = 0; i < 1000; ++i) {
        a.sendWords({kLobbyReady, 12, 2});
        a.sendWords({kLobbyNotReady, 12, 2});
        a.sendWords({kLobbyTakeRegion, 12, 1});
    }
    a.sendWords({kLobbyReady, 12, 2});
    // A game message behind them: once it has run, every lobby message before it has too.
    const uint32_t ack[4] = {kMinuteAckMessage, 16, 2, 5};
    a.send(ack, sizeof ack);
    ASSERT_TRUE(eventually([&] { return row(2).ackMinute == 5; }));
    EXPECT_EQ(row(2).ready, 1);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(b.tables(), before) << "no table leaves between frames";
    frame();
    ASSERT_TRUE(eventually([&] { return b.tables() == before + 1; }));
    PlayerSlot table[kPlayerSlotCount];
    ASSERT_TRUE(b.lastTable(table));
    EXPECT_EQ(table[2].ready, 1);
    int asked = 0;
    for (plat::Message msg; plat::peekMessage(msg, true);)
        asked += msg.message == plat::WM_APP && msg.wParam == kAppRegionAsked ? 1 : 0;
    EXPECT_EQ(asked, 1000) << "each request reaches the window once";

    for (int i = 0; i < 100; ++i)
        a.sendWords({kLobbyReady, 12, 2});
    const uint32_t again[4] = {kMinuteAckMessage, 16, 2, 6};
    a.send(again, sizeof again);
    ASSERT_TRUE(eventually([&] { return row(2).ackMinute == 6; }));
    std::this_thread::sleep_for(20ms);
    frame();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(b.tables(), before + 1) << "a flag said again is no change";
}

// Ready, not ready and a region asked for belong to the lobby. In a running game they are
// dropped without waiting for the world lock, which the simulation holds for a minute at a
// time: another player's acknowledgement behind them runs while the lock is held, and the
// flag and the table stay as they were. In the lobby the flag is set under the table's lock
// alone, the world lock held elsewhere all the while.
TEST_F(NetSession, ReadyInARunningGameIsDroppedAndHoldsUpNobody)
{
    Joiner a, b;
    join(a, "Anna");   // slot 2
    join(b, "Bo");     // slot 3
    ASSERT_TRUE(tableShows(b, [](const auto& t) { return t[3].state == kSlotPerson; }));
    struct Case {
        uint32_t mode;
        uint8_t ready;   // slot 2's flag afterwards
    };
    uint32_t minute = 0;
    for (const Case c : {Case{kAppGameRunning, 0}, Case{kAppMenus, 1}}) {
        sessionState().mode = c.mode;
        plat::clearMessages();
        const int tablesBefore = b.tables();
        {
            const plat::Lock simulation(theWorld().worldLock);
            ++minute;
            a.sendWords({kLobbyReady, 12, 2});
            a.sendWords({kLobbyTakeRegion, 12, 1});
            a.sendWords({kMinuteAckMessage, 16, 2, minute});   // behind them: they have been handled
            b.sendWords({kMinuteAckMessage, 16, 3, minute});
            EXPECT_TRUE(eventually([&] { return row(2).ackMinute == minute && row(3).ackMinute == minute; })) << c.mode;
            EXPECT_EQ(row(2).ready, c.ready) << c.mode;
        }
        bool asked = false;
        for (plat::Message msg; plat::peekMessage(msg, true);)
            asked = asked || (msg.message == plat::WM_APP && msg.wParam == kAppRegionAsked);
        EXPECT_EQ(asked, c.mode == kAppMenus) << c.mode;
        frame();
        if (c.mode == kAppMenus) {
            EXPECT_TRUE(eventually([&] { return b.tables() == tablesBefore + 1; })) << "the table leaves";
        } else {
            std::this_thread::sleep_for(50ms);
            EXPECT_EQ(b.tables(), tablesBefore) << "no table leaves";
        }
    }
}

TEST_F(NetSession, ForgedMessagesAreRefusedAndChangeNothing)
{
    Joiner a;
    join(a, "Anna");   // slot 2
    assignRegionToSlot(theWorld(), 2, 2);
    World& w = theWorld();
    sessionState().mode = kAppMenus;
    const GameSetupHead setupBefore = w.setup.head;
    const SessionOptions optionsBefore = w.sessionOptions;

    GameCommand foreign{};
    foreign.kind = kGameCommandKind;
    foreign.length = kGameCommandSize;
    foreign.type = 0x13;
    foreign.region = 3;   // not the sender's region
    GameCommand overflowing = foreign;
    overflowing.region = 2;
    overflowing.dataLength = 0xFFFFFFF0u;   // claims more than arrives
    uint8_t head[sizeof(GameSetupHead)] = {};
    std::memcpy(head, &setupBefore, sizeof head);
    head[12] ^= 0xFF;
    uint8_t options[sizeof(SessionOptions)] = {};
    std::memcpy(options, &optionsBefore, sizeof options);
    std::memcpy(options + 8, "../../etc", 9);
    ChatPacket system{};
    system.kind = kLobbyChat;
    system.size = kChatPacketSize;
    system.senderSlot = 0;
    std::strcpy(system.text, "I am the host");
    ChatPacket other = system;
    other.senderSlot = 1;
    const uint32_t ackOther[4] = {kMinuteAckMessage, 16, 1, 500};
    const uint32_t ackShort[3] = {kMinuteAckMessage, 12, 2};
    const uint32_t slotTable[3] = {kLobbySlot, 12, 7};

    a.send(&foreign, sizeof foreign);
    a.send(&overflowing, sizeof overflowing);
    a.send(head, sizeof head);
    a.send(options, sizeof options);
    a.send(&system, sizeof system);
    a.send(&other, sizeof other);
    a.send(ackOther, sizeof ackOther);
    a.send(ackShort, sizeof ackShort);
    a.send(slotTable, sizeof slotTable);
    // A well-formed message last: when it has arrived, so have the others.
    const uint32_t ackOwn[4] = {kMinuteAckMessage, 16, 2, 77};
    a.send(ackOwn, sizeof ackOwn);
    ASSERT_TRUE(eventually([&] { return row(2).ackMinute == 77; }));

    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(std::memcmp(&w.setup.head, &setupBefore, sizeof setupBefore), 0);
    EXPECT_EQ(std::memcmp(&w.sessionOptions, &optionsBefore, sizeof optionsBefore), 0);
    EXPECT_EQ(chatMessageCount(), 0u);
    EXPECT_EQ(row(1).ackMinute, 0u);
    EXPECT_EQ(gNetStage.localSlot, 1u);

    // The same kinds, honest, are taken.
    GameCommand own = foreign;
    own.region = 2;
    own.time = w.state.minuteCounter + 25;
    a.send(&own, sizeof own);
    ChatPacket line = system;
    line.senderSlot = 2;
    std::strcpy(line.text, "hello");
    a.send(&line, sizeof line);
    ASSERT_TRUE(eventually([&] { return queued() == 1 && chatMessageCount() == 1; }));
    EXPECT_EQ(chatLines(false).back(), "Anna : hello");
}

// True once another thread waits for the lock that the caller holds: the C library marks a
// held lock that a thread has had to wait for (its lock word goes from 1 to 2).
bool anotherThreadWaitsFor(plat::CriticalSection& lock)
{
    return lock.native_handle()->__data.__lock > 1;
}

// The host's Load begins, and its game is loaded, under the world lock. A joiner's command or
// system command of the game being left that the host took from its inbound queue before the
// Load, and that then waited for the lock, belongs to that game: it is asked again under the
// lock and dropped, never queued into the loaded game on the host alone. What the joiner sends
// after its word that it has loaded the save is queued.
TEST_F(NetSession, AnOldGamesCommandThatWaitedForTheLoadIsNotQueuedIntoTheLoadedGame)
{
    Joiner a;
    join(a, "Anna");   // slot 2
    World& w = theWorld();
    assignRegionToSlot(w, 2, 2);
    // The first arguments of what waits in the command queue (or the system-command queue).
    const auto waiting = [&w](bool system) {
        std::vector<uint32_t> tags;
        if (system) {
            const plat::Lock hold(w.sysCommandLock);
            for (const CLListItem* item = w.sysCommandQueue.first; item != nullptr; item = item->next)
                tags.push_back(static_cast<const CCmdSysList*>(item)->command.value);
        } else {
            const plat::Lock hold(w.commandQueueLock);
            for (const CLListItem* item = w.commandQueue.first; item != nullptr; item = item->next)
                tags.push_back(static_cast<const CCmdQueList*>(item)->command.a0);
        }
        return tags;
    };
    const auto send = [&a, &w](bool system, uint32_t tag) {
        if (system) {
            SysCommand progress{};
            progress.kind = kSysCommandKind;
            progress.length = kSysCommandSize;
            progress.code = kSysPeerProgress;
            progress.region = 2;
            progress.value = tag;
            a.send(&progress, sizeof progress);
        } else {
            GameCommand command{};
            command.kind = kGameCommandKind;
            command.length = kGameCommandSize;
            command.type = 0x13;
            command.region = 2;
            command.time = w.state.minuteCounter + 25;
            command.a0 = tag;
            a.send(&command, sizeof command);
        }
    };
    uint32_t minute = 0;
    for (const bool system : {false, true}) {
        {
            const plat::Lock load(w.worldLock);
            send(system, 1);
            // The host's worker has taken it and waits for the lock.
            ASSERT_TRUE(eventually([&w] { return anotherThreadWaitsFor(w.worldLock); })) << system;
            gNetStage.beginResume();
        }
        // The host has loaded and started the save: what waited runs.
        gNetStage.resumeInbound();
        GameLoaded word;
        word.slot = 2;
        word.flags = kGameLoadedSave;
        std::strcpy(word.name, "MPSAVE-Evening-7-QV");
        a.send(&word, sizeof word);
        send(system, 2);
        a.sendWords({kMinuteAckMessage, 16, 2, ++minute});   // once it has run, so has all before it
        ASSERT_TRUE(eventually([&] { return row(2).ackMinute == minute; })) << system;
        EXPECT_EQ(waiting(system), std::vector<uint32_t>{2}) << (system ? "system command" : "command");
    }
    clearCommandQueue(w);
    const plat::Lock hold(w.sysCommandLock);
    clearList(w.sysCommandQueue);
}

// The session closes while the worker runs a joiner's message: a state request, which the host
// answers once the simulation lets go of the world lock. The worker stops before the transport
// goes, so the answer still leaves, and the joiner is let go only after it.
TEST_F(NetSession, AMessageRunningWhileTheSessionClosesIsAnsweredBeforeTheTransportGoes)
{
    Joiner a;
    join(a, "Anna");   // slot 2
    World& w = theWorld();
    // What the join sent has run: the thread that then waits for the world lock is the worker
    // with the state request, not one still busy with the join (whose queue the close drops).
    a.sendWords({kMinuteAckMessage, 16, 2, 1});
    ASSERT_TRUE(eventually([&] { return row(2).ackMinute == 1; }));
    std::thread closing;
    {
        const plat::Lock minute(w.worldLock);
        a.sendWords({kStateRequestMessage, 8});
        ASSERT_TRUE(eventually([&w] { return anotherThreadWaitsFor(w.worldLock); }));
        closing = std::thread([] { gNetStage.close(); });
        // Were the transport closed first, the joiner would be let go meanwhile.
        for (int i = 0; i < 100 && a.transport.connected(); ++i) std::this_thread::sleep_for(5ms);
        EXPECT_TRUE(a.transport.connected()) << "let go while the worker still ran its message";
    }
    closing.join();
    const auto answered = [&a] {
        std::lock_guard<std::mutex> hold(a.lock);
        return std::any_of(a.received.begin(), a.received.end(), [](const std::vector<uint8_t>& m) {
            return m.size() == sizeof(SessionOptions) && std::memcmp(m.data(), &kSessionOptionsMessage, 4) == 0;
        });
    };
    EXPECT_TRUE(eventually(answered));
    EXPECT_TRUE(eventually([&a] { return !a.transport.connected(); }));
}

// A joiner's word in the lobby that it lacks the saved game the host's set-up goes on with:
// the host's chat says so once however often it comes (the joiner asks for the set-up again
// and again), with why, and the joiner loses its ready flag. A word about another saved game,
// or in a running game, is refused. A joiner says Ready only once its own copy loads: once it
// has a copy its Ready is taken like any other's. The host picks a scenario and then the game
// again: a joiner that still lacks it is told again, and is ready once it has a copy.
TEST_F(NetSession, AJoinerLackingTheSetUpsSavedGameIsToldOnceAndReadyOnceItHasACopy)
{
    World& w = theWorld();
    const char* const game = "MPSAVE-Evening-7-QV";
    std::strcpy(w.sessionOptions.name, game);
    w.sessionOptions.flags |= kSessionSavedGame;
    gNetStage.setSetupGame(game);
    Joiner a;
    join(a, "Anna");   // slot 2
    a.sendWords({kLobbyReady, 12, 2});
    ASSERT_TRUE(eventually([&] { return row(2).ready == 1; }));
    const auto lack = [&a](const char* name, uint32_t flags) {
        GameLoaded word;
        word.slot = 2;
        word.flags = kGameLoadedSave | flags;
        std::strcpy(word.name, name);
        a.send(&word, sizeof word);
    };
    uint32_t minute = 0;
    const auto fence = [&] {   // once the joiner's acknowledgement has run, so has all it sent before
        a.sendWords({kMinuteAckMessage, 16, 2, ++minute});
        return eventually([&] { return row(2).ackMinute == minute; });
    };
    const std::string toldNoCopy =
        " : Player 2 (Anna) lacks the saved game MPSAVE-Evening-7-QV: it has no copy of it, and is not ready until "
        "it has one";
    for (int i = 0; i < 3; ++i) lack(game, kGameLacked | kGameNoCopy);
    lack("MPSAVE-Other-1-QV", kGameLacked);
    ASSERT_TRUE(fence());
    EXPECT_EQ(row(2).ready, 0);
    EXPECT_EQ(chatLines(false), std::vector<std::string>{toldNoCopy});
    // It gets a copy and says Ready.
    a.sendWords({kLobbyReady, 12, 2});
    EXPECT_TRUE(eventually([&] { return row(2).ready == 1; })) << "ready once it has the game";

    sessionState().mode = kAppGameRunning;
    CChatMsg::clearList();
    lack(game, kGameLacked);
    ASSERT_TRUE(fence());
    sessionState().mode = kAppMenus;
    EXPECT_EQ(chatMessageCount(), 0u);
    EXPECT_EQ(row(2).ready, 1);

    // The host picks a scenario, then the game again (each choice clears the ready flags).
    lack(game, kGameLacked | kGameNoCopy);
    ASSERT_TRUE(fence());
    CChatMsg::clearList();
    for (const char* choice : {"", game}) {
        gNetStage.clearAllReady();
        gNetStage.setSetupGame(choice);
    }
    lack(game, kGameLacked | kGameNoCopy);
    ASSERT_TRUE(fence());
    EXPECT_EQ(chatLines(false), std::vector<std::string>{toldNoCopy}) << "told again of the game chosen again";
    EXPECT_EQ(row(2).ready, 0);
    a.sendWords({kLobbyReady, 12, 2});
    EXPECT_TRUE(eventually([&] { return row(2).ready == 1; }));
}

// The start of the game from the lobby: a joiner's word that it cannot load the game is taken
// only from the start on, from a player seated then. Its line, with why, and its leave's line
// are the game's: the start's clear of the chat keeps them and drops the lobby's lines.
TEST_F(NetSession, AJoinerThatCannotLoadTheGameAtTheStartIsNamedInTheGamesChat)
{
    plat::setGameFolder(DUNMARK_DATA_DIR);
    setTextDbLanguage("LOCALEN");
    ASSERT_EQ(openDataFile(".INI", "Variables", true, nullptr, kSecLocalize), S_OK);
    Joiner a;
    join(a, "Anna");   // slot 2
    addChatLine("A line of the lobby", {});
    GameLoaded word;
    word.slot = 2;
    word.flags = kGameLoadedSave | kGameLoadFailed | kGameNoCopy;
    std::strcpy(word.name, "MPSAVE-Evening-7-QV");
    a.send(&word, sizeof word);   // no start yet: refused
    a.sendWords({kMinuteAckMessage, 16, 2, 1});
    ASSERT_TRUE(eventually([&] { return row(2).ackMinute == 1; }));
    EXPECT_TRUE(a.transport.connected());
    EXPECT_EQ(chatMessageCount(), 1u);

    gNetStage.beginStart();
    a.send(&word, sizeof word);
    ASSERT_TRUE(eventually([&] { return !a.transport.connected(); })) << "the host drops it";
    ASSERT_TRUE(eventually([] { return chatMessageCount() == 3; }));
    clearChatForStart();
    EXPECT_EQ(chatLines(false),
              (std::vector<std::string>{
                  " : Player 2 (Anna) left the game: it cannot load the saved game MPSAVE-Evening-7-QV (it has no copy of it)",
                  " : Player 2 (Anna) has left the game."}));
}

// A joiner that joins and leaves again and again while the host's interface thread takes no
// messages: every leave is a notice that is never dropped, but one waits for each slot however
// often that slot's player left, and once taken the next leave waits again.
TEST_F(NetSession, AJoinerLeavingAgainAndAgainLeavesOneNoticeForItsSlot)
{
    const auto leavesWaiting = [] {
        std::map<intptr_t, int> leaves;
        for (plat::Message msg; plat::peekMessage(msg, true);)
            if (msg.message == plat::WM_APP && msg.wParam == kAppPlayerLeft) ++leaves[msg.lParam];
        return leaves;
    };
    const auto joinAndLeave = [&](int times) {
        for (int i = 0; i < times; ++i) {
            Joiner j;
            join(j, "Again");
            const int32_t slot = j.slotGiven();
            j.transport.close();
            // Gone on the host: its slot is free for the next one.
            ASSERT_TRUE(eventually([&] { return row(slot).state == 0; })) << i;
        }
    };
    plat::clearMessages();
    joinAndLeave(300);
    EXPECT_EQ(leavesWaiting(), (std::map<intptr_t, int>{{2, 1}}));
    joinAndLeave(1);
    EXPECT_EQ(leavesWaiting(), (std::map<intptr_t, int>{{2, 1}})) << "taken, a leave waits again";
}

// A client of a running game: the network object with a session and the host (player 1),
// the world's lock held by the test as the simulation holds it for a minute.
class InboundQueue : public ::testing::Test {
protected:
    void SetUp() override
    {
        giveNetworkWorld();
        CChatMsg::clearList();
        plat::clearMessages();
        gNetStage.reset();
        ASSERT_EQ(gNetStage.init(0), S_OK);
        gNetStage.sessionActive = true;
        gNetStage.onCreatePlayer(1, "Host", true);
    }
    void TearDown() override
    {
        gNetStage.reset();
        // The session's options as a world starts with them (their head names the message):
        // a test's saved-game set-up does not reach the next test, and a record without its
        // head would go unsent as a host's answer.
        initSessionOptions(theWorld().sessionOptions);
        clearCommandQueue(theWorld());
        theWorld().networkSession = false;
        for (PlayerSlot& row : theWorld().playerSlots) row = PlayerSlot{};
        CChatMsg::clearList();
        plat::clearMessages();
    }
    // A command of the region with the most attached data a command may carry.
    static std::vector<uint8_t> largestCommand(uint8_t region)
    {
        GameCommand head{};
        head.kind = kGameCommandKind;
        head.length = kGameCommandSize;
        head.type = 0x13;
        head.region = region;
        head.time = theWorld().minuteNow() + 25;
        head.dataLength = kMaxCommandData;
        std::vector<uint8_t> command(kGameCommandSize + kMaxCommandData, 0);
        std::memcpy(command.data(), &head, sizeof head);
        return command;
    }
    static bool chatSays(const std::string& words)
    {
        const auto lines = chatLines(false);
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(words) != std::string::npos; });
    }
};

// The host sits in slot 1 and leads region 1, another joiner (player 2) slot 2 with region 2.
// While the simulation holds the world lock, the joiner floods: thousands of messages of a
// kind nothing runs, then more large commands than its share of the inbound queue holds.
// The host's minute acknowledgement behind them still runs; the joiner's commands up to its
// share run, the rest and every later one are dropped, and the chat names it.
TEST_F(InboundQueue, OnePeersFloodLeavesTheHostsAcknowledgementToRun)
{
    World& w = theWorld();
    gNetStage.onCreatePlayer(2, "Flood", false);
    uint8_t table[kSlotTableMessageSize] = {};
    const uint32_t tableHead[3] = {kLobbySlotTable, kSlotTableMessageSize, 0};
    std::memcpy(table, tableHead, sizeof tableHead);
    for (uint32_t slot : {1u, 2u}) {
        const PlayerSlot row{.state = kSlotPerson, .region = uint8_t(slot), .playerId = slot};
        std::memcpy(table + 12 + slot * sizeof(PlayerSlot), &row, sizeof row);
    }
    gNetStage.onReceive(1, table, sizeof table);
    ASSERT_EQ(w.playerSlots[2].region, 2);

    const std::vector<uint8_t> command = largestCommand(2);
    std::vector<uint8_t> unknown(1024, 0);
    const uint32_t unknownHead[2] = {0x20077, 1024};
    std::memcpy(unknown.data(), unknownHead, sizeof unknownHead);
    const uint32_t ack[4] = {kMinuteAckMessage, 16, 1, 77};
    const auto queued = [&w] {
        const plat::Lock hold(w.commandQueueLock);
        return int(w.commandQueue.count);
    };
    {
        const plat::Lock minute(w.worldLock);
        for (int i = 0; i < 5000; ++i)   // 5 MB: more than the share, were they kept
            gNetStage.onReceive(2, unknown.data(), unknown.size());
        for (int i = 0; i < 1100; ++i)   // 72 MB of commands: more than the whole queue holds
            gNetStage.onReceive(2, command.data(), command.size());
        gNetStage.onReceive(1, reinterpret_cast<const uint8_t*>(ack), sizeof ack);
    }
    ASSERT_TRUE(eventually([&] {
        const plat::Lock hold(gNetStage.tableLock());
        return acknowledgedMinute(w.playerSlots[1]) == 77;
    }));
    const int taken = queued();
    EXPECT_GE(taken, 40);
    EXPECT_LT(taken, 60);
    // Cut off: its next command is dropped though the queue is empty now.
    gNetStage.onReceive(2, command.data(), command.size());
    const uint32_t later[4] = {kMinuteAckMessage, 16, 1, 78};
    gNetStage.onReceive(1, reinterpret_cast<const uint8_t*>(later), sizeof later);
    ASSERT_TRUE(eventually([&] {
        const plat::Lock hold(gNetStage.tableLock());
        return acknowledgedMinute(w.playerSlots[1]) == 78;
    }));
    EXPECT_EQ(queued(), taken);
    EXPECT_TRUE(chatSays("Player 2 (Flood)")) << "the player is told who was cut off";
    EXPECT_TRUE(gNetStage.sessionActive) << "another peer's flood leaves the session up";
}

// A client whose host floods it past the host's share cannot stay in step (every command
// comes through the host): the session ends here with a line the player sees and the
// window's notice, as when the host is lost.
TEST_F(InboundQueue, AHostThatOverrunsItsShareEndsTheClientsSession)
{
    gNetStage.localSlot = 2;
    const std::vector<uint8_t> command = largestCommand(1);
    {
        const plat::Lock minute(theWorld().worldLock);
        for (int i = 0; i < 400 && gNetStage.sessionActive; ++i)   // 26 MB: past the host's share
            gNetStage.onReceive(1, command.data(), command.size());
    }
    EXPECT_FALSE(gNetStage.sessionActive);
    EXPECT_TRUE(gNetStage.sessionLost());
    EXPECT_TRUE(chatSays("The host sent more than this machine could run"));
    bool ended = false;
    for (plat::Message msg; plat::peekMessage(msg, true);)
        ended = ended || (msg.message == plat::WM_APP && msg.wParam == kAppSessionEnded);
    EXPECT_TRUE(ended);
}

// The host's Load in a running game, on a client: from the order's receipt the game messages
// wait until this machine has loaded the save, and what a player sent before its word that it
// loaded the save (the game it left) is dropped: its commands and its acknowledged minutes.
// Its word gives its minute; a word for another slot, of the wrong size or with a name that
// is no plain file name is refused, and so is its word that it cannot load the save once it
// has said it loaded it. Once every player's word is in, the Load is over.
TEST_F(InboundQueue, AfterTheHostsLoadAPlayerCountsFromItsWordThatItLoaded)
{
    World& w = theWorld();
    gNetStage.localSlot = 3;
    gNetStage.onCreatePlayer(2, "Joiny", false);
    uint8_t table[kSlotTableMessageSize] = {};
    const uint32_t tableHead[3] = {kLobbySlotTable, kSlotTableMessageSize, 0};
    std::memcpy(table, tableHead, sizeof tableHead);
    for (uint32_t slot : {1u, 2u}) {
        const PlayerSlot row{.state = kSlotPerson, .region = uint8_t(slot), .playerId = slot, .ackMinute = 40};
        std::memcpy(table + 12 + slot * sizeof(PlayerSlot), &row, sizeof row);
    }
    gNetStage.onReceive(1, table, sizeof table);
    const auto ack = [&w](int slot) {
        const plat::Lock hold(gNetStage.tableLock());
        return acknowledgedMinute(w.playerSlots[slot]);
    };
    ASSERT_EQ(ack(2), 40u);
    // Commands of the player's region, told apart by their first argument.
    const auto command = [](uint8_t region, uint32_t tag) {
        GameCommand head{};
        head.kind = kGameCommandKind;
        head.length = kGameCommandSize;
        head.type = 0x13;
        head.region = region;
        head.time = 25;
        head.a0 = tag;
        return head;
    };
    const auto word = [](uint32_t slot, uint32_t minute, const char* name) {
        GameLoaded loaded;
        loaded.slot = slot;
        loaded.minute = minute;
        loaded.flags = kGameLoadedSave;
        std::strcpy(loaded.name, name);
        return loaded;
    };
    const auto send = [](uint32_t from, const auto& message, size_t size = 0) {
        gNetStage.onReceive(from, reinterpret_cast<const uint8_t*>(&message), size != 0 ? size : sizeof(message));
    };
    const auto queued = [&w] {
        const plat::Lock hold(w.commandQueueLock);
        return int(w.commandQueue.count);
    };

    gNetStage.beginResume();
    EXPECT_TRUE(gNetStage.resumeAwaited());
    EXPECT_EQ(ack(2), 0u);   // the minutes of the game left are forgotten
    send(2, command(2, 1));                                   // the game it leaves
    send(2, std::array<uint32_t, 4>{kMinuteAckMessage, 16, 2, 90});
    send(2, word(1, 30, "MPSAVE-Evening-7-QV"));              // not its slot
    send(2, word(2, 30, "MPSAVE-Evening-7-QV"), 64);          // short
    send(2, word(2, 30, "../MPSAVE"));                        // not a plain name
    send(2, command(2, 2));
    send(2, word(2, 30, "MPSAVE-Evening-7-QV"));              // it has loaded the save
    GameLoaded cannot = word(2, 0, "MPSAVE-Evening-7-QV");
    cannot.flags |= kGameLoadFailed;
    send(2, cannot);                                          // answered already: refused
    send(2, command(2, 3));
    send(2, std::array<uint32_t, 4>{kMinuteAckMessage, 16, 2, 45});
    send(1, word(1, 30, "MPSAVE-Evening-7-QV"));
    send(1, command(1, 4));
    // This machine still loads: nothing has run.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(ack(2), 0u);

    gNetStage.resumeInbound();
    ASSERT_TRUE(eventually([&] { return queued() == 2 && ack(1) == 30 && ack(2) == 45; }));
    std::vector<uint32_t> tags;
    {
        const plat::Lock hold(w.commandQueueLock);
        for (const CLListItem* item = w.commandQueue.first; item != nullptr; item = item->next)
            tags.push_back(static_cast<const CCmdQueList*>(item)->command.a0);
    }
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(tags, (std::vector<uint32_t>{3, 4}));
    GameLoaded joiny;
    ASSERT_TRUE(gNetStage.gameLoadedBy(2, joiny));
    EXPECT_STREQ(joiny.name, "MPSAVE-Evening-7-QV");
    EXPECT_FALSE(gNetStage.resumeAwaited()) << "every player has loaded the save";
    EXPECT_FALSE(chatSays("cannot load"));
}

// Players that join and leave before the host's table seats them here (this machine knows no
// slot of theirs) leave lines that share one share of the chat: forty of them push out their
// own lines, not the session's notice nor the host's line.
TEST_F(InboundQueue, LeaveLinesOfPlayersWithoutASlotHereShareOneShare)
{
    gGameOptions.chatsavehistory = 5;   // six lines
    addChatLine("Before the churn", {});
    auto* hello = new CChatMsg(1, kChatEveryone, "hello");
    hello->author = "Host";
    appendChatMessage(hello);
    for (uint32_t id = 10; id < 50; ++id) {
        gNetStage.onCreatePlayer(id, "Churn", false);
        gNetStage.onDestroyPlayer(id, plat::PlayerLeft::normal);
    }
    const std::vector<std::string> lines = chatLines(false);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], " : Before the churn");
    EXPECT_EQ(lines[1], "Host : hello");
}

// This machine's own row takes its player's name cut between letters to the 15 bytes a slot
// holds (a name given to the headless runner's --name may be longer).
TEST(PlayerSlots, TheOwnRowsNameIsCutBetweenLetters)
{
    const std::string kept = gNetworkSettings.playerName;
    std::string name;
    for (int i = 0; i < 8; ++i) name += "\xC3\x89";   // "É", 16 bytes in all
    gNetworkSettings.playerName = name;
    NetStage stage;
    PlayerSlot table[kPlayerSlotCount];
    stage.resetPlayerSlots(table, 1);
    EXPECT_EQ(std::string(table[1].name), name.substr(0, 14));
    gNetworkSettings.playerName = kept;
}

TEST(Chat, HistoryLimitAndLocalDelivery)
{
    gGameOptions.setDefaults();
    gGameOptions.chatsavehistory = 10;
    theWorld().networkSession = false;
    gNetStage.reset();
    CChatMsg::clearList();
    for (int i = 0; i < 12; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "line %d", i);
        EXPECT_EQ(sendChat(CChatMsg(0, kChatEveryone, text)), S_OK);
    }
    const auto lines = chatLines(false);
    ASSERT_EQ(lines.size(), 11u);   // the history plus one
    EXPECT_EQ(lines.front(), " : line 1");
    EXPECT_EQ(sendChat(CChatMsg(0, kChatEveryone, "")), E_FAIL);
    // A line for another slot only is not shown here.
    sendChat(CChatMsg(4, 1u << 4, "private"));
    EXPECT_EQ(chatLines(false).size(), 11u);
    EXPECT_EQ(chatLines(false).back(), " : line 11");
    CChatMsg::clearList();
}

// A line longer than the chat packet holds goes shortened, at a word, with a mark that it goes
// on; one long name is cut between two characters, never inside one; what fits goes as it is.
TEST(Chat, ALineTooLongForThePacketEndsAtAWordWithAMark)
{
    const std::string words = "Player 2 (Anna) has left the game: the connection to the host could not be kept "
                              "open any longer than the session allows for a player";
    const std::string name = "MPSAVE-" + std::string(110, 'x');
    const std::string accented = std::string(60, 'y') + "\xC3\xA9\xC3\xA9\xC3\xA9" + std::string(60, 'z');
    struct Case {
        std::string text;
        size_t room;
        std::string sent;
    };
    const Case cases[] = {
        {"Game speed set to Fast.", 111, "Game speed set to Fast."},
        {std::string(111, 'a'), 111, std::string(111, 'a')},
        {words, 111, "Player 2 (Anna) has left the game: the connection to the host could not be kept open any "
                     "longer than the..."},
        {"Region 4 (Yathaesk) is out of the game: " + words, 60,
         "Region 4 (Yathaesk) is out of the game: Player 2 (Anna)..."},
        // Ends at the word before the colon, not at the colon.
        {"The saved game MPSAVE-Autumn-1-QV: " + words, 38, "The saved game MPSAVE-Autumn-1-QV..."},
        {"SAVEGAME:  " + name, 111, "SAVEGAME:  " + name.substr(0, 97) + "..."},
        {accented, 64, std::string(60, 'y') + "..."},
        {accented, 65, std::string(60, 'y') + "\xC3\xA9..."},
        // Single-byte text: each byte is a character, the cut falls where the room ends.
        {std::string(120, '\xB0'), 64, std::string(61, '\xB0') + "..."},
    };
    for (const Case& c : cases) {
        const std::string sent = fitChatText(c.text, c.room);
        EXPECT_EQ(sent, c.sent) << c.text;
        EXPECT_LE(sent.size(), c.room) << c.text;
    }

    // A line sent goes so: here, outside a network game, as on the wire.
    gGameOptions.setDefaults();
    theWorld().networkSession = false;
    gNetStage.reset();
    CChatMsg::clearList();
    ASSERT_EQ(sendChat(CChatMsg(0, kChatEveryone, words.c_str())), S_OK);
    EXPECT_EQ(chatLines(false), std::vector<std::string>{" : " + cases[2].sent});
    CChatMsg::clearList();
}

// Each sender's share of the history: past the limit the sender holding the most lines gives
// up its oldest, so one player's flood pushes out its own lines, never another player's or
// the session's notices; while the senders hold alike the oldest line of all goes. The
// session's notice of a player's message counts in that player's share.
TEST(Chat, OnePlayersFloodPushesOutOnlyItsOwnLines)
{
    gGameOptions.setDefaults();
    gGameOptions.chatsavehistory = 5;   // six lines
    CChatMsg::clearList();
    auto line = [](int32_t slot, const char* text) {
        auto* m = new CChatMsg(slot, kChatEveryone, text);
        m->author = slot == 0 ? "" : "P" + std::to_string(slot);
        appendChatMessage(m);
    };
    line(3, "a1");
    line(0, "notice");
    line(3, "a2");
    line(2, "b1");
    line(2, "b2");
    line(3, "a3");
    line(2, "b3");   // 3 holds three, 2 three: the oldest of all goes
    EXPECT_EQ(chatLines(false).front(), " : notice");
    addChatLineFor(2, "%s", {"about P2"});
    for (int i = 0; i < 50; ++i) line(2, ("flood " + std::to_string(i)).c_str());
    EXPECT_EQ(chatLines(false), (std::vector<std::string>{" : notice", "P3 : a2", "P3 : a3", "P2 : flood 47",
                                                           "P2 : flood 48", "P2 : flood 49"}));
    CChatMsg::clearList();
}

TEST(NetworkCommands, SpeedPauseAndSaveOncePerCommand)
{
    World& w = theWorld();
    w.networkSession = true;
    gGameOptions.setDefaults();
    GameCommand speed{};
    speed.type = kCmdGameSpeed;
    speed.a0 = uint32_t(gGameOptions.speedrateslices[6]);
    w.state.speed = 10;
    w.state.savedSpeedLevel = 1;
    applyNetworkSpeed(w, speed, 0);   // a faster speed at once, and its level for the speed strip
    EXPECT_EQ(w.state.speed, speed.a0);
    EXPECT_EQ(w.state.savedSpeedLevel, 6);
    speed.a0 = 0;
    applyNetworkSpeed(w, speed, 0);   // a pause waits for its minute
    EXPECT_NE(w.state.speed, 0u);
    applyNetworkSpeed(w, speed, 1);
    EXPECT_EQ(w.state.speed, 0u);
    EXPECT_EQ(w.state.savedSpeedLevel, 6) << "a pause keeps the level to go on at";
    EXPECT_TRUE(sessionState().screenFlags & kScreenPaused);

    // A pause overtaken by a resume (a player left, every peer paused and asked the others
    // to; the game was set going again before the pauses' minute) pauses nothing at its
    // minute; a later pause does.
    GameCommand leftPause = speed, resume = speed, laterPause = speed;
    leftPause.id = 0x01000011;
    resume.id = 0x01000012;
    resume.a0 = 40;
    laterPause.id = 0x01000013;
    applyNetworkSpeed(w, leftPause, 0);
    applyNetworkSpeed(w, resume, 0);
    EXPECT_EQ(w.state.speed, 40u);
    applyNetworkSpeed(w, laterPause, 0);
    applyNetworkSpeed(w, resume, 1);
    applyNetworkSpeed(w, leftPause, 1);
    EXPECT_EQ(w.state.speed, 40u);
    applyNetworkSpeed(w, laterPause, 1);
    EXPECT_EQ(w.state.speed, 0u);
    w.networkSession = false;
    sessionState().screenFlags = 0;

    // Checksums of an unknown type or with no local table compare nothing.
    resetNetworkCommands();
    CommandData theirs{1, 2, 3};
    compareSyncChecksums(w, 2, 9, theirs);
    compareSyncChecksums(w, 2, 0, theirs);
    EXPECT_EQ(chatMessageCount(), 0u);
    resetNetworkCommands();
}

} // namespace

// The host search looks up this machine's own addresses the first time (for display), and
// closing the network object forgets them.
TEST(HostSearch, TheFirstSearchLooksUpThisMachinesAddresses)
{
    NetStage& net = gNetStage;
    net.reset();
    EXPECT_FALSE(net.localAddressesFound);
    startNetworkSession(false);   // no peer is made here: the search itself cannot start
    EXPECT_TRUE(net.localAddressesFound);
    EXPECT_EQ(net.localAddresses, plat::localAddresses());
    EXPECT_LE(net.localAddresses.size(), 6u);
    net.close();
    EXPECT_FALSE(net.localAddressesFound);
    EXPECT_TRUE(net.localAddresses.empty());
    net.reset();
}

// Game commands: ids, queue order, the drain, sending and the sender check at receipt.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <cstring>

#include "tests/command_fixture.h"
#include "sim/executor.h"
#include "world/game_setup.h"
#include "world/loans.h"

namespace {

std::vector<uint8_t> wire(const GameCommand& cmd, std::vector<uint8_t> data = {}) {
    GameCommand head = cmd;
    head.dataLength = uint32_t(data.size());
    std::vector<uint8_t> bytes(sizeof head + data.size());
    std::memcpy(bytes.data(), &head, sizeof head);
    std::copy(data.begin(), data.end(), bytes.begin() + sizeof head);
    return bytes;
}

std::vector<std::pair<uint32_t, uint32_t>> queueKeys(World& world) {
    std::vector<std::pair<uint32_t, uint32_t>> keys;
    for (CLListItem* item = world.commandQueue.first; item; item = item->next) {
        const GameCommand& cmd = static_cast<CCmdQueList*>(item)->command;
        keys.emplace_back(cmd.time, cmd.id);
    }
    return keys;
}

} // namespace

TEST(GameCommand, HeaderAndIdsFromTheIssuingRegionsCounter) {
    CommandWorld f;
    World& w = *f.world;
    w.state.minuteCounter = 300;
    GameCommand cmd;
    initCommandHeader(w, cmd, 0x14);
    EXPECT_EQ(cmd.kind, 0x20001u);
    EXPECT_EQ(cmd.length, 64u);
    EXPECT_EQ(cmd.time, 325u);
    EXPECT_EQ(cmd.region, 1);

    EXPECT_EQ(issueCommand(w, cmd, false), 0x01000001u);
    EXPECT_EQ(issueCommand(w, cmd, false), 0x01000002u);
    f.region(3).commandCounter = 41;
    EXPECT_EQ(issueCommand(w, CommandWorld::command(0x14, 3), false), 0x0300002Au);
    EXPECT_EQ(w.commandQueue.count, 3);
}

TEST(GameCommand, QueueOrdersByTimeThenIdWithTiesInInsertionOrder) {
    CommandWorld f;
    World& w = *f.world;
    struct Key { uint32_t time, id; };
    const Key keys[] = {{30, 0x02000001}, {20, 0x03000001}, {30, 0x01000005}, {30, 0x02000001}, {20, 0xFF000001}};
    std::vector<CCmdQueList*> items;
    for (const Key& k : keys) {
        GameCommand cmd{};
        cmd.time = k.time;
        cmd.id = k.id;
        items.push_back(new CCmdQueList(cmd, {}));
        CLListItem::addsorted(w.commandQueue, items.back());
    }
    std::vector<CLListItem*> order;
    for (CLListItem* item = w.commandQueue.first; item; item = item->next) order.push_back(item);
    const std::vector<CLListItem*> expected = {items[1], items[4], items[2], items[0], items[3]};
    EXPECT_EQ(order, expected);   // the unsigned id 0xFF000001 sorts last; equal keys keep their order
}

TEST(GameCommand, DrainRunsDueCommandsInOrderAndPastDueOnesFirst) {
    CommandWorld f;
    World& w = *f.world;
    f.networked(false);
    w.state.minuteCounter = 100;
    GameCommand later = CommandWorld::command(0x14, 1, floatWord(0.25f));
    later.time = 110;
    issueCommand(w, later, false);
    // A command from region 2's machine stamped with a minute that has already passed here.
    GameCommand late = CommandWorld::command(0x14, 2, floatWord(0.5f));
    late.time = 90;
    const auto bytes = wire(late);
    ASSERT_EQ(receiveGameCommand(w, bytes.data(), bytes.size(), CommandSender{2, false}), S_OK);
    EXPECT_EQ(queueKeys(w).front(), std::make_pair(90u, 0x02000001u));   // its time stamp is kept

    EXPECT_EQ(drainDueCommands(w), 1u);
    EXPECT_EQ(f.region(2).simulated.taxRates[8], 0.5f);
    EXPECT_EQ(f.region(1).simulated.taxRates[8], 0.0f);
    EXPECT_EQ(w.commandQueue.count, 1);

    w.state.minuteCounter = 110;
    EXPECT_EQ(drainDueCommands(w), 1u);
    EXPECT_EQ(f.region(1).simulated.taxRates[8], 0.25f);
    EXPECT_EQ(w.commandQueue.count, 0);
}

TEST(GameCommand, SentOnlyWhenAskedAndNeverResentAfterReceipt) {
    CommandWorld f;
    World& w = *f.world;
    issueCommand(w, CommandWorld::command(0x14, 1), true);
    EXPECT_TRUE(f.sent.empty());   // no network session

    f.networked(false);
    const std::vector<uint8_t> path(64, 7);
    issueCommand(w, CommandWorld::command(0x154, 1), true, path);
    ASSERT_EQ(f.sent.size(), 1u);
    ASSERT_EQ(f.sent[0].size(), 128u);   // the record, then its block
    GameCommand head;
    std::memcpy(&head, f.sent[0].data(), 64);
    EXPECT_EQ(head.dataLength, 64u);
    EXPECT_EQ(head.data, 0u);
    EXPECT_EQ(head.id, 0x01000002u);

    const auto bytes = wire(CommandWorld::command(0x14, 2));
    ASSERT_EQ(receiveGameCommand(w, bytes.data(), bytes.size(), CommandSender{2, false}), S_OK);
    EXPECT_EQ(f.sent.size(), 1u);
    EXPECT_EQ(w.commandQueue.count, 3);
}

TEST(GameCommand, ReceiptAcceptsOnlyTheSendersOwnRegionOrTheHostForComputerRegions) {
    struct Case {
        uint32_t slot;
        bool host;
        uint8_t region;
        bool accepted;
    };
    const Case cases[] = {
        {2, false, 2, true},    // its own region
        {2, false, 1, false},   // another person's region
        {2, false, 3, false},   // a computer region, not from the host
        {1, true, 3, true},     // the host for a computer region
        {1, true, 2, false},    // the host for another person's region
        {1, true, 0, true},     // the host for the neutral region
        {3, false, 3, false},   // a computer slot sends nothing
        {40, false, 2, false},  // no such slot
    };
    for (const Case& c : cases) {
        CommandWorld f;
        f.networked(false);
        const auto bytes = wire(CommandWorld::command(0x14, c.region));
        const HRESULT hr = receiveGameCommand(*f.world, bytes.data(), bytes.size(), CommandSender{c.slot, c.host});
        EXPECT_EQ(hr == S_OK, c.accepted) << "slot " << c.slot << " region " << int(c.region);
        EXPECT_EQ(f.world->commandQueue.count, c.accepted ? 1 : 0);
    }
}

// Breaking relations both ways: a peer may issue, in the other region's name, exactly the
// treaty end of kind 246 and the loan cancelling toward its own region.
TEST(GameCommand, TheMutualBreakIsTakenInTheOtherRegionsNameAndNothingElse) {
    struct Case {
        uint32_t type;
        uint32_t toward, side, kind;
        bool accepted;
    } const cases[] = {
        {0xB7, 2, 1, 246, true},    // the other side ends its treaty with the sender
        {0xBB, 2, 1, 0, true},      // and cancels its loans toward the sender
        {0xB7, 2, 1, 3, false},     // another treaty kind
        {0xB7, 1, 1, 246, false},   // toward someone else
        {0xB7, 2, 0, 246, false},   // the sender's own half, in another's name
        {0xB1, 2, 1, 0, false},     // another command
    };
    for (const Case& c : cases) {
        CommandWorld f;
        f.networked(false);
        GameCommand cmd = CommandWorld::command(c.type, 3);   // region 3 is not the sender's
        cmd.a0 = c.toward;
        cmd.a1 = c.side;
        cmd.a2 = c.kind;
        const auto bytes = wire(cmd);
        const HRESULT hr = receiveGameCommand(*f.world, bytes.data(), bytes.size(), CommandSender{2, false});
        EXPECT_EQ(hr == S_OK, c.accepted) << std::hex << c.type << " kind " << std::dec << c.kind;
    }
}

TEST(GameCommand, MalformedMessagesAreRefused) {
    CommandWorld f;
    World& w = *f.world;
    GameCommand cmd = CommandWorld::command(0x14, 2);
    auto bytes = wire(cmd, {1, 2, 3});
    EXPECT_EQ(receiveGameCommand(w, bytes.data(), 40, CommandSender{2, false}), E_FAIL);        // short
    EXPECT_EQ(receiveGameCommand(w, bytes.data(), 66, CommandSender{2, false}), E_FAIL);        // block cut
    cmd.kind = 0x20002;
    bytes = wire(cmd);
    EXPECT_EQ(receiveGameCommand(w, bytes.data(), bytes.size(), CommandSender{2, false}), E_FAIL);
    cmd = CommandWorld::command(0x14, 2);
    bytes = wire(cmd, std::vector<uint8_t>(kMaxCommandData + 1));
    EXPECT_EQ(receiveGameCommand(w, bytes.data(), bytes.size(), CommandSender{2, false}), E_FAIL);
    EXPECT_EQ(w.commandQueue.count, 0);
}

// Commands issued on one thread while the simulation drains them on another: every id is
// new and the edits in flight come back to 0. Under ThreadSanitizer this also watches the
// counters and the unit and loan lookups that both runs make.
TEST(GameCommand, IssuingWhileTheSimulationDrainsKeepsTheCountersWhole) {
    CommandWorld f;
    World& w = *f.world;
    f.addUnit(0x01000010, 1);
    auto* loan = new CLoans();
    loan->borrower = 1;
    loan->loanId = 0x01000020;
    CLListItem::addtail(w.loans, loan);
    constexpr int kCommands = 600;
    std::atomic<bool> issuing{true};
    std::vector<uint32_t> ids;
    std::thread issuer([&] {
        for (int i = 0; i < kCommands; ++i) {
            GameCommand cmd;
            switch (i % 3) {
            case 0:
                initCommandHeader(w, cmd, 0x14);
                cmd.a0 = floatWord(0.1f);
                break;
            case 1:
                initCommandHeader(w, cmd, 0x15D);   // a unit order: the unit is looked up
                cmd.a0 = 0x01000010;
                break;
            default:
                initCommandHeader(w, cmd, 0xBA);    // cancel a loan: the loan is looked up
                cmd.a0 = 0x01000020;
                break;
            }
            ids.push_back(issueCommand(w, cmd, false));
        }
        issuing = false;
    });
    uint32_t ran = 0;
    while (issuing || ran < kCommands) {
        ran += drainDueCommands(w);
        plat::Lock worldLock(w.worldLock);
        if (w.state.minuteOfDay == 0) w.setMinuteOfDay(1440);
        w.advanceMinute();
    }
    issuer.join();
    EXPECT_EQ(ran, uint32_t(kCommands));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(f.region(1).commandCounter, uint32_t(kCommands));
    EXPECT_EQ(f.region(1).editsInFlight, 0);
    EXPECT_EQ(w.commandQueue.count, 0);
    EXPECT_EQ(loan->state, kLoanClosed);
    clearList(w.loans);
}

// Commands stamped in any order (a peer's falling stamps, ties from two machines) queue in
// time and id order, ties first come first; the drain takes them in that order.
TEST(GameCommand, QueueKeepsItsOrderForStampsInAnyOrder) {
    CommandWorld f;
    World& w = *f.world;
    std::vector<std::pair<uint32_t, uint32_t>> expected;
    for (int i = 0; i < 3000; ++i) {
        GameCommand cmd = CommandWorld::command(0x14, uint8_t(1 + i % 3));
        cmd.time = i % 2 ? uint32_t(5000 - i) : uint32_t(1000 + i % 7);
        const uint32_t id = issueCommand(w, cmd, false);
        expected.emplace_back(cmd.time, id);
    }
    std::stable_sort(expected.begin(), expected.end());
    EXPECT_EQ(queueKeys(w), expected);
    w.state.minuteCounter = 1003;
    const uint32_t due = uint32_t(std::count_if(expected.begin(), expected.end(), [](auto& k) { return k.first <= 1003; }));
    EXPECT_EQ(drainDueCommands(w), due);
    expected.erase(expected.begin(), expected.begin() + due);
    EXPECT_EQ(queueKeys(w), expected);
    EXPECT_EQ(w.commandQueueOrder.size(), expected.size());
}

// A peer's commands are taken only up to a bounded lead and within the sender's share of
// the queue; refusals are counted, and a drained command frees its share.
TEST(GameCommand, PeerCommandsAreBoundedInTimeAndShare) {
    CommandWorld f;
    World& w = *f.world;
    f.networked(true);
    w.state.minuteCounter = 1000;
    const uint32_t limit = 1000 + 25 + kPeerCommandLeadMargin;
    const struct {
        uint32_t time;
        bool accepted;
    } stamps[] = {{limit, true}, {limit + 1, false}, {0xFFFFFFF0u, false}, {999, true}, {1000, true}};
    for (const auto& s : stamps) {
        GameCommand cmd = CommandWorld::command(0x14, 2);
        cmd.time = s.time;
        const auto bytes = wire(cmd, std::vector<uint8_t>(100));
        EXPECT_EQ(receiveGameCommand(w, bytes.data(), bytes.size(), CommandSender{2, false}), s.accepted ? S_OK : E_FAIL)
            << s.time;
    }
    EXPECT_EQ(w.peerQueueShares[2].commands, 3u);
    EXPECT_EQ(w.peerQueueShares[2].bytes, 300u);
    EXPECT_EQ(w.peerQueueShares[2].refused, 2u);

    // The share fills by count (and by bytes: 64 KiB blocks reach 4 MiB after 64).
    GameCommand cmd = CommandWorld::command(0x14, 2);
    cmd.time = 1010;
    const auto small = wire(cmd);
    while (w.peerQueueShares[2].commands < kMaxPeerQueuedCommands)
        ASSERT_EQ(receiveGameCommand(w, small.data(), small.size(), CommandSender{2, false}), S_OK);
    EXPECT_EQ(receiveGameCommand(w, small.data(), small.size(), CommandSender{2, false}), E_FAIL);
    // Another peer's share is its own.
    GameCommand other = CommandWorld::command(0x14, 3);
    other.time = 1010;
    const auto big = wire(other, std::vector<uint8_t>(kMaxCommandData));
    int taken = 0;
    while (receiveGameCommand(w, big.data(), big.size(), CommandSender{1, true}) == S_OK) ++taken;
    EXPECT_EQ(taken, int(kMaxPeerQueuedBytes / kMaxCommandData));

    w.state.minuteCounter = 1010;
    drainDueCommands(w);
    EXPECT_EQ(w.peerQueueShares[2].commands, 1u);   // the one stamped at the limit
    EXPECT_EQ(w.peerQueueShares[2].bytes, 100u);
    EXPECT_EQ(w.peerQueueShares[1].commands, 0u);
    EXPECT_EQ(w.peerQueueShares[1].bytes, 0u);
}

// The session start's rebase of the clock from the carried record: only with the keep-dates
// rule, which it clears; the current day becomes the carried day + 90 and a second day that
// is set moves with it; the local region takes the carried government; the record's lists,
// arrays and carried value are emptied.
TEST(SessionCarry, ClockRebaseOnlyWithTheKeepDatesRule) {
    for (const bool keep : {false, true}) {
        for (const uint32_t second : {0u, 600u}) {
            CommandWorld f;
            World& w = *f.world;
            w.state.currentDay = 500;
            w.state.secondDay = second;
            f.region(1).govtype = 1;
            w.setup.head.ruleFlags = keep ? kRuleKeepDates : 0;
            SessionCarryRecord carry;
            carry.govType = 3;
            carry.dayNumber = 1000;
            carry.carriedValue = 77;
            CLListItem::addtail(carry.items, new CLListItem());
            rebaseSessionClock(w, carry);
            SCOPED_TRACE(testing::Message() << "keep " << keep << " second " << second);
            EXPECT_EQ(w.state.currentDay, keep ? 1090u : 500u);
            EXPECT_EQ(w.state.secondDay, keep && second ? 1190u : second);
            EXPECT_EQ(f.region(1).govtype, keep ? 3 : 1);
            EXPECT_EQ(carry.dayOffset, keep ? 90u : 0u);
            EXPECT_EQ(carry.carriedValue, keep ? 0u : 77u);
            EXPECT_EQ(carry.items.count, keep ? 0 : 1);
            EXPECT_EQ(w.setup.head.ruleFlags & kRuleKeepDates, 0u);
        }
    }
}

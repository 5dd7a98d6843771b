// Game commands: the command queue item, issuing with the sender check, the per-minute
// drain and the session carry record.
#include "world/commands.h"

#include <atomic>
#include <cstring>
#include <map>

#include "core/app_window.h"
#include "core/log.h"
#include "world/world.h"
#include "world/region.h"
#include "world/peer_session.h"

SessionCarryRecord gSessionCarry;

CCmdQueList::CCmdQueList(const GameCommand& cmd, CommandData&& block) : command(cmd), data(std::move(block)) {
    command.dataLength = static_cast<uint32_t>(data.size());
    command.data = 0;
}

bool CCmdQueList::isBefore(const CLListItem* other) const {
    const GameCommand& theirs = static_cast<const CCmdQueList*>(other)->command;
    if (command.time != theirs.time) return command.time < theirs.time;
    return command.id < theirs.id;
}

void initCommandHeader(const World& world, GameCommand& command, uint32_t type) {
    command = GameCommand{};
    command.kind = kGameCommandKind;
    command.length = kGameCommandSize;
    command.type = type;
    command.time = world.minuteNow() + world.state.commandLead;
    command.region = static_cast<uint8_t>(world.state.localRegion);
}

namespace {

// The issues this thread is inside, and the work they leave for their end.
thread_local int tIssueDepth = 0;
thread_local std::vector<std::function<void()>> tAfterIssue;

// Marks an issue on this thread; declared before the issue's locks, so that the outermost
// one runs the work left for after the issue once the locks are released.
class IssueScope {
public:
    IssueScope() { ++tIssueDepth; }
    ~IssueScope() {
        if (--tIssueDepth != 0) return;
        while (!tAfterIssue.empty()) {
            std::vector<std::function<void()>> work;
            work.swap(tAfterIssue);
            for (auto& w : work) w();
        }
    }
    IssueScope(const IssueScope&) = delete;
    IssueScope& operator=(const IssueScope&) = delete;
};

uint64_t queueKey(const GameCommand& cmd) { return uint64_t(cmd.time) << 32 | cmd.id; }

// Links the item into the queue behind every item with a key not after its own (the order
// addsorted gives), finding the place through the queue's search structure.
void queueCommand(World& world, CCmdQueList* item) {
    const uint64_t key = queueKey(item->command);
    const auto next = world.commandQueueOrder.upper_bound(key);
    if (next == world.commandQueueOrder.end())
        CLListItem::addtail(world.commandQueue, item);
    else if (CLListItem* before = next->second->prev)
        CLListItem::addafter(world.commandQueue, before, item);
    else
        CLListItem::addhead(world.commandQueue, item);
    world.commandQueueOrder.emplace_hint(next, key, item);
}

uint32_t issueQueued(World& world, CCmdQueList* item, bool send);

void unqueueCommand(World& world, CCmdQueList* item) {
    if (item->fromSlot >= 0) {
        World::PeerQueueShare& share = world.peerQueueShares[item->fromSlot];
        share.commands -= 1;
        share.bytes -= item->sharedBytes;
    }
    auto [at, end] = world.commandQueueOrder.equal_range(queueKey(item->command));
    while (at != end && at->second != item) ++at;
    if (at != end) world.commandQueueOrder.erase(at);
    CLListItem::remove(world.commandQueue, item);
}

} // namespace

uint32_t issueCommand(World& world, const GameCommand& command, bool send, CommandData data) {
    return issueQueued(world, new CCmdQueList(command, std::move(data)), send);
}

namespace {

uint32_t issueQueued(World& world, CCmdQueList* item, bool send) {
    const IssueScope scope;
    // The immediate run changes what the simulation and the screens read under the world
    // lock (a new unit in the unit list, a region's immediate block): the issuing thread
    // takes it first, in the lock order, whatever thread it is.
    plat::Lock worldLock(world.worldLock);
    plat::Lock queueLock(world.commandQueueLock);
    GameCommand& cmd = item->command;

    // The id comes from this machine's counter of the issuing region, so every command of
    // a region is numbered in the order it was issued here. A command whose region has no
    // record keeps id 0 and runs as a no-op.
    if (Region* region = world.region(cmd.region)) {
        cmd.id = nextCommandId(*region);
    } else {
        cmd.id = uint32_t(cmd.region) << 24;
    }

    if (send && world.networkSession)
        peerSession().sendTo(&cmd, 0, false, cmd.dataLength, item->data.empty() ? nullptr : item->data.data());

    runCommand(world, cmd, item->data, 0);

    plat::Lock queueLockAgain(world.commandQueueLock);
    queueCommand(world, item);
    if (item->fromSlot >= 0) {
        World::PeerQueueShare& share = world.peerQueueShares[item->fromSlot];
        item->sharedBytes = uint32_t(item->data.size());
        share.commands += 1;
        share.bytes += item->sharedBytes;
    }
    return cmd.id;
}

// True when the sender may command the region: its own slot's region, or, from the host,
// a region that no person's slot leads.
bool senderMayCommand(const World& world, const CommandSender& sender, uint32_t regionIndex) {
    if (sender.slot < uint32_t(kPlayerSlotCount)) {
        const PlayerSlot& own = world.playerSlots[sender.slot];
        if (own.state == kSlotPerson && own.region == regionIndex) return true;
    }
    if (!sender.isHost) return false;
    for (const PlayerSlot& slot : world.playerSlots)
        if (slot.state == kSlotPerson && slot.region == regionIndex) return false;
    return true;
}

// Breaking relations both ways issues, besides the sender's own two commands, the two that
// end the other side's treaty and loans toward the sender in the other region's name: only
// those (a treaty end of kind 246 toward the sender, loans cancelled toward the sender) are
// taken from a peer for a region it does not lead.
constexpr uint32_t kCmdTreatyEnd = 0xB7;
constexpr uint32_t kCmdCancelLoans = 0xBB;
constexpr uint32_t kBreakTreatyKind = 246;

bool mutualBreakCommand(const World& world, const CommandSender& sender, const GameCommand& cmd) {
    if (sender.slot >= uint32_t(kPlayerSlotCount)) return false;
    const PlayerSlot& own = world.playerSlots[sender.slot];
    if (own.state != kSlotPerson || own.region == 0 || cmd.a0 != own.region || cmd.a1 != 1) return false;
    return (cmd.type == kCmdTreatyEnd && cmd.a2 == kBreakTreatyKind) || (cmd.type == kCmdCancelLoans && cmd.a2 == 0);
}

} // namespace

bool commandFramingFits(const uint8_t* message, size_t length, uint32_t kind, const char* what) {
    if (!message || length < kGameCommandSize) {
        writeLog(gAppWindow, "%s refused: message of %zu bytes\n", what, length);
        return false;
    }
    uint32_t headKind, headLength, dataLength;
    std::memcpy(&headKind, message + offsetof(GameCommand, kind), sizeof headKind);
    std::memcpy(&headLength, message + offsetof(GameCommand, length), sizeof headLength);
    std::memcpy(&dataLength, message + offsetof(GameCommand, dataLength), sizeof dataLength);
    const size_t received = length - kGameCommandSize;
    if (headKind != kind || headLength != kGameCommandSize || dataLength != received || received > kMaxCommandData) {
        writeLog(gAppWindow, "%s refused: bad header (kind %X, length %u, data %u of %zu)\n", what, headKind,
                 headLength, dataLength, received);
        return false;
    }
    return true;
}

HRESULT receiveGameCommand(World& world, const uint8_t* message, size_t length, const CommandSender& sender) {
    if (!commandFramingFits(message, length, kGameCommandKind, "Command")) return E_FAIL;
    GameCommand cmd;
    std::memcpy(&cmd, message, sizeof(cmd));
    const IssueScope scope;   // what the run leaves for later runs after both locks are released
    // The slot table and the issue are read and changed under the world lock; the order is
    // world, then queue.
    plat::Lock worldLock(world.worldLock);
    if (!senderMayCommand(world, sender, cmd.region) && !mutualBreakCommand(world, sender, cmd)) {
        writeLog(gAppWindow, "Command %X refused: slot %u may not command region %u\n", cmd.type, sender.slot,
                 unsigned(cmd.region));
        return E_FAIL;
    }
    cmd.data = 0;
    const size_t dataLength = length - kGameCommandSize;
    {
        plat::Lock queueLock(world.commandQueueLock);
        // Only a sender with a slot gets here (senderMayCommand), so the share exists.
        World::PeerQueueShare& share = world.peerQueueShares[sender.slot < uint32_t(kPlayerSlotCount) ? sender.slot : 0];
        // The drain compares minutes unsigned: a stamp is ahead by its plain difference.
        const uint64_t latest = uint64_t(world.minuteNow()) + world.state.commandLead + kPeerCommandLeadMargin;
        const char* why = nullptr;
        if (cmd.time > latest)
            why = "stamped too far ahead";
        else if (share.commands >= kMaxPeerQueuedCommands || share.bytes + dataLength > kMaxPeerQueuedBytes)
            why = "the sender's share of the queue is full";
        if (why) {
            share.refused += 1;
            writeLog(gAppWindow, "Command %X refused: %s (minute %u, slot %u)\n", cmd.type, why, cmd.time, sender.slot);
            return E_FAIL;
        }
        auto* item = new CCmdQueList(cmd, CommandData(message + kGameCommandSize, message + length));
        item->fromSlot = int32_t(sender.slot < uint32_t(kPlayerSlotCount) ? sender.slot : 0);
        issueQueued(world, item, false);
    }
    return S_OK;
}

void runAfterIssue(std::function<void()> work) {
    if (!work) return;
    if (tIssueDepth == 0)
        work();
    else
        tAfterIssue.push_back(std::move(work));
}

uint32_t drainDueCommands(World& world) {
    uint32_t ran = 0;
    for (;;) {
        CCmdQueList* item;
        {
            plat::Lock queueLock(world.commandQueueLock);
            item = static_cast<CCmdQueList*>(world.commandQueue.first);
            if (!item || item->command.time > world.state.minuteCounter) return ran;
        }
        // The item stays linked while it runs, without the queue lock, so that a command
        // may issue another (a speed change) without a deadlock.
        {
            plat::Lock worldLock(world.worldLock);
            runCommand(world, item->command, item->data, 1);
        }
        {
            plat::Lock queueLock(world.commandQueueLock);
            unqueueCommand(world, item);
        }
        delete item;
        ++ran;
    }
}

void clearCommandQueue(World& world) {
    plat::Lock queueLock(world.commandQueueLock);
    while (CLListItem* item = world.commandQueue.first) {
        CLListItem::remove(world.commandQueue, item);
        delete static_cast<CCmdQueList*>(item);
    }
    world.commandQueueOrder.clear();
    for (World::PeerQueueShare& share : world.peerQueueShares) share.commands = 0, share.bytes = 0;
}

SessionCarryRecord::~SessionCarryRecord() {
    for (PtrArray& array : arrays) array.release();
    clearList(items);
    while (CLListItem* unit = units.first) {
        CLListItem::remove(units, unit);
        delete unit;
    }
}

void rebaseSessionClock(World& world, SessionCarryRecord& carry) {
    if (!(world.setup.head.ruleFlags & kRuleKeepDates)) return;
    WorldState& state = world.state;
    if (Region* local = world.region(int(state.localRegion))) local->govtype = carry.govType;

    const uint32_t reference = state.currentDay;
    state.currentDay = carry.dayNumber + 90;
    if (state.secondDay != 0) state.secondDay += state.currentDay - reference;
    carry.dayOffset = state.currentDay - carry.dayNumber;

    while (CLListItem* unit = carry.units.first) {
        CLListItem::remove(carry.units, unit);
        delete unit;
    }
    clearList(carry.items);
    carry.carriedValue = 0;
    world.setup.head.ruleFlags &= ~kRuleKeepDates;
    for (PtrArray& array : carry.arrays) array.release();
}

namespace {
std::atomic<CommandExecutor> gExecutor{nullptr};
// Handlers by command type; filled at start-up, before any thread runs commands.
std::map<uint32_t, CommandHandler>& handlerTable()
{
    static std::map<uint32_t, CommandHandler> table;
    return table;
}
} // namespace

void installCommandExecutor(CommandExecutor executor) { gExecutor = executor; }

void runCommand(World& world, GameCommand& command, CommandData& data, int flag)
{
    if (CommandExecutor executor = gExecutor.load())
        executor(world, command, data, flag);
}

void registerCommandHandler(uint32_t type, CommandHandler handler) { handlerTable()[type] = handler; }

CommandHandler findCommandHandler(uint32_t type)
{
    const auto& table = handlerTable();
    const auto found = table.find(type);
    return found == table.end() ? nullptr : found->second;
}

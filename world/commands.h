// Game commands: the 64-byte command record, the command queue, issuing, the per-minute
// drain, and the session carry record.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/lists.h"
#include "platform/types.h"

class World;

constexpr uint32_t kGameCommandKind = 0x20001;
constexpr uint32_t kGameCommandSize = 64;
// The largest attached data block a peer may send with a command (a path, an offer text,
// a checksum block); anything larger is refused at receipt.
constexpr uint32_t kMaxCommandData = 65536;

#pragma pack(push, 1)
// The command record, also the network message of a command (little-endian). The data
// slot is 0 in the image: the attached block travels after the 64 bytes and is held
// beside the record on this machine (CommandData).
struct GameCommand {
    uint32_t kind;          // kGameCommandKind
    uint32_t length;        // kGameCommandSize
    uint32_t type;          // command type
    uint32_t time;          // game minute of the simulated run
    uint8_t region;         // issuing region index
    uint8_t reserved[3];
    uint32_t id;            // region index << 24 | the region's counter
    uint32_t position;      // packed hex (x low, y high, both signed 16 bits) or a value
    uint32_t a0;
    uint32_t a1;
    uint32_t a2;
    uint8_t more[16];       // further arguments (the unit order reads bytes 40 and 41)
    uint32_t dataLength;    // length of the attached block, 0 for none
    uint32_t data;          // 0 in the image
};
#pragma pack(pop)
static_assert(sizeof(GameCommand) == 64);
static_assert(offsetof(GameCommand, type) == 8);
static_assert(offsetof(GameCommand, time) == 12);
static_assert(offsetof(GameCommand, region) == 16);
static_assert(offsetof(GameCommand, id) == 20);
static_assert(offsetof(GameCommand, position) == 24);
static_assert(offsetof(GameCommand, a0) == 28);
static_assert(offsetof(GameCommand, a2) == 36);
static_assert(offsetof(GameCommand, more) == 40);
static_assert(offsetof(GameCommand, dataLength) == 56);
static_assert(offsetof(GameCommand, data) == 60);

// The attached data block of a command, owned by the command while it is queued. Handlers
// that keep the block (a unit path, a route) move it out, leaving it empty.
using CommandData = std::vector<uint8_t>;

inline float commandFloat(uint32_t word) {
    float value;
    static_assert(sizeof(value) == sizeof(word));
    __builtin_memcpy(&value, &word, sizeof(value));
    return value;
}
inline uint32_t floatWord(float value) {
    uint32_t word;
    __builtin_memcpy(&word, &value, sizeof(word));
    return word;
}

// A queued command: the record and its attached data. Ordered by game time, then id
// (both unsigned); equal keys keep their insertion order.
class CCmdQueList : public CLListItem {
public:
    CCmdQueList() = default;
    CCmdQueList(const GameCommand& cmd, CommandData&& block);
    bool isBefore(const CLListItem* other) const override;

    GameCommand command{};
    CommandData data;
    int32_t fromSlot = -1;   // the player slot of the peer that sent it; -1 when issued here
    uint32_t sharedBytes = 0;   // the bytes counted in that peer's share while it waits
};

// A peer's command is accepted only when stamped at most this many minutes past the
// current minute plus the set-up's command lead, and while the peer has fewer than
// kMaxPeerQueuedCommands commands and kMaxPeerQueuedBytes bytes of attached data waiting.
constexpr uint32_t kPeerCommandLeadMargin = 120;
constexpr uint32_t kMaxPeerQueuedCommands = 4096;
constexpr uint64_t kMaxPeerQueuedBytes = 4u << 20;

// Fills the header: kind, length, type, time = current minute + command lead, region =
// the local player's region; everything else 0.
void initCommandHeader(const World& world, GameCommand& command, uint32_t type);

// Issues a command under the world lock and the command-queue lock (taken in that order):
// gives it its id from the issuing region's counter, sends it to the other peers when send
// is set and a network session is active, runs it against the region's immediate state
// and queues it. Returns the id. The attached block, if any, is given with the command
// (its length is set from it).
uint32_t issueCommand(World& world, const GameCommand& command, bool send, CommandData data = {});

// Work an immediate run leaves for when the issue is over (writing a file, anything that
// must not hold the command-queue lock): it runs on the issuing thread once the outermost
// issue on that thread has released its locks, in the order given. Outside an issue it
// runs at once.
void runAfterIssue(std::function<void()> work);

// Who sent a command or system command that arrived from the network: the sender's
// player slot, and whether the sender is the session's host.
struct CommandSender {
    uint32_t slot = 0;
    bool isHost = false;
};

// The framing every received command message shares, game or system command: the 64-byte
// head is there with the given kind and record length, and its block length is exactly what
// follows the head and at most kMaxCommandData. When it does not fit, a log line naming
// `what` says why and the answer is false.
bool commandFramingFits(const uint8_t* message, size_t length, uint32_t kind, const char* what);

// The one entry point of the network receiver for game commands: the message is the
// 64-byte record followed by its attached block. A malformed message, or a command for a
// region the sender may not command (its own slot's region; the host also for regions no
// person leads), is refused with a log line and E_FAIL. So is a command stamped too far
// ahead, or one over the sender's share of the queue (both counted in the world's
// peerQueueShares). Accepted commands are issued without sending them on; their time stamp
// is kept (one whose minute has passed runs at the next drain).
HRESULT receiveGameCommand(World& world, const uint8_t* message, size_t length, const CommandSender& sender);

// Runs every queued command whose time has come (time <= the minute counter), in queue
// order, each under the world lock and without the command-queue lock, so that a command
// may issue another. Used by the minute loop. Returns how many ran.
uint32_t drainDueCommands(World& world);

// Unlinks and destroys every queued command (session end, load).
void clearCommandQueue(World& world);

// The record carried from one session into the next. Nothing fills it beyond its
// construction; the session start rebases the clock from it when the set-up asks.
struct SessionCarryRecord {
    uint8_t govType = 0;          // carried into the local region and the world
    uint32_t dayNumber = 0;
    uint32_t dayOffset = 0;
    uint32_t carriedValue = 0;    // carried into the world
    CLListHead units;             // unit records
    CLListHead items;             // plain items
    PtrArray arrays[10];

    SessionCarryRecord() = default;
    ~SessionCarryRecord();
    SessionCarryRecord(const SessionCarryRecord&) = delete;
    SessionCarryRecord& operator=(const SessionCarryRecord&) = delete;
};
extern SessionCarryRecord gSessionCarry;

// At session start, when bit 25 of the set-up's flag word is set: moves the world's clock
// to the carried day number + 90 and shifts the dated fields with it.
void rebaseSessionClock(World& world, SessionCarryRecord& carry);

// Game command types named by more than one part of the program.
enum GameCommandType : uint32_t {
    kCmdTakeLoan = 0x1E,
    kCmdRepayLoan = 0x1F,
    kCmdSetGovType = 0x50,
    kCmdDefcon = 0x80,
    kCmdDeclareWar = 0xB1,
    kCmdBlockByteArray = 0x8E,
    kCmdDepartmentMask = 0x106,
    kCmdProduceUnit = 0x110,
    kCmdDismantleUnit = 0x111,
    kCmdProduceStockUnit = 0x113,
    kCmdPlaceFacility = 0x120,
    kCmdMoveCapital = 0x12A,
    kCmdRenameHex = 0x130,
    kCmdResetOrder = 0x150,
    kCmdInstallPath = 0x154,
    kCmdSetRoute = 0x155,
    kCmdCancelAction = 0x159,
    kCmdClearTarget = 0x15A,
    kCmdIssueUnitOrder = 0x164,
    kCmdAddResearch = 0x180,
    kCmdSyncChecksum = 0x8001,
    kCmdRegionStatus = 0x8002,
    kCmdGameSpeed = 0x8003,
    kCmdAutosave = 0x8004,
};

// Runs a command against its region's block (flag 0 the immediate state, 1 the simulated
// one). The simulation installs its executor at start-up; until then the queue and the
// issue call run nothing.
using CommandExecutor = void (*)(World& world, GameCommand& command, CommandData& data, int flag);
void installCommandExecutor(CommandExecutor executor);
void runCommand(World& world, GameCommand& command, CommandData& data, int flag);

// The handler of a command type that an owner above the executor runs (the network's
// commands): registered at start-up, found by the executor. None for an unknown type.
using CommandHandler = void (*)(World& world, GameCommand& command, CommandData& data, int flag);
void registerCommandHandler(uint32_t type, CommandHandler handler);
CommandHandler findCommandHandler(uint32_t type);

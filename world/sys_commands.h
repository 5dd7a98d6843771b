// System commands: session-level events queued from any thread and run on the
// user-interface thread. The record (also the network message), its data blocks and the
// queue with the call that posts to it; the session runs them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/lists.h"
#include "platform/types.h"
#include "world/commands.h"

class World;

constexpr uint32_t kSysCommandKind = 0x20002;
constexpr uint32_t kSysCommandSize = 64;

enum SysCommandCode : uint32_t {
    kSysGameDataCheck = 101,
    kSysReserved102 = 102,
    kSysReserved103 = 103,
    kSysNewGameSetup = 104,
    kSysStartGame = 105,
    kSysNewsArrival = 106,
    kSysPeerProgress = 107,
    kSysGovernmentSettings = 108,
};

#pragma pack(push, 1)
// The system command record, also its network message (little-endian). The data slot is
// 0 in the image: the attached block travels after the 64 bytes.
struct SysCommand {
    uint32_t kind;          // kSysCommandKind
    uint32_t length;        // kSysCommandSize
    uint32_t code;          // 101 .. 108
    uint32_t time;          // the minute counter when built (no lead)
    uint8_t region;         // the region of the sender's slot
    uint8_t toHost;         // non-zero: sent to the host only
    uint8_t reserved[34];
    uint32_t value;         // code 107: the sender's minute
    uint32_t dataLength;
    uint32_t data;          // 0 in the image
};
static_assert(sizeof(SysCommand) == 64);
static_assert(offsetof(SysCommand, code) == 8);
static_assert(offsetof(SysCommand, region) == 16);
static_assert(offsetof(SysCommand, toHost) == 17);
static_assert(offsetof(SysCommand, value) == 52);
static_assert(offsetof(SysCommand, dataLength) == 56);
static_assert(offsetof(SysCommand, data) == 60);
// The framing check of game commands serves system commands too.
static_assert(kSysCommandSize == kGameCommandSize && offsetof(SysCommand, kind) == offsetof(GameCommand, kind) &&
              offsetof(SysCommand, length) == offsetof(GameCommand, length) &&
              offsetof(SysCommand, dataLength) == offsetof(GameCommand, dataLength));

// The data block of code 101: the sender's data fingerprints and program version.
struct GameDataCheck {
    uint32_t gamePart;      // "GAM"
    uint32_t scenario;      // "SCN", always 0 from the sender
    uint32_t mapChecksum;   // "MAP"
    uint32_t people;        // "PPL"
    uint32_t unitTypes;     // "UNI"
    uint32_t terrain;       // "TER"
    uint32_t technology;    // "TTR"
    uint32_t session;       // "Save Game": 0 when not started from a saved game
    uint32_t version[3];    // 6, 5, 2
    uint32_t networkSession;
};
static_assert(sizeof(GameDataCheck) == 48);
static_assert(offsetof(GameDataCheck, session) == 28);
static_assert(offsetof(GameDataCheck, version) == 32);

// The data block of code 108: a region's government settings from the lobby.
struct GovernmentSettings {
    uint8_t govType;
    uint8_t rulingParty;
    uint16_t value;
    float politic;
};
static_assert(sizeof(GovernmentSettings) == 8);
#pragma pack(pop)

// A queued system command and its attached block.
class CCmdSysList : public CLListItem {
public:
    CCmdSysList(const SysCommand& cmd, CommandData&& block) : command(cmd), data(std::move(block)) {
        command.dataLength = static_cast<uint32_t>(data.size());
        command.data = 0;
    }
    SysCommand command;
    CommandData data;
};

// kind, length, code, time = the minute counter, region = the local player's slot region.
void initSysCommandHeader(const World& world, SysCommand& command, uint32_t code);

// Sends the command with its block to the peers when send is set and a network session is
// active (the host only when toHost is set), queues it under the system-command lock and
// posts WM_APP+1 so that the user-interface thread drains the queue.
void postSystemCommand(World& world, const SysCommand& command, bool send, CommandData data = {});

// Sends the command and its block to one player (0: every player) during a network
// session; nothing otherwise.
void sendSystemCommand(const SysCommand& command, const CommandData& data, uint32_t player);


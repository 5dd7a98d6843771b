// The game messages of a running session: commands and system commands relayed between
// the peers, the host's set-up and session options, a joiner's state request, and the
// minute acknowledgements that keep the peers in step.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/types.h"

class NetStage;
class World;
struct PlayerContext;

constexpr uint32_t kGameCommandMessage = 0x20001;
constexpr uint32_t kSysCommandMessage = 0x20002;
constexpr uint32_t kSetupHeadMessage = 0x20003;
constexpr uint32_t kStateRequestMessage = 0x20004;
constexpr uint32_t kMinuteAckMessage = 0x20005;
constexpr uint32_t kSessionOptionsMessage = 0x20006;

// Whether onGameMessage has a use for a game message of this kind.
constexpr bool knownGameMessage(uint32_t kind) { return kind >= kGameCommandMessage && kind <= kSessionOptionsMessage; }

// Handles one message from a known player; refused messages change nothing (E_FAIL).
HRESULT onGameMessage(NetStage& net, World& world, const PlayerContext& sender, const uint8_t* data, size_t size);

// A joining client asks the host for the session's state: {0x20004, 8} to the host.
HRESULT sendStateRequest(NetStage& net);

// The game messages of a running session: commands and system commands relayed between
// the peers, the host's set-up and session options, a joiner's state request, and the
// minute acknowledgements that keep the peers in step.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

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
constexpr uint32_t kGameLoadedMessage = 0x20007;

// Whether onGameMessage has a use for a game message of this kind.
constexpr bool knownGameMessage(uint32_t kind) { return kind >= kGameCommandMessage && kind <= kGameLoadedMessage; }

// GameLoaded::flags
constexpr uint32_t kGameLoadedSave = 0x1;     // the game is a saved game
constexpr uint32_t kGameLoadFailed = 0x2;     // the player cannot load it and leaves the session
constexpr uint32_t kGameLacked = 0x4;         // in the lobby: the player lacks the host's saved game and stays
constexpr uint32_t kGameNoCopy = 0x8;         // with either: the player has no copy of it (else its copy is refused)

#pragma pack(push, 1)
// A player's word that it has loaded the game it plays and stands at its minute, sent to
// every player (itself included) once the game is ready: when a network game starts from
// the runner's command line, and after the host's Load in a running game, where everything
// a player sends before it belongs to the game it left.
struct GameLoaded {
    uint32_t kind = kGameLoadedMessage;
    uint32_t size = 128;
    uint32_t slot = 0;       // the sender's own slot
    uint32_t minute = 0;     // the game minute it stands at
    uint32_t flags = 0;      // kGameLoadedSave
    char name[108] = {};     // the game's name as its session options give it; terminated
};
#pragma pack(pop)
static_assert(sizeof(GameLoaded) == 128);
static_assert(offsetof(GameLoaded, minute) == 12);
static_assert(offsetof(GameLoaded, name) == 20);

// Handles one message from a known player; refused messages change nothing (E_FAIL).
HRESULT onGameMessage(NetStage& net, World& world, const PlayerContext& sender, const uint8_t* data, size_t size);

// A joining client asks the host for the session's state: {0x20004, 8} to the host.
HRESULT sendStateRequest(NetStage& net);

// This machine's word that it has loaded the world's game: its slot, minute and the session
// options' name, to every player with loop-back.
HRESULT sendGameLoaded(NetStage& net, const World& world);
// This machine's word that it cannot load the saved game the host went on with (the name,
// when it is a plain file name) and leaves the session: every player's chat says so, and
// whether it had no copy of it.
HRESULT sendGameLoadFailed(NetStage& net, const std::string& name, bool noCopy);
// This machine's word in the lobby that it lacks the saved game the host's set-up goes on with
// (no copy, or one it cannot load): every other player's chat says so once, and the host
// takes no Ready from it while its set-up goes on with that game.
HRESULT sendGameLacked(NetStage& net, const std::string& name, bool noCopy);

// Filling, resetting and applying the game set-up and the session options.
#include "core/game_setup.h"
#include <cstring>
#include <random>
#include "core/log.h"
#include "core/record_text.h"
#include "core/world.h"
#include "platform/clock.h"
#include "screens/game_options.h"

namespace {
// Set-up values come from the run-time generator, seeded once from the tick count. The
// host draws them and the peers receive its head, so they never steer a peer's world.
uint32_t setupRandom()
{
    static std::minstd_rand generator(plat::tickCount());
    return uint32_t(generator());
}
} // namespace

void initGameSetup(GameSetup& setup, const GameOptions& options, bool networkSession)
{
    GameSetupHead& h = setup.head;
    std::memset(&h, 0, sizeof h);
    h.kind = kGameSetupKind;
    h.length = kGameSetupHeadSize;
    h.commandLead = kDefaultCommandLead;
    h.gameType = networkSession ? 2 : 0;
    h.turnType = uint32_t(options.opdef_turntype);
    h.difficulty[0] = options.opdifficulty;
    h.difficulty[1] = options.opdifficultyextra[0];
    h.difficulty[2] = options.opdifficultyextra[1];
    h.resources = 2;
    h.techtreedefault = 1;
    h.ruleFlags = kDefaultRuleFlags;
    h.turnlength = options.opturnlength;
    h.turnTimer = options.optbtimer;
    h.startupTimer = options.opstartuptimer;
    h.initialfunds = 2;
    h.reservelimit = options.opreservelimit;
    h.aistance = options.opaistance;
    h.approvaleff = options.opapprovaleffect;
    h.wmdeff = options.opwmdeffect;
    h.randomevents = options.oprandomevents;
    h.version = kProgramVersion;
    h.randomId = setupRandom();
}

void resetGameSetup(GameSetup& setup, const GameOptions& options, bool networkSession)
{
    freeRecordText(setup.inclfile);
    freeRecordText(setup.playsetfile);
    freeRecordText(setup.nextupmap);
    freeRecordText(setup.extraText);
    std::memset(&setup, 0, sizeof setup);
    initGameSetup(setup, options, networkSession);
}

void initSessionOptions(SessionOptions& options)
{
    std::memset(&options, 0, sizeof options);
    options.kind = kSessionOptionsKind;
    options.length = kSessionOptionsSize;
}

HRESULT startScenarioOrGame(World& world, SessionOptions& options)
{
    // Loading scenarios and saved games arrives with the loaders; until then nothing starts.
    debugTrace("startScenarioOrGame: no loader for \"%.99s\"\n", options.name);
    return E_FAIL;
}

HRESULT applyGameSetup(World& world, SessionOptions& options, const char* name, bool savedGame, uint8_t source)
{
    std::memset(options.name, 0, sizeof options.name);
    if (name)
        std::strncpy(options.name, name, 31);
    options.flags &= ~(kSessionSavedGame | kSessionApplied | kSessionStarted);
    if (savedGame)
        options.flags |= kSessionSavedGame;
    options.source = source;
    const HRESULT result = startScenarioOrGame(world, options);
    if (failed(result))
        return result;
    options.flags |= kSessionApplied | kSessionStarted;
    return result;
}

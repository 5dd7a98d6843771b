// Filling, resetting and applying the game set-up and the session options.
#include "world/game_setup.h"
#include <cstring>
#include <random>
#include "core/app_window.h"
#include "core/log.h"
#include "core/record_text.h"
#include "world/saved_game.h"
#include "world/scenario.h"
#include "game/session.h"
#include "game/sys_commands.h"
#include "world/world.h"
#include "world/world_validation.h"
#include "world/region.h"
#include "net/net_stage.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "screens/game_app.h"
#include "world/game_options.h"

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
    GameApp& app = gGameApp;
    // The record may have come from a peer: its name is cut inside its bytes.
    options.name[sizeof options.name - 1] = '\0';
    app.scenarioSource = options.source;
    if (gNetStage.isHost && world.networkSession && gNetStage.sessionActive)
        gNetStage.clearAllReady();

    if (options.flags & kSessionSavedGame) {
        // The name becomes part of a path.
        if (!plat::isPlainFileName(options.name, sizeof options.name - 1)) {
            writeLog(gAppWindow, "Saved game refused (not a plain file name): %s\n", options.name);
            return E_FAIL;
        }
        return loadMultiplayerSave(world, options.name);
    }

    world.allocateForMap();
    const HRESULT loaded = loadScenario(world, options.name, 1, true, app.gameType, options.source);
    if (app.mode == kAppMapEditor) {
        if (succeeded(loaded))
            validateWorldAtStart(world, false, gGameOptions);
        world.setup.head.ruleFlags &= ~kRuleFogOfWar;
    }
    mergeRegionGroups(world);
    if (!world.networkSession) {
        const Region* region = world.findRegionById(world.setup.head.defaultregion);
        if (region && region->index != 0)
            world.state.localRegion = region->index;
    }
    return loaded;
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

    if (world.networkSession && gNetStage.sessionActive) {
        // The peers take the set-up, then the name of the game, then the order to load it.
        gNetStage.sendTo(&world.setup.head, 0, false, 0, nullptr);
        gNetStage.sendTo(&options, 0, false, 0, nullptr);
        SysCommand command;
        initSysCommandHeader(world, command, kSysNewGameSetup);
        sendSystemCommand(command, {}, 0);
    }
    options.flags |= kSessionApplied | kSessionStarted;
    return result;
}

RegionModifiers& regionModifiers(int region)
{
    static RegionModifiers table[256];
    static const bool filled = [] {
        for (RegionModifiers& m : table) {
            for (int p = 0; p < 11; ++p)
                m.production[p] = m.capacity[p] = 1.0f;
            m.extraProduction = m.extraPrice = m.urban = m.construction = m.material = 1.0f;
        }
        return true;
    }();
    (void)filled;
    return table[region & 255];
}

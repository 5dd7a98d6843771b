// Filling, resetting and applying the game set-up and the session options.
#include "world/game_setup.h"
#include <cstring>
#include <random>
#include "core/app_window.h"
#include "core/log.h"
#include "core/record_text.h"
#include "world/world.h"
#include "world/region.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "world/game_options.h"

namespace {
// Set-up values come from the run-time generator, seeded once from the tick count. The
// host draws them and the peers receive its head, so they never steer a peer's world.
uint32_t setupRandom()
{
    // The generator is built on the first call, so the seed is the tick count at the first set-up
    // filled, not at program start.
    static std::minstd_rand generator(plat::tickCount());
    // minstd_rand yields 1 to 2147483646, so a drawn identifier is never 0.
    return uint32_t(generator());
}
} // namespace

void initGameSetup(GameSetup& setup, const GameOptions& options, bool networkSession)
{
    GameSetupHead& h = setup.head;
    // Head fields not assigned below, such as startyear, gamelength and ruleFlags2, end up 0
    // whatever they held before. The text handles and dates outside the head are untouched.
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
    // 0x00B2B081 includes bit 0x1, kRuleFogOfWar, so a default game takes its sight levels from
    // the sensor map once that is built.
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
    // The texts must be freed before the zero-fill below, which would wipe the handles and leave
    // the texts unreachable. The record must therefore already hold valid handles, not raw memory.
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

RegionModifiers& regionModifiers(int region)
{
    static RegionModifiers table[256];
    // The initialiser of this static runs only on the first call, so factors changed later through
    // the returned reference stay changed.
    static const bool filled = [] {
        for (RegionModifiers& m : table) {
            for (int p = 0; p < 11; ++p)
                m.production[p] = m.capacity[p] = 1.0f;
            m.extraProduction = m.extraPrice = m.urban = m.construction = m.material = 1.0f;
        }
        return true;
    }();
    (void)filled;
    // The mask keeps the index inside the table: 256 gives entry 0 and -1 gives entry 255.
    return table[region & 255];
}

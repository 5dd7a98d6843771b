// Loading and starting a game.
#include "core/session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "ai/ai_thread.h"
#include "core/app_window.h"
#include "core/dataload.h"
#include "core/game_setup.h"
#include "core/log.h"
#include "core/saved_game.h"
#include "core/session_files.h"
#include "core/scenario.h"
#include "core/session_stop.h"
#include "core/settings.h"
#include "core/setup_random.h"
#include "core/startup.h"
#include "core/text_format.h"
#include "core/unit_record.h"
#include "core/world_validation.h"
#include "core/world.h"
#include "display/display.h"
#include "mapview/imagery_loader.h"
#include "military/unit_schedule.h"
#include "military/unit_spawn.h"
#include "nation/capital_check.h"
#include "nation/daily_update.h"
#include "nation/hex_maps.h"
#include "nation/hex_pass.h"
#include "nation/scenario_events.h"
#include "nation/sim_thread.h"
#include "nation/loans.h"
#include "nation/region.h"
#include "nation/region_ops.h"
#include "platform/floatmode.h"
#include "screens/game_app.h"
#include "sound/sound_system.h"

namespace {

// Turns a loaded scenario or saved game into a running session. loadAndStartGame is the main path:
// it loads the world, merges region groups, validates, calls startGameSession and, for a fresh
// scenario, runs the pre-start day before entering the game. startGameSession applies the set-up
// rules to regions and units, then starts the threads, the log and the music. The steps share the
// World and GameApp objects, and their order matters because later ones read region statuses,
// capitals and rule flags left by earlier ones.
constexpr int kCommandUnitType = 6001;
constexpr uint32_t kRegionCommandUnitSpawned = 0x2;
constexpr size_t kMaxPathLength = 259;

// True for every status other than these two, not just human and computer, so code that needs a
// player tests for those as well.
bool liveStatus(uint32_t status) { return status != kRegionEmpty && status != kRegionEliminated; }

// Both borders belong to the middle: -0.4 and 0.4 give 1, -0.5 gives 0 and 0.5 gives 2.
uint8_t rulingPartyFor(float politic) {
    if (politic < -0.4f) return 0;
    if (politic <= 0.4f) return 1;
    return 2;
}

float clampf(float value, float low, float high) { return std::min(std::max(value, low), high); }

// A name that becomes part of a file name: separators, "..", control characters and
// characters the file system treats specially become '_'; the result is bounded.
void plainNamePart(const char* text, char* out, size_t size) {
    // The size must be at least 1, as the terminator is written even for null or empty text. Bytes
    // from 0x80 up pass unchanged, so names outside ASCII keep their bytes, though a long one may
    // be cut inside a character.
    size_t n = 0;
    for (const char* p = text ? text : ""; *p != '\0' && n + 1 < size; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool unsafe = c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
                            c == '"' || c == '<' || c == '>' || c == '|';
        out[n++] = unsafe ? '_' : static_cast<char>(c);
    }
    out[n] = '\0';
    // ".." anywhere (and a lone ".") would step out of the folder.
    for (size_t i = 0; i + 1 < n; ++i)
        if (out[i] == '.' && out[i + 1] == '.') out[i] = '_';
    if (n == 1 && out[0] == '.') out[0] = '_';
}

// Applies the set-up's funds, resources, difficulty and stance rules to the live regions.
void applySetupToRegions(World& world) {
    const GameSetupHead& setup = world.setup.head;
    const int highest = static_cast<int>(world.state.highestRegionIndex);
    // Difficulty 0 gives 0.2, 2 gives 0 and 4 gives -0.2. The same number is added to human
    // ratings and subtracted from computer ratings, so above 2 the effect turns round.
    const float d = 0.2f - 0.1f * static_cast<float>(setup.difficulty[0]);
    static const float kResourceFactor[5] = {0.2f, 0.5f, 1.0f, 2.0f, 4.0f};
    for (int i = 1; i <= highest; ++i) {
        Region* r = world.region(i);
        if (r == nullptr || !liveStatus(r->status)) continue;
        if (setup.initialfunds == 1) r->treasury *= 0.5f;
        if (setup.initialfunds == 3) r->treasury *= 4.0f;
        if (setup.ruleFlags2 & kRule2DebtFree) {
            r->nationaldebtgdp = 0.0f;
            r->loanDebt = 0.0f;
        }
        // The test keeps the index inside the five factors; a larger setting leaves the stocks
        // alone. Product 7 is not scaled at any setting.
        if (setup.resources <= 4) {
            for (int p = 0; p < kProductCount; ++p)
                if (p != 7) r->products[p].stock *= kResourceFactor[setup.resources];
        }
        if (r->status == kRegionHuman) {
            r->diplomaticRating = clampf(r->diplomaticRating + d, 0.0f, 1.0f);
            r->treatyintegrity = clampf(r->treatyintegrity + d, 0.0f, 1.0f);
            r->domsubsidyrating = clampf(r->domsubsidyrating + d, 0.0f, 1.0f);
            r->worldintegrity = clampf(r->worldintegrity + d, 0.0f, 1.0f);
            continue;
        }
        if (r->status != kRegionComputer) continue;
        r->domsubsidyrating = clampf(r->domsubsidyrating - d, 0.0f, 1.0f);
        r->worldintegrity = clampf(r->worldintegrity - d, 0.0f, 1.0f);
        int stance = setup.aistance;
        // Stance 4 draws one of 0 to 3 per region from values in the world, so equal inputs give
        // an equal result. A popminreserve of 5, a randomId of 10 and region 3 give 18 & 3 = 2.
        if (stance == 4)
            stance = (plat::floatToInt(std::round(r->popminreserve)) + static_cast<int>(setup.randomId) + i) & 3;
        float a = 0.0f, b = 0.0f, c = 0.0f;
        if (stance == 1) { a = -0.3f; b = 0.5f; c = 0.5f; }
        if (stance == 2) { a = -0.3f; b = 0.1f; c = 0.1f; }
        if (stance == 3) { a = 0.25f; b = -0.2f; c = -0.2f; }
        // Hot relations overrides the set-up's own effect with 4, which gives a factor of 0.75 * 4
        // + 0.25 = 3.25 and turns stance 1's -0.3 into -0.975. Effect 1 gives exactly 1, the same
        // as skipping the scaling at 0.
        const int effect = (setup.ruleFlags & kRuleHotRelations) ? 4 : setup.relationseffect;
        if (effect != 0) {
            const float m = 0.75f * static_cast<float>(effect) + 0.25f;
            a *= m;
            b *= m;
            c *= m;
        }
        // Starts at 0, unlike the outer loop, so region 0 is included if a human or computer plays
        // it. Only this region's view of the other is changed; the opposite direction is set when
        // the outer loop reaches a computer-run other.
        for (int j = 0; j <= highest; ++j) {
            const Region* other = world.region(j);
            if (j == i || other == nullptr || (other->status != kRegionHuman && other->status != kRegionComputer))
                continue;
            float first = r->regard[j] + a;
            if (other->status == kRegionHuman) first -= d;
            r->regard[j] = clampf(first, 0.0f, 1.0f);
            r->trust[j] = clampf(r->trust[j] + b, -1.0f, 1.0f);
            r->grievance[j] = clampf(r->grievance[j] + c, -1.0f, 1.0f);
        }
    }
}

// The units that setup rules take off the map.
void applyUnitRules(World& world) {
    const GameSetupHead& setup = world.setup.head;
    const bool noUnits = (setup.ruleFlags2 & kRule2NoUnits) != 0;
    const bool wmd = (setup.ruleFlags & kRuleWmdUse) != 0;
    // Without the rule, matching unit types are flagged in the type table and units that already
    // exist are marked in the loop below. The unit type index is checked first because it is used
    // to reach into that table.
    if (!wmd) {
        for (UnitType& type : world.unitTypes)
            if ((type.flags & 0x2) && (type.flags2 & 0x70000)) type.flags2 |= 0x1000000;
    }
    for (CLListItem* item = world.units.first; item != nullptr; item = item->next) {
        CUnitList* unit = static_cast<CUnitList*>(item);
        if (noUnits && !(unit->stateFlags & kUnitPlaced)) unit->stateFlags |= kUnitRemoved;
        if (!wmd && (unit->stateFlags & kUnitTypeFlag800) && unit->unitType >= 0 &&
            static_cast<size_t>(unit->unitType) < world.unitTypes.size() &&
            (world.unitTypes[unit->unitType].flags2 & 0x70000))
            unit->stateFlags |= kUnitRemoved;
    }
}

// The session log's name and header lines.
void openSessionLog(World& world) {
    AppWindow& app = gAppWindow;
    if ((gGameOptions.flags3 & optFlags3::outlogdef) == 0) return;
    const Region* local = world.region(static_cast<int>(world.state.localRegion));
    char ruler[64] = "";
    char name[64] = "";
    // Without a local region both names stay empty and the file is called LOG--.log.
    if (local != nullptr) {
        plainNamePart(local->leaderName(), ruler, sizeof ruler);
        plainNamePart(local->displayName(), name, sizeof name);
    }
    // The save-game folder is the player's own setting and may hold separators.
    char file[kMaxPathLength + 1];
    safeFormat(file, sizeof file, "%sLOG-%s-%s.log", {gRegistrySettings.saveGamePath.c_str(), ruler, name});
    // The old log is closed before its name is overwritten. The copy takes the whole 260-byte
    // buffer, so logFileName must be at least that large.
    closeLogFile(app);
    std::memcpy(app.logFileName, file, sizeof file);
    app.logStartFresh = 1;
    app.logEnabled = 1;
    writeLog(app, "Log On.  DK Version %d.%d.%d \n", 6, 5, 2);
    writeLog(app, "Current Player %d (%s)\n", static_cast<int>(world.state.localRegion), name);
    // Two single-precision products are logged beside the floating-point control word, so logs
    // from two machines can be compared for differing float results.
    const float a = 1.2683332f * 111.1f;
    const float b = 40.586662f * 443.05508f;
    writeLog(app, "_controlfp %X : Float Tests %f, %f\n", plat::floatModeWord(), static_cast<double>(a),
             static_cast<double>(b));
}

// The session threads: they start blocked on their run events.
HRESULT startSessionThreads(World& world, GameApp& app) {
    HRESULT result = S_OK;
    // Assigning new events destroys those of an earlier session, so its threads must have ended
    // before this runs. The simulation context holds references to both events and the imagery
    // thread uses simQuit too, so they must outlive these threads.
    app.simQuit = std::make_unique<plat::Event>(true, false);
    app.simRun = std::make_unique<plat::Event>(true, false);
    app.simThread = std::make_unique<plat::Thread>();
    // The context lives with the thread's procedure.
    auto context = std::make_shared<SimulationContext>(
        SimulationContext{world, gGameOptions, gRegistrySettings, gAppWindow, *app.simQuit, *app.simRun});
    context->autosaveCountdown = gGameOptions.autosaveturns;
    // The lambda holds its own share of the context, which therefore survives this function's
    // return. A failed start is remembered in result, but the remaining threads are still started.
    if (!app.simThread->start([context] { return simulationThreadProc(*context); })) {
        debugTrace("The simulation thread could not be started\n");
        app.simThread.reset();
        result = E_FAIL;
    }
    app.imageryThread = std::make_unique<plat::Thread>();
    plat::Event* quit = app.simQuit.get();
    if (!app.imageryThread->start([quit] { return imageryLoaderThreadProc(*quit); })) app.imageryThread.reset();
    app.aiStop = std::make_unique<plat::Event>(true, false);
    app.aiRun = std::make_unique<plat::Event>(true, false);
    const int local = static_cast<int>(world.state.localRegion);
    // Region indices double as slots of aiThreads, so the upper end is cut to the last slot.
    const int highest = std::min(static_cast<int>(world.state.highestRegionIndex), kAiThreadSlots - 1);
    auto startAi = [&app](int index) {
        auto thread = std::make_unique<plat::Thread>();
        if (thread->start([&app, index] { return aiThreadProc(app, index); }))
            app.aiThreads[index] = std::move(thread);
        else
            debugTrace("The computer player of region %d could not be started\n", index);
    };
    // In a network game the loop runs only for game type 2, and there it leaves out regions whose
    // player slot is held by a person. A playerSlot outside the table counts as no person.
    if (app.networkActive == 0 || app.gameType == 2) {
        for (int i = 0; i <= highest; ++i) {
            const Region* r = world.region(i);
            if (r == nullptr || r->status == kRegionEmpty || i == local) continue;
            if (app.networkActive != 0) {
                const uint32_t slot = r->playerSlot;
                if (slot < kPlayerSlotCount && world.playerSlots[slot].state == kSlotPerson) continue;
            }
            startAi(i);
        }
    }
    // The loop passes over the local region, so it gets its thread here, in every kind of game.
    // The test for an existing thread keeps a running one from being replaced.
    if (local >= 0 && local < kAiThreadSlots && !app.aiThreads[local]) startAi(local);
    return result;
}

} // namespace

// Three kinds of start meet here. A fresh scenario has both flags false and runs every block; a
// scenario from its cached copy is resumed but not fromSave, so it skips the first-day work yet
// still gets the set-up rules; a saved game has both true and skips both, since applying the rules
// again would, for example, halve its treasuries a second time.
HRESULT startGameSession(World& world, GameApp& app, bool resumed, bool fromSave) {
    gGameOptions.setDefaults();
    // The loader writes options through this pointer, so it is set before the options file is
    // opened. The defaults come first so that options missing from the file have a value.
    gLoaderTargets.options = &gGameOptions;
    openDataFile(".INI", gRegistrySettings.optionsFile.c_str(), false, nullptr, kSecOptions);
    WorldState& state = world.state;
    GameSetupHead& setup = world.setup.head;
    rebuildUnitSchedules(world);
    if (state.shiftRegister == 0) state.shiftRegister = 1;
    state.commandLead = setup.commandLead;
    state.gameType = static_cast<int32_t>(setup.gameType);
    state.gameState = setup.turnType;
    const int highest = static_cast<int>(state.highestRegionIndex);

    if (!resumed) {
        if (Region* world0 = world.region(0)) world0->loyalty = 1.0f;
        state.hexQuota = world.header.hexCount / 240 + 1;
        state.dayCount = 1;
        runDueScenarioEvents(world, 0);
        state.minuteCounter += 1;
        // 1439 is the last minute of a 1440-minute day.
        state.minuteOfDay = 1439;
        world.setCursorHex(0, 0);
        for (int i = 1; i <= highest; ++i) {
            Region* r = world.region(i);
            if (r == nullptr) continue;
            if (r->status == kRegionEliminated) {
                // Units are released while the region still exists as eliminated; then it becomes
                // empty, so the later loops and the thread start pass over it.
                regionUnitsRelease(world, *r, 1);
                r->status = kRegionEmpty;
            }
            r->rulingParty = rulingPartyFor(r->politic);
            if (liveStatus(r->status)) initLeaderTable(world, *r);
        }
    }

    if (!fromSave) {
        const bool network = app.networkActive != 0;
        // Every peer draws the same party names: the generator is seeded from the set-up.
        SetupRandom random(setup.randomId);
        for (int i = 1; i <= highest; ++i) {
            Region* r = world.region(i);
            if (r == nullptr || !liveStatus(r->status)) continue;
            if (!network) initLeaderTable(world, *r);
            // Each live region takes three draws in index order. Peers agree only if they hold the
            // same live regions and nothing else draws from this generator in between.
            for (int party = 1; party <= 3; ++party) r->partyNameChoice[party] = static_cast<uint8_t>(random.next() % 5);
            if (r->status == kRegionHuman) r->leader = 0;
        }
        state.hoverX = state.hoverY = 0;
        state.hoverIndex = 0;
        world.hoverHex = nullptr;
        if (setup.ruleFlags2 & kRule2DebtFree) {
            // The list is emptied and the lookup caches are dropped under one lock, so code that
            // takes loansLock cannot see one without the other.
            const plat::Lock hold(world.loansLock);
            clearList(world.loans);
            world.clearLookupCaches();
        }
        applySetupToRegions(world);
        applyUnitRules(world);
        for (int i = 1; i <= highest; ++i) {
            Region* r = world.region(i);
            if (r == nullptr || (r->status != kRegionHuman && r->status != kRegionComputer)) continue;
            // A command unit is placed if the scenario asks for it or victory condition 2 is
            // chosen. Capital 0,0 means there is none. The spawned flag is stored with the region,
            // so a world that already has its unit does not get a second one. This comes after
            // applyUnitRules, whose pass would otherwise cover the new units too.
            const bool wanted = (r->scenarioFlags & kRegionSpawnCommandUnit) || world.setup.head.svictorycond == 2;
            const bool hasCapital = r->simulated.capitalx != 0 || r->simulated.capitaly != 0;
            if (!wanted || (r->scenarioFlags & kRegionCommandUnitSpawned) || !hasCapital) continue;
            spawnUnits(world, i, kCommandUnitType, 1, packHex(r->simulated.capitalx, r->simulated.capitaly), 0, 0,
                       nullptr, 0);
            r->scenarioFlags |= kRegionCommandUnitSpawned;
        }
    }

    if (!fromSave) runDueScenarioEvents(world, 1);
    if (world.cursorHex == nullptr) world.setCursorHex(0, 0);
    setup.ruleFlags &= ~kRuleConsoleCodes;
    for (CLListItem* item = world.units.first; item != nullptr; item = item->next)
        static_cast<CUnitList*>(item)->stateFlags2 &= ~1u;
    app.viewValues[0] = 8;
    app.viewValues[1] = 2;
    app.viewValues[2] = 1;
    app.viewValues[3] = 1;
    loadGameTextures();
    setWindowTimer(kShellTimerId, kShellTimerMs);
    // A thread that failed to start does not stop the set-up; the log, and the music outside the
    // map editor, still start, and the failure is returned at the end.
    const HRESULT result = startSessionThreads(world, app);
    openSessionLog(world);
    if (!app.mapEditor) {
        closeMusicStream();
        const Region* local = world.region(static_cast<int>(state.localRegion));
        char path[64];
        // Track 7 gives 07.mp3; without a local region the number is 0.
        std::snprintf(path, sizeof path, "Sounds\\Music\\%02d.mp3", local ? local->musictrack : 0);
        playMusicLoop(path);
    }
    return result;
}

namespace {

// The hex distance the key-hex choice measures from the capital.
int keyHexDistance(const World& world, int ux, int uy, int cx, int cy) {
    int dx = std::abs(ux - cx);
    const int width = world.header.width;
    // On a map that wraps, the shorter way round counts: at width 100, columns 2 and 97 are 95
    // apart directly but 5 across the edge.
    if ((world.header.flags & kMapWrapsEastWest) && dx > width / 2) dx = width - dx;
    float dy = static_cast<float>(std::abs(uy - cy));
    // Columns of different parity are shifted by half a hex, so the row difference is corrected
    // first. From 0,0 to 1,1, dy goes from 1 to 0.5 and, as the even column lies above, to 1.5;
    // the result is 1 + (1.5 - 0.5) = 2. From 0,1 to 1,1 it is 1.
    if (((ux + cx) & 1) != 0) {
        dy = std::fabs(dy - 0.5f);
        const bool evenColumn = (ux & 1) == 0;
        if ((evenColumn && uy < cy) || (!evenColumn && uy > cy)) dy += 1.0f;
    }
    const float fdx = static_cast<float>(dx);
    // Each column crossed also covers half a row, so only the rows left over after dx / 2 add to
    // the distance.
    return plat::floatToInt(fdx + std::max(0.0f, dy - fdx / 2.0f));
}

// The key-hex kind of a unit type that can hold a key hex, else -1.
int keyHexKind(const UnitType& type) {
    if ((type.flags & 0x10) == 0 || type.col93to102[1] != 0) return -1;
    // The order decides: a type with both this flag and 0x100 is kind 2 and is not considered for
    // kind 1.
    if (type.flags & 0x8) return 2;
    if (type.flags2 & 0x100) return 1;
    return 0;
}

} // namespace

// Fills only slots that are still 0, so key hexes already set are kept and a second call is
// harmless to them. For each region and kind it scans the whole unit list for the nearest suitable
// unit to the capital.
void chooseKeyHexes(World& world) {
    const int highest = static_cast<int>(world.state.highestRegionIndex);
    for (int i = 0; i <= highest; ++i) {
        Region* r = world.region(i);
        if (r == nullptr || !liveStatus(r->status)) continue;
        const int cx = r->simulated.capitalx;
        const int cy = r->simulated.capitaly;
        const bool hasCapital = cx != 0 || cy != 0;
        for (int kind = 0; kind < 3; ++kind) {
            if (r->keyHexes[kind] != 0) continue;
            uint32_t chosen = 0;
            int best = 0;
            bool found = false;
            for (CLListItem* item = world.units.first; item != nullptr; item = item->next) {
                const CUnitList* unit = static_cast<const CUnitList*>(item);
                if (!(unit->stateFlags & kUnitPlaced) || (unit->stateFlags & kUnitRemoved) ||
                    (unit->stateFlags & kUnitPending) || (unit->simOrder.words[15] & 1) || unit->owner != i)
                    continue;
                if (unit->unitType <= 0 || static_cast<size_t>(unit->unitType) >= world.unitTypes.size()) continue;
                if (keyHexKind(world.unitTypes[unit->unitType]) != kind) continue;
                // With no capital there is nothing to measure from, so the first matching unit in
                // list order is taken.
                if (!hasCapital) {
                    chosen = unit->position;
                    found = true;
                    break;
                }
                const int d = keyHexDistance(world, packedHexX(unit->position), packedHexY(unit->position), cx, cy);
                // The strict comparison lets the earlier unit win a tie, which makes the choice
                // depend on the order of the unit list.
                if (!found || d < best) {
                    best = d;
                    chosen = unit->position;
                    found = true;
                }
            }
            // Only kind 0 falls back to the capital's hex. Kinds 1 and 2 stay 0 and are tried
            // again at the next call.
            if (!found && kind == 0) chosen = packHex(cx, cy);
            r->keyHexes[kind] = chosen;
        }
    }
}

namespace {

// Guards against a group that lists itself through other members.
std::vector<uint8_t> gMergeInProgress;

int slotOfRegion(World& world, const Region* region) {
    for (int s = 0; s < world.regionSlotCount(); ++s)
        if (world.regionInSlot(s) == region) return s;
    return -1;
}

} // namespace

// Works depth first: if 5 lists 8 and 8 lists 9, then 9 is absorbed into 8 before 8 is absorbed
// into 5. An id whose merge is under way returns at once, which ends the recursion.
void mergeRegionInto(World& world, int id) {
    if (id < 0 || id >= kRegionIds) return;
    // Sized on first use only; a nested call finds the right size and leaves the marks of its
    // callers in place.
    if (gMergeInProgress.size() != static_cast<size_t>(kRegionIds)) gMergeInProgress.assign(kRegionIds, 0);
    Region* target = world.findRegionById(id);
    if (target == nullptr || gMergeInProgress[id] != 0) return;
    gMergeInProgress[id] = 1;
    const int slot = slotOfRegion(world, target);
    for (uint16_t& member : target->groupMembers) {
        const int memberId = member;
        if (memberId == 0 || memberId == id) continue;
        mergeRegionInto(world, memberId);
        Region* source = world.findRegionById(memberId);
        // The source is looked up after the nested merge, and a member id that already leads to
        // the target must not make the region absorb itself.
        if (source != nullptr && source != target) absorbRegion(world, *target, *source);
        if (slot >= 0) world.pointRegionId(memberId, slot);
        // Clearing the entry keeps a later call from merging the same member again.
        member = 0;
    }
    gMergeInProgress[id] = 0;
}

void mergeRegionGroups(World& world) {
    for (int id = 0; id < kRegionIds; ++id) {
        Region* r = world.findRegionById(id);
        if (r == nullptr) continue;
        bool hasMembers = false;
        // A region that lists only zeros or itself has nothing to merge.
        for (const uint16_t member : r->groupMembers) hasMembers = hasMembers || (member != 0 && member != id);
        if (hasMembers) mergeRegionInto(world, id);
    }
    world.rebuildRegionIndex();
}

void runPreStartDay(World& world) {
    const int highest = static_cast<int>(world.state.highestRegionIndex);
    // Fog is switched off for the whole day's calculation and put back at the end. Only the masked
    // bit is remembered, so the final OR cannot turn on fog that was off.
    const uint32_t fog = world.setup.head.ruleFlags & kRuleFogOfWar;
    world.setup.head.ruleFlags &= ~kRuleFogOfWar;
    computeSupplyLevels(world, 1);
    dailyHexPass(world.state);
    for (int i = 0; i <= highest; ++i) {
        Region* r = world.region(i);
        if (r == nullptr || !liveStatus(r->status)) continue;
        // The reserve pool is taken out of the reference population: 1000000 with a pool of 50000
        // leaves 950000 civilians. It is set before the daily update runs.
        r->civilianPopulation = r->refpopulation - r->reservePool;
        r->civilianReserve = r->reservePool;
        r->dailyClearedValue = 0;
    }
    hexSpreadPass(world);
    computeSupplyLevels(world, 0);
    createInitialLoans(world);
    runDailyUpdate(world);
    endOfTurn(world, gAppWindow);
    world.setup.head.ruleFlags |= fog;
    // Built only once the fog flag is back, and not at all in a game without fog.
    if (fog) buildLineOfSightMap(world);
    chooseKeyHexes(world);
}

HRESULT loadAndStartGame(World& world, const char* folder) {
    GameApp& app = gGameApp;
    app.loading = 1;
    SessionOptions& options = world.sessionOptions;
    // The name is used as a C string below, so a terminator is forced into its last place.
    options.name[sizeof options.name - 1] = '\0';
    bool resumed = false;
    const bool savedGame = (options.flags & kSessionSavedGame) != 0;
    if (savedGame) {
        // Nothing of an earlier game may reach this one.
        releaseGameTables(world);
        if (failed(loadSavedGame(world, options.name, folder, 0))) {
            endGameAndRestart(world, app, false);
            return E_FAIL;
        }
        resumed = true;
    } else {
        // Remembered across the release and loading of the world and put back afterwards, so the
        // player's choice of region wins over whatever the load leaves there.
        const uint32_t localRegion = world.state.localRegion;
        world.setup.campaignFlags &= ~kCampaignCachedCopy;
        // Nothing of an earlier game may reach this one.
        releaseGameTables(world);
        world.allocateForMap();
        HRESULT loaded = loadScenario(world, options.name, 4, false, app.gameType, app.scenarioSource);
        if (succeeded(loaded) && app.mapEditor) {
            validateWorldAtStart(world, false, gGameOptions);
            world.setup.head.ruleFlags &= ~kRuleFogOfWar;
        }
        if (succeeded(loaded) && (world.hexes.empty() || world.region(0) == nullptr)) {
            // The scenario has no cached copy yet: load it whole and write the copy.
            releaseGameTables(world);
            world.allocateForMap();
            loaded = loadScenario(world, options.name, 3, false, app.gameType, app.scenarioSource);
            world.setup.campaignFlags |= kCampaignCachedCopy;
        } else if (world.state.highestRegionIndex != 0) {
            // A world whose region tables are already finished came from the cached copy.
            resumed = true;
        }
        world.state.localRegion = localRegion;
        if (failed(loaded)) {
            endGameAndRestart(world, app, false);
            return E_FAIL;
        }
        world.setup.head.scenarioSource = app.scenarioSource;
    }
    if (resumed)
        world.setup.head.ruleFlags |= kRuleLoadedFromSave;
    else
        world.setup.head.ruleFlags &= ~kRuleLoadedFromSave;
    openDataFile(".CSV", "LocalText", true);
    if (!resumed) mergeRegionGroups(world);
    validateWorldAtStart(world, !resumed, gGameOptions);
    HRESULT started = S_OK;
    // A world whose daily-update flag is already set does not get a new session start, and started
    // stays S_OK.
    if ((world.state.dayFlags & kDayFlagDailyUpdate) == 0) started = startGameSession(world, app, resumed, savedGame);
    if (!resumed) runPreStartDay(world);
    // This pass only produces the cached copy: a scenario named Europe is saved as CACHED -
    // Europe, the game is ended and the function returns without reaching enterGame. The flag is
    // cleared before saving.
    if (world.setup.campaignFlags & kCampaignCachedCopy) {
        world.setup.campaignFlags &= ~kCampaignCachedCopy;
        char cached[128];
        safeFormat(cached, sizeof cached, "CACHED - %s", {options.name});
        saveSessionAs(cached);
        endGameAndRestart(world, app, false);
        return started;
    }
    app.loading = 0;
    enterGame(world, app, resumed);
    app.requestRefresh();
    return started;
}

// Mode and shell stage are set first, so whatever startOfGameSetup calls already sees a running
// game.
void enterGame(World& world, GameApp& app, bool resumed) {
    app.mode = kAppGameRunning;
    gAppWindow.shellStage = 1;
    startOfGameSetup(world, gGameOptions);
    (void)resumed;
}

// Takes the fresh-scenario path with region 0 as the local one, so first-day work and set-up rules
// run here as well. It does not set app.mapEditor; that must be done beforehand, or
// startGameSession starts the music.
void startMapEditorSession(World& world, GameApp& app) {
    world.setup.head.ruleFlags &= ~kRuleFogOfWar;
    world.state.localRegion = 0;
    startGameSession(world, app, false, false);
}

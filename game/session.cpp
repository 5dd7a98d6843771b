// Loading and starting a game.
#include "game/session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>
#include <string>
#include <string_view>

#include "ai/ai_thread.h"
#include "core/app_window.h"
#include "core/calendar.h"
#include "core/text_chars.h"
#include "core/schema.h"
#include "world/commands.h"
#include "world/dataload.h"
#include "world/game_setup.h"
#include "core/log.h"
#include "world/saved_game.h"
#include "world/session_files.h"
#include "world/scenario.h"
#include "game/session_stop.h"
#include "world/settings.h"
#include "world/setup_random.h"
#include "world/localized_texts.h"
#include "game/sys_commands.h"
#include "game/startup.h"
#include "core/text_format.h"
#include "world/unit_record.h"
#include "world/user_files.h"
#include "sim/world_validation.h"
#include "world/world.h"
#include "world/world_market.h"
#include "display/display.h"
#include "display/popups.h"
#include "display/imagery_tiles.h"
#include "net/chat.h"
#include "net/game_messages.h"
#include "net/net_stage.h"
#include "world/peer_session.h"
#include "world/player_slots.h"
#include "military/spotting.h"
#include "military/unit_schedule.h"
#include "military/unit_spawn.h"
#include "nation/capital_check.h"
#include "sim/daily_update.h"
#include "game/editor_hooks.h"
#include "game/game_start.h"
#include "game/network_resume.h"
#include "nation/hex_maps.h"
#include "nation/hex_pass.h"
#include "nation/scenario_events.h"
#include "sim/sim_thread.h"
#include "world/loans.h"
#include "world/people.h"
#include "world/region.h"
#include "nation/region_commands.h"
#include "nation/region_ops.h"
#include "nation/relations.h"
#include "platform/files.h"
#include "platform/floatmode.h"
#include "screens/game_app.h"
#include "screens/screen_state.h"
#include "screens/shell_screens.h"
#include "display/widget.h"
#include "display/panel.h"
#include "game/game_files.h"
#include "sound/sound_cues.h"

namespace {

constexpr int kCommandUnitType = 6001;
constexpr uint32_t kRegionCommandUnitSpawned = 0x2;
constexpr size_t kMaxPathLength = 259;
constexpr uint8_t kGovTypes = 6;   // government types 0..5

bool liveStatus(uint32_t status) { return status != kRegionEmpty && status != kRegionEliminated; }

uint8_t rulingPartyFor(float politic) {
    if (politic < -0.4f) return 0;
    if (politic <= 0.4f) return 1;
    return 2;
}

float clampf(float value, float low, float high) { return std::min(std::max(value, low), high); }

// A name that becomes part of a file name: separators, "..", control characters and
// characters the file system treats specially become '_'; the result is bounded.
void plainNamePart(const char* text, char* out, size_t size) {
    if (size == 0) return;
    // Cut between characters: a name that does not fit keeps no half of a letter.
    const std::string_view name = text ? text : "";
    const size_t fits = wholeCharsWithin(name, size - 1);
    size_t n = 0;
    for (; n < fits; ++n) {
        const unsigned char c = static_cast<unsigned char>(name[n]);
        const bool unsafe = c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
                            c == '"' || c == '<' || c == '>' || c == '|';
        out[n] = unsafe ? '_' : static_cast<char>(c);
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
        if (stance == 4)
            stance = (plat::floatToInt(std::round(r->popminreserve)) + static_cast<int>(setup.randomId) + i) & 3;
        float a = 0.0f, b = 0.0f, c = 0.0f;
        if (stance == 1) { a = -0.3f; b = 0.5f; c = 0.5f; }
        if (stance == 2) { a = -0.3f; b = 0.1f; c = 0.1f; }
        if (stance == 3) { a = 0.25f; b = -0.2f; c = -0.2f; }
        const int effect = (setup.ruleFlags & kRuleHotRelations) ? 4 : setup.relationseffect;
        if (effect != 0) {
            const float m = 0.75f * static_cast<float>(effect) + 0.25f;
            a *= m;
            b *= m;
            c *= m;
        }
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

// Copies of the game on one machine that lead the same region each write a log of their own:
// the first takes the region's name, the others the same name numbered from 2.
constexpr int kSessionLogNames = 16;

// Why this run has no session log ("" while it has one, or none was asked for).
std::string gSessionLogProblem;
// What the start of the game left out of its scenario (sessionStartNote).
std::string gSessionStartNote;

// The local region's ruler and name, as the log's name and its first line give them. In a
// network game the ruler is the name in the region's row of the slot table, which the network
// thread changes under the world lock and the table's lock: the names are made under both
// (the simulation, which makes names in the same buffer, waits meanwhile).
struct LocalRegionNames {
    char ruler[64] = "";
    char name[64] = "";
};
LocalRegionNames localRegionNames(World& world) {
    LocalRegionNames names;
    const plat::Lock worldLock(world.worldLock);
    std::optional<plat::Lock> tableLock;
    if (plat::CriticalSection* table = peerSession().slotTableLock()) tableLock.emplace(*table);
    if (const Region* local = world.region(static_cast<int>(world.state.localRegion))) {
        plainNamePart(local->leaderName(), names.ruler, sizeof names.ruler);
        plainNamePart(local->displayName(), names.name, sizeof names.name);
    }
    return names;
}

// The names the session log of the local region may take, in the order they are tried:
// LOG-<ruler>-<region>.log in the saved-game folder, then LOG-<ruler>-<region>-2.log and on.
std::vector<std::string> sessionLogNames(World& world) {
    const LocalRegionNames local = localRegionNames(world);
    const char* const ruler = local.ruler;
    const char* const name = local.name;
    // The save-game folder is the player's own setting and may hold separators.
    const std::string folder = saveGameFolder();
    std::vector<std::string> names;
    for (int n = 1; n <= kSessionLogNames; ++n) {
        char file[kMaxPathLength + 1];
        if (n == 1)
            safeFormat(file, sizeof file, "%sLOG-%s-%s.log", {folder.c_str(), ruler, name});
        else
            safeFormat(file, sizeof file, "%sLOG-%s-%s-%d.log", {folder.c_str(), ruler, name, n});
        names.emplace_back(file);
    }
    return names;
}

// The log's line naming the player it is written for.
void logCurrentPlayer(World& world) {
    const LocalRegionNames local = localRegionNames(world);
    writeLog(gAppWindow, "Current Player %d (%s)\n", static_cast<int>(world.state.localRegion), local.name);
}

// The session log's name and header lines. A log that cannot be opened is told, with why,
// in place of its path.
void openSessionLog(World& world) {
    AppWindow& app = gAppWindow;
    gSessionLogProblem.clear();
    if ((gGameOptions.flags3 & optFlags3::outlogdef) == 0) return;
    const std::vector<std::string> names = sessionLogNames(world);
    makePersonalFolder(saveGameFolder());
    std::string why;
    if (!startSessionLogFile(app, names, why)) {
        app.logEnabled = 0;
        gSessionLogProblem = names.front() + " cannot be written (" + why + ")";
        noticeFile("no session log", gSessionLogProblem);
        return;
    }
    app.logEnabled = 1;
    writeLog(app, "Log On.  DK Version %d.%d.%d \n", 6, 5, 2);
    logCurrentPlayer(world);
    const float a = 1.2683332f * 111.1f;
    const float b = 40.586662f * 443.05508f;
    writeLog(app, "_controlfp %X : Float Tests %f, %f\n", plat::floatModeWord(), static_cast<double>(a),
             static_cast<double>(b));
    noticeFile("session log", app.logFileName);
}

// The largest range of the spotting table, through the range curve of the world state.
float longestSpottingRange(const World& world) {
    float m = 0.0f;
    for (const SpottingRecord& row : gSpotting) m = std::max(m, row.spotRange);
    if ((world.setup.head.ruleFlags & kRuleNoRangeMult) == 0 && m < 200.0f) {
        const float a = world.state.spotCurveA;
        m = m * (a - 0.005f * m * (a - 1.0f)) + world.state.spotCurveB;
    }
    return m;
}

// The clock of a game that is not resumed from a saved game: start and victory dates, the
// detection radius, the first elections and the victory hex.
void applySessionDates(World& world) {
    WorldState& state = world.state;
    GameSetup& setup = world.setup;
    if ((setup.head.ruleFlags & kRuleKeepDates) == 0) {
        if (setup.startDayNumber != 0) {
            // The second day field moves with the current day, but only once it holds a day:
            // shifting a 0 would store "start date minus the local clock's today", which makes
            // the world depend on the date and time zone of the machine that starts it.
            if (state.secondDay != 0) state.secondDay += setup.startDayNumber - state.currentDay;
            state.currentDay = setup.startDayNumber;
        }
        state.victoryDay = setup.victoryDayNumber;
        if (state.victoryDay == 0 && setup.head.svictorycond > 2) {
            if (setup.head.gamelength == 0) setup.head.gamelength = 12;
            if (setup.head.gamelength != 255) {
                GameDate date{};
                makeDate(date, state.currentDay);
                addMonths(date, setup.head.gamelength);
                state.victoryDay = date.dayNumber;
            }
        }
    } else {
        rebaseSessionClock(world, gSessionCarry);
        rebuildUnitSchedules(world);
    }
    const float hexSize = world.header.mapScaleF;
    // A map without a hex size searches only the unit's own neighbourhood.
    state.detectionRadius =
        hexSize > 0.0f ? plat::floatToInt(1.5f * longestSpottingRange(world) / hexSize) + 1 : 1;

    state.startDay = state.currentDay;
    GameDate fourYears{};
    makeDate(fourYears, state.currentDay);
    addMonths(fourYears, 48);
    const int highest = static_cast<int>(state.highestRegionIndex);
    for (int i = 1; i <= highest; ++i) {
        Region* r = world.region(i);
        if (r != nullptr && r->nextElectionDay <= state.startDay)
            r->nextElectionDay = fourYears.dayNumber + 2u * static_cast<uint32_t>(i);
    }
    if (setup.head.svictorycond == 1) setup.head.ruleFlags |= kRuleNoCapitalMove;

    int x = setup.victoryHexX;
    const int y = setup.victoryHexY;
    const int width = world.header.width;
    if ((world.header.flags & kMapWrapsEastWest) && width > 0) x = ((x % width) + width) % width;
    const bool valid = x >= 0 && x < width && y >= 0 && y < world.header.height;
    state.victoryHexX = static_cast<int16_t>(valid ? x : 0);
    state.victoryHexY = static_cast<int16_t>(valid ? y : 0);
    // A victory hex off the map is none: the game still ends by its date, its score and its
    // other conditions.
    if (!valid && (setup.victoryHexX != 0 || y != 0))
        gSessionStartNote = "the victory hex " + std::to_string(setup.victoryHexX) + ", " + std::to_string(y) +
                            " lies off the map (" + std::to_string(width) + " x " + std::to_string(world.header.height) +
                            " hexes): the game has no victory hex";
}

} // namespace

namespace {

// The session threads: they start blocked on their run events.
HRESULT startSessionThreads(World& world, GameApp& app) {
    HRESULT result = S_OK;
    app.simQuit = std::make_unique<plat::Event>(true, false);
    app.simRun = std::make_unique<plat::Event>(true, false);
    app.simThread = std::make_unique<plat::Thread>();
    // The context lives with the thread's procedure.
    auto context = std::make_shared<SimulationContext>(
        SimulationContext{world, gGameOptions, gRegistrySettings, gAppWindow, *app.simQuit, *app.simRun});
    context->autosaveCountdown = gGameOptions.autosaveturns;
    if (!app.simThread->start([context] { return simulationThreadProc(*context); })) {
        debugTrace("The simulation thread could not be started\n");
        app.simThread.reset();
        result = E_FAIL;
    }
    app.imageryThread = std::make_unique<plat::Thread>();
    plat::Event* quit = app.simQuit.get();
    if (!app.imageryThread->start([quit] { return imageryLoaderThreadProc(*quit); })) app.imageryThread.reset();
    const int local = static_cast<int>(world.state.localRegion);
    const int highest = std::min(static_cast<int>(world.state.highestRegionIndex), kComputerPlayerSlots - 1);
    if (app.networkActive == 0 || app.gameType == 2) {
        for (int i = 0; i <= highest; ++i) {
            const Region* r = world.region(i);
            if (r == nullptr || r->status == kRegionEmpty || i == local) continue;
            if (app.networkActive != 0) {
                const uint32_t slot = r->playerSlot;
                if (slot < kPlayerSlotCount && world.playerSlots[slot].state == kSlotPerson) continue;
            }
            enlistComputerPlayer(i);
        }
    }
    enlistComputerPlayer(local);
    return result;
}

} // namespace

void drawRegionLeaders(World& world) {
    // A region's draw depends on the people the regions before it took: always in index order.
    const int highest = std::min(static_cast<int>(world.state.highestRegionIndex), kMaxRegions - 1);
    for (int i = 1; i <= highest; ++i)
        if (Region* r = world.region(i); r != nullptr && liveStatus(r->status)) initLeaderTable(world, *r);
}

namespace {

// Outside a network game the local region starts with the leaning chosen on the set-up page,
// and the second draw of the leaders sees it.
void applyChosenLeaning(World& world) {
    Region* local = world.region(static_cast<int>(world.state.localRegion));
    if (local != nullptr && world.setupChoice.made) {
        local->politic = world.setupChoice.politic;
        local->rulingParty = rulingPartyFor(local->politic);
    }
}

// What the last preview drew from: the leaders it shows stand while these do.
struct LeaderPreviewKey {
    const World* world = nullptr;
    uint32_t randomId = 0;
    uint32_t localRegion = 0;
    bool choiceMade = false;
    float politic = 0.0f;
    bool networkGame = false;
    bool operator==(const LeaderPreviewKey&) const = default;
};
LeaderPreviewKey gLeaderPreview;

LeaderPreviewKey leaderPreviewKey(const World& world, bool networkGame) {
    return {&world, world.setup.head.randomId, world.state.localRegion, world.setupChoice.made,
            world.setupChoice.made ? world.setupChoice.politic : 0.0f, networkGame};
}

} // namespace

void previewRegionLeaders(World& world, bool networkGame) {
    // A scenario read from its file starts as a new world (its region tables are finished by
    // the merge, not by the load): the session start draws once for it, and once more outside
    // a network game, after the local region took the leaning chosen for it. The people those
    // draws mark taken are put back for the real draws, and so is the local region's leaning.
    const int draws = networkGame ? 1 : 2;
    const int persons = std::min(world.personCount, kPersonRecords);
    std::vector<uint8_t> kept(size_t(std::max(persons, 0)) * kPersonRecordSize);
    for (int p = 0; p < persons; ++p)
        if (const uint8_t* person = world.person(p)) std::memcpy(&kept[size_t(p) * kPersonRecordSize], person, kPersonRecordSize);
    Region* local = world.region(static_cast<int>(world.state.localRegion));
    const float politic = local != nullptr ? local->politic : 0.0f;
    const uint8_t rulingParty = local != nullptr ? local->rulingParty : 0;
    for (int d = 0; d < draws; ++d) {
        if (d == 1) applyChosenLeaning(world);
        drawRegionLeaders(world);
    }
    if (local != nullptr) {
        local->politic = politic;
        local->rulingParty = rulingParty;
    }
    for (int p = 0; p < persons; ++p)
        if (uint8_t* person = world.person(p)) std::memcpy(person, &kept[size_t(p) * kPersonRecordSize], kPersonRecordSize);
    gLeaderPreview = leaderPreviewKey(world, networkGame);
}

void refreshRegionLeaderPreview(World& world) {
    if (world.networkSession || world.state.highestRegionIndex == 0) return;
    if (leaderPreviewKey(world, false) != gLeaderPreview) previewRegionLeaders(world, false);
}

HRESULT startGameSession(World& world, GameApp& app, bool resumed, bool fromSave) {
    // A host search the multiplayer page started ends with the game.
    gNetStage.stopHostEnumeration();
    readOptionsFiles(gGameOptions, gRegistrySettings.optionsFile.c_str());
    gLoaderTargets.options = &gGameOptions;
    // Nothing the screens held of an earlier game reaches this one.
    resetSelectionState();
    if (DesktopBoxes& boxes = desktop(); boxes.root != nullptr) boxes.root->obState &= ~0x400000u;
    releasePressedWidget();
    releaseHoverWidget();
    releaseKeyboardFocus();
    WorldState& state = world.state;
    GameSetupHead& setup = world.setup.head;
    // A saved game brings its schedule tables: the units step on as they did.
    gSessionStartNote.clear();
    if (!(fromSave && world.schedulesFromSave)) rebuildUnitSchedules(world);
    world.schedulesFromSave = false;
    if (state.shiftRegister == 0) state.shiftRegister = 1;
    state.commandLead = setup.commandLead;
    state.gameType = static_cast<int32_t>(setup.gameType);
    state.gameState = setup.turnType;
    const int highest = static_cast<int>(state.highestRegionIndex);

    if (!resumed) {
        const float hexSize = world.header.mapScaleF;
        state.spotCurveA = std::sqrt(hexSize * 0.1f);
        state.spotCurveA2 = state.spotCurveA;
        state.spotCurveB = hexSize * 0.25f;
        if (Region* world0 = world.region(0)) world0->loyalty = 1.0f;
        state.hexQuota = world.header.hexCount / 240 + 1;
        state.dayCount = 1;
        runDueScenarioEvents(world, 0);
        {
            plat::Lock worldLock(world.worldLock);
            state.minuteOfDay = 1440;
            world.advanceMinute();
        }
        world.setCursorHex(0, 0);
        for (int i = 1; i <= highest; ++i) {
            Region* r = world.region(i);
            if (r == nullptr) continue;
            if (r->status == kRegionEliminated) {
                regionUnitsRelease(world, *r, 1);
                r->status = kRegionEmpty;
            }
            r->rulingParty = rulingPartyFor(r->politic);
            static const float kPostTableStart[4] = {0.0f, 0.5f, 0.5f, 0.0f};
            for (int t = 0; t < 4; ++t)
                for (float& value : r->postTables[t]) value = kPostTableStart[t];
        }
        drawRegionLeaders(world);
    }

    if (!fromSave) {
        const bool network = app.networkActive != 0;
        if (!network) {
            applyChosenLeaning(world);
            for (int p = 0; p < world.personCount; ++p) {
                uint8_t* person = world.person(p);
                std::memset(person + offsetof(PersonRecord, work), 0, sizeof(PersonRecord::work));
            }
        }
        if (!network) drawRegionLeaders(world);
        // Every peer draws the same party names: the generator is seeded from the set-up.
        SetupRandom random(setup.randomId);
        for (int i = 1; i <= highest; ++i) {
            Region* r = world.region(i);
            if (r == nullptr || !liveStatus(r->status)) continue;
            for (int party = 1; party <= 3; ++party) r->partyNameChoice[party] = static_cast<uint8_t>(random.next() % 5);
            if (r->status == kRegionHuman) r->leader = 0;
        }
        state.cursorX = state.cursorY = 0;
        state.cursorIndex = 0;
        world.cursorHex = nullptr;
        state.hoverX = state.hoverY = 0;
        state.hoverIndex = 0;
        world.hoverHex = nullptr;
        if (const Region* local = world.region(static_cast<int>(state.localRegion))) world.localGovType = local->govtype;
        if (state.counter1 == 0) state.counter1 = 499;
        if (setup.ruleFlags2 & kRule2DebtFree) {
            const plat::Lock hold(world.loansLock);
            clearList(world.loans);
            world.clearLookupCaches();
        }
        applySetupToRegions(world);
        applyUnitRules(world);
        for (int i = 1; i <= highest; ++i) {
            Region* r = world.region(i);
            if (r == nullptr || (r->status != kRegionHuman && r->status != kRegionComputer)) continue;
            const bool wanted = (r->scenarioFlags & kRegionSpawnCommandUnit) || world.setup.head.svictorycond == 2;
            const bool hasCapital = r->simulated.capitalx != 0 || r->simulated.capitaly != 0;
            if (!wanted || (r->scenarioFlags & kRegionCommandUnitSpawned) || !hasCapital) continue;
            spawnUnits(world, i, kCommandUnitType, 1, packHex(r->simulated.capitalx, r->simulated.capitaly), 0, 0,
                       nullptr, 0);
            r->scenarioFlags |= kRegionCommandUnitSpawned;
        }
    }

    if (!fromSave) {
        applySessionDates(world);
        runDueScenarioEvents(world, 1);
    }
    if (world.cursorHex == nullptr) world.setCursorHex(0, 0);
    setup.ruleFlags &= ~kRuleConsoleCodes;
    for (CLListItem* item = world.units.first; item != nullptr; item = item->next)
        static_cast<CUnitList*>(item)->stateFlags2 &= ~1u;
    app.viewValues[0] = 8;
    app.viewValues[1] = 2;
    app.viewValues[2] = 1;
    app.viewValues[3] = 1;
    // The lines of the lobby go; those since the lobby's start order (a player who could not
    // load the game and left) belong to the game.
    clearChatForStart();
    clearTimerSubscribers(app);
    loadGameTextures();
    setWindowTimer(kShellTimerId, kShellTimerMs);
    const HRESULT result = startSessionThreads(world, app);
    openSessionLog(world);
    if (!gSessionStartNote.empty()) writeLog(gAppWindow, "Scenario: %s\n", gSessionStartNote.c_str());
    screenState().mapSetting = int32_t(gGameOptions.ovshowtags);
    if (desktop().root != nullptr) app.mapTooltipPanel = findScreen("TOOLTIPMAP");
    if (!app.mapEditor) {
        closeMusicStream();
        const Region* local = world.region(static_cast<int>(state.localRegion));
        char path[64];
        std::snprintf(path, sizeof path, "Sounds\\Music\\%02d.mp3", local ? local->musictrack : 0);
        playMusicLoop(path);
    }
    return result;
}

void moveSessionLogToLocalRegion(World& world) {
    AppWindow& app = gAppWindow;
    if (app.logEnabled == 0 || app.logFileName[0] == '\0') return;
    std::string why;
    const std::string was = app.logFileName;
    if (!moveSessionLogFile(app, sessionLogNames(world), why)) {
        writeLog(app, "The session log stays under its first name: %s\n", why.c_str());
        return;
    }
    if (was == app.logFileName) return;
    logCurrentPlayer(world);
    noticeFile("session log", app.logFileName);
}

const std::string& sessionLogProblem() { return gSessionLogProblem; }

const std::string& sessionStartNote() { return gSessionStartNote; }

void chooseKeyHexes(World& world) {
    const int highest = static_cast<int>(world.state.highestRegionIndex);
    for (int i = 0; i <= highest; ++i) {
        Region* r = world.region(i);
        if (r == nullptr || !liveStatus(r->status)) continue;
        for (int kind = 0; kind < 3; ++kind)
            if (r->keyHexes[kind] == 0) r->keyHexes[kind] = searchKeyHex(world, *r, kind);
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

void mergeRegionInto(World& world, int id) {
    if (id < 0 || id >= kRegionIds) return;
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
        if (source != nullptr && source != target) absorbRegion(world, *target, *source);
        if (slot >= 0) world.pointRegionId(memberId, slot);
        member = 0;
    }
    gMergeInProgress[id] = 0;
}

void mergeRegionGroups(World& world) {
    for (int id = 0; id < kRegionIds; ++id) {
        Region* r = world.findRegionById(id);
        if (r == nullptr) continue;
        bool hasMembers = false;
        for (const uint16_t member : r->groupMembers) hasMembers = hasMembers || (member != 0 && member != id);
        if (hasMembers) mergeRegionInto(world, id);
    }
    world.rebuildRegionIndex();
}

void runPreStartDay(World& world) {
    const int highest = static_cast<int>(world.state.highestRegionIndex);
    const uint32_t fog = world.setup.head.ruleFlags & kRuleFogOfWar;
    world.setup.head.ruleFlags &= ~kRuleFogOfWar;
    computeSupplyLevels(world, 1);
    dailyHexPass(world);
    for (int i = 0; i <= highest; ++i) {
        Region* r = world.region(i);
        if (r == nullptr || !liveStatus(r->status)) continue;
        r->civilianPopulation = r->refpopulation - r->hexBasePopulation;
        r->civilianReserve = r->hexBasePopulation;
        r->dailyClearedValue = 0;
    }
    hexSpreadPass(world);
    computeSupplyLevels(world, 0);
    createInitialLoans(world);
    runDailyUpdate(world);
    endOfTurn(world, gAppWindow);
    world.setup.head.ruleFlags |= fog;
    chooseKeyHexes(world);
}

namespace {

// The sections of the rule include file that a saved game does not carry: the unit and
// facility models, the order kinds, the spotting ranges, the cabinet's priorities and
// concerns, the defence class masks, the technology effects' names and the training levels.
// The types, technologies, persons, news templates, treaty kinds, world market and computer
// players' tables travel in the file, and reading them again would undo what the game made
// of them.
const std::vector<int> kRulesOutsideSaves = {
    kSecPicNums,     kSecOrders,     kSecOrdersText,      kSecSpotting, kSecCabPriorities, kSecCabPrioritiesText,
    kSecCabConcerns, kSecDefClasses, kSecTechEffectsText, kSecTraining, kSecTrainingText,
};

void readRulesOutsideSaves(const World& world) {
    // The include file the map names, as a new game of its scenario read it.
    const MapHeader& header = world.header;
    std::string include(header.includeFile, strnlen(header.includeFile, sizeof header.includeFile));
    if (include.empty()) include = "AllLoad";
    if (failed(readIncludeFileSections(include.c_str(), kRulesOutsideSaves)))
        writeLog(gAppWindow, "Saved game: the rule file %s cannot be read; the game goes on without its models, orders "
                             "and cabinet\n", include.c_str());
}

} // namespace

void makeWorldReadyForPlay(World& world, bool fromSave) {
    if (fromSave) {
        readRulesOutsideSaves(world);
        // The set-up page's choices belong to the game it starts: a loaded game takes none, on
        // every peer of a resumed network game alike.
        world.setupChoice = {};
    }
    // The local player's fog of war, now that the local region is known.
    if (world.setup.head.ruleFlags & kRuleFogOfWar) buildLineOfSightMap(world);
    if (const Region* local = world.region(static_cast<int>(world.state.localRegion)))
        world.localGovType = local->govtype;
    // The screens' copy of the last finished day: what the regions hold of their day's
    // totals (a game saved between a day's end and the next wake holds that day's; one
    // saved later in a day holds them cleared), in place of the game played before.
    const plat::Lock hold(world.worldLock);
    world.keepFinishedDays();
}

void assignPlayerRegions(World& world, bool networkGame) {
    if (!networkGame) {
        handOverHumansToComputer(world, false);
        gNetStage.resetPlayerSlots(world.playerSlots, gNetStage.localSlot);
        return;
    }
    std::vector<intptr_t> gone;   // host: players seated at the start who have left since
    {
        // The hand-over writes the slot table, which the network thread reads and writes while
        // the session is open: under both locks, the world's first.
        const plat::Lock worldLock(world.worldLock);
        const plat::Lock table(gNetStage.tableLock());
        PlayerSlot seats[kPlayerSlotCount];
        if (!gNetStage.startSeats(seats)) {
            handOverHumansToComputer(world, true);
        } else {
            // The regions go to the players the host seated at its start, as on every other
            // machine, however many of them have left since (each machine starts at a moment
            // of its own, and a leave reaches each at another): the regions are part of the
            // world the machines compute alike. A row still held by the player seated then
            // changes as the start changes it; the row of one who has left stays free until
            // its region passes to a computer player.
            PlayerSlot atStart[kPlayerSlotCount];
            std::copy(std::begin(seats), std::end(seats), std::begin(atStart));
            handOverHumansToComputer(world, seats);
            for (int s = 1; s < kPlayerSlotCount; ++s) {
                PlayerSlot& row = world.playerSlots[s];
                if (row.state == atStart[s].state && row.playerId == atStart[s].playerId) {
                    row.state = seats[s].state;
                    row.region = seats[s].region;
                } else if (atStart[s].state == kSlotPerson && seats[s].region != 0) {
                    gone.push_back(s);
                }
            }
        }
        // The local player leads the region its slot chose in the lobby.
        const uint32_t slot = gNetStage.localSlot;
        world.state.localRegion = slot < static_cast<uint32_t>(kPlayerSlotCount) ? world.playerSlots[slot].region : 0;
    }
    // The host hands the region of each player who has gone over to a computer player once the
    // game runs, even when the window heard of the leave before the start (the hand-over is
    // made once per leave).
    if (gNetStage.isHost)
        for (const intptr_t s : gone) postAppNotice(kAppPlayerLeft, s);
}

HRESULT loadAndStartGame(World& world, const char* folder) {
    GameApp& app = gGameApp;
    app.loading = 1;
    // The host takes no more players once the game is being loaded.
    if (app.networkActive != 0) gNetStage.closeSession();
    // The world knows whether peers share it (the console, the tip of the day and the wait
    // for the peers ask it).
    world.networkSessionValue = app.networkActive != 0;
    world.networkSession = world.networkSessionValue;
    SessionOptions& options = world.sessionOptions;
    options.name[sizeof options.name - 1] = '\0';
    // Every peer starts from the same session options: the name network saves go by.
    world.gameName = sharedGameName(options.name);
    bool resumed = false;
    const bool savedGame = (options.flags & kSessionSavedGame) != 0;
    std::vector<std::string> loadNotes;   // what the load left out, for the session log
    if (savedGame) {
        bool loaded = false;
        {
            // Freed, loaded and settled under the world lock: a peer's message or a screen
            // finds the old world or the new one whole. (A game still running is stopped by
            // the load itself, whose threads need the lock.)
            std::unique_lock<plat::CriticalSection> whole(world.worldLock, std::defer_lock);
            if (app.mode.load() != kAppGameRunning) whole.lock();
            // Nothing of an earlier game may reach this one.
            releaseGameTables(world);
            loaded = succeeded(loadGame(world, options.name, folder));
            loadNotes = takeSavedGameLoadNotes();
            if (loaded && savedInNetworkSession(world))
                settleNetworkSave(world);
        }
        if (!loaded) {
            // After the host's Load, and at the start ordered from the lobby on a joiner, the
            // players learn why this machine leaves the session (before it goes).
            if (resumingForSession() || (app.networkActive != 0 && gNetStage.sessionActive && !gNetStage.isHost &&
                                         app.mode.load() == kAppMenus))
                sendGameLoadFailed(gNetStage, options.name,
                                   !plat::fileExists(savedGamePath(world, options.name)));
            endGameAndRestart(world, app, false);
            return E_FAIL;
        }
        resumed = true;
    } else {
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
        const char* include = recordText(world.setup.inclfile);
        if (include != nullptr && include[0] != '\0') {
            std::memset(world.header.includeFile, 0, sizeof world.header.includeFile);
            std::strncpy(world.header.includeFile, include, sizeof world.header.includeFile - 1);
        }
    }
    if (resumed)
        world.setup.head.ruleFlags |= kRuleLoadedFromSave;
    else
        world.setup.head.ruleFlags &= ~kRuleLoadedFromSave;
    openDataFile(".CSV", "LocalText", true);
    if (!resumed) mergeRegionGroups(world);
    // The wealth index compares each region's GDP per head with the world's base figure.
    if (WorldMarket* market = worldMarketOf(world)) market->gdpcReference = market->gdpcbase;
    validateWorldAtStart(world, !resumed, gGameOptions);
    if (resumingForSession())
        seatResumedPlayers(world);
    else
        assignPlayerRegions(world, app.networkActive != 0);
    HRESULT started = S_OK;
    if ((world.state.dayFlags & kDayFlagDailyUpdate) == 0) started = startGameSession(world, app, resumed, savedGame);
    for (const std::string& line : loadNotes) writeLog(gAppWindow, "%s", line.c_str());
    if (!resumed) runPreStartDay(world);
    if (world.setup.campaignFlags & kCampaignCachedCopy) {
        world.setup.campaignFlags &= ~kCampaignCachedCopy;
        char cached[128];
        safeFormat(cached, sizeof cached, "CACHED - %s", {options.name});
        saveSessionAs(cached);
        endGameAndRestart(world, app, false);
        return started;
    }
    makeWorldReadyForPlay(world, savedGame);
    app.loading = 0;
    // After the host's Load in a running game the players learn that this machine has
    // loaded the save before anything of its new game reaches them.
    if (resumingForSession()) sendGameLoaded(gNetStage, world);
    enterGame(world, app, resumed);
    app.requestRefresh();
    return started;
}

namespace {

GovernmentSettings settingsFromLobby(const uint8_t (&entry)[8]) {
    GovernmentSettings settings{};
    std::memcpy(&settings, entry, sizeof settings);
    return settings;
}

} // namespace

void enterGame(World& world, GameApp& app, bool resumed) {
    clearDesktop();
    // Every road into a game, a Load in a running one too, shows the game screens as their
    // files give them, with the first tab of each page lit as on a first start.
    restoreReadLooks(desktop().root);
    makeCurrentScreen(desktop().game);
    app.mode = kAppGameRunning;
    gAppWindow.shellStage = 1;
    showGameScreen();
    const bool network = app.networkActive != 0;
    Region* local = world.region(static_cast<int>(world.state.localRegion));
    if (local != nullptr && world.setupChoice.made) {
        local->lobbyValue = world.setupChoice.lobbyValue;
        local->politic = world.setupChoice.politic;
        local->rulingParty = rulingPartyFor(local->politic);
    }
    // A form of government chosen against the people's wishes costs standing abroad and
    // approval at home, and the army's approval rises by half as much. A network game keeps
    // the government the lobby settled.
    const uint8_t chosen = world.setupChoice.govtype;
    if (local != nullptr && !network && world.setupChoice.made && chosen != 0 && chosen < kGovTypes &&
        chosen != local->govtype) {
        const float d = 0.2f * std::max(0.0f, 0.75f - governmentSupport(*local, chosen));
        local->adjustRatings(world, -d, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f);
        local->adjustRatings(world, 0.5f * d, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
        local->govtype = chosen;
    }
    startOfGameSetup(world, gGameOptions);
    if (network) {
        // The arrival is the player's own line: the chat puts the player's name before it, so
        // the phrase does not name the player again.
        CChatMsg arrival(int32_t(gNetStage.localSlot), kChatEveryone, LOCALIZED(localphrases, 2));
        sendChat(arrival);
    }
    sendGameDataCheck(world, resumed);

    // The government settings the lobby chose for each region, then the local region's own. A
    // saved game's regions already hold theirs (the table keeps those the game began with, and
    // a government may have changed in play since).
    const bool fromSave = (world.sessionOptions.flags & kSessionSavedGame) != 0;
    const int highest = fromSave ? -1 : std::min(static_cast<int>(world.state.highestRegionIndex), kMaxRegions - 1);
    for (int i = 0; i <= highest; ++i) {
        Region* r = world.region(i);
        const GovernmentSettings chosen = settingsFromLobby(world.regionSettings[i]);
        if (r == nullptr || chosen.govType == 0) continue;
        r->govtype = chosen.govType;
        r->rulingParty = chosen.rulingParty;
        r->lobbyValue = chosen.value;
        r->politic = chosen.politic;
    }
    GovernmentSettings own{};
    const int localIndex = static_cast<int>(world.state.localRegion);
    if (local != nullptr && localIndex >= 0 && localIndex < kMaxRegions) {
        own = GovernmentSettings{local->govtype, local->rulingParty, local->lobbyValue, local->politic};
        std::memcpy(world.regionSettings[localIndex], &own, sizeof own);
    }
    if (network) {
        SysCommand settings{};
        initSysCommandHeader(world, settings, kSysGovernmentSettings);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&own);
        const CommandData block(bytes, bytes + sizeof own);
        settings.dataLength = static_cast<uint32_t>(block.size());
        sendSystemCommand(settings, block, 0);
    }
    SysCommand progress{};
    initSysCommandHeader(world, progress, kSysPeerProgress);
    progress.value = world.minuteNow();
    postSystemCommand(world, progress, true);
    openScreenPopup("MULTIWAIT1", kPopupCentred);
}

void startMapEditorSession(World& world, GameApp& app) {
    SessionOptions& options = world.sessionOptions;
    std::memset(options.name, 0, sizeof options.name);
    std::strncpy(options.name, kEditorScenario, sizeof options.name - 1);
    loadEditorWorld(world);
    startGameSession(world, app, false, false);
}

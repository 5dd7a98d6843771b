// The network's game commands, run by the executor at issue (flag 0) and at their minute
// (flag 1).
#include "net/network_commands.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "core/app_window.h"
#include "core/log.h"
#include "net/chat.h"
#include "net/net_stage.h"
#include "world/game_options.h"
#include "world/session_files.h"
#include "world/session_state.h"
#include "world/world.h"

namespace {

std::mutex gTablesLock;
std::vector<uint8_t> gSyncTables[kSyncTableTypes];
std::set<uint32_t> gSavedCommands;   // multiplayer saves already written, by command id
std::map<uint32_t, uint32_t> gSaveMinutes;   // the minute of each region's last save
std::atomic<uint32_t> gSyncErrors{0};
// Resumes run at issue; a pause waits for its minute. A pause that a resume overtook (one
// this machine ran after the pause reached it: a player left and the game was set going
// again) is stale by its minute and pauses nothing. By pause command id, the resumes run
// when the pause reached this machine.
uint32_t gResumesRun = 0;
std::map<uint32_t, uint32_t> gPausesWaiting;

void applySpeed(World& world, uint32_t speed)
{
    world.setSpeed(speed);
    SessionState& session = sessionState();
    if (speed > 0) {
        world.state.lastSpeed = uint8_t(speed);   // as the issuing peer stores it, on every peer
        // Its level too, which the speed buttons light: every peer shows the speed it runs at.
        world.state.savedSpeedLevel = uint8_t(speedLevelFor(world.state, gGameOptions));
        session.setSessionThreadsRunning(true);
        session.screenFlags &= ~kScreenPaused;
    } else {
        session.screenFlags |= kScreenPaused;
    }
    session.requestRefresh();
}

void reportSyncError(uint32_t region, uint32_t type, int a, int b, int c)
{
    World& world = theWorld();
    ++gSyncErrors;
    if (gGameOptions.flags3 & optFlags3::syncpause) setGameSpeed(world, 0, true, gGameOptions);
    gNetStage.sendChatNotice("Sync Error - Game Paused.");
    if (c < 0)
        writeLog(gAppWindow, "Sync Error - From Player %d, Type %d, ourentries: %d, theirentries: %d\n", int(region),
                 int(type), a, b);
    else
        writeLog(gAppWindow, "Sync Error in Entry - From Player %d, Type %d, Entry # %d (our checksum %d, theirs %d)\n",
                 int(region), int(type), c, a, b);
}

} // namespace

void applyNetworkSpeed(World& world, const GameCommand& command, int flag)
{
    const uint32_t speed = command.a0;
    const bool network = world.networkSession;
    if (network) {
        std::lock_guard<std::mutex> hold(gTablesLock);
        if (flag == 0 && speed != 0) {
            ++gResumesRun;
        } else if (flag == 0) {
            gPausesWaiting[command.id] = gResumesRun;
            return;
        } else if (speed == 0) {
            const auto waiting = gPausesWaiting.find(command.id);
            const bool overtaken = waiting != gPausesWaiting.end() && waiting->second != gResumesRun;
            if (waiting != gPausesWaiting.end()) gPausesWaiting.erase(waiting);
            if (overtaken) return;
        } else {
            return;
        }
    }
    const bool apply = flag == 0 ? !(network && speed == 0) : (network && speed == 0);
    if (apply) applySpeed(world, speed);
}

void compareSyncChecksums(World& world, uint32_t region, uint32_t type, CommandData& data)
{
    if (type >= uint32_t(kSyncTableTypes)) return;
    std::vector<uint8_t> ours;
    {
        std::lock_guard<std::mutex> hold(gTablesLock);
        ours = gSyncTables[type];
    }
    if (ours.empty()) return;
    if (ours.size() != data.size()) {
        reportSyncError(region, type, int(ours.size()), int(data.size()), -1);
    } else {
        for (size_t i = 0; i < ours.size(); ++i)
            if (ours[i] != data[i]) reportSyncError(region, type, int(ours[i]), int(data[i]), int(i));
    }
    closeLogFile(gAppWindow);
    CommandData().swap(data);
}

void multiplayerAutosave(World& world, const GameCommand& command, int flag)
{
    const bool paused = world.speedNow() == 0;
    if (flag == 0 ? !paused : paused) return;
    {
        // A save issued while paused is written at issue; should the game resume before the
        // command's minute, the simulated run must not write it again.
        std::lock_guard<std::mutex> hold(gTablesLock);
        if (!gSavedCommands.insert(command.id).second) return;
        // Every machine writes a whole save for each of these: a peer gets one per game
        // minute (a paused game stays in one minute), the rest are dropped for good.
        const uint32_t minute = world.minuteNow();
        const auto [last, first] = gSaveMinutes.try_emplace(command.region, minute);
        if (!first && last->second == minute) {
            writeLog(gAppWindow, "Save of region %u dropped: it saved in this minute already (%u)\n",
                     unsigned(command.region), unsigned(minute));
            return;
        }
        last->second = minute;
    }
    const auto write = [save = networkSaveName(world.gameName, world.setup.head.randomId + world.minuteNow())] {
        // Only a save that was written is announced: a failed one tells this machine's
        // chat why (the save's own outlet).
        if (failed(saveSessionAs(save.c_str())))
            return;
        if (gNetStage.isHost)
            gNetStage.sendChatNotice(("SAVEGAME:  " + save).c_str());
    };
    // The immediate run holds the command-queue lock, and the save takes the world lock and
    // the leaf locks: it is written on this thread once the issue has released its locks
    // (the paused simulation waits meanwhile). The simulated run holds the world lock only.
    if (flag == 0)
        runAfterIssue(write);
    else
        write();
}

void setSyncTable(int type, std::vector<uint8_t> checksums)
{
    if (type < 0 || type >= kSyncTableTypes) return;
    std::lock_guard<std::mutex> hold(gTablesLock);
    gSyncTables[type] = std::move(checksums);
}

void resetNetworkCommands()
{
    std::lock_guard<std::mutex> hold(gTablesLock);
    for (auto& table : gSyncTables) table.clear();
    gSavedCommands.clear();
    gSaveMinutes.clear();
    gPausesWaiting.clear();
    gResumesRun = 0;
    gSyncErrors = 0;
}

uint32_t syncErrorsReported() { return gSyncErrors.load(); }

void registerNetworkCommands()
{
    registerCommandHandler(kCmdSyncChecksum, [](World& world, GameCommand& cmd, CommandData& data, int flag) {
        // This machine's own checksums become its table when they are issued (the other
        // peers' blocks of the same minute are compared with it); another region's are
        // compared at their minute.
        if (cmd.region == world.state.localRegion) {
            if (flag == 0) setSyncTable(int(cmd.a0), data);
        } else if (flag == 1) {
            compareSyncChecksums(world, cmd.region, cmd.a0, data);
        }
    });
    registerCommandHandler(kCmdGameSpeed,
                           [](World& world, GameCommand& cmd, CommandData&, int flag) { applyNetworkSpeed(world, cmd, flag); });
    registerCommandHandler(kCmdAutosave,
                           [](World& world, GameCommand& cmd, CommandData&, int flag) { multiplayerAutosave(world, cmd, flag); });
}

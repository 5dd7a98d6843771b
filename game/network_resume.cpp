// Resuming a game saved during a network session.
#include "game/network_resume.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/app_window.h"
#include "core/log.h"
#include "game/notice.h"
#include "game/session.h"
#include "game/session_stop.h"
#include "net/chat.h"
#include "net/game_messages.h"
#include "net/net_stage.h"
#include "platform/files.h"
#include "screens/game_app.h"
#include "world/player_slots.h"
#include "world/saved_game.h"
#include "world/session_files.h"
#include "ai/ai_state.h"
#include "military/hex_units.h"
#include "nation/research_queue.h"
#include "world/commands.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "core/text_format.h"
#include "world/session_state.h"
#include "world/sys_commands.h"

bool savedInNetworkSession(const World& world) { return world.loadedNetworkSave; }

int settleNetworkSave(World& world)
{
    int dropped = 0;
    std::vector<uint32_t> projectsAtIssue;   // the ids of research projects whose command is dropped
    {
        const plat::Lock queueLock(world.commandQueueLock);
        dropped = world.commandQueue.count;
        for (const CLListItem* item = world.commandQueue.first; item != nullptr; item = item->next)
            if (const GameCommand& command = static_cast<const CCmdQueList*>(item)->command;
                command.type == kCmdAddResearch)
                projectsAtIssue.push_back(command.id);
    }
    clearCommandQueue(world);

    const int highest = static_cast<int>(world.state.highestRegionIndex);
    for (int i = 0; i <= highest && i < kMaxRegions; ++i)
        if (Region* region = world.region(i)) {
            region->editsInFlight = 0;
            region->immediate = region->simulated;
        }
    // A project is made when its command is issued (here or on receipt) and confirmed when
    // the command runs: one whose command is dropped never comes into being, and only the
    // machines that had issued or received that command hold it.
    int projectsRemoved = 0;
    {
        const plat::Lock researchLock(world.researchLock);
        for (const uint32_t id : projectsAtIssue) {
            CLListHead& list = world.researchLists[id >> 24];
            for (CLListItem* item = list.first; item != nullptr; item = item->next)
                if (static_cast<CResearchList*>(item)->id == id) {
                    if (world.researchCache == item) world.researchCache = nullptr;
                    CLListItem::remove(list, item);
                    delete static_cast<CResearchList*>(item);
                    ++projectsRemoved;
                    break;
                }
        }
    }
    for (int i = 0; i < kMaxRegions; ++i)
        for (CLListItem* item = world.researchLists[i].first; item != nullptr; item = item->next) {
            auto* project = static_cast<CResearchList*>(item);
            project->flags[0] = project->flags[1];
        }
    std::vector<CUnitList*> orphans;
    for (CLListItem* item = world.units.first; item != nullptr; item = item->next) {
        auto* unit = static_cast<CUnitList*>(item);
        unit->editsInFlight = 0;
        unit->viewOrder = unit->simOrder;
        if ((unit->stateFlags & kUnitPending) && !(unit->stateFlags & kUnitRemoved))
            orphans.push_back(unit);
    }
    // Made at issue by a command that will not run now: they never come into being.
    for (CUnitList* unit : orphans) {
        if (Hex* hex = world.hexAt(int16_t(unit->position & 0xFFFF), int16_t(unit->position >> 16)))
            unlinkUnitFromHex(world, *hex, *unit);
        world.removeUnit(unit);
    }
    // Each machine numbered its own commands and the units the simulation made from the ids
    // it had seen, and those counters differed while commands were in flight: every peer now
    // counts on from the highest id the shared world holds for the region.
    uint32_t highestId[256] = {};   // by the region number in an id's top byte
    const auto note = [&highestId](uint32_t id) {
        uint32_t& top = highestId[id >> 24];
        top = std::max(top, id & 0xFFFFFFu);
    };
    for (CLListItem* item = world.units.first; item != nullptr; item = item->next)
        note(static_cast<CUnitList*>(item)->id);
    for (int i = 0; i < kMaxRegions; ++i)
        for (CLListItem* item = world.researchLists[i].first; item != nullptr; item = item->next)
            note(static_cast<CResearchList*>(item)->id);
    for (int i = 0; i <= highest && i < kMaxRegions; ++i)
        if (Region* region = world.region(i))
            region->commandCounter = highestId[i];
    world.clearLookupCaches();
    // The computer players' memory is each machine's own (a region decided on the host has
    // none on the others): every peer starts it afresh, as in a new game.
    releaseAiState();
    if (dropped != 0 || !orphans.empty())
        writeLog(gAppWindow,
                 "Network save resumed: %d queued commands dropped, %d units and %d research projects made at issue "
                 "removed\n",
                 dropped, int(orphans.size()), projectsRemoved);
    return dropped;
}

namespace {

bool gResumingForSession = false;

// A machine that cannot go on says why in the chat and, over the main menu it comes back to,
// in a notice the person closes.
void sayWhyLeft(const std::string& why)
{
    addChatLine("You have left the game: %s", {why.c_str()});
    showNotice("You have left the network game", why);
}

// This machine cannot go on with the host's saved game: every player is told so (each
// one's chat says it once that player has loaded the save), and it leaves the session for
// the menus (the others see it go; the host hands its region to a computer player).
HRESULT leaveForUnloadableSave(World& world, GameApp& app, const std::string& name, const char* why, bool noCopy)
{
    writeLog(gAppWindow, "The host goes on with the saved game %s, which this machine cannot load (%s): it leaves the game\n",
             name.c_str(), why);
    sendGameLoadFailed(gNetStage, name, noCopy);
    endGameAndRestart(world, app, false);
    sayWhyLeft("the host went on with the saved game " + name + ", which this machine cannot load (" + why + ")");
    return E_FAIL;
}

} // namespace

bool isResumeOrder(uint32_t code, size_t nameLength)
{
    return code == kSysStartGame && sessionState().mode.load() == kAppGameRunning && theWorld().networkSession &&
           nameLength != 0 && nameLength <= kSaveNameMax;
}

bool resumingForSession() { return gResumingForSession; }

HRESULT resumeSaveForSession(World& world, GameApp& app, const std::string& name)
{
    if (!plat::isPlainFileName(name, kSaveNameMax))
        return leaveForUnloadableSave(world, app, name, "not a plain file name", false);
    // The session's folder is read while the session is open.
    const std::string path = savedGamePath(world, name.c_str());
    if (!plat::fileExists(path))
        return leaveForUnloadableSave(world, app, name, ("no file " + path).c_str(), true);
    app.closeTransientPopups(1);
    // Stopped here, without a speed command: the game it was is over on every peer.
    world.setSpeed(0);
    stopSession(world, app, true);
    SessionOptions& options = world.sessionOptions;
    std::memset(options.name, 0, sizeof options.name);
    std::memcpy(options.name, name.data(), name.size());   // at most kSaveNameMax: whole
    options.flags |= kSessionSavedGame;
    gResumingForSession = true;
    // The game left stopped: a load that fails goes back to the menus (and leaves the session)
    // only once the players have been told.
    loadAndStartGame(world, nullptr);
    gResumingForSession = false;
    if (app.mode.load() != kAppGameRunning) {
        sayWhyLeft("the saved game " + name + " the host went on with could not be loaded (" + savedGameLoadError() +
                   ")");
        return E_FAIL;
    }
    gNetStage.resumeInbound();
    return S_OK;
}

void seatResumedPlayers(World& world)
{
    const plat::Lock worldLock(world.worldLock);
    const plat::Lock table(gNetStage.tableLock());
    std::vector<std::pair<int, PlayerSlot>> gone;
    for (int s = 1; s < kPlayerSlotCount; ++s) {
        const PlayerSlot seat = gNetStage.seatAtResume(uint32_t(s));
        PlayerSlot& row = world.playerSlots[s];
        if (seat.state != kSlotPerson || row.state == kSlotPerson) continue;
        gone.emplace_back(s, row);
        row = seat;
    }
    assignPlayerRegions(world, true);
    for (const auto& [s, row] : gone) world.playerSlots[s] = row;
}

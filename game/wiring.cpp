// The wiring of the subsystems: the outlets of the lower layers filled by the higher ones.
#include "game/wiring.h"

#include <string>

#include "ai/data_sections.h"
#include "display/data_sections.h"
#include "display/map_imagery.h"
#include "mapview/map_view.h"
#include "military/data_sections.h"
#include "military/hex_path.h"
#include "military/hex_work_queue.h"
#include "nation/data_sections.h"
#include "nation/diplomacy_commands.h"
#include "nation/news.h"
#include "net/net_stage.h"
#include "net/chat.h"
#include "net/network_commands.h"
#include "platform/threads.h"
#include "game/sys_commands.h"
#include "game/editor_hooks.h"
#include "game/escape_hooks.h"
#include "game/chat_hooks.h"
#include "game/lobby_hooks.h"
#include "game/setup_hooks.h"
#include "game/map_hooks.h"
#include "game/player_sets.h"
#include "game/session_hooks.h"
#include "screens/data_sections.h"
#include "screens/game_app.h"
#include "screens/screen_hooks.h"
#include "sim/executor.h"
#include "sound/sound_cues.h"
#include "world/commands.h"
#include "world/dataload.h"
#include "world/map_file.h"
#include "world/world.h"
#include "world/peer_session.h"
#include "world/region.h"
#include "world/session_files.h"
#include "world/session_state.h"
#include "world/sound_cues.h"

namespace {

// A word of a save in the chat, and over the map on two lines: the heading, then what it
// says (a save may be written while the game runs: the lines take the minute they came at).
void sayOfSave(const std::string& heading, const std::string& text)
{
    addChatLine("%s %s", {heading.c_str(), text.c_str()});
    World& world = theWorld();
    const plat::Lock hold(world.statusLock);
    for (const std::string* line : {&heading, &text}) {
        auto* status = new CStatusLines;
        status->text = *line;
        status->timeStamp = world.minuteNow();
        CLListItem::addtail(statusLines(), status);
    }
}

} // namespace

void wireSubsystems()
{
    static const bool wired = [] {
        installSessionState(&gGameApp);
        installPeerSession(&gNetStage);
        installCommandExecutor(&executeCommand);
        registerNetworkCommands();
        // System commands from the peers pass the session's checks and queue.
        gNetStage.setSystemCommandReceiver([](World& world, const uint8_t* message, size_t length, uint32_t slot,
                                              bool fromHost) {
            return receiveSystemCommand(world, message, length, CommandSender{slot, fromHost});
        });
        // The text-database sections, each by its owner.
        registerWorldSections();
        registerNationSections();
        registerMilitarySections();
        registerAiSections();
        registerDisplaySections();
        registerScreensSections();
        // The game screens' hook tables.
        installScreenHooks();
        registerSessionHooks();
        registerMapHooks();
        registerEscapeHooks();
        registerChatHooks();
        registerLobbyHooks();
        registerSetupHooks();
        registerEditorHooks();
        registerPlayerSetHooks();
        // A military cue's volume is the shots category's, which the sound system applies.
        installSoundCuePlayers({&playUiSound, [](int cue, float) { playMilitarySound(cue); }});
        // A loaded map: its imagery, then the map view, then the unit code's work queue.
        addMapLoadedListener([](World& world) { loadMapImagery(world.header); });
        addMapLoadedListener([](World& world) {
            theMapView().updateWorldExtent(world.header.width, world.header.height);
            theMapView().hexValueArrays(uint32_t(world.hexes.size()));
            createMinimapWidgets();
        });
        addMapLoadedListener([](World& world) {
            initHexWorkQueue(uint32_t(world.hexes.size()));
            prepareHexSearch(world, hexSearchContext());
        });
        // A surrender is announced in the chat of this machine (every machine runs it).
        setSurrenderChatOutlet([](int region, int to) {
            World& world = theWorld();
            const Region* loser = world.region(region);
            const Region* winner = world.region(to);
            std::string line = loser ? loser->displayName() : "";
            line += " has surrendered to ";
            line += winner ? winner->displayName() : "";
            line += ".";
            addChatLine("%s", {line.c_str()});
        });
        // A save that failed, on whatever road (the game menu, the automatic and turn saves,
        // a network game's save for all), says so in the chat and over the map, with why (over
        // the map on a line of its own, under the first); so does a save written into a
        // network save folder another copy of the game on this machine saves into too.
        setSaveFailedOutlet([](const std::string& name, const std::string& why) {
            sayOfSave("The game could not be saved as " + name + ":", why);
        });
        setSaveNoteOutlet([](const std::string& name, const std::string& note) {
            sayOfSave("The game was saved as " + name + ", but", note);
        });
        return true;
    }();
    (void)wired;
}

// The wiring of the subsystems: the outlets of the lower layers filled by the higher ones.
#include "game/wiring.h"

#include "ai/data_sections.h"
#include "display/data_sections.h"
#include "display/map_imagery.h"
#include "mapview/map_view.h"
#include "military/data_sections.h"
#include "military/hex_work_queue.h"
#include "nation/data_sections.h"
#include "net/net_stage.h"
#include "net/network_commands.h"
#include "screens/data_sections.h"
#include "screens/game_app.h"
#include "sim/executor.h"
#include "sound/ui_sound.h"
#include "world/commands.h"
#include "world/dataload.h"
#include "world/map_file.h"
#include "world/world.h"
#include "world/peer_session.h"
#include "world/session_state.h"
#include "world/sound_cues.h"

void wireSubsystems()
{
    static const bool wired = [] {
        installSessionState(&gGameApp);
        installPeerSession(&gNetStage);
        installCommandExecutor(&executeCommand);
        registerNetworkCommands();
        // The text-database sections, each by its owner.
        registerWorldSections();
        registerNationSections();
        registerMilitarySections();
        registerAiSections();
        registerDisplaySections();
        registerScreensSections();
        installSoundCuePlayers({&playUiSound, nullptr});
        // A loaded map: its imagery, then the map view, then the unit code's work queue.
        addMapLoadedListener([](World& world) { loadMapImagery(world.header); });
        addMapLoadedListener([](World& world) {
            theMapView().updateWorldExtent(world.header.width, world.header.height);
            theMapView().hexValueArrays(uint32_t(world.hexes.size()));
            createMinimapWidgets();
        });
        addMapLoadedListener([](World& world) { initHexWorkQueue(uint32_t(world.hexes.size())); });
        return true;
    }();
    (void)wired;
}

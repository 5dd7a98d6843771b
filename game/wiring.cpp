// The wiring of the subsystems: the outlets of the lower layers filled by the higher ones.
#include "game/wiring.h"

#include "net/net_stage.h"
#include "net/network_commands.h"
#include "screens/game_app.h"
#include "sim/executor.h"
#include "sound/ui_sound.h"
#include "world/commands.h"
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
        installSoundCuePlayers({&playUiSound, nullptr});
        return true;
    }();
    (void)wired;
}

// Saving the running session under a name.
#include "world/session_files.h"

#include <string>

#include "core/app_window.h"
#include "core/log.h"
#include "platform/files.h"
#include "world/saved_game.h"
#include "world/world.h"

std::string sessionSaveName(const char* name)
{
    std::string save(name ? name : "");
    if (save.size() > kSessionNameMax)
        save.resize(kSessionNameMax);
    const std::string suffix = "-QV";
    if (save.size() < suffix.size() || save.compare(save.size() - suffix.size(), suffix.size(), suffix) != 0)
        save += suffix;
    return save;
}

HRESULT saveSessionAs(const char* name)
{
    const std::string save = sessionSaveName(name);
    if (!plat::isPlainFileName(save, kSessionNameMax + 3)) {
        writeLog(gAppWindow, "Game not saved: \"%s\" is not a plain file name\n", save.c_str());
        return E_FAIL;
    }
    return saveMultiplayerGame(theWorld(), save.c_str());
}

// check_screens: checks every screen file of a game folder against the rules the screen
// loader enforces and against the game screens' tables: records that do not parse, parents
// and owners missing, names past 12 characters, style and bitmap rows out of range or
// empty, screens named by widgets, hosts and the code that the find rule cannot reach, and
// data and action codes without a handler. Prints one line per problem (and the known gaps it
// waits on); exits 1 when there is any problem, 0 when the folder is clean.
//   check_screens [--data DIR]
#include <cstdio>
#include <cstring>
#include <string>

#include "display/screen_defs.h"
#include "game/wiring.h"
#include "platform/files.h"
#include "screens/screen_hooks.h"
#include "world/dataload.h"

int main(int argc, char** argv)
{
    std::string data = DUNMARK_SOURCE_DIR "/data";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            data = argv[++i];
        } else {
            std::fprintf(stderr, "usage: check_screens [--data DIR]\n");
            return 2;
        }
    }
    wireSubsystems();
    plat::setGameFolder(data);
    if (failed(openDataFile(".CSV", "Styles"))) {
        std::fprintf(stderr, "check_screens: INI\\Styles.CSV cannot be read\n");
        return 1;
    }
    ScreenCheckContext context;
    context.dataCodeHandled = screenDataCodeHandled;
    context.actionCodeHandled = screenActionCodeHandled;
    context.codeScreens = hardWiredScreenNames();
    // The screen builder's own screen: its panel class reads its property and command codes.
    context.ownCodeScreens = {"BUILDERX"};
    // Known gaps, filled by the work that makes these screens and writes these handlers. The
    // check fails once one is filled, so the list cannot outlive its gaps.
    context.waitingScreens = {};
    context.waitingCodes = {};
    std::vector<std::string> waiting;
    context.waiting = &waiting;
    const std::vector<std::string> problems = checkScreenFolder("HAPSQV\\", context);
    for (const std::string& w : waiting)
        std::printf("waiting: %s\n", w.c_str());
    for (const std::string& p : problems)
        std::printf("%s\n", p.c_str());
    const size_t files = plat::listFolder("HAPSQV\\", "*.HAPX").size();
    std::printf("check_screens: %zu screen file%s, %zu problem%s\n", files, files == 1 ? "" : "s", problems.size(),
                problems.size() == 1 ? "" : "s");
    return problems.empty() ? 0 : 1;
}

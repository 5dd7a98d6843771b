// check_screens: checks every screen file of a game folder against the rules the screen
// loader enforces and against the game screens' tables: records that do not parse, parents
// and owners missing, names past 12 characters, style and bitmap rows out of range or
// empty, screens named by widgets, hosts and the code that the find rule cannot reach, data
// and action codes without a handler, and visible sibling widgets that overlap (unless one
// is marked as an intended overlay), and widgets of no width or height. Prints one line per problem (and the known gaps it
// waits on); exits 1 when there is any problem, 0 when the folder is clean.
//   check_screens [--data DIR]              the check
//   check_screens [--data DIR] --rows       every hook row the game registers, "Kind code" a line
//   check_screens [--data DIR] --unplaced   the registered rows that no screen widget, hot key
//                                           or map-menu row reaches, "Kind code" a line
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "display/hotkeys.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/screen_defs.h"
#include "game/wiring.h"
#include "platform/files.h"
#include "screens/menu_map.h"
#include "screens/screen_hooks.h"
#include "world/dataload.h"

namespace {

ScreenCheckContext gameContext()
{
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
    return context;
}

// Widgets of no size: a width or height of 0 or less shows nothing and takes no click (the
// loader leaves out a record whose rectangle is inverted; one of no width stays and is lost).
std::vector<std::string> sizelessWidgets()
{
    std::vector<std::string> out;
    for (const std::string& file : plat::listFolder("HAPSQV\\", "*.HAPX")) {
        releaseScreenDefs();
        std::set<CHap*> before;
        for (CHap* p = firstPanel(); p != nullptr; p = p->nextPanel)
            before.insert(p);
        loadScreenDefinition(file.substr(0, file.size() - 5).c_str());
        for (CHap* p = firstPanel(); p != nullptr; p = p->nextPanel) {
            if (before.count(p) != 0 || p->root == nullptr)
                continue;
            walkTree(p->root, -1, [&](Cobjects* w) {
                const int32_t width = w->obRect[2] - w->obRect[0], height = w->obRect[3] - w->obRect[1];
                if (w->owner != p || (width > 0 && height > 0))
                    return;
                const char* name = recordText(w->obName);
                out.push_back(file + ": " + (p->name() != nullptr ? p->name() : "") + ": " +
                              (name != nullptr && *name != '\0' ? name : "a widget") + " of type " +
                              std::to_string(w->type) + ": size " + std::to_string(width) + " x " +
                              std::to_string(height) + " (a widget needs a width and height of 1 or more)");
            });
        }
    }
    releaseScreenDefs();
    return out;
}

// The action codes a hot key or a row of the map's menus runs.
std::set<int> keyAndMenuCodes()
{
    std::set<int> codes;
    openDataFile(".CSV", "Hotkeys");
    openDataFile(".CSV", "MenuMap");
    for (const auto& mode : gHotkeys)
        for (const auto& modifier : mode)
            for (const HotkeyRecord& key : modifier)
                if (key.action != 0)
                    codes.insert(key.action);
    for (const MenuMapEntry& entry : gMenuMap)
        if (entry.action != 0)
            codes.insert(entry.action);
    return codes;
}

int listUnplaced()
{
    ScreenCheckContext context = gameContext();
    context.reportOverlaps = false;
    std::set<int> data, actions = keyAndMenuCodes();
    context.dataCodesPlaced = &data;
    context.actionCodesPlaced = &actions;
    checkScreenFolder("HAPSQV\\", context);
    size_t count = 0;
    for (const ScreenHookRow& row : screenHookRows()) {
        const std::set<int>& placed = dataSideHookKind(row.kind) ? data : actions;
        if (placed.count(row.code) == 0) {
            std::printf("%s %d\n", row.kind, row.code);
            ++count;
        }
    }
    std::fprintf(stderr, "check_screens: %zu registered row%s that nothing reaches\n", count, count == 1 ? "" : "s");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::string data = DUNMARK_SOURCE_DIR "/data";
    bool rows = false, unplaced = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--data") == 0 && i + 1 < argc) {
            data = argv[++i];
        } else if (std::strcmp(argv[i], "--rows") == 0) {
            rows = true;
        } else if (std::strcmp(argv[i], "--unplaced") == 0) {
            unplaced = true;
        } else {
            std::fprintf(stderr, "usage: check_screens [--data DIR] [--rows | --unplaced]\n");
            return 2;
        }
    }
    wireSubsystems();
    if (rows) {
        for (const ScreenHookRow& row : screenHookRows())
            std::printf("%s %d\n", row.kind, row.code);
        return 0;
    }
    plat::setGameFolder(data);
    if (failed(openDataFile(".CSV", "Styles"))) {
        std::fprintf(stderr, "check_screens: INI\\Styles.CSV cannot be read\n");
        return 1;
    }
    if (unplaced)
        return listUnplaced();
    ScreenCheckContext context = gameContext();
    std::vector<std::string> waiting;
    context.waiting = &waiting;
    std::vector<std::string> problems = checkScreenFolder("HAPSQV\\", context);
    for (const std::string& problem : sizelessWidgets())
        problems.push_back(problem);
    for (const std::string& w : waiting)
        std::printf("waiting: %s\n", w.c_str());
    for (const std::string& p : problems)
        std::printf("%s\n", p.c_str());
    const size_t files = plat::listFolder("HAPSQV\\", "*.HAPX").size();
    std::printf("check_screens: %zu screen file%s, %zu problem%s\n", files, files == 1 ? "" : "s", problems.size(),
                problems.size() == 1 ? "" : "s");
    return problems.empty() ? 0 : 1;
}

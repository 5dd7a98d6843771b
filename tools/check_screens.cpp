// check_screens: checks every screen file of a game folder against the rules the screen
// loader enforces and against the game screens' tables: records that do not parse, parents
// and owners missing, names past 12 characters, style and bitmap rows out of range or
// empty, screens named by widgets, hosts and the code that the find rule cannot reach, data
// and action codes without a handler, visible sibling widgets that overlap (unless one is
// marked as an intended overlay), a panel that runs out of the box that holds it, widgets of
// no width or height, texts that run past their widget in the bundled fonts, widgets
// that show names too narrow for the widest name of the bundled data, widgets showing a
// saved game's name that would draw one as wide as a person may type past their box, interface words
// shown by a widget's own number that run past it, fields of a technology's figures that
// its largest figure in the bundled data runs past, texts of the unit details' popups, filled
// for every unit type and unit of the bundled scenarios, that run past their widget, and texts
// that do not stand out from their widget's box in a look the player meets (off, on, under the
// pointer). Prints one
// line per problem (and the known gaps it waits on); exits 1 when there is any problem, 0
// when the folder is clean.
//   check_screens [--data DIR]              the check
//   check_screens [--data DIR] --rows       every hook row the game registers, "Kind code" a line
//   check_screens [--data DIR] --unplaced   the registered rows that no screen widget, hot key,
//                                           map-menu row or drop-down list reaches, "Kind code"
//                                           a line; exits 1 when one of them is not on the list
//                                           of codes that may stay so, kept beside the screen
//                                           sources (unplaced-allowed.txt: a code, optionally
//                                           the one kind it may stay for, and why, a line each;
//                                           "NoRow" for a code that has no row), or when an
//                                           entry of the list no longer holds (its rows are
//                                           reached, it names no row, a NoRow code has one);
//                                           --allowed FILE checks another list
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/record_text.h"
#include "display/hotkeys.h"
#include "display/panel.h"
#include "display/screen_defs.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "game/game_folder.h"
#include "game/wiring.h"
#include "platform/files.h"
#include "screens/drop_down.h"
#include "screens/menu_map.h"
#include "screens/screen_hooks.h"
#include "tools/data_folder_argument.h"
#include "tools/screen_looks.h"
#include "tools/screen_names.h"
#include "world/dataload.h"

namespace {

ScreenCheckContext gameContext()
{
    ScreenCheckContext context;
    context.dataCodeHandled = screenDataCodeHandled;
    context.actionCodeHandled = screenActionCodeHandled;
    context.listDrawnWithRowPanel = listDrawnWithRowPanel;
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
    forEachScreenFileWidget("HAPSQV\\", [&](const std::string& file, CHap& p, Cobjects& w) {
        const int32_t width = w.obRect[2] - w.obRect[0], height = w.obRect[3] - w.obRect[1];
        if (width > 0 && height > 0)
            return;
        const char* name = recordText(w.obName);
        out.push_back(file + ": " + (p.name() != nullptr ? p.name() : "") + ": " +
                      (name != nullptr && *name != '\0' ? name : "a widget") + " of type " + std::to_string(w.type) +
                      ": size " + std::to_string(width) + " x " + std::to_string(height) +
                      " (a widget needs a width and height of 1 or more)");
    });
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

// The codes that may stay without a widget, hot key or menu row. Lines "CODE [KIND] why";
// "#" starts a comment. An entry without a kind lets every row of the code stay unreached; one
// with a kind only that row. The kind "NoRow" says why a code of the screens' tables has no
// row at all.
constexpr const char* kNoRow = "NoRow";

struct AllowedEntry {
    int code = 0;
    std::string kind;   // empty: every kind
    std::string where;  // "FILE line N: "
};

struct AllowedUnplaced {
    std::vector<AllowedEntry> entries;
    std::vector<std::string> problems;
    bool allows(int code, const std::string& kind) const
    {
        for (const AllowedEntry& e : entries)
            if (e.code == code && (e.kind.empty() || e.kind == kind))
                return true;
        return false;
    }
};

AllowedUnplaced readAllowedUnplaced(const std::string& path)
{
    AllowedUnplaced allowed;
    const auto bytes = plat::readFile(path);
    if (!bytes) {
        std::error_code ec;
        allowed.problems.push_back(path + ": cannot be read" +
                                   (std::filesystem::exists(path, ec) ? "" : " (there is no such file)"));
        return allowed;
    }
    static const std::set<std::string> kKinds = {"Content", "State",    "Activate", "Changed",
                                                 "DoubleClick", "OwnerDraw", "Released", kNoRow};
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string code, kind, why;
        if (!(words >> code) || code[0] == '#')
            continue;
        const std::string where = path + " line " + std::to_string(number) + ": ";
        if (code.find_first_not_of("0123456789") != std::string::npos || code.size() > 4) {
            allowed.problems.push_back(where + "\"" + code + "\" is not a code");
            continue;
        }
        AllowedEntry entry{std::stoi(code), "", where};
        if (words >> kind && kKinds.count(kind) != 0)
            entry.kind = kind;
        else if (!kind.empty())
            why = kind;
        std::getline(words, line);
        if (why.empty() && line.find_first_not_of(' ') == std::string::npos)
            allowed.problems.push_back(where + "code " + code + " says not why it may stay");
        allowed.entries.push_back(entry);
    }
    return allowed;
}

// The entries that no longer hold: one whose rows are all reached now, one that names a row
// the game does not register, and a NoRow entry for a code that has a row now.
std::vector<std::string> staleAllowedEntries(const AllowedUnplaced& allowed,
                                             const std::map<int, std::set<std::string>>& registered,
                                             const std::set<std::pair<std::string, int>>& unreached)
{
    std::vector<std::string> out;
    for (const AllowedEntry& e : allowed.entries) {
        const std::string code = std::to_string(e.code);
        const auto rows = registered.find(e.code);
        if (e.kind == kNoRow) {
            if (rows != registered.end())
                out.push_back(e.where + "code " + code + " has a row now (" + *rows->second.begin() +
                              "): name the rows that may stay unreached, or none");
            continue;
        }
        if (rows == registered.end()) {
            out.push_back(e.where + "code " + code + " has no row: the entry names nothing (NoRow says why a code has none)");
            continue;
        }
        if (e.kind.empty()) {
            bool waiting = false;
            for (const std::string& kind : rows->second)
                waiting = waiting || unreached.count({kind, e.code}) != 0;
            if (!waiting)
                out.push_back(e.where + "every row of code " + code + " is reached now: the entry no longer holds");
        } else if (rows->second.count(e.kind) == 0) {
            out.push_back(e.where + "code " + code + " has no " + e.kind + " row: the entry names nothing");
        } else if (unreached.count({e.kind, e.code}) == 0) {
            out.push_back(e.where + e.kind + " " + code + " is reached now: the entry no longer holds");
        }
    }
    return out;
}

int listUnplaced(const std::string& allowedPath)
{
    ScreenCheckContext context = gameContext();
    context.reportOverlaps = false;
    context.dropDownAction = kDropDownAction;
    std::set<int> data, actions = keyAndMenuCodes();
    context.dataCodesPlaced = &data;
    context.actionCodesPlaced = &actions;
    checkScreenFolder("HAPSQV\\", context);
    const AllowedUnplaced allowed = readAllowedUnplaced(allowedPath);
    size_t count = 0;
    std::vector<std::string> refused = allowed.problems;
    std::map<int, std::set<std::string>> registered;
    std::set<std::pair<std::string, int>> unreached;
    for (const ScreenHookRow& row : screenHookRows()) {
        // A quiet code has no row of its own: nothing is lost where no widget carries it.
        if (std::strncmp(row.kind, "Quiet", 5) == 0)
            continue;
        registered[row.code].insert(row.kind);
        const std::set<int>& placed = dataSideHookKind(row.kind) ? data : actions;
        if (placed.count(row.code) != 0)
            continue;
        unreached.insert({row.kind, row.code});
        std::printf("%s %d\n", row.kind, row.code);
        ++count;
        if (!allowed.allows(row.code, row.kind))
            refused.push_back(std::string(row.kind) + " " + std::to_string(row.code) +
                              " is reached by nothing and not allowed to stay so");
    }
    for (std::string& stale : staleAllowedEntries(allowed, registered, unreached))
        refused.push_back(std::move(stale));
    std::fprintf(stderr, "check_screens: %zu registered row%s that nothing reaches\n", count, count == 1 ? "" : "s");
    for (const std::string& r : refused)
        std::fprintf(stderr, "check_screens: %s\n", r.c_str());
    return refused.empty() ? 0 : 1;
}

// A box that shows the panels its screen list names: each panel's root must fit in the box,
// or the part outside is drawn over the box's neighbours. Loads every screen file in turn.
std::string textOf(TextHandle h)
{
    const char* t = recordText(h);
    return t != nullptr ? t : "";
}

std::vector<std::string> embeddedPanelOverruns()
{
    struct Holder {
        std::string where;
        int32_t width, height;
        std::vector<std::string> panels;
    };
    std::vector<Holder> holders;
    std::map<std::string, std::pair<int32_t, int32_t>> rootSize;
    for (const std::string& file : plat::listFolder("HAPSQV\\", "*.HAPX")) {
        const std::string stem = file.substr(0, file.size() - 5);
        releaseScreenDefs();
        loadScreenDefinition(stem.c_str());
        for (CHap* panel = firstPanel(); panel != nullptr; panel = panel->nextPanel) {
            if (panel->name() == nullptr || panel->root == nullptr || rootSize.count(panel->name()) != 0)
                continue;
            const Cobjects& root = *panel->root;
            rootSize[panel->name()] = {root.obRect[2] - root.obRect[0], root.obRect[3] - root.obRect[1]};
            walkTree(panel->root, -1, [&](Cobjects* w) {
                if (w->owner != panel || w->type != 1 || !(w->sysFlags & kSysOwnsExtraText))
                    return;
                const std::vector<std::string> names = splitScreenList(textOf(w->obUdefxp));
                if (!names.empty())
                    holders.push_back({file + ": " + panel->name() + ": widget " + textOf(w->obName),
                                       w->obRect[2] - w->obRect[0], w->obRect[3] - w->obRect[1], names});
            });
        }
    }
    releaseScreenDefs();
    std::vector<std::string> out;
    for (const Holder& h : holders)
        for (const std::string& name : h.panels) {
            const auto it = rootSize.find(name);
            if (it == rootSize.end())
                continue;   // a name that resolves to no panel is reported by the folder check
            const auto [w, hgt] = it->second;
            if (w > h.width || hgt > h.height)
                out.push_back(h.where + " (" + std::to_string(h.width) + "x" + std::to_string(h.height) + ") holds " +
                              name + " (" + std::to_string(w) + "x" + std::to_string(hgt) + "), which runs out of it");
        }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string usage =
        "usage: check_screens [--data DIR] [--rows | --unplaced [--allowed FILE]]\n"
        "  --data DIR       the game folder whose screens are checked (default: this clone's data folder,\n"
        "                   " DUNMARK_SOURCE_DIR "/data)\n"
        "  --rows           print every hook row the game registers, \"Kind code\" a line\n"
        "  --unplaced       print the rows no widget, hot key, map-menu row or drop-down list reaches,\n"
        "                   and fail on one the list of rows that may stay so does not name\n"
        "  --allowed FILE   that list (default: HAPSQV/source/unplaced-allowed.txt of the game folder)\n"
        "  -h, --help       this text\n";
    std::string data = DUNMARK_SOURCE_DIR "/data";
    std::string allowedList;
    bool rows = false, unplaced = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool valued = arg == "--data" || arg == "--allowed";
        if (asksForHelp(arg)) {
            std::fputs(usage.c_str(), stdout);
            return 0;
        } else if (valued && i + 1 >= argc) {
            return refuseArgument("check_screens", arg, "needs a value", usage);
        } else if (arg == "--data") {
            data = argv[++i];
        } else if (arg == "--allowed") {
            allowedList = argv[++i];
        } else if (arg == "--rows") {
            rows = true;
        } else if (arg == "--unplaced") {
            unplaced = true;
        } else {
            return refuseArgument("check_screens", arg, "is not an option", usage);
        }
    }
    wireSubsystems();
    if (rows) {
        for (const ScreenHookRow& row : screenHookRows())
            std::printf("%s %d\n", row.kind, row.code);
        return 0;
    }
    // The list beside the screen sources, or the one given, found from the folder the checker
    // was started in: a relative path is not a path of the game folder.
    std::error_code ec;
    allowedList = std::filesystem::absolute(
                      allowedList.empty() ? std::filesystem::path(data) / "HAPSQV" / "source" / "unplaced-allowed.txt"
                                          : std::filesystem::path(allowedList),
                      ec)
                      .lexically_normal()
                      .string();
    plat::setGameFolder(data);
    if (std::string fault = missingFolderFault(data); !fault.empty() || !(fault = gameFolderFault(true)).empty()) {
        std::fprintf(stderr, "check_screens: %s\n", fault.c_str());
        return 2;
    }
    // The bundled fonts first (the styles take their fonts as they are read), to measure the
    // screens' texts with; their pages are not needed.
    openDataFile(".FONT", "FONTINFO", true, "FONTS\\");
    if (failed(openDataFile(".CSV", "Styles"))) {
        std::fprintf(stderr, "check_screens: INI\\Styles.CSV cannot be read\n");
        return 1;
    }
    if (unplaced)
        return listUnplaced(allowedList);
    ScreenCheckContext context = gameContext();
    std::vector<std::string> waiting;
    context.waiting = &waiting;
    std::vector<std::string> problems = checkScreenFolder("HAPSQV\\", context);
    for (std::string& overrun : embeddedPanelOverruns())
        problems.push_back(std::move(overrun));
    for (const std::string& problem : sizelessWidgets())
        problems.push_back(problem);
    const screen_names::BundledNames names = screen_names::readBundledNames();
    for (const std::string& problem : screen_names::nameOverruns(names))
        problems.push_back(problem);
    for (const std::string& problem : screen_names::figureOverruns(names))
        problems.push_back(problem);
    for (const std::string& problem : names.unitDetails)
        problems.push_back(problem);
    for (const std::string& problem : screen_names::typedNameOverruns())
        problems.push_back(problem);
    for (const std::string& problem : screen_looks::lookContrastProblems(screen_looks::readSkinColours()))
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

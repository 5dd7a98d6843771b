// The scripted run of the real program: steps by widget name between frames.
#include "game/script_runner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/record_text.h"
#include "core/text_chars.h"
#include "display/fonts.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/styles.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "mapview/map_view.h"
#include "net/chat.h"
#include "net/network_commands.h"
#include "platform/clock.h"
#include "platform/images.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "screens/game_app.h"
#include "screens/map_orders.h"
#include "screens/status_lines.h"
#include "world/hex.h"
#include "world/region.h"
#include "world/state_hash.h"
#include "world/unit_record.h"
#include "world/user_files.h"
#include "world/world.h"

namespace {

struct ScriptRun {
    std::vector<ScriptStep> steps;
    size_t next = 0;
    bool active = false;
    // The step waiting now: its start tick, frames left, or the day it waits for.
    bool waiting = false;
    uint32_t started = 0;
    // The frames' turns: time this process did not run (stopped, starved of a core) is not
    // counted as waited.
    plat::OwnStallWatch ownStall;
    int framesLeft = 0;
    uint32_t untilDay = 0;
    int32_t mouseX = 0, mouseY = 0;
    uint32_t buttons = 0;
    // The unit click-unit chose (its handle) and the hex it stood on then.
    uint32_t unit = 0;
    uint32_t unitHex = 0;
    // A drag under way: where it goes and the moves left.
    int32_t dragToX = 0, dragToY = 0;
    int dragMovesLeft = 0;
};
ScriptRun& run()
{
    static ScriptRun r;
    return r;
}

constexpr uint32_t kDefaultWaitMs = 30000;
// What the game does in its own time (days passing, an answer): a bound on a hang, which a
// machine shared many times over, drawing a frame every second or two, stays well inside.
constexpr uint32_t kDaysWaitMs = 900000;
constexpr uint32_t kPausedGraceMs = 3000;   // a speed just set reaches the game within this
// The players' wait over a network game's start, which the game closes itself.
constexpr const char* kPlayersWaitPopup = "MULTIWAIT1";
constexpr char kScreenshotFolder[] = "Screenshots";   // under the person's data folder

struct VerbRule {
    const char* verb;
    int minArgs, maxArgs;   // -1: the rest of the line is one argument
};
constexpr VerbRule kVerbs[] = {
    {"wait-screen", 1, 2}, {"click", 1, 2}, {"rclick", 1, 1}, {"dclick", 1, 1}, {"click-hex", 2, 2},
    {"rclick-hex", 2, 2},  {"choose", -1, -1},   {"click-unit", 0, 2}, {"rclick-unit", 2, 2},
    {"expect-unit", 2, 2}, {"key", 1, 1},   {"type", -1, -1}, {"frames", 1, 1}, {"days", 1, 1},
    {"expect-text", -1, -1}, {"print", 1, 1}, {"screenshot", 1, 1}, {"quit", 0, 0},
    {"map-zoom", 1, 1},    {"map-centre", 2, 2}, {"map-capital", 0, 0},
    {"print-hash", 0, 0},  {"hover-hex", 2, 2}, {"wait-text", -1, -1}, {"print-region", 1, 1},
    {"press", 1, 1},       {"drag", 2, 2},      {"release", 0, 0},   {"expect-whole", 1, 1},
    {"expect-state", 2, 3}, {"print-sync-errors", 0, 0}, {"print-chat", 0, 0}, {"wait-gone", 1, 2},
    {"print-status", 0, 0}, {"expect-exact", -1, -1}, {"expect-rows", 1, 1}, {"wait-status", -1, -1},
};
constexpr int kDragMoves = 4;   // a drag reaches its end in this many frames

// The settings of the player's region a script may read back from the world (the simulated
// copy, which the game's commands reach at their minute).
struct RegionField {
    const char* name;
    uint32_t (*read)(const RegionBlock& block);
};
constexpr RegionField kRegionFields[] = {
    {"platforms", [](const RegionBlock& b) { return uint32_t(b.platformPermission); }},
    {"targets", [](const RegionBlock& b) { return uint32_t(b.missilePermission); }},
    {"permissions", [](const RegionBlock& b) { return b.regionFlags; }},
    {"departments", [](const RegionBlock& b) { return uint32_t(b.departmentMask); }},
    // The research field's spending level, in percent of the standard.
    {"research", [](const RegionBlock& b) { return uint32_t(std::lround(b.researchSpending[0] * 100.0f)); }},
};

const RegionField* regionField(const std::string& name)
{
    for (const RegionField& f : kRegionFields)
        if (name == f.name)
            return &f;
    return nullptr;
}

// A zoom for the map: a plain decimal number above 0.
bool isZoom(const std::string& s)
{
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789.") != std::string::npos ||
        std::count(s.begin(), s.end(), '.') > 1 || s == ".")
        return false;
    return std::strtof(s.c_str(), nullptr) > 0.0f;
}

// A step's seconds (a number the parser checked, up to nine digits) in milliseconds, at most
// a day: a larger number waits a day rather than wrapping round to a short wait.
uint32_t secondsToMs(const std::string& seconds)
{
    return uint32_t(std::min(std::stoll(seconds), 86400LL)) * 1000u;
}

bool isNumber(const std::string& s, bool allowNegative)
{
    if (s.empty() || s.size() > 9)
        return false;
    size_t i = allowNegative && s[0] == '-' ? 1 : 0;
    if (i == s.size())
        return false;
    for (; i < s.size(); ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

// The panel of that name, shown or not (the registry, never a file).
CHap* panelNamed(const std::string& name)
{
    for (CHap* p = firstPanel(); p != nullptr; p = p->nextPanel)
        if (const char* n = p->name(); n != nullptr && name == n)
            return p;
    return nullptr;
}

// A panel is shown when its root hangs, visible, in the tree of the current screen.
bool panelShown(const std::string& name)
{
    for (CHap* p = firstPanel(); p != nullptr; p = p->nextPanel) {
        const char* n = p->name();
        if (n == nullptr || name != n || p->root == nullptr)
            continue;
        for (Cobjects* w = p->root; w != nullptr; w = w->parent) {
            if (w->hidden())
                break;
            if (w == gGameApp.currentScreen)
                return true;
        }
    }
    return false;
}

Cobjects* widgetNamed(const std::string& path, std::string& error)
{
    const size_t slash = path.find('/');
    if (slash == std::string::npos) {
        error = "\"" + path + "\" is not PANEL/WIDGET";
        return nullptr;
    }
    CHap* panel = panelNamed(path.substr(0, slash));
    if (panel == nullptr || panel->root == nullptr) {
        error = "no screen " + path.substr(0, slash);
        return nullptr;
    }
    // "PANEL/LIST#N" names the list's row N (from 0), "PANEL/LIST#thumb" the thumb of its
    // scroll bar.
    std::string name = path.substr(slash + 1);
    const size_t hash = name.find('#');
    const bool thumb = hash != std::string::npos && name.compare(hash + 1, std::string::npos, "thumb") == 0;
    const int row = hash != std::string::npos && !thumb ? std::atoi(name.c_str() + hash + 1) : -1;
    if (hash != std::string::npos)
        name.resize(hash);
    // "PANEL/A/B" names B inside A: of two copies of a panel shown in one screen (the offer's
    // two sides), the one in A.
    Cobjects* w = panel->root;
    for (size_t from = 0; w != nullptr && from <= name.size();) {
        const size_t cut = std::min(name.find('/', from), name.size());
        w = findByName(w, name.substr(from, cut - from).c_str(), -1);
        from = cut + 1;
    }
    if (w == nullptr) {
        error = "no widget " + path;
        return nullptr;
    }
    if (thumb) {
        Cobscrollbar* bar = (w->type == 19 || w->type == 23) ? static_cast<Coblistbox*>(w)->scrollBar : nullptr;
        if (bar == nullptr || bar->hidden() || bar->slider == nullptr || bar->slider->hidden()) {
            error = "the list " + path.substr(0, slash + 1 + hash) + " shows no scroll thumb";
            return nullptr;
        }
        return bar->slider;
    }
    if (row < 0)
        return w;
    Cobjects* rows = (w->type == 19 || w->type == 23) ? static_cast<Coblistbox*>(w)->rows : nullptr;
    Cobjects* r = rows != nullptr ? rows->firstChild : nullptr;
    for (int i = 0; r != nullptr && i < row; ++i)
        r = r->next;
    if (r == nullptr)
        error = "no row " + path;
    return r;
}

// The window rectangle of a widget, or of row N of a list box ("PANEL/LIST#N"): the rows
// lie in the list's row area, scrolled by its offset.
bool windowRect(const std::string& path, plat::Rect& box, std::string& error)
{
    Cobjects* w = widgetNamed(path, error);
    if (w == nullptr)
        return false;
    const size_t hash = path.find('#');
    if (hash == std::string::npos) {
        box = absoluteRect(w);
        return true;
    }
    if (w->type == 21) {
        // A list's scroll thumb, where it is drawn on its track.
        const auto* slider = static_cast<Cobslidebar*>(w);
        const Cobslidebar::ThumbSpan t = slider->thumbSpan();
        box = absoluteRect(w);
        if (slider->obFlags & wflag::kVertical)
            box = {box.left, t.at, box.right, t.at + t.length};
        else
            box = {t.at, box.top, t.at + t.length, box.bottom};
        return true;
    }
    Cobjects* list = widgetNamed(path.substr(0, hash), error);
    auto* l = list != nullptr && (list->type == 19 || list->type == 23) ? static_cast<Coblistbox*>(list) : nullptr;
    if (l == nullptr || l->rows == nullptr) {
        error = "no list " + path;
        return false;
    }
    const plat::Rect area = l->rowArea();
    const plat::Rect rows = absoluteRect(l->rows);
    const plat::Rect row = absoluteRect(w);
    box = {area.left + row.left - rows.left, area.top + row.top - rows.top - l->offset,
           area.left + row.right - rows.left, area.top + row.bottom - rows.top - l->offset};
    return true;
}

// The first text shown at or under the widget, depth first.
std::string firstShownText(Cobjects* w)
{
    if (w->type == 3 || w->type == 17) {
        // A switch that is on shows its "on" text when it has one.
        const char* on = showsOn(*w) ? recordText(w->u.text.teTextSel) : nullptr;
        const char* t = on != nullptr ? on : textOf(static_cast<Cobstring*>(w));
        return t != nullptr ? t : "";
    }
    for (Cobjects* c = w->firstChild; c != nullptr; c = c->next)
        if (!c->hidden())
            if (std::string text = firstShownText(c); !text.empty())
                return text;
    return {};
}

// Every text shown at or under the widget, depth first, each after the one before and " | ".
std::string shownTexts(Cobjects* w)
{
    if (w->type == 3 || w->type == 17)
        return firstShownText(w);
    std::string out;
    for (Cobjects* c = w->firstChild; c != nullptr; c = c->next)
        if (!c->hidden())
            if (std::string text = shownTexts(c); !text.empty())
                out += (out.empty() ? "" : " | ") + text;
    return out;
}

// A text widget's text; a word list's whole text; a list's chosen row: the row's text, or for
// a row drawn by a row panel the first text shown in it; a row named by its number
// ("PANEL/LIST#N") that a row panel draws: every text shown in it (shownTexts); a slider (a
// list's scroll thumb): its position, 0.00 to 1.00.
std::string widgetText(Cobjects* w)
{
    if (w->type == 1 && (w->obFlags & wflag::kPanelRow))
        return shownTexts(w);
    if (w->type == 21) {
        char position[16];
        std::snprintf(position, sizeof position, "%.2f", double(w->getFloat()));
        return position;
    }
    if (w->type == 23)
        return static_cast<Cobwordlist*>(w)->text;
    if (w->type == 19) {
        Cobjects* row = static_cast<Coblistbox*>(w)->selected;
        return row != nullptr ? firstShownText(row) : std::string();
    }
    return w->type == 3 || w->type == 17 ? firstShownText(w) : std::string();
}

// The first text under the widget (a list's rows included) that its widget cuts: wider, in
// the widget's font, than the widget, or more than a pixel higher; or a line of a word list
// that the list's edge cuts (partly inside its row area; a list box's rows scroll, and one
// partly in view is not cut). Empty when every shown text is whole. Texts that wrap are
// whole by their wrapping; an edit's line is whole while its caret shows.
std::string cutText(Cobjects* w)
{
    if (w == nullptr || w->hidden())
        return {};
    if (w->type == 17 && !(w->obFlags & wflag::kWrap)) {
        // An edit's line longer than its box moves left as it is typed: what the last frame
        // drew must show the caret (the end being typed) inside the box.
        auto* edit = static_cast<Cobedit*>(w);
        const std::string text = textOf(edit);
        const StyleRecord& style = gStyles[w->obStyle & 0xFF];
        const FontRecord* font = style.font != 0 ? fontInSlot(int(style.font) - 1) : nullptr;
        int32_t at = 0, bar = 0, height = 0;
        const size_t caret = size_t(std::clamp<int32_t>(edit->caret, 0, int32_t(text.size())));
        if (font == nullptr || text.empty() || failed(measureText(text.substr(0, caret).c_str(), font, at, height)) ||
            failed(measureText("|", font, bar, height)))
            return {};
        const float scale = font->fonttexscale != 0.0f ? font->fonttexscale : 1.0f;
        const int32_t x = int32_t(float(at) / scale) - edit->scroll, wide = w->obRect[2] - w->obRect[0];
        if (x >= 0 && x + int32_t(float(bar) / scale) <= wide)
            return {};
        return "the caret of \"" + text + "\" stands at " + std::to_string(x) + " in a box " + std::to_string(wide) +
               " pixels wide";
    }
    if (w->type == 3 && !(w->obFlags & wflag::kWrap)) {
        const char* text = textOf(static_cast<Cobstring*>(w));
        const StyleRecord& style = gStyles[w->obStyle & 0xFF];
        const FontRecord* font = style.font != 0 ? fontInSlot(int(style.font) - 1) : nullptr;
        int32_t width = 0, height = 0;
        const int32_t wide = w->obRect[2] - w->obRect[0], high = w->obRect[3] - w->obRect[1];
        if (text != nullptr && *text != '\0' && font != nullptr && succeeded(measureText(text, font, width, height)) &&
            (width > wide || height > high + 1)) {
            std::string cut = "\"";
            cut.append(text).append("\" (").append(std::to_string(width)).append("x").append(std::to_string(height));
            cut.append(" pixels in ").append(std::to_string(wide)).append("x").append(std::to_string(high)).append(")");
            return cut;
        }
    }
    for (Cobjects* c = w->firstChild; c != nullptr; c = c->next)
        if (std::string cut = cutText(c); !cut.empty())
            return cut;
    if (w->type == 19 || w->type == 23) {
        auto* list = static_cast<Coblistbox*>(w);
        Cobjects* rows = list->rows;
        if (rows == nullptr)
            return {};
        const plat::Rect area = list->rowArea();
        const plat::Rect box = absoluteRect(rows);
        int n = 0;
        for (Cobjects* line = rows->firstChild; w->type == 23 && line != nullptr; line = line->next, ++n) {
            if (line->hidden())
                continue;
            const plat::Rect r = absoluteRect(line);
            const int32_t top = area.top + r.top - box.top - list->offset, bottom = top + (r.bottom - r.top);
            if ((top < area.bottom && bottom > area.bottom) || (top < area.top && bottom > area.top)) {
                const std::string shown = firstShownText(line);
                return "line " + std::to_string(n) + (shown.empty() ? std::string() : " \"" + shown + "\"") +
                       " is cut by the list's edge";
            }
        }
        if (rows->parent != w)
            return cutText(rows);
    }
    return {};
}

// The name of the popup whose blocker box lies at the window point; empty when none.
std::string popupOver(int32_t x, int32_t y)
{
    Cobjects* hit = hitTest(gGameApp.currentScreen, x, y, -1, false);
    if (hit == nullptr || hit->owner != &popupBlockerPanel())
        return {};
    for (Cobjects* c = hit->firstChild; c != nullptr; c = c->next)
        if (c->owner != nullptr && c->owner->name() != nullptr)
            return c->owner->name();
    return "(unnamed)";
}

// " (open: A, B)" for the popups open now that hold a game paused, else nothing. The players'
// wait holds none: the game closes it itself once every machine of a network
// game has loaded and is in step, however long a slow or held-up copy takes to get there.
std::string popupsHoldingThePause()
{
    std::string names;
    Cobjects* screen = gGameApp.currentScreen;
    for (Cobjects* box = screen != nullptr ? screen->firstChild : nullptr; box != nullptr; box = box->next) {
        if (box->owner != &popupBlockerPanel() || box->hidden())
            continue;
        for (Cobjects* c = box->firstChild; c != nullptr; c = c->next)
            if (c->owner != nullptr && c->owner->name() != nullptr &&
                std::strcmp(c->owner->name(), kPlayersWaitPopup) != 0)
                names += (names.empty() ? "" : ", ") + std::string(c->owner->name());
    }
    return names.empty() ? std::string() : " (open: " + names + ")";
}

intptr_t pointParam(int32_t x, int32_t y) { return intptr_t((uint32_t(uint16_t(y)) << 16) | uint16_t(x)); }

void scriptMouse(int32_t& x, int32_t& y, uint32_t& buttons)
{
    x = run().mouseX;
    y = run().mouseY;
    buttons = run().buttons;
}

// The pointer cannot leave the rectangle it is confined to (a widget holding the mouse
// confines it), here as with a real window system.
void confine(int32_t& x, int32_t& y)
{
    plat::Rect clip{};
    if (!plat::cursorClip(clip) || clip.width() <= 0 || clip.height() <= 0)
        return;
    x = std::clamp(x, clip.left, clip.right - 1);
    y = std::clamp(y, clip.top, clip.bottom - 1);
}

void clickAt(int32_t x, int32_t y, const std::string& verb)
{
    ScriptRun& r = run();
    confine(x, y);
    r.mouseX = x;
    r.mouseY = y;
    const intptr_t at = pointParam(x, y);
    if (verb == "rclick" || verb == "rclick-hex") {
        plat::postMessage(plat::WM_RBUTTONDOWN, 2, at);
        plat::postMessage(plat::WM_RBUTTONUP, 0, at);
        return;
    }
    plat::postMessage(plat::WM_LBUTTONDOWN, 1, at);
    plat::postMessage(plat::WM_LBUTTONUP, 0, at);
    if (verb == "dclick") {
        plat::postMessage(plat::WM_LBUTTONDBLCLK, 1, at);
        plat::postMessage(plat::WM_LBUTTONUP, 0, at);
    }
}

// The window point over the hex's centre: the map area is searched for the point that picks it.
bool hexPoint(int32_t hx, int32_t hy, int32_t& x, int32_t& y)
{
    Cobjects* area = gGameApp.mapAreaWidget;
    if (area == nullptr)
        return false;
    const plat::Rect r = absoluteRect(area);
    const uint32_t wanted = packHex(hx, hy);
    int64_t sx = 0, sy = 0, hits = 0;
    for (int32_t py = r.top; py < r.bottom; py += 2)
        for (int32_t px = r.left; px < r.right; px += 2)
            if (theMapView().pickHex(px, py) == wanted) {
                sx += px;
                sy += py;
                ++hits;
            }
    if (hits == 0)
        return false;
    x = int32_t(sx / hits);
    y = int32_t(sy / hits);
    return true;
}

bool savePng(const plat::Image& image, const std::string& path, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (image.width <= 0 || !plat::encodePng(image, bytes)) {
        error = "the frame could not be read";
        return false;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// The row of a list whose text holds the wanted text (for a row drawn by a row panel, the
// first text shown in it).
Cobjects* rowWithText(Cobjects* list, const std::string& want, bool whole = false)
{
    if (list == nullptr || list->type != 19)
        return nullptr;
    Cobjects* rows = static_cast<Coblistbox*>(list)->rows;
    for (Cobjects* r = rows != nullptr ? rows->firstChild : nullptr; r != nullptr; r = r->next)
        if (const std::string text = firstShownText(r); whole ? text == want : text.find(want) != std::string::npos)
            return r;
    return nullptr;
}

// The first unit of the local region that can be given a move order: on the map, not carried,
// not a facility, of a class that moves on land.
CUnitList* firstOwnLandUnit()
{
    World& world = theWorld();
    for (CLListItem* i = world.units.first; i != nullptr; i = i->next) {
        auto* u = static_cast<CUnitList*>(i);
        if (u->owner == world.state.localRegion && unitLive(*u) && u->position != 0 && u->carrier == nullptr &&
            !(u->stateFlags & (kUnitPlaced | kUnitTypeFlag800)) && u->unitClass == 0 && isVisibleToLocalPlayer(world, *u))
            return u;
    }
    return nullptr;
}

uint32_t offsetHex(uint32_t hex, const std::string& dx, const std::string& dy)
{
    return packHex(packedHexX(hex) + std::stoi(dx), packedHexY(hex) + std::stoi(dy));
}

void finish(int code)
{
    ScriptRun& r = run();
    r.active = false;
    gGameApp.input.mouse = nullptr;
    plat::postQuitMessage(code);
}

void fail(const ScriptStep& step, const std::string& why)
{
    std::fprintf(stderr, "dunmark: script line %d (%s): %s\n", step.line, step.verb.c_str(), why.c_str());
    finish(1);
}

// Runs one step; false while it waits (it is tried again after the next frame).
bool runStep(const ScriptStep& s, std::string& error)
{
    ScriptRun& r = run();
    const uint32_t now = plat::tickCount();
    const uint32_t away = r.ownStall.turn();
    if (r.waiting) {
        r.started += away;
    } else {
        r.waiting = true;
        r.started = now;
        r.framesLeft = s.verb == "frames" ? std::stoi(s.args[0]) : 0;
        r.untilDay = 0;
        if (s.verb == "days") {
            World& world = theWorld();
            const plat::Lock hold(world.worldLock);
            r.untilDay = world.state.currentDay + uint32_t(std::stoi(s.args[0]));
        }
    }
    const uint32_t waited = now - r.started;
    if (s.verb == "wait-screen") {
        if (panelShown(s.args[0]))
            return true;
        const uint32_t limit = s.args.size() > 1 ? secondsToMs(s.args[1]) : kDefaultWaitMs;
        if (waited >= limit) {
            std::string shown;
            for (CHap* p = firstPanel(); p != nullptr; p = p->nextPanel)
                if (const char* n = p->name(); n != nullptr && panelShown(n) && shown.find(n) == std::string::npos)
                    shown += std::string(shown.empty() ? "" : ", ") + n;
            error = "the screen " + s.args[0] + " was not shown in time (shown: " + (shown.empty() ? "none" : shown) + ")";
        }
        return false;
    }
    if (s.verb == "wait-gone") {
        if (!panelShown(s.args[0]))
            return true;
        const uint32_t limit = s.args.size() > 1 ? secondsToMs(s.args[1]) : kDefaultWaitMs;
        if (waited >= limit)
            error = "the screen " + s.args[0] + " is still shown";
        return false;
    }
    if (s.verb == "frames")
        return r.framesLeft-- <= 0;
    if (s.verb == "days") {
        // The simulation thread writes the day and the speed: both are read under its lock.
        uint32_t day = 0, speed = 0;
        {
            World& world = theWorld();
            const plat::Lock hold(world.worldLock);
            day = world.state.currentDay;
            speed = speedWord(world.state);
        }
        if (day >= r.untilDay)
            return true;
        // A game a popup keeps paused passes no day: said at once (once a speed set by the
        // step before has had time to arrive), naming the popup. A game paused otherwise (by
        // the host of a network game, say, or while the players' wait is up) is waited for.
        if (speed == 0 && waited >= kPausedGraceMs) {
            if (const std::string open = popupsHoldingThePause(); !open.empty()) {
                error = "the game is paused, no day can pass" + open;
                return false;
            }
        }
        if (waited >= kDaysWaitMs)
            error = "the days did not pass in time (is the game paused?)";
        return false;
    }
    if (s.verb == "click" || s.verb == "rclick" || s.verb == "dclick") {
        // "click LIST N" is "click LIST#N": the list's row N (from 0).
        const std::string target = s.args.size() > 1 ? s.args[0] + "#" + s.args[1] : s.args[0];
        plat::Rect box{};
        if (!windowRect(target, box, error))
            return false;
        const int32_t x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
        // A popup's blocker over the widget would take the click (and close the popup): the
        // step fails at once, naming the popup.
        if (const std::string popup = popupOver(x, y); !popup.empty()) {
            // The players' wait goes by itself once every machine has loaded the game: the
            // click waits for it, as long as a day is waited for.
            if (popup == kPlayersWaitPopup && waited < kDaysWaitMs)
                return false;
            error = target + " lies under the popup " + popup + ", which takes the click";
            return false;
        }
        clickAt(x, y, s.verb);
        return true;
    }
    if (s.verb == "click-hex" || s.verb == "rclick-hex") {
        int32_t x = 0, y = 0;
        if (!hexPoint(std::stoi(s.args[0]), std::stoi(s.args[1]), x, y)) {
            error = "the hex is not on the map area";
            return false;
        }
        clickAt(x, y, s.verb);
        return true;
    }
    if (s.verb == "hover-hex") {
        // The mouse moved over the hex, no button held.
        int32_t x = 0, y = 0;
        if (!hexPoint(std::stoi(s.args[0]), std::stoi(s.args[1]), x, y)) {
            error = "the hex is not on the map area";
            return false;
        }
        confine(x, y);
        r.mouseX = x;
        r.mouseY = y;
        plat::postMessage(plat::WM_MOUSEMOVE, 0, pointParam(x, y));
        return true;
    }
    if (s.verb == "press") {
        // The left button goes down over the widget and stays down.
        plat::Rect box{};
        if (!windowRect(s.args[0], box, error))
            return false;
        int32_t x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
        confine(x, y);
        r.mouseX = x;
        r.mouseY = y;
        r.buttons = 1;
        plat::postMessage(plat::WM_LBUTTONDOWN, 1, pointParam(x, y));
        return true;
    }
    if (s.verb == "drag") {
        // The pointer moves by (DX, DY) pixels over a few frames, the buttons as they are.
        if (r.dragMovesLeft == 0) {
            r.dragToX = r.mouseX + std::stoi(s.args[0]);
            r.dragToY = r.mouseY + std::stoi(s.args[1]);
            r.dragMovesLeft = kDragMoves;
        }
        int32_t x = r.mouseX + (r.dragToX - r.mouseX) / r.dragMovesLeft;
        int32_t y = r.mouseY + (r.dragToY - r.mouseY) / r.dragMovesLeft;
        confine(x, y);
        r.mouseX = x;
        r.mouseY = y;
        plat::postMessage(plat::WM_MOUSEMOVE, r.buttons, pointParam(x, y));
        return --r.dragMovesLeft == 0;
    }
    if (s.verb == "release") {
        r.buttons = 0;
        plat::postMessage(plat::WM_LBUTTONUP, 0, pointParam(r.mouseX, r.mouseY));
        return true;
    }
    if (s.verb == "choose") {
        Cobjects* list = widgetNamed(s.args[0], error);
        if (list == nullptr)
            return false;
        Cobjects* row = rowWithText(list, s.args[1]);
        auto* lb = list->type == 19 ? static_cast<Coblistbox*>(list) : nullptr;
        if (row == nullptr) {
            // The list may still be filling, or the row lies further down, where rows show
            // their texts once they are drawn: the list is scrolled on a page, as a player
            // looks down a list, and from its end back to its top.
            if (lb != nullptr) {
                const int32_t page = lb->rowArea().height();
                lb->offset = lb->offset + page < lb->rowsHeight() ? lb->offset + page : 0;
                lb->layoutRows();
            }
            if (waited >= 2000)
                error = "no row of " + s.args[0] + " reads \"" + s.args[1] + "\"";
            return false;
        }
        // Rows lie in the list's row area, moved up by its scroll offset; a row out of view is
        // scrolled to first, as a player would.
        const plat::Rect area = lb->rowArea();
        if (row->obRect[1] < lb->offset || row->obRect[3] > lb->offset + area.height()) {
            lb->offset = std::max(0, row->obRect[1] - area.height() / 2);
            lb->layoutRows();
        }
        clickAt(area.left + (row->obRect[0] + row->obRect[2]) / 2,
                area.top + (row->obRect[1] + row->obRect[3]) / 2 - lb->offset, "click");
        return true;
    }
    if (s.verb == "rclick-unit" || (s.verb == "click-unit" && !s.args.empty())) {
        // The hex that many columns and rows from the remembered unit's hex.
        if (r.unit == 0) {
            error = "no unit was clicked (click-unit)";
            return false;
        }
        const uint32_t hex = offsetHex(r.unitHex, s.args[0], s.args[1]);
        int32_t x = 0, y = 0;
        if (!hexPoint(packedHexX(hex), packedHexY(hex), x, y)) {
            error = "the hex is not on the map area";
            return false;
        }
        clickAt(x, y, s.verb == "rclick-unit" ? "rclick" : "click");
        return true;
    }
    if (s.verb == "click-unit") {
        // The first time: the first land unit of the player's region, remembered with its hex;
        // later: that unit again, wherever it stands now.
        // The unit is read under the world lock: the simulation thread moves it.
        uint32_t id = 0, position = 0;
        {
            const plat::Lock hold(theWorld().worldLock);
            CUnitList* u = r.unit != 0 ? theWorld().unitFromHandle(r.unit) : firstOwnLandUnit();
            if (u == nullptr) {
                error = "the local region has no unit on land";
                return false;
            }
            if (r.unit == 0) {
                r.unit = u->handle;
                r.unitHex = u->position;
            }
            id = u->id;
            position = u->position;
        }
        theMapView().centreOnHex(position);
        int32_t x = 0, y = 0;
        if (!hexPoint(packedHexX(position), packedHexY(position), x, y)) {
            error = "the unit's hex is not on the map area";
            return false;
        }
        std::printf("unit %u at %d,%d\n", id, int(packedHexX(position)), int(packedHexY(position)));
        std::fflush(stdout);
        clickAt(x, y, "click");
        return true;
    }
    if (s.verb == "expect-unit") {
        uint32_t id = 0, position = 0;
        {
            const plat::Lock hold(theWorld().worldLock);
            const CUnitList* u = r.unit != 0 ? theWorld().unitFromHandle(r.unit) : nullptr;
            if (u == nullptr) {
                error = "no unit was clicked (click-unit)";
                return false;
            }
            id = u->id;
            position = u->position;
        }
        const uint32_t want = offsetHex(r.unitHex, s.args[0], s.args[1]);
        std::printf("unit %u at %d,%d\n", id, int(packedHexX(position)), int(packedHexY(position)));
        std::fflush(stdout);
        if (position == want)
            return true;
        error = "the unit stands at " + std::to_string(packedHexX(position)) + "," +
                std::to_string(packedHexY(position)) + ", not " + std::to_string(packedHexX(want)) + "," +
                std::to_string(packedHexY(want));
        return false;
    }
    if (s.verb == "key") {
        const uint32_t vk = plat::virtualKeyFromName(s.args[0].c_str());
        if (vk == 0) {
            error = "unknown key " + s.args[0];
            return false;
        }
        plat::postMessage(plat::WM_KEYDOWN, vk, 0);
        // As from the keyboard: Backspace, Tab, Return and Escape also reach the field that
        // has the keyboard as their characters (Return confirms what was typed).
        if (vk == 8 || vk == 9 || vk == 13 || vk == 27)
            plat::postMessage(plat::WM_CHAR, vk, 0);
        plat::postMessage(plat::WM_KEYUP, vk, 0);
        return true;
    }
    if (s.verb == "type") {
        // As from the keyboard: each key is pressed (the game's hot keys hear it unless a field
        // has the keyboard), gives its character and is let go. The script's text is read as
        // characters ("é" is one key and one character, not its two UTF-8 bytes).
        const std::string text = s.args.empty() ? std::string() : s.args[0];
        for (size_t at = 0; at < text.size();) {
            const TextChar ch = textCharAt(text, at);
            at += ch.size;
            const uint32_t vk = ch.code >= 0x80 ? 0
                                : plat::virtualKeyFromName(ch.code == ' ' ? "Space" : std::string(1, char(ch.code)).c_str());
            if (vk != 0)
                plat::postMessage(plat::WM_KEYDOWN, vk, 0);
            plat::postMessage(plat::WM_CHAR, ch.code, 0);
            if (vk != 0)
                plat::postMessage(plat::WM_KEYUP, vk, 0);
        }
        return true;
    }
    if (s.verb == "wait-text") {
        // Until the widget's text, or one of a list's rows, shows the text: what the game does
        // in its own time (an answer, a report) is waited for, however busy the machine.
        Cobjects* w = widgetNamed(s.args[0], error);
        if (w == nullptr)
            return false;
        const std::string text = widgetText(w);
        if (text.find(s.args[1]) != std::string::npos || rowWithText(w, s.args[1]) != nullptr)
            return true;
        if (waited >= kDaysWaitMs)
            error = "no text of " + s.args[0] + " showed \"" + s.args[1] + "\" in time (it is \"" + text + "\")";
        return false;
    }
    if (s.verb == "expect-exact") {
        // The widget's text, or one of a list's rows, is the text and nothing more.
        Cobjects* w = widgetNamed(s.args[0], error);
        if (w == nullptr)
            return false;
        const std::string text = widgetText(w);
        if (text == s.args[1] || rowWithText(w, s.args[1], true) != nullptr)
            return true;
        if (waited >= 2000) {
            // The row that holds the text, when one does, else the widget's text.
            Cobjects* near = rowWithText(w, s.args[1]);
            error = "no text of " + s.args[0] + " is \"" + s.args[1] + "\" (it is \"" +
                    (near != nullptr ? firstShownText(near) : text) + "\")";
        }
        return false;
    }
    if (s.verb == "expect-whole") {
        // Every text under the widget shows whole (none is cut by its widget's width).
        Cobjects* w = widgetNamed(s.args[0], error);
        if (w == nullptr)
            return false;
        const std::string cut = cutText(w);
        if (cut.empty())
            return true;
        if (waited >= 2000)
            error = "a text of " + s.args[0] + " is cut: " + cut;
        return false;
    }
    if (s.verb == "expect-rows") {
        // The list shows a row: one that its rows left shown.
        Cobjects* w = widgetNamed(s.args[0], error);
        if (w == nullptr)
            return false;
        if (w->type != 19 && w->type != 23) {
            error = s.args[0] + " is not a list";
            return false;
        }
        const Cobjects* rows = static_cast<Coblistbox*>(w)->rows;
        for (const Cobjects* r = rows != nullptr ? rows->firstChild : nullptr; r != nullptr; r = r->next)
            if (!r->hidden())
                return true;
        if (waited >= 2000)
            error = "the list " + s.args[0] + (w->hidden() ? " is hidden and" : "") + " shows no row";
        return false;
    }
    if (s.verb == "expect-state") {
        // The widget's state as its rows left it: hidden or shown, disabled or enabled, on
        // (lit, chosen) or off.
        Cobjects* w = widgetNamed(s.args[0], error);
        if (w == nullptr)
            return false;
        const std::string& want = s.args[1];
        const bool hidden = w->hidden(), disabled = (w->obState & wstate::kMarker) != 0, on = (w->obState & wstate::kOn) != 0;
        const bool holds = want == "hidden"     ? hidden
                           : want == "shown"    ? !hidden
                           : want == "disabled" ? disabled
                           : want == "enabled"  ? !disabled
                           : want == "on"       ? on
                                                : !on;
        if (holds)
            return true;
        // A state the game reaches some minutes on is waited for as long as the step says.
        const uint32_t limit = s.args.size() > 2 ? secondsToMs(s.args[2]) : 2000u;
        if (waited >= limit)
            error = s.args[0] + " is not " + want;
        return false;
    }
    if (s.verb == "expect-text" || s.verb == "print") {
        Cobjects* w = widgetNamed(s.args[0], error);
        if (w == nullptr)
            return false;
        const std::string text = widgetText(w);
        if (s.verb == "print") {
            std::printf("%s\n", text.c_str());
            std::fflush(stdout);
            return true;
        }
        const std::string& want = s.args.size() > 1 ? s.args[1] : std::string();
        if (text.find(want) != std::string::npos)
            return true;
        // The text may still be on its way (the refresh runs four times a second).
        if (waited >= 2000)
            error = "the text is \"" + text + "\", not containing \"" + want + "\"";
        return false;
    }
    if (s.verb == "screenshot") {
        // A relative name goes into the folder SHOTS names, when set, else into the
        // person's data folder (the folder the program runs in is the game folder, which no
        // run writes to); the folder is created if need be.
        std::filesystem::path path = s.args[0];
        if (path.is_relative()) {
            const char* shots = std::getenv("SHOTS");
            const std::filesystem::path folder = shots != nullptr && *shots != '\0'
                                                     ? std::filesystem::path(shots)
                                                     : std::filesystem::path(personalDataSubfolder(kScreenshotFolder));
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            path = folder / path;
        }
        plat::Image image;
        gGameApp.capture = &image;
        gGameApp.runFrame();
        gGameApp.capture = nullptr;
        return savePng(image, path.string(), error);
    }
    if (s.verb == "map-zoom" || s.verb == "map-centre" || s.verb == "map-capital") {
        // The map's camera as the wheel and the minimap would leave it.
        MapView& view = theMapView();
        if (s.verb == "map-zoom") {
            view.setZoom(std::strtof(s.args[0].c_str(), nullptr));
            view.previousZoom = view.zoom;
            view.zoomTarget = view.wheelZoom = 0.0f;
            view.clampCamera();
        } else if (s.verb == "map-centre") {
            view.centreOnHex(std::stoi(s.args[0]), std::stoi(s.args[1]));
        } else {
            World& world = theWorld();
            plat::Lock hold(world.worldLock);
            const Region* r = world.state.localRegion <= 255 ? world.region(int(world.state.localRegion)) : nullptr;
            if (r == nullptr || (r->immediate.capitalx == 0 && r->immediate.capitaly == 0)) {
                error = "the local player has no capital";
                return false;
            }
            view.centreOnHex(r->immediate.capitalx, r->immediate.capitaly);
        }
        view.updateMinimapRect();
        view.redrawRequests[1] = 1;
        return true;
    }
    if (s.verb == "print-hash") {
        // The hash peers of one game compare, with the minute it was taken at.
        World& world = theWorld();
        const plat::Lock lock(world.worldLock);
        std::printf("state hash %016llx at minute %u\n", static_cast<unsigned long long>(peerStateHash(world)),
                    world.state.minuteCounter);
        std::fflush(stdout);
        return true;
    }
    if (s.verb == "print-sync-errors") {
        // The peers' synchronisation checksums that differed from this machine's so far.
        std::printf("sync errors %u\n", syncErrorsReported());
        std::fflush(stdout);
        return true;
    }
    if (s.verb == "wait-status") {
        // Until a status line over the map shows the text. A line shows for some seconds of
        // the clock, however few frames a slow build or a busy machine draws in them: a step
        // that looks at it comes right after this one, not after a count of frames.
        const std::vector<std::string> lines = currentStatusLines(theWorld(), gGameApp.tick());
        for (const std::string& line : lines)
            if (line.find(s.args[0]) != std::string::npos)
                return true;
        if (waited >= kDaysWaitMs) {
            std::string shown;
            for (const std::string& line : lines)
                shown += (shown.empty() ? "\"" : ", \"") + line + "\"";
            error = "no status line showed \"" + s.args[0] + "\" in time (shown: " + (shown.empty() ? "none" : shown) + ")";
        }
        return false;
    }
    if (s.verb == "print-status") {
        // The status lines shown over the map now, newest first.
        for (const std::string& line : currentStatusLines(theWorld(), gGameApp.tick()))
            std::printf("status: %s\n", line.c_str());
        std::fflush(stdout);
        return true;
    }
    if (s.verb == "print-chat") {
        for (const std::string& line : chatLines(false))
            std::printf("chat: %s\n", line.c_str());
        std::fflush(stdout);
        return true;
    }
    if (s.verb == "print-region") {
        World& world = theWorld();
        const plat::Lock lock(world.worldLock);
        const Region* r = world.region(int(world.state.localRegion));
        if (r == nullptr) {
            error = "no region of the player";
            return false;
        }
        std::printf("%s 0x%x\n", s.args[0].c_str(), unsigned(regionField(s.args[0])->read(r->simulated)));
        std::fflush(stdout);
        return true;
    }
    if (s.verb == "quit") {
        finish(0);
        return true;
    }
    error = "unknown step";
    return false;
}

} // namespace

bool parseScript(const std::string& text, std::vector<ScriptStep>& steps, std::string& error)
{
    steps.clear();
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream words(line.substr(start));
        ScriptStep step;
        step.line = number;
        words >> step.verb;
        const VerbRule* rule = nullptr;
        for (const VerbRule& v : kVerbs)
            if (step.verb == v.verb)
                rule = &v;
        if (rule == nullptr) {
            error = "line " + std::to_string(number) + ": unknown step \"" + step.verb + "\"";
            return false;
        }
        std::string rest;
        std::getline(words, rest);
        const size_t from = rest.find_first_not_of(" \t");
        rest = from == std::string::npos ? std::string() : rest.substr(from);
        if (step.verb == "type" || step.verb == "wait-status") {
            if (step.verb == "wait-status" && rest.empty()) {
                error = "line " + std::to_string(number) + ": wait-status needs a text";
                return false;
            }
            step.args.push_back(rest);
        } else if (step.verb == "expect-text" || step.verb == "choose" || step.verb == "wait-text" ||
                   step.verb == "expect-exact") {
            // The widget, then the rest of the line as the text.
            const size_t cut = rest.find_first_of(" \t");
            step.args.push_back(rest.substr(0, cut));
            const size_t textFrom = cut == std::string::npos ? std::string::npos : rest.find_first_not_of(" \t", cut);
            step.args.push_back(textFrom == std::string::npos ? std::string() : rest.substr(textFrom));
            const bool needsText = step.verb == "wait-text" || step.verb == "expect-exact";
            if (step.args[0].empty() || (needsText && step.args[1].empty())) {
                error = "line " + std::to_string(number) + ": " + step.verb + " needs PANEL/WIDGET and a text";
                return false;
            }
        } else {
            std::istringstream argWords(rest);
            for (std::string a; argWords >> a;)
                step.args.push_back(a);
            // click-unit takes no hex or a whole one (DX DY).
            if (int(step.args.size()) < rule->minArgs || int(step.args.size()) > rule->maxArgs ||
                (step.verb == "click-unit" && step.args.size() == 1)) {
                error = "line " + std::to_string(number) + ": " + step.verb + " takes " + std::to_string(rule->minArgs) +
                        (rule->maxArgs != rule->minArgs ? " or " + std::to_string(rule->maxArgs) : "") + " argument(s)";
                return false;
            }
        }
        if (step.verb == "print-region" && regionField(step.args[0]) == nullptr) {
            error = "line " + std::to_string(number) + ": \"" + step.args[0] + "\" is not a region setting";
            return false;
        }
        if (step.verb == "expect-state" && step.args[1] != "hidden" && step.args[1] != "shown" &&
            step.args[1] != "disabled" && step.args[1] != "enabled" && step.args[1] != "on" && step.args[1] != "off") {
            error = "line " + std::to_string(number) + ": \"" + step.args[1] +
                    "\" is none of hidden, shown, disabled, enabled, on, off";
            return false;
        }
        if (step.verb == "map-zoom" && !isZoom(step.args[0])) {
            error = "line " + std::to_string(number) + ": \"" + step.args[0] + "\" is not a zoom";
            return false;
        }
        const bool numeric = step.verb == "frames" || step.verb == "days" || step.verb == "click-hex" ||
                             step.verb == "hover-hex" || step.verb == "drag" ||
                             (step.verb == "click" && step.args.size() > 1) ||
                             step.verb == "rclick-hex" || step.verb == "map-centre" || step.verb == "rclick-unit" ||
                             step.verb == "expect-unit" || step.verb == "click-unit" ||
                             ((step.verb == "wait-screen" || step.verb == "wait-gone") && step.args.size() > 1) ||
                             (step.verb == "expect-state" && step.args.size() > 2);
        if (numeric)
            for (size_t i = step.verb == "wait-screen" || step.verb == "wait-gone" || step.verb == "click" ? 1
                            : step.verb == "expect-state"                                               ? 2
                                                                                                        : 0;
                 i < step.args.size(); ++i)
                if (!isNumber(step.args[i], step.verb == "click-hex" || step.verb == "rclick-hex" ||
                                                step.verb == "hover-hex" || step.verb == "drag" ||
                                                step.verb == "rclick-unit" || step.verb == "expect-unit" ||
                                                step.verb == "click-unit")) {
                    error = "line " + std::to_string(number) + ": \"" + step.args[i] + "\" is not a number";
                    return false;
                }
        steps.push_back(std::move(step));
    }
    return true;
}

bool loadScript(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "dunmark: the script %s cannot be read\n", path.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    ScriptRun& r = run();
    std::string error;
    if (!parseScript(text.str(), r.steps, error)) {
        std::fprintf(stderr, "dunmark: script %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    r.next = 0;
    r.waiting = false;
    r.active = true;
    r.mouseX = r.mouseY = 0;
    gGameApp.input.mouse = &scriptMouse;
    return true;
}

bool scriptRunning() { return run().active; }

void runScriptSteps()
{
    ScriptRun& r = run();
    while (r.active && r.next < r.steps.size()) {
        const ScriptStep& step = r.steps[r.next];
        std::string error;
        if (!runStep(step, error)) {
            if (!error.empty())
                fail(step, error);
            return;
        }
        r.waiting = false;
        ++r.next;
        // Posted input is handled before the next step looks at the screens.
        if (step.verb != "frames" && step.verb != "wait-screen" && step.verb != "days" && step.verb != "wait-text" &&
            step.verb != "wait-gone" && step.verb != "wait-status")
            return;
    }
    if (r.active && r.next >= r.steps.size())
        finish(0);
}

// The tutorials: their steps and texts, the tutorial being played with its panel and mark,
// and the menus' tutorial list.
#include "screens/tutorial.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "mapview/map_orders.h"
#include "mapview/map_view.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/screen_state.h"
#include "screens/shell_screens.h"
#include "world/dataload.h"
#include "world/game_options.h"

CLListHead gTutorialLists[kTutorialChoices];
TutorialText gTutorialTexts[kTutorialTexts]{};

namespace {

// The tutorial panel and the mark it holds (TUTMARK, a frame that takes no clicks).
constexpr const char* kPanel = "POP_TUT";
constexpr const char* kMarkName = "TUTMARK";
Cobjects* gMark = nullptr;
int gChoice = 0;   // the tutorial being played
// The unit orders given before the running step began (a step waiting for an order passes
// once there are more).
const TutorialStep* gOrdersCountedFor = nullptr;
uint32_t gOrdersAtStep = 0;

TutorialStep* firstStep(int choice)
{
    return choice >= 1 && choice < kTutorialChoices ? static_cast<TutorialStep*>(gTutorialLists[choice].first)
                                                     : nullptr;
}

const TutorialText* stepText()
{
    const ScreenInteraction& s = screenInteraction();
    if (!s.tutorialRunning || s.tutorialStep == nullptr)
        return nullptr;
    const int32_t n = s.tutorialStep->values[0];
    return n >= 0 && n < kTutorialTexts ? &gTutorialTexts[n] : nullptr;
}

// Whether a step of the tutorial being played waits for something done on the map.
bool tutorialPlayedOnMap()
{
    for (const CLListItem* i = gTutorialLists[gChoice].first; i != nullptr; i = i->next) {
        const int32_t action = static_cast<const TutorialStep*>(i)->values[10];
        if (action == kTutorialMapSelect || action == kTutorialMapOrder)
            return true;
    }
    return false;
}

// What a tutorial played on the map asks the person to see and click, whatever the saved
// options say: the units drawn (a plain click selects what the map shows), a click on a hex
// selecting the units standing there, a click beside them giving the order.
constexpr OptionFlagBits kMapLessonOptions{
    {0, optFlags1::ovshowunits, optFlags2::bautoselstack | optFlags2::bunitorderdef, 0}};

// Holds the options the tutorial being played needs on for its length; a tutorial that needs
// none, and the end of the tutorials, put the person's own choices back.
void holdLessonOptions()
{
    if (gChoice != 0 && tutorialPlayedOnMap())
        holdOptionBitsOn(gGameOptions, kMapLessonOptions);
    else
        letGoHeldOptionBits(gGameOptions);
}

void hideMark()
{
    if (gMark != nullptr && !gMark->hidden())
        changeStateBits(gMark, wstate::kHidden, true, 0, 0, 0, 0, false);
}

// The open popups' rectangles on the game screen (each popup's root on its blocker box).
std::vector<plat::Rect> openPopupRects()
{
    std::vector<plat::Rect> rects;
    const Cobjects* game = desktop().game;
    for (const Cobjects* c = game != nullptr ? game->firstChild : nullptr; c != nullptr; c = c->next)
        if (c->owner == &popupBlockerPanel() && c->firstChild != nullptr && !c->firstChild->hidden())
            rects.push_back(absoluteRect(c->firstChild));
    return rects;
}

int64_t overlap(const plat::Rect& a, const plat::Rect& b)
{
    const int64_t w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const int64_t h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// Whether the widget lies on the panel the step names (any panel when it names none): the
// panel the widget belongs to, by its screen name.
bool onStepPanel(const TutorialStep& step, const Cobjects& w)
{
    const char* panel = recordText(step.panel);
    if (panel == nullptr || *panel == '\0')
        return true;
    const char* own = w.owner != nullptr ? w.owner->name() : nullptr;
    return own != nullptr && std::strcmp(own, panel) == 0;
}

// The first shown widget under `w` that the step marks (the mark itself passed over).
const Cobjects* findMarkedWidget(const Cobjects* w, const TutorialStep& step)
{
    if (w == nullptr || w->hidden() || w == gMark)
        return nullptr;
    if (tutorialStepMarks(step, *w))
        return w;
    for (const Cobjects* c = w->firstChild; c != nullptr; c = c->next)
        if (const Cobjects* found = findMarkedWidget(c, step))
            return found;
    return nullptr;
}

// Moves the panel (left, top, w x h, within the area) off the open popups and off the widget
// the step marks: where it lies on a popup it goes beside the newest one (right, left, below
// or above it), or, with no room there, into the corner of the area where it covers the
// least of the popups; it never covers the marked widget where another place does not.
void placeBesidePopups(int32_t& left, int32_t& top, int32_t w, int32_t h, const plat::Rect& area)
{
    const std::vector<plat::Rect> popups = openPopupRects();
    if (popups.empty())
        return;
    const ScreenInteraction& s = screenInteraction();
    const Cobjects* marked = s.tutorialStep != nullptr ? findMarkedWidget(gGameApp.currentScreen, *s.tutorialStep)
                                                       : nullptr;
    const plat::Rect target = marked != nullptr ? absoluteRect(marked) : plat::Rect{};
    // What a place covers: the marked widget outweighs any popup.
    auto covered = [&](int32_t x, int32_t y) {
        const plat::Rect r{area.left + x, area.top + y, area.left + x + w, area.top + y + h};
        int64_t sum = overlap(r, target) != 0 ? int64_t(1) << 40 : 0;
        for (const plat::Rect& p : popups)
            sum += overlap(r, p);
        return sum;
    };
    int64_t best = covered(left, top);
    if (best == 0)
        return;
    constexpr int32_t kGap = 4;
    const plat::Rect& p = popups.back();
    const int32_t px = p.left - area.left, py = p.top - area.top, pw = p.width(), ph = p.height();
    const int32_t maxX = std::max(0, area.width() - w), maxY = std::max(0, area.height() - h);
    const std::pair<int32_t, int32_t> places[] = {
        {px + pw + kGap, py},                  // right of the popup
        {px - kGap - w, py},                   // left of it
        {px + (pw - w) / 2, py + ph + kGap},   // below it
        {px + (pw - w) / 2, py - kGap - h},    // above it
        {0, 0}, {maxX, 0}, {0, maxY}, {maxX, maxY},   // the area's corners
    };
    for (auto [x, y] : places) {
        x = std::clamp(x, 0, maxX);
        y = std::clamp(y, 0, maxY);
        if (const int64_t c = covered(x, y); c < best) {
            best = c;
            left = x;
            top = y;
        }
        if (best == 0)
            return;
    }
}

} // namespace

void releaseTutorial()
{
    for (CLListHead& list : gTutorialLists)
        clearList(list);
    for (TutorialText& t : gTutorialTexts) {
        freeRecordText(t.title);
        freeRecordText(t.body);
    }
    std::memset(gTutorialTexts, 0, sizeof gTutorialTexts);
}

void loadTutorials()
{
    if (screenInteraction().tutorialRunning)
        return;
    releaseTutorial();
    // The tutorials' file carries their steps and texts and nothing else.
    openDataFile(".INI", "Tutorials", false, "Tutorials\\", 0, {kSecTutorial, kSecTutorialText});
}

bool tutorialExists(int choice) { return firstStep(choice) != nullptr; }

void fillTutorialList(Coblistbox& list)
{
    list.saveSelection();
    list.clearRows(true);
    for (int n = 1; n < kTutorialChoices; ++n) {
        const TutorialStep* step = firstStep(n);
        if (step == nullptr)
            continue;
        const int32_t t = step->values[0];
        const char* title = t >= 0 && t < kTutorialTexts ? recordText(gTutorialTexts[t].title) : nullptr;
        const std::string text = title != nullptr && *title != '\0' ? std::string(title) : "Tutorial " + std::to_string(n);
        list.addTextRowCopy(text.c_str(), n, n, false);
    }
    list.layoutRows();
    list.restoreSelection(false);
}

bool startTutorial(int choice)
{
    TutorialStep* first = firstStep(choice);
    if (first == nullptr)
        return false;
    ScreenInteraction& s = screenInteraction();
    s.tutorialRunning = true;
    s.tutorialStep = first;
    gChoice = choice;
    holdLessonOptions();
    DesktopBoxes& d = desktop();
    if (d.gameTutorial != nullptr) {
        setStateBits(d.gameTutorial, wstate::kHidden, false);
        if (CHap* panel = showScreenIn(kPanel, 0, d.gameTutorial); panel != nullptr && panel->root != nullptr) {
            gMark = findByName(panel->root, kMarkName, -1);
            hideMark();
        }
    }
    placeTutorialPanel();
    gGameApp.requestRefresh();
    return true;
}

void placeTutorialPanel()
{
    DesktopBoxes& d = desktop();
    CHap* panel = d.gameTutorial != nullptr ? findScreen(kPanel) : nullptr;
    if (panel == nullptr || panel->root == nullptr || panel->root->parent != d.gameTutorial)
        return;
    // Over every popup: a step may wait for a click in one (the offer's Send), and the panel
    // with its mark must not lie under it. Popups go on top of the game screen as they open,
    // so the tutorial's box is put back on top after them.
    if (Cobjects* game = d.gameTutorial->parent; game != nullptr && game->lastChild != d.gameTutorial) {
        detach(d.gameTutorial);
        addChild(d.gameTutorial, game);
    }
    // Centred in the display; through a tutorial played on the map, in the map's top right
    // corner, clear of the units the player is to click and to watch.
    Cobjects* root = panel->root;
    const int32_t w = root->obRect[2] - root->obRect[0], h = root->obRect[3] - root->obRect[1];
    const plat::Rect area = absoluteRect(d.gameTutorial);
    int32_t left = (area.width() - w) / 2, top = (area.height() - h) / 2;
    if (tutorialPlayedOnMap()) {
        const plat::Rect map = theMapView().mapRect;
        constexpr int32_t kMargin = 8;
        left = std::max(0, map.right - area.left - w - kMargin);
        top = std::max(0, map.top - area.top + kMargin);
    }
    placeBesidePopups(left, top, w, h, area);
    // What the panel leaves is drawn again, twice: the title bar's fill is not quite opaque,
    // and one drawing over the panel's old place still lets a trace of it through.
    static int redrawsLeft = 0;
    if (root->obRect[0] != left || root->obRect[1] != top) {
        root->obRect[0] = left;
        root->obRect[1] = top;
        root->obRect[2] = left + w;
        root->obRect[3] = top + h;
        redrawsLeft = 2;
    }
    if (redrawsLeft > 0 && gGameApp.currentScreen != nullptr) {
        --redrawsLeft;
        gGameApp.currentScreen->obState |= wstate::kRedraw;
    }
}

void endTutorial()
{
    ScreenInteraction& s = screenInteraction();
    s.tutorialRunning = false;
    s.tutorialStep = nullptr;
    gChoice = 0;
    holdLessonOptions();
    hideMark();
    gMark = nullptr;
    DesktopBoxes& d = desktop();
    if (d.gameTutorial != nullptr)
        setStateBits(d.gameTutorial, wstate::kHidden, true);
}

bool tutorialActive()
{
    const ScreenInteraction& s = screenInteraction();
    return s.tutorialRunning && s.tutorialStep != nullptr && s.tutorialStep->values[10] != 0;
}

bool tutorialWaiting()
{
    const ScreenInteraction& s = screenInteraction();
    return s.tutorialStep != nullptr && s.tutorialStep->values[10] != kTutorialContinue;
}

const char* tutorialTitle()
{
    const TutorialText* t = stepText();
    const char* text = t != nullptr ? recordText(t->title) : nullptr;
    return text != nullptr ? text : "";
}

const char* tutorialBody()
{
    const TutorialText* t = stepText();
    const char* text = t != nullptr ? recordText(t->body) : nullptr;
    return text != nullptr ? text : "";
}

namespace {


// A frame a few pixels wider than the widget on every side (so that it frames that widget
// and no neighbour), placed in the mark's own parent.
void placeMarkAround(const Cobjects& w, const int32_t* v)
{
    constexpr int32_t kMarkMargin = 3;
    const plat::Rect target = absoluteRect(&w);
    const plat::Rect origin = gMark->parent != nullptr ? absoluteRect(gMark->parent) : plat::Rect{};
    const int32_t left = target.left - origin.left - kMarkMargin, top = target.top - origin.top - kMarkMargin;
    const int32_t right = left + target.width() + 2 * kMarkMargin, bottom = top + target.height() + 2 * kMarkMargin;
    const bool moved = gMark->obRect[0] != left || gMark->obRect[1] != top || gMark->obRect[2] != right ||
                       gMark->obRect[3] != bottom;
    gMark->obRect[0] = left;
    gMark->obRect[1] = top;
    gMark->obRect[2] = right;
    gMark->obRect[3] = bottom;
    if (gMark->hidden())
        changeStateBits(gMark, wstate::kHidden, false, 0, 0, 0, 0, false);
    setStateBits(gMark, wstate::kPulse, v[10] != 0 && v[10] == w.obAction);
    gMark->obState |= wstate::kRedraw;
    if (moved && gGameApp.currentScreen != nullptr)
        gGameApp.currentScreen->obState |= wstate::kRedraw;
}

// The mark follows its widget: the bars are laid out again when the window's size is known
// (and a page may move), after the refresh that first placed the mark; a popup opens or
// closes over it. With no such widget shown (its popup closed, its page left) the mark goes.
void followMarkedWidget()
{
    const ScreenInteraction& s = screenInteraction();
    if (gMark == nullptr || s.tutorialStep == nullptr)
        return;
    const int32_t* v = s.tutorialStep->values;
    const Cobjects* w = (v[4] == 0 && v[10] == 0) || tutorialStepOnMap()
                            ? nullptr
                            : findMarkedWidget(gGameApp.currentScreen, *s.tutorialStep);
    if (w != nullptr)
        placeMarkAround(*w, v);
    else
        hideMark();
}

} // namespace

bool tutorialStepTakes(const TutorialStep& step, const Cobjects& w)
{
    const int32_t* v = step.values;
    const int32_t action = w.obAction;
    return action != 0 && action == v[10] && w.obUdef == v[11] && (action != 16 || w.obData == v[4]) &&
           onStepPanel(step, w);
}

bool tutorialStepMarks(const TutorialStep& step, const Cobjects& w)
{
    const int32_t* v = step.values;
    const bool byData = v[4] != 0 && w.obData == v[4] && w.obUdef == v[5];
    const bool byAction = v[10] != 0 && w.obAction == v[10] && w.obUdef == v[11];
    return (byData || byAction) && onStepPanel(step, w);
}

void markTutorialWidget(const Cobjects& w)
{
    const ScreenInteraction& s = screenInteraction();
    if (!s.tutorialRunning || s.tutorialStep == nullptr || gMark == nullptr || &w == gMark)
        return;
    const int32_t* v = s.tutorialStep->values;
    if ((v[4] == 0 && v[10] == 0) || tutorialStepOnMap()) {
        hideMark();
        return;
    }
    if (!w.hidden() && tutorialStepMarks(*s.tutorialStep, w))
        placeMarkAround(w, v);
}

bool tutorialStepOnMap()
{
    const ScreenInteraction& s = screenInteraction();
    if (!s.tutorialRunning || s.tutorialStep == nullptr)
        return false;
    const int32_t action = s.tutorialStep->values[10];
    return action == kTutorialMapSelect || action == kTutorialMapOrder;
}

void advanceTutorialOnMap()
{
    ScreenInteraction& s = screenInteraction();
    if (s.tutorialRunning) {
        placeTutorialPanel();
        followMarkedWidget();
        // A held option the person turns off meanwhile (the last step lets every click
        // through) is theirs: it stays off after the tutorial too.
        settleHeldOptionBits(gGameOptions);
    }
    if (!tutorialStepOnMap())
        return;
    TutorialStep* step = s.tutorialStep;
    const MapOrderState& m = mapOrders();
    if (gOrdersCountedFor != step) {
        gOrdersCountedFor = step;
        gOrdersAtStep = m.ordersGiven;
    }
    const bool done = step->values[10] == kTutorialMapSelect ? m.unitsSelected && !m.selection.empty()
                                                             : m.ordersGiven != gOrdersAtStep;
    if (!done || step->next == nullptr)
        return;
    s.tutorialStep = static_cast<TutorialStep*>(step->next);
    gGameApp.requestRefresh();
}

namespace {
// The first tutorial numbered after `choice` that has steps; 0 for none.
int tutorialAfter(int choice)
{
    for (int n = std::max(choice, 0) + 1; n < kTutorialChoices; ++n)
        if (tutorialExists(n))
            return n;
    return 0;
}
} // namespace

bool tutorialFollows() { return tutorialAfter(gChoice) != 0; }

void nextTutorial()
{
    if (const int n = tutorialAfter(gChoice); n != 0) {
        ScreenInteraction& s = screenInteraction();
        s.tutorialRunning = true;
        s.tutorialStep = firstStep(n);
        gChoice = n;
        holdLessonOptions();
        // The next tutorial starts clean on the same game: the units the last one left
        // selected, and any order or map click it left waiting, are let go; the popups the
        // last one opened close, and the bottom bar shows the department page the first step
        // frames, else the land department's, on which a game starts.
        clearUnitSelection();
        clearMapClickState();
        clearPendingOrder();
        gGameApp.closeTransientPopups();
        selectDepartmentPage(std::max(0, departmentOfPage(recordText(s.tutorialStep->panel))), true);
    }
    gGameApp.requestRefresh();
}

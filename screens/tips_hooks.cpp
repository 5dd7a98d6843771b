// The tip of the day's rows: the tip's text and title, the department it points to, paging
// through the tips and opening the department; the tutorials' list and panel; the credits.
#include <algorithm>
#include <string>

#include "core/record_text.h"
#include "core/textdb.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "platform/files.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/game_screen.h"
#include "screens/tips.h"
#include "screens/tutorial.h"
#include "world/game_options.h"
#include "world/localized_texts.h"

namespace {

// The tip the option names; tip 1 when the number is outside the table.
const TipRecord& currentTip()
{
    const int32_t n = gGameOptions.nexttipofday;
    return gTips[n >= 1 && n < kTipCount ? n : 1];
}

bool tipHasText(int n)
{
    const char* text = recordText(gTips[n].text);
    return text != nullptr && *text != '\0';
}

// The tip's department, when it points to one (its fourth value is the flag).
bool tipDepartment(const TipRecord& tip) { return tip.values[3] != 0 && tip.department >= 0 && tip.department < kDepartments; }

void setWords(HookCall& c, const char* text)
{
    if (c.widget.type == 23)
        static_cast<Cobwordlist&>(c.widget).setWordText(text != nullptr ? text : "", false);
    else
        c.setText(text != nullptr ? text : "");
}

void tipText(HookCall& c) { setWords(c, recordText(currentTip().text)); }

void tipPicture(HookCall& c) { c.shown = currentTip().values[0] != 0; }

void tipDepartmentShown(HookCall& c)
{
    const TipRecord& tip = currentTip();
    c.shown = tipDepartment(tip);
    if (c.shown && c.widget.obData == 1434 && c.widget.type == 6)
        c.widget.u.picture.currframe = tip.department;
}

void tipDepartmentName(HookCall& c)
{
    const TipRecord& tip = currentTip();
    c.shown = tipDepartment(tip);
    if (c.shown)
        c.setText(LOCALIZED(departments, tip.department));
}

void tipDepartmentTab(HookCall& c)
{
    const TipRecord& tip = currentTip();
    c.shown = tipDepartment(tip);
    if (c.shown && c.widget.type == 6) {
        c.widget.u.picture.bitmapstyles[0] = 34 + tip.department;
        c.widget.u.picture.currframe = std::max(0, tip.subTab);
    }
}

// The tip buttons: the next one shown while there is a next tip, the previous one above tip 1.
void tipPageShown(HookCall& c)
{
    const int32_t n = gGameOptions.nexttipofday;
    c.shown = c.widget.obUdef != 0 ? n < kTipCount - 1 : n > 1;
}

void pageTips(HookCall& c)
{
    int32_t& n = gGameOptions.nexttipofday;
    if (c.widget.obUdef != 0) {
        ++n;
        if (n >= kTipCount || n < 1 || !tipHasText(n))
            n = 1;
    } else if (n > 1) {
        --n;
    }
}

void openTipDepartment(HookCall& c)
{
    const TipRecord& tip = currentTip();
    c.panel.closePopup(false);
    if (tipDepartment(tip))
        selectDepartment(tip.department);
}

// The credits, read once from the language's folder.
void credits(HookCall& c)
{
    static std::string text;
    static bool read = false;
    if (!read) {
        read = true;
        const std::string path = "Localize\\" + textDbLanguage() + "\\Credits.txt";
        if (auto bytes = plat::readFile(path, 1 << 20))
            text.assign(bytes->begin(), bytes->end());
    }
    setWords(c, text.c_str());
}

// The tutorials: the menus' list, read again whenever its page is built; the panel of the
// tutorial being played with its Continue button and the ways on and out.
void tutorialsRead(HookCall&) { loadTutorials(); }

void tutorialList(HookCall& c)
{
    if (c.list != nullptr)
        fillTutorialList(*c.list);
}

void tutorialChosen(HookCall& c) { c.S = c.widget.getValue(); }

void tutorialTitleText(HookCall& c) { c.setText(tutorialTitle()); }

void tutorialBodyText(HookCall& c) { setWords(c, tutorialBody()); }

void tutorialContinueShown(HookCall& c)
{
    c.shown = tutorialActive() && !tutorialWaiting();
    setStateBits(&c.widget, wstate::kPulse, true);
}

// Leave (N 0) is always offered, lit once the tutorial is done; the next tutorial (N not 0)
// only once it is done, and only when there is one after it (the last tutorial ends with
// Leave alone).
void tutorialEndShown(HookCall& c)
{
    const bool active = tutorialActive();
    setStateBits(&c.widget, wstate::kPulse, !active);
    c.shown = c.N == 0 || (!active && tutorialFollows());
}

void tutorialEnd(HookCall& c) { returnToMenu(c.N); }

} // namespace

void registerTipsHooks()
{
    addScreenHooks(HookKind::Content, {858, 1432}, tipText);
    addScreenHook(HookKind::Content, 1433, tipPicture);
    addScreenHooks(HookKind::Content, {1434, 1437, 1438}, tipDepartmentShown);
    addScreenHook(HookKind::Content, 1435, tipDepartmentName);
    addScreenHook(HookKind::Content, 1436, tipDepartmentTab);
    addScreenHook(HookKind::Content, 830, tipPageShown);
    addScreenHook(HookKind::Activate, 830, pageTips);
    addScreenHook(HookKind::Activate, 1438, openTipDepartment);
    addScreenHook(HookKind::Content, 1598, credits);
    addScreenHook(HookKind::State, 1605, tutorialsRead);
    addScreenHook(HookKind::Content, 1605, tutorialList);
    addScreenHook(HookKind::Changed, 1605, tutorialChosen);
    addScreenHook(HookKind::Content, 1915, tutorialTitleText);
    addScreenHook(HookKind::Content, 1916, tutorialContinueShown);
    addScreenHook(HookKind::Content, 1917, tutorialBodyText);
    addScreenHook(HookKind::Content, 1919, tutorialEndShown);
    addScreenHook(HookKind::Activate, 1919, tutorialEnd);
    // Continue does nothing itself: the click that the step awaits moves the tutorial on.
    addHandledActionCode(kTutorialContinue);
    addHardWiredScreen("POP_TIP");
}

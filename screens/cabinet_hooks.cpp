// The cabinet's rows: the minister who holds the post of the department shown (departments
// 1 to 6 are the posts), with portrait, age, gender, leaning and disposition; the post's
// priorities, which the player sets and drops; and the button that shows the cabinet in the
// game screen. Every change to the world goes out as a command for the local region.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/calendar.h"
#include "core/record_text.h"
#include "display/display.h"
#include "display/panel.h"
#include "display/textures.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "nation/cabinet.h"
#include "screens/cabinet_hooks.h"
#include "screens/local_command.h"
#include "screens/game_app.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "world/game_options.h"
#include "world/localized_texts.h"
#include "world/people.h"
#include "world/region.h"
#include "world/sound_cues.h"
#include "world/world.h"
#include "world/world_calendar.h"

namespace {

constexpr uint32_t kCmdPostPriorities = 0x102;
constexpr uint32_t kCmdPostHoldBit = 0x105;
constexpr int kPortraitSlots = 1024;

// The post of the department shown: 0..5, or -1 for a department without one.
int currentPost()
{
    const int d = screenState().department;
    return d >= 1 && d <= kCabinetPosts ? d - 1 : -1;
}


bool readPerson(int index, PersonRecord& out)
{
    const uint8_t* p = theWorld().person(index);
    if (p == nullptr)
        return false;
    std::memcpy(&out, p, sizeof out);
    return true;
}

// The minister in the current post of the subject region; false when the post is empty.
bool currentMinister(const HookCall& c, int& index, PersonRecord& person)
{
    const int post = currentPost();
    if (post < 0 || c.region == nullptr)
        return false;
    const CabinetPost& p = c.region->immediate.cabinet[post];
    index = int(p.minister);
    return p.state[0] != 0 && readPerson(index, person);
}


// A priority of a post that exists: both its mask and its name are set.
const CabinetPriority* priorityAt(int post, int n)
{
    if (post < 0 || post >= kCabinetPosts || n < 1 || n >= kCabinetEntries)
        return nullptr;
    const CabinetPriority& p = gCabinetPriorities[post][n];
    return p.mask != 0 && p.name != 0 ? &p : nullptr;
}

} // namespace

Texture* loadPortraitTexture(int person)
{
    static Texture* slots[kPortraitSlots] = {};
    if (person < 0 || person >= kPortraitSlots)
        return nullptr;
    Texture*& slot = slots[person];
    if (slot == nullptr) {
        char name[48];
        std::snprintf(name, sizeof name, "Graphics\\People\\pic%d.png", person);
        slot = Texture::constructScaled(gDisplay, name, plat::kFormatA8R8G8B8, 1.0f);
    } else {
        Texture::restore(slot);
    }
    return slot;
}

std::vector<int> cabinetListOrder(const Region& region, int post)
{
    std::vector<int> rows;
    if (post < 0 || post >= kCabinetPosts)
        return rows;
    const uint32_t chosen = region.immediate.cabinet[post].priorities;
    for (int pass = 0; pass < 2; ++pass)
        for (int n = 1; n < kCabinetEntries; ++n)
            if (priorityAt(post, n) != nullptr && (((chosen >> n) & 1u) != 0) == (pass == 0))
                rows.push_back(n);
    return rows;
}

namespace {

// Content.

// The post's disposition; empty without a minister in the post (a department without a post,
// or a post nobody holds), as the minister's figures below are.
void disposition(HookCall& c)
{
    int index = 0;
    PersonRecord person{};
    if (!currentMinister(c, index, person)) {
        c.setText("");
        return;
    }
    c.setText(LOCALIZED(cabinetdisposition, std::min<int>(c.region->immediate.cabinet[currentPost()].state[1], 3)));
}

// The minister's name; on a picture, the minister's portrait.
void ministerName(HookCall& c)
{
    int index = 0;
    PersonRecord person{};
    const bool held = currentMinister(c, index, person);
    if (c.widget.type == 6) {
        auto& picture = static_cast<Cobddbitmap&>(c.widget);
        Texture* portrait = held ? loadPortraitTexture(index) : nullptr;
        c.shown = portrait != nullptr;
        picture.textureOverride[0] = portrait;
        picture.sourceOverride[0] = portrait != nullptr
                                        ? plat::Rect{0, 0, portrait->imageInfo.width, portrait->imageInfo.height}
                                        : plat::Rect{};
        picture.u.picture.currframe = 0;
        return;
    }
    if (held)
        c.setText(formatPersonName(theWorld().person(index), (gGameOptions.flags3 & optFlags3::breversename) != 0));
    else
        c.setText(LOCALIZED(localphrases, 51));
}

void lowestPriority(HookCall& c)
{
    const int post = currentPost();
    if (post < 0 || c.region == nullptr)
        return;
    const uint32_t bits = c.region->immediate.cabinet[post].priorities;
    c.integer = bits == 0 ? 32 : __builtin_ctz(bits);
}

// The minister's leaning, gender and age: empty without a minister, so that a department
// without one does not show the last minister's.
void ministerLeaning(HookCall& c)
{
    int index = 0;
    PersonRecord person{};
    c.setText(currentMinister(c, index, person) ? LOCALIZED(politic, trendClass(person.values[3])) : "");
}

void ministerGender(HookCall& c)
{
    int index = 0;
    PersonRecord person{};
    c.setText(currentMinister(c, index, person) ? LOCALIZED(genders, person.gender != 0 ? 1 : 0) : "");
}

void ministerAge(HookCall& c)
{
    int index = 0;
    PersonRecord person{};
    if (!currentMinister(c, index, person)) {
        c.setText("");
        return;
    }
    // The age at the game's start (from the year of birth), and the years played since.
    GameDate start{};
    makeDate(start, worldStartDay());
    c.integer = std::max(yearsElapsed(int(start.year) - int(person.birthYear)), 0);
}

// The cabinet button: shown for the departments that have a post.
void cabinetSwitch(HookCall& c)
{
    c.shown = currentPost() >= 0;
    c.on = false;
}

// The priorities of the current post: those the region has chosen first, then the others.
void cabinetList(HookCall& c)
{
    if (c.list == nullptr || c.region == nullptr)
        return;
    Coblistbox& list = *c.list;
    const int post = currentPost();
    CHap* entry = findScreen("CAB3_LB1");
    list.saveSelection();
    list.clearRows(true);
    if (post >= 0 && entry != nullptr)
        for (int n : cabinetListOrder(*c.region, post))
            list.addPanelRow(list.obRect[2] - list.obRect[0] - 16, n, false, false, false, entry);
    list.restoreSelection(false);
    if (list.rows == nullptr || list.rows->firstChild == nullptr) {
        if (Cobjects* row = list.addTextRowCopy(LOCALIZED(localphrases, 51), -1, 0, true))
            row->obFlags &= ~(0x1u | 0x200000u);
    } else if (list.selected == nullptr) {
        list.selectRow(list.rows->firstChild, false, false);
    }
    screenState().slots[c.slot].subject = list.selected != nullptr ? list.selected->obUdef : 0;
}

// With a chosen priority: shown when the post does not have it (581) or has it (582).
void priorityAbsent(HookCall& c, bool wanted)
{
    const int post = currentPost();
    c.shown = post >= 0 && c.region != nullptr && priorityAt(post, c.N) != nullptr &&
              (((c.region->immediate.cabinet[post].priorities >> c.N) & 1u) != 0) == wanted;
}
void priorityNotSet(HookCall& c) { priorityAbsent(c, false); }
void prioritySet(HookCall& c) { priorityAbsent(c, true); }

bool holdBit(const Region* r, int post, int bit)
{
    return r != nullptr && post >= 0 && post < kCabinetPosts && bit >= 0 && bit < 32 &&
           ((r->immediate.cabinet[post].holdFlags >> bit) & 1u) != 0;
}

// What hold bit `bit` of the post keeps from its minister, as the post's daily review reads it
// ("" for a bit no review reads): a product of the industry post, a tax and the programme of
// the same number of the finance post, conscription or military spending of the defence post.
std::string holdBitTip(int post, int bit)
{
    const auto word = [](const char* text) { return std::string(text != nullptr ? text : ""); };
    switch (post) {
    case 0:
        if (bit < kProductCount)
            return "Hold the minister back from " + word(LOCALIZED(products, bit)) +
                   ": its output, prices and sales are yours to set; the other products stay the minister's";
        break;
    case 2:
        if (bit < 8)
            return "Hold the minister back from " + word(LOCALIZED(taxest, bit)) + " and " +
                   word(LOCALIZED(socialst, bit)) +
                   " spending: the other taxes and programmes, and the loans, stay the minister's";
        break;
    case 5:
        if (bit == 0)
            return "Hold the minister back from conscription: military spending stays the minister's";
        if (bit == 1)
            return "Hold the minister back from military spending: conscription stays the minister's";
        break;
    default:
        break;
    }
    return "";
}

// The hold switch of the current post (bit obUdef), its tip saying what it holds in this post.
void postHoldSwitch(HookCall& c)
{
    const int post = currentPost();
    c.shown = post >= 0;
    c.on = holdBit(c.region, post, c.widget.obUdef);
    if (!c.shown)
        return;
    std::string tip = holdBitTip(post, c.widget.obUdef);
    if (tip.empty())
        tip = post == 1                ? "Holds nothing back in this post: the research spending and projects stay the "
                                         "minister's"
              : post == 3 || post == 4 ? "Holds nothing back in this post: this minister decides nothing in your stead"
                                       : "Holds nothing back in this post: its decisions stay the minister's";
    setTooltip(&c.widget, 0, tip.c_str());
}

// The first post's hold bit N.
void firstPostHoldSwitch(HookCall& c) { c.on = holdBit(c.region, 0, c.N); }

// The post's own panel (CAB3_B0 for a department without a post).
void postPanel(HookCall& c)
{
    const std::string name = "CAB3_B" + std::to_string(currentPost() + 1);
    showScreen(name.c_str(), 0, &c.widget);
}

// Priority N of the current post: its name (643), or on a word list its name or, for
// obUdef 1, its description (699).
void priorityText(HookCall& c)
{
    const CabinetPriority* p = priorityAt(currentPost(), c.N);
    const char* text = p != nullptr ? recordText(c.widget.obUdef == 1 ? p->description : p->name) : nullptr;
    if (c.widget.type == 23) {
        static_cast<Cobwordlist&>(c.widget).setWordText(text != nullptr ? text : "", false);
        return;
    }
    c.setText(text != nullptr ? text : "");
}

void priorityMarked(HookCall& c)
{
    const int post = currentPost();
    c.shown = post >= 0 && c.region != nullptr && c.N >= 0 && c.N < 32 &&
              ((c.region->immediate.cabinet[post].priorities >> c.N) & 1u) != 0;
}

// Value changed, double click and activate.

void priorityChosen(HookCall& c) { c.S = c.list != nullptr && c.list->selected != nullptr ? c.list->selected->obUdef : 0; }

void setPriority(int n, bool on)
{
    const int post = currentPost();
    const Region* r = localRegion();
    if (r == nullptr || priorityAt(post, n) == nullptr)
        return;
    uint32_t word = r->immediate.cabinet[post].priorities;
    word = on ? (word | (1u << n)) : (word & ~(1u << n));
    issueLocalCommand(kCmdPostPriorities, uint32_t(post), word, 0);
}

void togglePriority(HookCall& c)
{
    const int post = currentPost();
    const Region* r = localRegion();
    if (c.list == nullptr || c.list->selected == nullptr || r == nullptr || post < 0)
        return;
    const int n = c.list->selected->obUdef;
    if (priorityAt(post, n) != nullptr)
        setPriority(n, ((r->immediate.cabinet[post].priorities >> n) & 1u) == 0);
}

void addPriority(HookCall& c)
{
    if (c.S > 0)
        setPriority(c.S, true);
}
void dropPriority(HookCall& c)
{
    if (c.S > 0)
        setPriority(c.S, false);
}

// A press of the post's hold switch turns the region's hold bit over: the switch only shows
// the bit (its own state is the bit's as last drawn, not yet turned when the press arrives).
void postHoldChanged(HookCall& c)
{
    const int post = currentPost();
    const int bit = c.widget.obUdef;
    if (post >= 0 && bit >= 0 && bit < 32) {
        playInterfaceCue(9, -1.0f);
        issueLocalCommand(kCmdPostHoldBit, uint32_t(post), 1u << bit, holdBit(c.region, post, bit) ? 0 : 1);
    }
}

void firstPostHoldChanged(HookCall& c)
{
    if (c.S >= 0 && c.S < 32) {
        playInterfaceCue(9, -1.0f);
        issueLocalCommand(kCmdPostHoldBit, 0, 1u << c.S, isOn(&c.widget) ? 1 : 0);
    }
}

// Shows the cabinet in the game screen's right-hand area.
void showCabinet(HookCall&)
{
    Cobjects* screen = gGameApp.currentScreen;
    if (screen == nullptr)
        return;
    if (Cobjects* tabs = findByName(screen, "SUBDEPT", -1))
        clearExclusiveGroup(tabs);
    Cobjects* host = findByName(screen, "GAM_B3", -1);
    if (host != nullptr && findScreen("CAB3") != nullptr) {
        showScreen("CAB3", 0, host);
        cabinetScreenShown() = true;
    }
}

} // namespace

bool& cabinetScreenShown()
{
    static bool shown = false;
    return shown;
}

void registerCabinetHooks()
{
    for (const char* name : {"CAB3", "CAB3_LB1", "CAB3_B0", "CAB3_B1", "CAB3_B2", "CAB3_B3", "CAB3_B4",
                             "CAB3_B5", "CAB3_B6"})
        addHardWiredScreen(name);
    addScreenHook(HookKind::Content, 567, disposition);
    addScreenHook(HookKind::Content, 570, ministerName);
    addScreenHook(HookKind::Content, 571, lowestPriority);
    addScreenHook(HookKind::Content, 572, ministerLeaning);
    addScreenHook(HookKind::Content, 573, ministerGender);
    addScreenHook(HookKind::Content, 574, ministerAge);
    addScreenHook(HookKind::Content, 579, cabinetSwitch);
    addScreenHook(HookKind::Content, 580, cabinetList);
    addScreenHook(HookKind::Content, 581, priorityNotSet);
    addScreenHook(HookKind::Content, 582, prioritySet);
    addScreenHook(HookKind::Content, 584, postHoldSwitch);
    addScreenHook(HookKind::Content, 585, postPanel);
    addScreenHook(HookKind::Content, 643, priorityText);
    addScreenHook(HookKind::Content, 644, priorityMarked);
    addScreenHook(HookKind::Content, 699, priorityText);
    addScreenHook(HookKind::Content, 1749, firstPostHoldSwitch);

    addScreenHook(HookKind::Changed, 580, priorityChosen);
    addScreenHook(HookKind::DoubleClick, 580, togglePriority);
    addScreenHook(HookKind::Activate, 579, showCabinet);
    addScreenHook(HookKind::Activate, 581, addPriority);
    addScreenHook(HookKind::Activate, 582, dropPriority);
    addScreenHook(HookKind::Activate, 584, postHoldChanged);
    addScreenHook(HookKind::Activate, 1749, firstPostHoldChanged);
}

// The rows of the news and e-mail screens: the local player's mail list, the chosen item's
// sender, recipients, heading, body and importance, its answers (accept, refuse, counter-offer,
// show), keeping and deleting it, opening the mail, writing and answering mail;
// and the mail or its choices shown in the minimap's place.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "core/text_format.h"
#include "display/panel.h"
#include "display/popups.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "mapview/map_orders.h"
#include "mapview/map_view.h"
#include "nation/news.h"
#include "nation/news_text.h"
#include "nation/offer_acceptance.h"
#include "screens/game_app.h"
#include "screens/game_screen.h"
#include "screens/map_orders.h"
#include "screens/news_hooks.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "screens/shared_values.h"
#include "screens/status_lines.h"
#include "world/game_options.h"
#include "world/hex.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/world.h"

namespace {

constexpr int kShowAndStay = 7;
constexpr int kShowAndClose = 9;
constexpr int kAnswerAccept = 0xC;   // accept, on an offer's mail
constexpr int kOfferFormat = 20;     // the template's format kind of an offer's mail
constexpr int kMailFilterSlot = 41;   // the kinds chosen by the mail screen's tabs

// The items a mail list shows, by row id - 1, as last filled (each list its own).
std::vector<CNewsList*>& listedItems(const Cobjects* list)
{
    static std::map<const Cobjects*, std::vector<CNewsList*>> items;
    return items[list];
}

// While the pointer is over a list, the mail it already lists keeps its rows: mail that came
// since goes below it, so the row being clicked (or double-clicked) is not pushed away from
// under the pointer. Only the addresses are compared; the items are the live list's.
void keepRowsUnderThePointer(const Cobjects& list, const std::vector<CNewsList*>& before,
                             std::vector<CNewsList*>& items)
{
    const plat::Rect box = absoluteRect(&list);
    const int32_t x = gGameApp.lastMouseX, y = gGameApp.lastMouseY;
    if (before.empty() || x < box.left || x >= box.right || y < box.top || y >= box.bottom)
        return;
    auto listed = [](const std::vector<CNewsList*>& in, const CNewsList* item) {
        return std::find(in.begin(), in.end(), item) != in.end();
    };
    std::vector<CNewsList*> kept;
    kept.reserve(items.size());
    for (CNewsList* item : before)
        if (listed(items, item))
            kept.push_back(item);
    for (CNewsList* item : items)
        if (!listed(before, item))
            kept.push_back(item);
    items.swap(kept);
}

// The item the mail's widgets show: the mail being written, else the one chosen in the list.
CNewsList* chosenItem() { return gNewsScreen.composing != nullptr ? gNewsScreen.composing : gNewsScreen.selected; }

bool composing() { return gNewsScreen.composing != nullptr; }

// Drops a mail being written that was never sent.
void dropDraft()
{
    delete gNewsScreen.composing;
    gNewsScreen.composing = nullptr;
}

const NewsTemplate* templateOf(const CNewsList* item) { return item != nullptr ? newsTemplate(item->templateId) : nullptr; }

bool incoming(const CNewsList& item) { return item.sender != 0 && item.sender != theWorld().state.localRegion; }

// The answer code behind an answer widget (obUdef 1 to 3), 0 for none.
int answerCode(const CNewsList* item, int32_t answer)
{
    const NewsTemplate* t = templateOf(item);
    if (t == nullptr || answer < 1 || answer > 3)
        return 0;
    return t->bytes15[answer];
}

} // namespace

uint32_t mailKinds(const World& world, const CNewsList& item, int regionFilter)
{
    uint32_t kinds = 0;
    if (item.flags & kNewsItemEmail) {
        const Region* sender = item.sender != 0 ? world.region(item.sender) : nullptr;
        kinds |= sender == nullptr ? 4u : sender->status == kRegionHuman ? 1u : 2u;
        if (regionFilter > 0 && item.sender == regionFilter)
            kinds |= 8;
    }
    if (item.flags & kNewsItemNews) {
        kinds |= 0x20;
        int first = 0, second = 0;
        if (regionFilter > 0 && CNewsList::regionArguments(item, first, second) > 0 &&
            (first == regionFilter || second == regionFilter))
            kinds |= 0x10;
    }
    return kinds;
}

std::vector<CNewsList*> mailListItems(World& world, uint32_t filterMask, int regionFilter)
{
    std::vector<CNewsList*> items;
    const int local = int(world.state.localRegion);
    if (local <= 0 || local >= kMaxRegions)
        return items;
    const int32_t* levels = newsOptions().showlevels;
    plat::Lock lock(world.newsLock);
    for (CLListItem* it = world.newsLists[local].first; it != nullptr; it = it->next) {
        auto* item = static_cast<CNewsList*>(it);
        const NewsTemplate* t = newsTemplate(item->templateId);
        if (t != nullptr && (t->flags & kNewsTemplateUnfiled) && !(t->flags & kNewsTemplateFiled))
            continue;
        // Below the importance the options ask of its kind, an item is not listed.
        const int threshold = (item->flags & kNewsItemEmail) ? levels[1] : levels[0];
        if (item->importance < threshold)
            continue;
        const uint32_t kinds = mailKinds(world, *item, regionFilter);
        if (kinds == 0 || (filterMask != 0 && (kinds & filterMask) == 0))
            continue;
        items.push_back(item);
    }
    return items;
}

namespace {

// Content.

void mailList(HookCall& c)
{
    if (c.list == nullptr)
        return;
    World& world = theWorld();
    Coblistbox& list = *c.list;
    std::vector<CNewsList*>& items = listedItems(&list);
    // The filter: the kinds the mail screen's tabs chose, else the list's own (obUdef).
    const int32_t filter = screenState().slots[kMailFilterSlot].subject;
    const uint32_t mask = filter > 0 ? uint32_t(filter) : uint32_t(std::max(c.widget.obUdef, 0));
    std::vector<CNewsList*> fresh = mailListItems(world, mask, screenState().selection.selectedRegion);
    keepRowsUnderThePointer(list, items, fresh);
    items.swap(fresh);
    list.saveSelection();
    list.clearRows(true);
    CNewsList* chosen = chosenItem();
    int32_t chosenRow = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        const CNewsList& item = *items[i];
        const Region* sender = world.region(item.sender);
        std::string text = item.subject ? *item.subject : std::string("--");
        if (const NewsTemplate* t = templateOf(&item); !item.subject && t != nullptr && recordText(t->subject))
            text = recordText(t->subject);
        // Mail from another region is headed by its short name, which keeps the row whole in
        // the list's width; our own ministries' reports are not headed.
        if (sender != nullptr && item.sender != 0 && item.sender != int(world.state.localRegion))
            text = std::string(sender->shortName()) + ": " + text;
        // Rows start at the left edge, whether their text fits the list's width or is cut.
        if (Cobjects* row = list.addTextRowCopy(text.c_str(), int32_t(i + 1), int32_t(i + 1), false))
            static_cast<Cobstring*>(row)->u.text.teJust = 0;
        if (items[i] == chosen)
            chosenRow = int32_t(i + 1);
    }
    list.restoreSelection(true);
    if (chosenRow != 0)
        list.selectRowById(chosenRow, false, true, false);
}

// With no mail chosen the mail's texts are empty: the popup opens on nothing rather than on
// the words of the mail shown last.
void senderText(HookCall& c)
{
    const CNewsList* n = chosenItem();
    if (n == nullptr) {
        c.setText("");
        return;
    }
    World& world = theWorld();
    const Region* sender = world.region(n->sender);
    if (sender != nullptr && n->sender != 0 && incoming(*n)) {
        char text[160];
        safeFormat(text, sizeof text, "%s (%s)", {sender->displayName(), sender->leaderName(world)});
        c.setText(text);
        return;
    }
    // An own item is signed by the minister of its post, whom the item keeps; an item of no
    // minister's post by the head of state.
    const uint8_t* signer = n->cabinetPost >= 2 && n->cabinetPost <= 7 ? world.person(n->minister) : nullptr;
    const Region* local = world.region(int(world.state.localRegion));
    const char* name = signer != nullptr ? formatPersonName(signer, (gGameOptions.flags3 & optFlags3::breversename) != 0)
                       : local != nullptr ? local->leaderName(world)
                                          : "";
    if (n->cabinetPost >= 1 && n->cabinetPost <= 7) {
        char text[160];
        safeFormat(text, sizeof text, "%s (%s %s)", {name, LOCALIZED(departments, n->cabinetPost - 1), LOCALIZED(localwords, 10)});
        c.setText(text);
    } else {
        c.setText(name);
    }
}

// 1006 the recipients, 1007 the copies, as the screens write a region set's names. The mail
// being written, not sent yet, has its recipients word for the one and nothing for the other;
// an item of our own that is listed (a minister's report, a mail sent) went to its set.
void recipientsText(HookCall& c)
{
    const CNewsList* n = chosenItem();
    const bool copies = c.widget.obData == 1007;
    if (n == nullptr)
        c.setText("");
    else if (n == gNewsScreen.composing)
        c.setText(copies ? "" : LOCALIZED(localwords, 16));
    else
        c.setText(formatRegionSetNames(theWorld(), copies ? &n->copies : &n->recipients));
}

// The heading and the body: read-only for a mail received, edit fields for one being written.
bool editField(const HookCall& c) { return c.widget.type == 17; }

void headingText(HookCall& c)
{
    const CNewsList* n = chosenItem();
    c.shown = editField(c) == composing();
    if (n == nullptr && c.shown)
        c.setText("");
    if (n == nullptr || !c.shown)
        return;
    const NewsTemplate* t = templateOf(n);
    c.setText(n->subject ? *n->subject : t != nullptr && recordText(t->subject) ? recordText(t->subject) : "");
}

// The word list shows the text of a mail being written too, as it will read.
void bodyText(HookCall& c)
{
    CNewsList* n = chosenItem();
    c.shown = !editField(c) || composing();
    if (n == nullptr && c.shown && c.widget.type == 23)
        static_cast<Cobwordlist&>(c.widget).setWordText("", false);
    else if (n == nullptr && c.shown)
        c.setText("");
    if (n == nullptr || !c.shown)
        return;
    markOfferMailExpired(theWorld(), *n);
    if (c.widget.type == 23)
        static_cast<Cobwordlist&>(c.widget).setWordText(n->body ? n->body->c_str() : "", false);
    else
        c.setText(n->body ? *n->body : "");
    gNewsScreen.shown[0] = const_cast<CNewsList*>(n);
}

void headingEdited(HookCall& c)
{
    if (gNewsScreen.composing != nullptr && c.text != nullptr)
        gNewsScreen.composing->subject = std::string(textOf(c.text));
}

void bodyEdited(HookCall& c)
{
    if (gNewsScreen.composing != nullptr && c.text != nullptr)
        gNewsScreen.composing->body = std::string(textOf(c.text));
}

void importanceText(HookCall& c)
{
    const CNewsList* n = chosenItem();
    c.setText(n != nullptr ? LOCALIZED(ordimportance, std::min(n->importance / 11, 3) + 1) : "");
}

void answerText(HookCall& c)
{
    const int a = answerCode(chosenItem(), c.widget.obUdef);
    if (a == 0)
        return;
    c.setText(a < 60 ? LOCALIZED(emailresponses, a) : "");
}

void answerShown(HookCall& c)
{
    const CNewsList* n = chosenItem();
    c.shown = n != nullptr && c.widget.obUdef != 0 && answerCode(n, c.widget.obUdef) != 0;
    // Answered items keep their answers on view but offer them no more.
    c.disabled = n != nullptr && (n->flags & kNewsItemAnswered) != 0;
    if (c.shown && c.text != nullptr)
        answerText(c);
    if (c.shown)
        if (const NewsTemplate* t = templateOf(n); t != nullptr && recordText(t->further[c.widget.obUdef]))
            setTooltip(&c.widget, 0, recordText(t->further[c.widget.obUdef]));
}

void itemShown(HookCall& c) { c.shown = chosenItem() != nullptr; }

// 202: the department the item comes from (its cabinet post, 1..9): the picture's frame and
// the department's name as the tooltip; hidden for none.
void itemDepartment(HookCall& c)
{
    const CNewsList* n = chosenItem();
    const int d = n != nullptr ? n->cabinetPost : 0;
    c.shown = d >= 1 && d <= 9;
    if (!c.shown)
        return;
    if (c.widget.type == kPictureWidget)
        c.widget.u.picture.currframe = d - 1;
    setTooltip(&c.widget, 0, LOCALIZED(departments, d - 1));
    if (c.text != nullptr)
        c.setText(LOCALIZED(departments, d - 1));
}

// 204: the item's first figure, shown when it has one.
void itemFigure(HookCall& c)
{
    const CNewsList* n = chosenItem();
    c.shown = n != nullptr && n->args[0] != 0;
    if (c.shown)
        c.integer = int32_t(n->args[0]);
}

// 205: the item's one-line text (its kind's status line), or the mail's own word for none;
// empty with no item chosen.
// The status line is composed as the status bar composes it: the kind's line filled with the
// item's own arguments. On a word list it wraps, as two long region names need.
std::string itemLineText()
{
    const CNewsList* n = chosenItem();
    if (n == nullptr)
        return "";
    const NewsTemplate* t = templateOf(n);
    const char* line = t != nullptr ? recordText(t->statusText) : nullptr;
    if (line == nullptr || *line == '\0')
        return LOCALIZED(emailcontrols, 7);
    CNewsList status;
    status.flags = kNewsItemStatusOnly;
    status.templateId = n->templateId;
    std::copy(std::begin(n->args), std::end(n->args), std::begin(status.args));
    CNewsList::composeText(theWorld(), status);
    return status.body && !status.body->empty() ? *status.body : std::string(LOCALIZED(emailcontrols, 7));
}

void itemLine(HookCall& c)
{
    std::string text = itemLineText();
    if (c.widget.type == 23)
        static_cast<Cobwordlist&>(c.widget).setWordText(text.c_str(), false);
    else
        c.setText(std::move(text));
}

// 820: the body again for an item composed here; 999 shown for such an item; 880 shown for an
// item about one or two regions.
void ownItemBody(HookCall& c)
{
    const CNewsList* n = chosenItem();
    c.shown = n != nullptr && !incoming(*n);
    if (c.shown && c.widget.type == 23)
        static_cast<Cobwordlist&>(c.widget).setWordText(n->body ? n->body->c_str() : "", false);
}

void ownItemShown(HookCall& c)
{
    const CNewsList* n = chosenItem();
    c.shown = n != nullptr && !incoming(*n);
}

void aboutRegions(HookCall& c)
{
    const CNewsList* n = chosenItem();
    int first = 0, second = 0;
    c.shown = n != nullptr && CNewsList::regionArguments(*n, first, second) > 0;
}

// 1003 is one of the shared hidden rows; 1004 shown for an item from another region; 1009
// shown for an item received in a network game; 1066 and 1198 shown for an item of a known kind.

void fromElsewhere(HookCall& c)
{
    const CNewsList* n = chosenItem();
    c.shown = n != nullptr && n->sender != theWorld().state.localRegion;
}

void receivedInNetworkGame(HookCall& c)
{
    const CNewsList* n = chosenItem();
    c.shown = n != nullptr && incoming(*n) && gGameApp.networkActive != 0;
}

void knownKind(HookCall& c)
{
    const CNewsList* n = chosenItem();
    c.shown = n != nullptr && n->templateId > 0;
}

// 1014: the item's category (the first of its kind's category bits): the frame and its name
// as the tooltip; hidden without one.
void itemCategory(HookCall& c)
{
    const NewsTemplate* t = templateOf(chosenItem());
    int category = -1;
    if (t != nullptr)
        for (int i = 0; i < 8 && category < 0; ++i)
            if (t->byte5 & (1u << i))
                category = i;
    c.shown = category >= 0;
    if (!c.shown)
        return;
    if (c.widget.type == kPictureWidget)
        c.widget.u.picture.currframe = category;
    setTooltip(&c.widget, 0, LOCALIZED(emailcategory, category));
    if (c.text != nullptr)
        c.setText(LOCALIZED(emailcategory, category));
}

// 1083: the importance as a frame (0..3) with its name as the tooltip; hidden with no item.
void importanceMark(HookCall& c)
{
    const CNewsList* n = chosenItem();
    c.shown = n != nullptr;
    if (n == nullptr)
        return;
    const int level = std::min(n->importance / 11, 3);
    if (c.widget.type == kPictureWidget)
        c.widget.u.picture.currframe = level;
    setTooltip(&c.widget, 0, LOCALIZED(ordimportance, level + 1));
}

// 1139: the tooltip of answer obUdef, from the item's kind.
void answerTip(HookCall& c)
{
    const NewsTemplate* t = templateOf(chosenItem());
    const int a = c.widget.obUdef;
    if (t != nullptr && a >= 1 && a <= 3)
        if (const char* tip = recordText(t->further[a]))
            setTooltip(&c.widget, 0, tip);
}

void keptSwitch(HookCall& c)
{
    const CNewsList* n = chosenItem();
    c.on = n != nullptr && (n->flags & kNewsItemKept) != 0;
}

// 1470: the flag badge of the chosen item's sender.
void senderFlag(HookCall& c)
{
    const CNewsList* n = chosenItem();
    const Region* r = n != nullptr ? theWorld().region(n->sender) : nullptr;
    c.shown = r != nullptr;
    if (r != nullptr)
        showRegionBadge(c, *r);
}

// Changed and double-click.

void mailChosen(HookCall& c)
{
    if (c.list == nullptr || c.list->selected == nullptr)
        return;
    dropDraft();   // choosing another mail puts the unsent one away
    const int32_t row = c.list->selected->obUdef;
    const std::vector<CNewsList*>& items = listedItems(c.list);
    if (row >= 1 && size_t(row) <= items.size())
        gNewsScreen.selected = items[size_t(row - 1)];
    c.S = row;
}

void mailOpened(HookCall& c)
{
    mailChosen(c);
    openScreenPopup("EMAIL", kPopupCentred);
}

// Activate.

// Shows the region of the item's first region argument and the state department.
void showItem(const CNewsList& item)
{
    const NewsTemplate* t = templateOf(&item);
    int region = item.sender;
    if (t != nullptr)
        for (int i = 0; i < 4; ++i)
            if (t->argKinds[i] == kNewsArgRegion || t->argKinds[i] == kNewsArgRegionAlt) {
                region = int(item.args[i]);
                break;
            }
    const Region* r = theWorld().region(region);
    if (r != nullptr && (r->immediate.capitalx != 0 || r->immediate.capitaly != 0))
        theMapView().centreOnHex(r->immediate.capitalx, r->immediate.capitaly);
    if (r != nullptr)
        screenState().selection.selectedRegion = region;
    selectDepartment(4);
}

// A mail about a place whose acceptance takes our units there in hand: they become the
// selection and the map goes to them.
constexpr uint16_t kGatherHexUnits = 0x46;

void selectOwnUnitsAt(World& world, uint32_t hex)
{
    const int x = packedHexX(hex), y = packedHexY(hex);
    Hex* h = world.hexAt(x, y);
    if (h == nullptr)
        return;
    theMapView().centreOnHex(x, y);
    MapOrderState& m = mapOrders();
    clearUnitSelection();
    if (gatherUnits(&m.gathered, -1, false, int(world.state.localRegion), kRelOwn, 1, true, hex,
                    world.unitFromHandle(h->units), true, -1) > 0)
        applySelection(true);
}

void answerItem(HookCall& c)
{
    CNewsList* n = chosenItem();
    gGameApp.closeTransientPopups(0);
    if (n == nullptr)
        return;
    const int code = answerCode(n, c.widget.obUdef);
    if (code == kShowAndStay || code == kShowAndClose) {
        showItem(*n);
        return;
    }
    World& world = theWorld();
    const NewsTemplate* t = templateOf(n);
    const bool accepts = code == 1 || code == 0x12 || code == 0x1D;
    const uint32_t hex = accepts && t != nullptr && t->value10 == kGatherHexUnits ? CNewsList::location(world, *n) : 0;
    // Accepting an offer is answered in the game's time, when the game finds whether both sides
    // can still deliver: the player hears at once what the click did (the acceptance went out,
    // not that the exchange is made: the mail that follows says whether it was), and that an
    // expired offer brings nothing.
    if (code == kAnswerAccept && !(n->flags & kNewsItemAnswered) && t != nullptr && t->formatKind == kOfferFormat) {
        const Region* from = world.region(n->sender);
        const std::string name = from != nullptr ? from->displayName() : "--";
        postScreenStatusLine(markOfferMailExpired(world, *n) ? "The offer of " + name + " has expired: nothing is exchanged"
                                                              : "Acceptance of the offer of " + name + " sent");
    }
    if (handleDipOfferPopup(world, *n, code)) {
        removeNewsItem(world, gNewsScreen, n);
        if (hex != 0)
            selectOwnUnitsAt(world, hex);
    }
}

// 202: the department the item comes from is shown.
void toItemDepartment(HookCall&)
{
    const CNewsList* n = chosenItem();
    if (n != nullptr && n->cabinetPost >= 1 && n->cabinetPost <= 7)
        selectDepartment(n->cabinetPost - 1);
}

// The item is taken before the popup closes: closing it lets go of the chosen item.
void deleteItem(HookCall&)
{
    CNewsList* n = composing() ? nullptr : chosenItem();
    gGameApp.closeTransientPopups(0);
    if (composing())
        dropDraft();
    else if (n != nullptr)
        removeNewsItem(theWorld(), gNewsScreen, n);
}

void keepItem(HookCall& c)
{
    if (CNewsList* n = chosenItem())
        n->flags = (c.widget.obState & wstate::kOn) ? (n->flags | kNewsItemKept) : (n->flags & ~kNewsItemKept);
}

// Opens the mail; with obUdef a new mail is begun, addressed to the subject region when a
// person leads it (a computer player reads no mail).
void openMail(HookCall& c)
{
    if (c.widget.obUdef != 0) {
        World& world = theWorld();
        composeEmail(world, 2, gNewsScreen, nullptr);
        const Region* r = world.region(c.regionIndex);
        if (r != nullptr && c.regionIndex != int(world.state.localRegion) && r->status == kRegionHuman)
            gNewsScreen.composing->recipients.add(uint32_t(c.regionIndex));
    }
    openScreenPopup("EMAIL", kPopupCentred);
}

// Reply (obUdef 0), reply to all (1) or forward (other) the chosen mail.
void replyToItem(HookCall& c)
{
    if (gNewsScreen.selected != nullptr && !composing())
        composeEmail(theWorld(), c.widget.obUdef, gNewsScreen, gNewsScreen.selected);
}

void sendMail(HookCall&)
{
    if (composing() && !gNewsScreen.composing->recipients.empty())
        sendComposedEmail(theWorld(), gNewsScreen);
}

void sendShown(HookCall& c)
{
    c.shown = composing();
    c.disabled = !composing() || gNewsScreen.composing->recipients.empty();
}

void draftShown(HookCall& c) { c.shown = composing(); }

// The answers of a network game: a mail from another player, none being written.
void replyShown(HookCall& c)
{
    const CNewsList* n = chosenItem();
    c.shown = gGameApp.networkActive != 0 && !composing() && n != nullptr && incoming(*n);
}

// The per-kind choices of the mail: items of a hidden kind are no longer filed; the game
// pauses for a mail whose kind has exactly one of the two pause bits.
NewsTemplate* chosenKind() { return chosenItem() != nullptr ? newsTemplate(chosenItem()->templateId) : nullptr; }

void hiddenKind(HookCall& c)
{
    const NewsTemplate* t = chosenKind();
    c.shown = t != nullptr;
    c.on = t != nullptr && (t->flags & kNewsTemplateUnfiled) != 0;
}

void pausingKind(HookCall& c)
{
    const NewsTemplate* t = chosenKind();
    c.shown = t != nullptr;
    c.on = t != nullptr && (((t->flags & kNewsTemplatePause1) != 0) != ((t->flags & kNewsTemplatePause2) != 0));
}

void hideKind(HookCall& c)
{
    if (NewsTemplate* t = chosenKind())
        t->flags = (c.widget.obState & wstate::kOn) ? (t->flags | kNewsTemplateUnfiled) : (t->flags & ~kNewsTemplateUnfiled);
}

void togglePause(HookCall&)
{
    if (NewsTemplate* t = chosenKind())
        t->flags ^= kNewsTemplatePause2;
}

void minimapShown(HookCall& c) { c.shown = screenState().minimapMode == 0; }
void mailModeShown(HookCall& c) { c.shown = screenState().minimapMode == 1; }

void minimapPlace(HookCall& c)
{
    c.shown = screenState().minimapMode != 0;
    if (c.shown)
        showScreen(screenState().minimapMode == 1 ? "GAM_P3_MAIL" : "GAM_P3_MAILOPT", 0, &c.widget);
}

void minimapModeSwitch(HookCall& c) { c.on = c.widget.obUdef == screenState().minimapMode; }

void chooseMinimapMode(HookCall& c) { screenState().minimapMode = std::clamp<int32_t>(c.widget.obUdef, 0, 2); }

void clearKindFlag(uint32_t bit)
{
    for (int id = 1; id < kNewsTemplateSlots; ++id)
        if (NewsTemplate* t = newsTemplate(id))
            t->flags &= ~bit;
}

void showEveryKind(HookCall&) { clearKindFlag(kNewsTemplateUnfiled); }
void pauseForNoKind(HookCall&) { clearKindFlag(kNewsTemplatePause2); }

} // namespace

void registerNewsHooks()
{
    addScreenHooks(HookKind::Content, {159, 1057}, mailList);
    addScreenHook(HookKind::Content, 1005, senderText);
    addScreenHooks(HookKind::Content, {1006, 1007}, recipientsText);
    addScreenHook(HookKind::Content, 1008, headingText);
    addScreenHook(HookKind::Content, 1011, bodyText);
    addScreenHook(HookKind::Content, 1092, importanceText);
    addScreenHook(HookKind::Content, 1012, answerText);
    addScreenHook(HookKind::Content, 1118, answerShown);
    addScreenHook(HookKind::Content, 1013, itemShown);
    addScreenHook(HookKind::Content, 202, itemDepartment);
    addScreenHook(HookKind::Content, 204, itemFigure);
    addScreenHook(HookKind::Content, 205, itemLine);
    addScreenHook(HookKind::Content, 820, ownItemBody);
    addScreenHook(HookKind::Content, 999, ownItemShown);
    addScreenHook(HookKind::Content, 880, aboutRegions);
    addScreenHook(HookKind::Content, 1004, fromElsewhere);
    addScreenHook(HookKind::Content, 1009, receivedInNetworkGame);
    addScreenHooks(HookKind::Content, {1066, 1198}, knownKind);
    addScreenHook(HookKind::Content, 1014, itemCategory);
    addScreenHook(HookKind::Content, 1083, importanceMark);
    addScreenHook(HookKind::Content, 1139, answerTip);
    addScreenHook(HookKind::Activate, 202, toItemDepartment);
    addScreenHook(HookKind::Content, 1064, keptSwitch);
    addScreenHook(HookKind::Content, 1470, senderFlag);

    addScreenHook(HookKind::Changed, 159, mailChosen);
    addScreenHook(HookKind::DoubleClick, 159, mailOpened);
    addScreenHook(HookKind::Activate, 1139, answerItem);
    addScreenHook(HookKind::Activate, 1013, deleteItem);
    addScreenHook(HookKind::Activate, 1064, keepItem);
    addScreenHook(HookKind::Activate, 597, openMail);
    addScreenHook(HookKind::Activate, 1000, replyToItem);
    addScreenHook(HookKind::Activate, 1002, sendMail);
    addScreenHook(HookKind::Content, 1002, sendShown);
    addScreenHook(HookKind::Content, 1207, draftShown);
    addScreenHook(HookKind::Content, 1208, replyShown);
    addScreenHook(HookKind::Changed, 1008, headingEdited);
    addScreenHook(HookKind::Changed, 1011, bodyEdited);
    addScreenHook(HookKind::Content, 1063, hiddenKind);
    addScreenHook(HookKind::Content, 1189, pausingKind);
    addScreenHook(HookKind::Activate, 1063, hideKind);
    addScreenHook(HookKind::Activate, 1189, togglePause);
    addScreenHook(HookKind::Activate, 772, showEveryKind);
    addScreenHook(HookKind::Activate, 869, pauseForNoKind);
    addHardWiredScreen("EMAIL");

    addScreenHook(HookKind::Content, 98, minimapShown);
    addScreenHook(HookKind::Content, 99, mailModeShown);
    addScreenHook(HookKind::Content, 158, minimapPlace);
    addScreenHook(HookKind::Content, 103, minimapModeSwitch);
    addScreenHook(HookKind::Activate, 103, chooseMinimapMode);
    addHardWiredScreen("GAM_P3_MAIL");
    addHardWiredScreen("GAM_P3_MAILOPT");
}

// News and e-mail: templates, posting with frequency rules and filters, distribution,
// filing with sound cues, status lines, expiry and the news screen's operations.
#include "nation/news.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "core/app_window.h"
#include "world/dataload.h"
#include "world/localized_texts.h"
#include "core/log.h"
#include "world/sys_commands.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "world/region.h"
#include "world/peer_session.h"
#include "world/session_state.h"
#include "world/game_options.h"
#include "world/sound_cues.h"

// The pointers the news screen holds into the news lists, plus the draft being written. The lists
// own the shown and selected items, so expireRegionNewsItems skips whatever this object points at,
// and removeNewsItem clears matching pointers before it frees an item.
NewsScreenItems gNewsScreen;

namespace {

// Indexed directly by template id. Slot 0 stays empty because both accessors start at 1, and a
// null slot means that no template was made for that id.
std::unique_ptr<NewsTemplate> gTemplates[kNewsTemplateSlots];
// Guarded by the world's statusLock: postStatusLine appends to it and clearStatusLineList empties
// it.
CLListHead gStatusLines;
bool newsMachineIsHost() { return peerSession().isHost; }

// Sends a copy to the machine of the person who leads region r, as system command 106; a
// region without a person's slot goes to the host, which decides for it.
void sendToRemotePerson(World& world, const Region& region, const CNewsList& item, int r)
{
    const uint32_t slot = region.playerSlot;
    const uint32_t player = slot != 0 && slot < uint32_t(kPlayerSlotCount) ? slot : peerSession().hostPlayer;
    SysCommand command{};
    initSysCommandHeader(world, command, kSysNewsArrival);
    // The region goes into the block as its holder, because the item itself may address several
    // regions and would not tell the receiver which one this copy is for.
    sendSystemCommand(command, packNewsBlock(item, uint8_t(r)), player);
}

// True when region's slot is a person's.
bool ledByPerson(const World& world, const Region& region)
{
    const uint32_t slot = region.playerSlot;
    // The range test has to come before the state test, since it guards the index into
    // playerSlots. Slot 0 counts as no person.
    return slot != 0 && slot < uint32_t(kPlayerSlotCount) && world.playerSlots[slot].state == kSlotPerson;
}

// True when this machine decides for the region: outside a network game, or on the host
// for a region that no person leads.
bool decidedHere(const World& world, const Region& region)
{
    // On a network client this is false even for the client's own region, and on the host it is
    // false for the host's own person-led region. Callers therefore test isLocal as well.
    return !world.networkSession || (newsMachineIsHost() && !ledByPerson(world, region));
}

bool isLocal(const World& world, int region)
{
    return uint32_t(region) == world.state.localRegion;
}

// The tests of a post to a region other than the local player's.
bool mayPostTo(const World& world, int recipient)
{
    // The local player's region passes before any lookup, so it is accepted without the test for
    // being live.
    if (isLocal(world, recipient))
        return true;
    const Region* region = world.region(recipient);
    // The order matters: the pointer is dereferenced only after isLive has accepted it.
    return isLive(region) && decidedHere(world, *region);
}

void playCue(int cue, int volumeEntry, uint32_t muteBit)
{
    const GameOptions& options = newsOptions();
    // Cue 0 means no sound. The callers pair each volume entry with its own mute bit: 3 for status
    // lines, 4 for e-mail, 5 for news.
    if (cue == 0 || (options.flags2 & muteBit))
        return;
    playInterfaceCue(cue, options.opvolume[volumeEntry]);
}

std::optional<std::string> copyText(const char* text)
{
    // A null pointer and an empty string stay distinct: null gives no text at all, "" gives a text
    // that is present but empty. packNewsBlock keeps the difference, with offset 0 for the first
    // and a lone terminator for the second.
    if (!text)
        return std::nullopt;
    return std::string(text);
}

bool regionInAnySet(const CNewsList& item, int r)
{
    // The three sets are joined with "or", so a region named in more than one of them still gets a
    // single copy.
    return item.recipients.has(r) || item.copies.has(r) || item.third.has(r);
}

} // namespace

bool regionDecidedHere(const World& world, const Region& region)
{
    return decidedHere(world, region);
}

NewsTemplate* newsTemplate(int id)
{
    // Id 0, which marks an e-mail written by a person, also ends here with null. Callers have to
    // treat null as "no template" and not as an error.
    if (id < 1 || id >= kNewsTemplateSlots)
        return nullptr;
    return gTemplates[id].get();
}

NewsTemplate* obtainNewsTemplate(int id)
{
    if (id < 1 || id >= kNewsTemplateSlots)
        return nullptr;
    // An existing template is returned as it stands, so calling this again for the same id neither
    // resets its contents nor invalidates pointers to it.
    if (!gTemplates[id])
        gTemplates[id] = std::make_unique<NewsTemplate>(NewsTemplate{});
    return gTemplates[id].get();
}

void clearNewsTemplates()
{
    for (auto& slot : gTemplates) {
        if (!slot)
            continue;
        // The text handles are released while the template still exists to name them. Pointers
        // obtained earlier from newsTemplate are dead once the slot is reset.
        freeRecordText(slot->subject);
        freeRecordText(slot->statusText);
        for (TextHandle& text : slot->bodies)
            freeRecordText(text);
        for (TextHandle& text : slot->further)
            freeRecordText(text);
        slot.reset();
    }
}

const GameOptions& newsOptions()
{
    return gGameOptions;
}

CLListHead& statusLines() { return gStatusLines; }


void clearStatusLineList()
{
    plat::Lock lock(theWorld().statusLock);
    clearList(gStatusLines);
}

// ---- the item ----

void CNewsList::copyFrom(const CNewsList& o)
{
    // Copies the contents but not the list links of the base class, so the copy belongs to no list
    // and can be filed in another one. A new field has to be added here and, if it travels between
    // machines, in writeImage and readImage too.
    templateId = o.templateId;
    unused10 = o.unused10;
    timeStamp = o.timeStamp;
    dayStamp = o.dayStamp;
    unused1C = o.unused1C;
    cabinetPost = o.cabinetPost;
    senderKind = o.senderKind;
    recipients = o.recipients;
    copies = o.copies;
    third = o.third;
    minister = o.minister;
    holder = o.holder;
    sender = o.sender;
    importance = o.importance;
    extraByte = o.extraByte;
    std::memcpy(args, o.args, sizeof args);
    subject = o.subject;
    body = o.body;
    extra = o.extra;
    flags = o.flags;
    unusedAC = o.unusedAC;
}

void CNewsList::writeImage(NewsRecordImage& image) const
{
    // Clearing the whole image also zeroes the three text offsets, which this method does not set.
    // Zero reads as "no text" until packNewsBlock fills them in.
    std::memset(&image, 0, sizeof image);
    image.templateId = templateId;
    image.unused10 = unused10;
    image.timeStamp = timeStamp;
    image.dayStamp = dayStamp;
    image.unused1C = unused1C;
    image.cabinetPost = cabinetPost;
    image.senderKind = senderKind;
    image.recipients = recipients;
    image.copies = copies;
    image.third = third;
    image.minister = minister;
    image.holder = holder;
    image.sender = sender;
    image.importance = importance;
    image.extraByte = extraByte;
    std::memcpy(image.args, args, sizeof args);
    image.flags = flags;
    image.unusedAC = unusedAC;
}

void CNewsList::readImage(const NewsRecordImage& image)
{
    templateId = image.templateId;
    unused10 = image.unused10;
    timeStamp = image.timeStamp;
    dayStamp = image.dayStamp;
    unused1C = image.unused1C;
    cabinetPost = image.cabinetPost;
    senderKind = image.senderKind;
    recipients = image.recipients;
    copies = image.copies;
    third = image.third;
    minister = image.minister;
    holder = image.holder;
    sender = image.sender;
    importance = image.importance;
    extraByte = image.extraByte;
    std::memcpy(args, image.args, sizeof args);
    // The image carries offsets and not the texts themselves, so any old texts are dropped. A
    // caller must set the new texts after this call.
    subject.reset();
    body.reset();
    extra.reset();
    flags = image.flags;
    unusedAC = image.unusedAC;
}

uint32_t CNewsList::location(World& world, const CNewsList& item)
{
    const NewsTemplate* tmpl = newsTemplate(item.templateId);
    if (!tmpl)
        return 0;
    // A hex argument anywhere wins over a unit argument, even one that stands earlier: with kinds
    // unit, hex the result is args[1]. Units are looked at only when no hex is found.
    for (int i = 0; i < 4; ++i)
        if (tmpl->argKinds[i] == kNewsArgHex)
            return item.args[i];
    for (int i = 0; i < 4; ++i)
        if (tmpl->argKinds[i] == kNewsArgUnit) {
            // The lock is held until the position has been read, so the unit found cannot be used
            // after the lock is gone. A unit that no longer exists gives 0, the same answer as no
            // location.
            plat::Lock lock(world.unitLock);
            const CUnitList* unit = world.findUnitById(item.args[i]);
            return unit ? unit->position : 0;
        }
    return 0;
}

int CNewsList::regionArguments(const CNewsList& item, int& first, int& second)
{
    const NewsTemplate* tmpl = newsTemplate(item.templateId);
    int found = 0;
    first = 0;
    second = 0;
    if (!tmpl)
        return 0;
    // Collects up to two different regions and skips repeats. Region arguments 5, 5, 9 give first
    // 5, second 9 and return 2; 5, 5 returns 1 and leaves second at 0.
    for (int i = 0; i < 4 && found < 2; ++i) {
        const uint8_t kind = tmpl->argKinds[i];
        if (kind != kNewsArgRegion && kind != kNewsArgRegionAlt)
            continue;
        const int value = int(item.args[i]);
        if (found == 0) {
            first = value;
            found = 1;
        } else if (value != first) {
            second = value;
            found = 2;
        }
    }
    return found;
}

// ---- packed block ----

std::vector<uint8_t> packNewsBlock(const CNewsList& item, uint8_t holder)
{
    NewsRecordImage image;
    item.writeImage(image);
    image.holder = holder;
    // The front of the block is reserved for the image and the texts are appended behind it. The
    // first text therefore starts at sizeof image, no real offset can be 0, and 0 is free to mean
    // "no text".
    std::vector<uint8_t> block(sizeof image);
    auto appendText = [&block](const std::optional<std::string>& text) -> uint32_t {
        if (!text)
            return 0;
        // An offset is kept and not a pointer, because a later insert may move the vector's
        // storage. If the image takes H bytes, a subject "Hi" sits at H and the next text at H +
        // 3, after the terminator.
        const uint32_t offset = uint32_t(block.size());
        block.insert(block.end(), text->begin(), text->end());
        block.push_back(0);
        return offset;
    };
    image.subject = appendText(item.subject);
    image.body = appendText(item.body);
    image.extra = appendText(item.extra);
    // The image goes in last, once all three offsets are known.
    std::memcpy(block.data(), &image, sizeof image);
    return block;
}

std::unique_ptr<CNewsList> unpackNewsBlock(const World& world, const uint8_t* block, size_t length)
{
    // The length is checked before the image is copied out, and each refusal returns null before
    // an item is made, so a caller never receives a half-filled one.
    if (!block || length < kNewsRecordSize) {
        writeLog(gAppWindow, "News block refused: %zu bytes\n", length);
        return nullptr;
    }
    NewsRecordImage image;
    std::memcpy(&image, block, sizeof image);
    // Template 0 is an e-mail a person wrote; any other id must name a template slot.
    if (image.templateId < 0 || image.templateId >= kNewsTemplateSlots) {
        writeLog(gAppWindow, "News block refused: template %d\n", image.templateId);
        return nullptr;
    }
    // The holder must name a region of this world. Sender 0 is allowed, since postNewsToRegion
    // uses it for news and for mail without a sending region.
    if (!world.region(image.holder) || (image.sender != 0 && !world.region(image.sender))) {
        writeLog(gAppWindow, "News block refused: regions %u, %u\n", unsigned(image.holder), unsigned(image.sender));
        return nullptr;
    }
    std::optional<std::string> texts[3];
    const uint32_t offsets[3] = {image.subject, image.body, image.extra};
    for (int i = 0; i < 3; ++i) {
        const uint32_t offset = offsets[i];
        if (offset == 0)
            continue;
        // A text may start neither inside the image nor at or past the end of the block.
        if (offset < kNewsRecordSize || offset >= length) {
            writeLog(gAppWindow, "News block refused: text offset %u of %zu\n", offset, length);
            return nullptr;
        }
        // The search for the terminator is limited to the bytes left in the block, so a text
        // without one is refused and not read past the end.
        const void* end = std::memchr(block + offset, 0, length - offset);
        if (!end) {
            writeLog(gAppWindow, "News block refused: text at %u has no end\n", offset);
            return nullptr;
        }
        const size_t textLength = static_cast<const uint8_t*>(end) - (block + offset);
        texts[i] = std::string(reinterpret_cast<const char*>(block + offset), textLength);
    }
    auto item = std::make_unique<CNewsList>();
    // readImage resets the three texts, so it has to run before they are moved in.
    item->readImage(image);
    item->subject = std::move(texts[0]);
    item->body = std::move(texts[1]);
    item->extra = std::move(texts[2]);
    return item;
}

// ---- distribution and filing ----

void CNewsList::distribute(World& world, CNewsList& item)
{
    // The stamps are set at distribution, so a draft carries the time it was sent and not the time
    // it was begun. All copies share them.
    item.timeStamp = world.state.minuteCounter;
    item.dayStamp = world.state.currentDay;
    item.flags &= ~kNewsItemCopyMarks;
    const int highest = int(world.state.highestRegionIndex);
    for (int r = 1; r <= highest && r < kMaxRegions; ++r) {
        if (!regionInAnySet(item, r))
            continue;
        const Region* region = world.region(r);
        if (!isLive(region))
            continue;
        if (isLocal(world, r) || decidedHere(world, *region)) {
            // Each region gets a separate object because each list deletes its own items. The item
            // passed in stays with the caller, which may hold it on the stack.
            auto copy = std::make_unique<CNewsList>();
            copy->copyFrom(item);
            copy->holder = uint8_t(r);
            addToRegion(world, std::move(copy), r);
            sessionState().requestRefresh();
        } else {
            sendToRemotePerson(world, *region, item, r);
        }
    }
}

void CNewsList::addToRegion(World& world, std::unique_ptr<CNewsList> item, int region)
{
    if (!item || region < 0 || region >= kMaxRegions)
        return;
    const NewsTemplate* tmpl = newsTemplate(item->templateId);
    // Without a subject of its own the item takes the template's, or an empty string, so from here
    // on the subject is present.
    if (!item->subject) {
        const char* text = tmpl ? recordText(tmpl->subject) : nullptr;
        item->subject = std::string(text ? text : "");
    }
    composeText(world, *item);
    const int noted = tmpl ? tmpl->soundCue() : 0;
    // An unfiled template ends here unless it is also marked as filed. The unique_ptr then frees
    // the item, and neither a list entry nor a sound results.
    if (tmpl && (tmpl->flags & kNewsTemplateUnfiled) && !(tmpl->flags & kNewsTemplateFiled))
        return;

    const GameOptions& options = newsOptions();
    int cue = 0;
    bool email = false;
    {
        plat::Lock lock(world.newsLock);
        // The list owns the item from here on. It is read only while the lock is held, because
        // expiry or removal may delete it afterwards; what the sound needs is kept in cue and
        // email.
        CNewsList* filed = item.release();
        CLListItem::addhead(world.newsLists[region], filed);
        if (isLocal(world, region)) {
            if (filed->flags & kNewsItemEmail) {
                email = true;
                // Mail sounds the template's cue, or cue 1 if it has none. News ignores the
                // template's cue and sounds cue 2 from importance 16 upwards.
                cue = noted ? noted : 1;
                if ((options.flags0 & optFlags0::sidescreens) || gNewsScreen.emailScreenOpen)
                    sessionState().requestRefresh();
            } else if (filed->importance > 15) {
                cue = 2;
                sessionState().requestRefresh();
            }
        }
    }
    if (cue) {
        if (email)
            playCue(cue, 4, optFlags2::bsoundmuteemail);
        else
            playCue(cue, 5, optFlags2::bsoundmutenews);
    }
}

// ---- posting ----

bool newsFrequencyRuleFires(NewsTemplate& tmpl, uint32_t d, bool ownSubject)
{
    // Posts about the recipient's own region keep a separate last day and counter, so they do not
    // use up the interval of posts about others.
    uint32_t& lastDay = ownSubject ? tmpl.ownLastDayFired : tmpl.lastDayFired;
    int32_t& counter = ownSubject ? tmpl.ownFireCounter : tmpl.fireCounter;
    const uint32_t L = lastDay;
    const uint32_t n = tmpl.frequencyParam;
    GameDate date{};
    makeDate(date, d);
    const bool newDay = d > L;
    bool fires = false;
    switch (tmpl.frequencyRule) {
    case 0: fires = true; break;
    case 2:
    // The sum is made in 64 bits so that a large parameter cannot wrap. With last day 10 and
    // parameter 3 the rule is silent through day 13 and fires on day 14. Rule 4 differs from rule
    // 2 only in postNewsToRegion.
    case 4: fires = uint64_t(d) > uint64_t(L) + n; break;
    case 10: fires = newDay; break;
    case 11: fires = newDay && (d & 1u); break;
    case 12: fires = newDay && !(d & 1u); break;
    // Maps the day to a place in the week from 1 to 7: day 5 gives 7 % 7 + 1 = 1, day 11 gives 13
    // % 7 + 1 = 7. A parameter outside that range never fires.
    case 20: fires = newDay && (d + 2u) % 7u + 1u == n; break;
    case 30: fires = newDay && date.day == n; break;
    case 31: fires = newDay && (date.month & 1) && date.day == n; break;
    case 32: fires = newDay && !(date.month & 1) && date.day == n; break;
    case 40: fires = newDay && date.month % 3 == 0 && date.day == n; break;
    // Counts posts and not days. With parameter 2 three posts are skipped, raising the counter to
    // 3, and the fourth fires because 3 > 2.
    case 50: fires = counter > int32_t(n); break;
    default: fires = false; break;
    }
    if (fires) {
        lastDay = d;
        counter = 0;
    } else if (counter < INT32_MAX) {
        counter += 1;   // only rule 50 reads it, which fires long before; it stops at the top
    }
    return fires;
}

void settleFrequencyState(NewsTemplate& tmpl, uint32_t today)
{
    // What the rule can have left: a day it fired on, today or before, and a count of posts it
    // skipped since, which rule 50 takes no further than one past its parameter.
    const int32_t most = tmpl.frequencyRule == 50 ? int32_t(tmpl.frequencyParam) + 1 : INT32_MAX;
    const auto settle = [today, most](uint32_t& lastDay, int32_t& counter) {
        // A last day in the future would keep the rules that compare days silent until that day
        // had passed, so it goes back to 0. For rule 50 with parameter 5 the counter may be at
        // most 6; 7 becomes 0.
        if (lastDay > today)
            lastDay = 0;
        if (counter < 0 || counter > most)
            counter = 0;
    };
    settle(tmpl.lastDayFired, tmpl.fireCounter);
    settle(tmpl.ownLastDayFired, tmpl.ownFireCounter);
}

void createNewsItem(World& world, int recipient, bool guarded, int templateId, int sender, const char* extraText,
                    const uint32_t (&args)[4], int importanceBonus, uint8_t extraByte)
{
    if (guarded && !mayPostTo(world, recipient))
        return;
    const NewsTemplate* tmpl = newsTemplate(templateId);
    // Nothing is posted while the turn counter is 0, and a template with sender kind 0 is switched
    // off.
    if (world.state.turnCounter == 0 || !tmpl || tmpl->senderKind == 0)
        return;
    if (recipient < 0 || recipient >= kMaxRegions)
        return;
    CNewsList item;
    item.templateId = templateId;
    item.timeStamp = world.state.minuteCounter;
    item.dayStamp = world.state.currentDay;
    item.recipients.add(recipient);
    item.sender = uint8_t(sender);
    item.cabinetPost = tmpl->cabinetPost;
    item.senderKind = tmpl->senderKind;
    const Region* region = world.region(recipient);
    // Cabinet posts 2 to 7 map to cabinet entries 0 to 5, so post 4 reads entry 2. The minister is
    // filled in only when the region writes to itself.
    if (sender == recipient && region && tmpl->cabinetPost > 1 && tmpl->cabinetPost < 8)
        item.minister = uint16_t(region->simulated.cabinet[tmpl->cabinetPost - 2].minister);
    item.importance = uint8_t(tmpl->importance + importanceBonus);
    item.extraByte = extraByte;
    // With both kind bits set, e-mail wins, as it does in postNewsToRegion.
    if (tmpl->kindFlags & kNewsKindEmail)
        item.flags = kNewsItemEmail;
    else if (tmpl->kindFlags & kNewsKindNews)
        item.flags = kNewsItemNews;
    item.extra = copyText(extraText);
    item.flags |= kNewsItemBuilding;
    std::memcpy(item.args, args, sizeof args);
    CNewsList::distribute(world, item);
}

void postStatusLine(World& world, int recipient, int templateId, const uint32_t (&args)[4], int importanceBonus)
{
    if (!isLocal(world, recipient))
        return;
    const NewsTemplate* tmpl = newsTemplate(templateId);
    if (!tmpl)
        return;
    const GameOptions& options = newsOptions();
    const int importance = tmpl->importance + importanceBonus;
    if (importance >= options.showlevels[2]) {
        // A throwaway item that lets composeText build the wording. It enters no list; only its
        // body is copied into the status line.
        CNewsList temporary;
        temporary.flags = kNewsItemStatusOnly;
        temporary.templateId = templateId;
        temporary.importance = uint8_t(importance);
        std::memcpy(temporary.args, args, sizeof args);
        CNewsList::composeText(world, temporary);
        if (temporary.body && !temporary.body->empty()) {
            auto* line = new CStatusLines;
            line->text = *temporary.body;
            line->timeStamp = world.state.minuteCounter;
            line->importance = uint32_t(importance);
            plat::Lock lock(world.statusLock);
            CLListItem::addtail(gStatusLines, line);
        }
    }
    // The sound does not depend on the importance test above. It plays only for templates that are
    // purely status; those that also make news or mail leave the sound to addToRegion.
    if (tmpl->kindFlags == kNewsKindStatus)
        playCue(tmpl->soundCue(), 3, optFlags2::bsoundmutestatus);
}

void postNewsToRegion(World& world, int recipient, int subject, int templateId, const char* extraText,
                      const uint32_t (&args)[4], uint8_t extraByte, bool force)
{
    NewsTemplate* tmpl = newsTemplate(templateId);
    if (!tmpl || tmpl->senderKind == 0)
        return;
    const bool local = isLocal(world, recipient);
    // Regions other than the local one need force. broadcastNews passes false, so its posts get
    // past this point only for the local player.
    if (!local && (!mayPostTo(world, recipient) || !force))
        return;

    // The first hex or unit argument sets the last event location, whichever comes first. This
    // runs before the frequency rule, so a post the rule skips moves it too. A unit that is not
    // found leaves the old value and still ends the search.
    for (int i = 0; i < 4; ++i) {
        if (tmpl->argKinds[i] == kNewsArgHex) {
            world.state.lastEventHex = args[i];
            break;
        }
        if (tmpl->argKinds[i] == kNewsArgUnit) {
            plat::Lock lock(world.unitLock);
            if (const CUnitList* unit = world.findUnitById(args[i]))
                world.state.lastEventHex = unit->position;
            break;
        }
    }

    const int bonus = subject == recipient ? 10 : 0;
    bool statusFlag = false;
    if (local) {
        // The call changes the template's last day and counter, so it must run exactly once for
        // each post.
        if (newsFrequencyRuleFires(*tmpl, world.state.currentDay, subject == recipient)) {
            statusFlag = true;
        } else {
            // Rule 4 holds back the news or mail between firings but still shows the status line
            // each time.
            if (tmpl->frequencyRule == 4 && (tmpl->kindFlags & kNewsKindStatus))
                postStatusLine(world, recipient, templateId, args, bonus);
            return;
        }
    }
    // Outside the local player the frequency rule does not apply, and neither does the
    // status line (only the local player has status lines).

    const GameOptions& options = newsOptions();
    const bool emailTemplate = tmpl->kindFlags & kNewsKindEmail;
    if (!emailTemplate && (tmpl->kindFlags & kNewsKindNews)) {
        if (tmpl->importance + bonus >= options.showlevels[0])
            createNewsItem(world, recipient, true, templateId, 0, extraText, args, bonus, extraByte);
    } else if (emailTemplate) {
        const uint32_t pauseBits = tmpl->flags & (kNewsTemplatePause1 | kNewsTemplatePause2);
        // Exactly one of the two pause bits must be set; none or both means no pause. A network
        // game is never paused from here.
        const bool pause = (pauseBits == kNewsTemplatePause1 || pauseBits == kNewsTemplatePause2) &&
                           (options.flags3 & optFlags3::bpauseonevent) && !world.networkSession;
        // A pausing mail is created even below the importance level, so that the player sees why
        // the game stopped. Mail gets no bonus for the player's own region.
        if (tmpl->importance >= options.showlevels[1] || pause) {
            // From sender kind 3 the region counts as its own sender, which is what makes
            // createNewsItem look up the minister.
            const int sender = tmpl->senderKind < 3 ? 0 : recipient;
            createNewsItem(world, recipient, true, templateId, sender, extraText, args, 0, extraByte);
            if (pause && local)
                setGameSpeed(world, 0, true, options);
        }
    }
    if (statusFlag && (tmpl->kindFlags & kNewsKindStatus))
        postStatusLine(world, recipient, templateId, args, bonus);
}

void broadcastNews(World& world, int subject, const int (&templateIds)[4], const uint32_t (&args)[4])
{
    const Region* subjectRegion = world.region(subject);
    const int highest = int(world.state.highestRegionIndex);
    for (int r = 1; r <= highest && r < kMaxRegions; ++r) {
        if (!isLive(world.region(r)))
            continue;
        int id;
        // Picks the template by relation: the subject itself, its allies, the uninvolved, its
        // enemies. Alliance is tested before war. Without a subject region everyone counts as
        // uninvolved, and id 0 keeps that group silent.
        if (r == subject)
            id = templateIds[0];
        else if (subjectRegion && subjectRegion->simulated.allied.has(r))
            id = templateIds[1];
        else if (!subjectRegion || !subjectRegion->simulated.atWar.has(r))
            id = templateIds[2];
        else
            id = templateIds[3];
        if (id == 0)
            continue;
        postNewsToRegion(world, r, subject, id, nullptr, args, 0, false);
    }
}

// ---- expiry ----

namespace {
bool shownOnScreen(const CNewsList* item)
{
    return item == gNewsScreen.selected || item == gNewsScreen.composing || item == gNewsScreen.shown[0] ||
           item == gNewsScreen.shown[1];
}
} // namespace

void expireRegionNewsItems(World& world, int region, int64_t today)
{
    if (region < 0 || region >= kMaxRegions)
        return;
    const GameOptions& options = newsOptions();
    plat::Lock lock(world.newsLock);
    ListIterator it(world.newsLists[region]);
    while (CLListItem* raw = it.next()) {
        auto* item = static_cast<CNewsList*>(raw);
        // An item on screen is kept however old it is; a later run can expire it once the screen
        // has let go.
        if (shownOnScreen(item))
            continue;
        // Signed 64-bit arithmetic: an item dated after today gets a negative age and stays, where
        // an unsigned difference would make it look very old.
        const int64_t age = today - int64_t(item->dayStamp);
        bool expired;
        // Mail stays for good when emaildeldays is 0 or the item is marked as kept. News lasts
        // longer the more important it is: importance 20 with newsdeldays 7 gives 10 + 7 = 17, so
        // it goes at age 18.
        if (item->flags & kNewsItemEmail)
            expired = options.emaildeldays != 0 && !(item->flags & kNewsItemKept) &&
                      age > int64_t(options.emaildeldays);
        else
            expired = int64_t(item->importance / 2) + options.newsdeldays < age;
        if (expired) {
            // Unlinking through the iterator lets the walk go on after the item is deleted.
            it.unlinkCurrent();
            delete item;
        }
    }
}

// ---- news screen ----

namespace {
const char* replyPrefix()
{
    const char* text = LOCALIZED(localwords, 0);
    return *text ? text : "Re: ";
}
const char* quotationHeader()
{
    const char* text = LOCALIZED(localwords, 1);
    return *text ? text : "\n\n---- Original message ----\n";
}
bool startsWithNoCase(const std::string& text, const char* prefix)
{
    // Compares at most four characters, the length of "Re: "; a shorter prefix ends at its
    // terminator. "RE: tax" matches, while "Re:tax" fails at the fourth character.
    for (size_t i = 0; i < 4; ++i) {
        const char a = i < text.size() ? text[i] : '\0';
        const char b = prefix[i];
        if (std::tolower(static_cast<unsigned char>(a)) != std::tolower(static_cast<unsigned char>(b)))
            return false;
        if (b == '\0')
            return true;
    }
    return true;
}
constexpr size_t kReplyBodySize = 2048;
} // namespace

void composeEmail(World& world, int mode, NewsScreenItems& screen, CNewsList* selected)
{
    // The screen owns the draft, so an unsent one is discarded when a new one is begun.
    delete screen.composing;
    auto* item = new CNewsList;
    item->flags = 0x21;
    const int local = int(world.state.localRegion);
    item->sender = uint8_t(local);
    item->minister = 0;
    if (selected) {
        // Mode 0 answers the sender alone. Mode 1 answers everyone but the local player: if region
        // 3 answers mail from 5 to 3 and 7, the new recipients are 5 and 7. Other modes leave the
        // recipients empty but still quote the text.
        if (mode == 0) {
            item->recipients.add(selected->sender);
        } else if (mode == 1) {
            item->copies = selected->copies;
            item->recipients = selected->recipients;
            item->recipients.add(selected->sender);
            item->recipients.remove(local);
            item->copies.remove(local);
        }
        const std::string subject = selected->subject.value_or("");
        const char* prefix = replyPrefix();
        item->subject = startsWithNoCase(subject, prefix) ? subject : prefix + subject;
        if (selected->body) {
            std::string body = quotationHeader() + *selected->body;
            // Leaves room for a terminator within the 2048 bytes, so at most 2047 characters
            // remain. The cut falls on the end of the quoted message.
            if (body.size() > kReplyBodySize - 1)
                body.resize(kReplyBodySize - 1);
            item->body = std::move(body);
        }
    }
    screen.selected = selected;
    screen.composing = item;
    sessionState().requestRefresh();
}

void sendComposedEmail(World& world, NewsScreenItems& screen)
{
    CNewsList* item = screen.composing;
    // The draft leaves the screen before it is sent and freed, so the screen never points at a
    // deleted item. distribute works with copies, which is why the draft can be deleted right
    // after it.
    screen.composing = nullptr;
    if (item) {
        CNewsList::distribute(world, *item);
        delete item;
    }
    // The mail that was answered is removed from the local list once the reply has gone out.
    if (screen.selected)
        removeNewsItem(world, screen, screen.selected);
    sessionState().requestRefresh();
}

void removeNewsItem(World& world, NewsScreenItems& screen, CNewsList* item)
{
    if (!item)
        return;
    // All screen pointers to the item are cleared before it is freed. The parameter is a copy of
    // the pointer, so a caller may pass screen.selected itself.
    if (screen.selected == item)
        screen.selected = nullptr;
    if (screen.composing == item)
        screen.composing = nullptr;
    for (CNewsList*& shown : screen.shown)
        if (shown == item)
            shown = nullptr;
    const int local = int(world.state.localRegion);
    if (local >= 0 && local < kMaxRegions) {
        plat::Lock lock(world.newsLock);
        CLListHead& list = world.newsLists[local];
        // Looks the item up by address and frees it only if the local player's list holds it. The
        // break is required, since the loop step would otherwise read the next link of a deleted
        // item.
        for (CLListItem* it = list.first; it; it = it->next)
            if (it == item) {
                CLListItem::remove(list, item);
                delete item;
                break;
            }
    }
    sessionState().requestRefresh();
}

// News texts: argument texts by kind, the format text and its filling, the world ranking
// list, the party-share lines and the readable offer report.
#include "nation/news_text.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/calendar.h"
#include "world/localized_texts.h"
#include "core/record_text.h"
#include "core/text_format.h"
#include "world/commands.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "world/loans.h"
#include "nation/news.h"
#include "nation/offers.h"
#include "nation/treaty_kinds.h"
#include "world/region.h"
#include "nation/world_ranking.h"
#include "world/game_options.h"
#include "world/unit_text.h"

namespace {

// Turns stored news into readable text. CNewsList::composeText leads: under the news lock it
// renders an item's four numeric arguments by kind, fills the template's format text with them,
// and appends a longer block when the format kind calls for one: an offer report, the world
// ranking or a region's party shares. Name lookups yield an empty string where a record or name is
// absent, so the formatting code gets no null pointer from them. An offer report ends with the
// line from offerExpiryLine, and markOfferMailExpired later finds that line by building the same
// words again, so both must keep using that function.
void copyCut(char (&text)[kNewsArgTextSize], const char* source)
{
    std::snprintf(text, sizeof text, "%s", source ? source : "");
}

// Borrows the handles of a localised list; count is the bound that lookups are tested against.
struct NameList {
    const TextHandle* entries;
    int count;
};
// The count comes from the declared size of the array, so a list that grows needs no change here.
// The field must be a real array: with a pointer the division would give a wrong count.
#define NEWS_LIST(field) NameList{gLocalizedTexts.field, int(sizeof(gLocalizedTexts.field) / sizeof(TextHandle))}

// The localised name list each list kind indexes.
NameList nameListOfKind(uint8_t kind)
{
    // A kind without a list yields null entries, which newsArgumentText turns into an empty text.
    switch (kind) {
    case 2: return NEWS_LIST(products);
    case 8: return NEWS_LIST(milclass);
    case 9: return NEWS_LIST(govtype);
    case 18: return NEWS_LIST(defcons);
    case 27: return NEWS_LIST(religions);
    case 29: return NEWS_LIST(techcategory);
    case 30: return NEWS_LIST(payfrequency);
    case 32: return NEWS_LIST(milbranch);
    case 34: return NEWS_LIST(weather);
    case 35: return NEWS_LIST(diprel);
    case 37: return NEWS_LIST(sattypes);   // the special programmes' satellite types
    case 40: return NEWS_LIST(publicopinion);
    case 41: return NEWS_LIST(tradeitems);
    default: return NameList{nullptr, 0};
    }
}

// The pair each yes/no style kind chooses from.
NameList pairOfKind(uint8_t kind)
{
    // newsArgumentText sends only kinds 22, 23 and 26 here; a new yes/no kind has to be added in
    // both switches.
    switch (kind) {
    case 22: return NEWS_LIST(yesnocap);
    case 23: return NEWS_LIST(offon);
    case 26: return NEWS_LIST(wmstatus);
    default: return NameList{nullptr, 0};
    }
}
#undef NEWS_LIST

const char* unitTypeName(const World& world, uint32_t type)
{
    // The number is unsigned, so a negative argument arrives as a huge value and fails this same
    // test.
    if (type >= world.unitTypes.size())
        return "";
    const char* name = recordText(world.unitTypes[type].name);
    return name ? name : "";
}

const char* technologyName(const World& world, uint32_t number)
{
    if (number >= world.technologies.size())
        return "";
    const char* name = recordText(world.technologies[number].name);
    return name ? name : "";
}

void hexText(World& world, uint32_t packed, char (&text)[kNewsArgTextSize])
{
    // The map wraps from east to west, so x is brought into 0 to width - 1. With a width of 200,
    // 205 becomes 5; -3 stays -3 after the remainder and needs the addition to become 197. A y
    // outside the map is not wrapped and ends up as plain coordinates.
    int x = packedHexX(packed);
    const int y = packedHexY(packed);
    const int width = world.header.width;
    if (width > 0 && (x < 0 || x >= width)) {
        x %= width;
        if (x < 0)
            x += width;
    }
    // y is tested before it is cast to size_t, where a negative row would become an enormous
    // index. Hexes are stored row by row.
    if (width > 0 && y >= 0 && y < world.header.height && size_t(y) * width + x < world.hexes.size()) {
        const Hex& hex = world.hexes[size_t(y) * width + x];
        // The hex's text counts as its name only while flag 0x80 is set.
        const char* name = (hex.flags & 0x80) ? recordText(hex.text) : nullptr;
        if (name && *name) {
            copyCut(text, name);
            return;
        }
    }
    std::snprintf(text, sizeof text, "X:%03d Y:%03d", x, y);
}

// A report that adds whole lines only, and none once it is within the margin of its limit.
struct ReportWriter {
    char* buffer;
    size_t limit;
    size_t length = 0;
    // Stays set once a line has been refused, so a shorter line cannot slip in after a gap.
    bool stopped = false;

    ReportWriter(char* b, size_t l) : buffer(b), limit(l)
    {
        // An empty report is still a terminated string; with a limit of 0 there is no byte to
        // write.
        if (limit)
            buffer[0] = '\0';
    }
    // The limit is compared with the margin first because the subtraction is unsigned and would
    // wrap for a small buffer. With a limit of 1000, lines are taken while length is below 936.
    bool room() const { return !stopped && limit > kNewsReportMargin && length < limit - kNewsReportMargin; }
    void add(const char* line)
    {
        if (!room()) {
            stopped = true;
            return;
        }
        const size_t n = std::strlen(line);
        // The equal case is refused to keep a byte for the terminator: with a limit of 1000 and
        // length 930, a line of 69 characters fits and one of 70 does not.
        if (length + n >= limit) {
            stopped = true;
            return;
        }
        std::memcpy(buffer + length, line, n + 1);
        length += n;
    }
    void addFormatted(const char* pattern, std::initializer_list<FormatArg> args)
    {
        char line[512];
        safeFormat(line, sizeof line, pattern, args);
        add(line);
    }
};

// The caller supplies the buffer, so two amounts in one line need two buffers.
const char* money(char (&text)[kFormatNumberSize], double value)
{
    return formatNumber(text, true, 0, nullptr, true, nullptr, false, false, value);
}

// The money a half hands over: its money transfers.
double moneyOf(const DipOfferHalf& half)
{
    // Goods are left out because their amount is a quantity, not money. Each item counts one
    // transfer, however many instalments it has.
    double total = 0;
    for (const CLoans* loan : half.loans)
        if (!(loan->flags & kLoanGoods))
            total += loan->transferAmount;
    return total;
}

const char* regionName(World& world, int index)
{
    const Region* region = world.region(index);
    return region ? region->displayName() : "";
}

// A treaty kind's name from the treaty tables; "" for a kind without one.
const char* kindName(const TextHandle& name)
{
    const char* text = recordText(name);
    return text ? text : "";
}

const char* regionalTreatyName(uint32_t kind)
{
    // The bound lets callers run past the table: the report's loop goes up to 127, and kinds
    // beyond the table come back as an empty name and are skipped.
    return kind < uint32_t(kTreatyKinds) ? kindName(gRegionalTreatyKinds[kind].name) : "";
}

} // namespace

void newsArgumentText(World& world, uint8_t kind, uint32_t a, char (&text)[kNewsArgTextSize])
{
    // Cleared first, so an unknown kind or an index outside its list leaves a valid empty text.
    text[0] = '\0';
    char number[kFormatNumberSize];
    // The signed view serves region and person indices and plain numbers; the table lookups below
    // use the unsigned word.
    const int32_t value = int32_t(a);
    switch (kind) {
    case 1:
    case 36: copyCut(text, regionName(world, value)); return;
    case 3: copyCut(text, formatNumber(number, false, 0, nullptr, false, nullptr, false, false, value)); return;
    // A sum of money comes as the bits of a float, as the simulation keeps it (a loan's
    // principal, a treasury's share).
    case 4: copyCut(text, formatNumber(number, true, 0, nullptr, true, nullptr, false, false, commandFloat(a))); return;
    case 5: copyCut(text, formatNumber(number, true, 2, nullptr, true, nullptr, false, false, commandFloat(a))); return;
    case 6: copyCut(text, formatUnitName(world, world.findUnitById(a), true).c_str()); return;
    case 7: {
        const uint8_t* person = world.person(value);
        // The name order is fixed when the text is composed; changing the option later does not
        // alter bodies already stored.
        const bool reverse = newsOptions().flags3 & optFlags3::breversename;
        copyCut(text, person ? formatPersonName(person, reverse) : "");
        return;
    }
    case 10: copyCut(text, technologyName(world, a)); return;
    case 12: {
        const Region* region = world.region(value);
        copyCut(text, region ? region->leaderName() : "");
        return;
    }
    case 14:
    case 28: copyCut(text, unitTypeName(world, a)); return;
    case 15: copyCut(text, regionalTreatyName(a)); return;
    case 16: copyCut(text, a < uint32_t(kTreatyKinds) ? kindName(gWorldTreatyKinds[a].name) : ""); return;
    case 17: copyCut(text, a < uint32_t(kTreatyKinds) ? kindName(gWorldVoteKinds[a].name) : ""); return;
    case 20: {
        GameDate date{};
        makeDate(date, a);
        copyCut(text, formatDateLong(date));
        return;
    }
    case 22:
    case 23:
    case 26: {
        const NameList pair = pairOfKind(kind);
        // Zero takes the first text of the pair and any other value the second, so 7 reads the
        // same as 1.
        copyCut(text, localizedText(pair.entries, pair.count, a == 0 ? 0 : 1));
        return;
    }
    // The argument is passed on as it is, without a factor of 100 here, unlike the shares in the
    // lists below.
    case 24: copyCut(text, formatNumber(number, false, 1, nullptr, false, " %", false, false, value)); return;
    case 25: copyCut(text, formatNumber(number, false, 0, nullptr, false, " %", false, false, value)); return;
    case 31: hexText(world, a, text); return;
    default: {
        const NameList list = nameListOfKind(kind);
        if (list.entries && a < uint32_t(list.count))
            copyCut(text, localizedText(list.entries, list.count, int(a)));
        return;
    }
    }
}

const char* newsFormatText(const World& world, const NewsTemplate& tmpl, bool statusLine)
{
    const char* text = nullptr;
    if (statusLine) {
        text = recordText(tmpl.statusText);
    } else {
        // The generator state is only read, not advanced, so composing a text does not disturb the
        // random sequence. A state of 7 picks bodies[1].
        text = recordText(tmpl.bodies[world.state.shiftRegister % 3]);
        if (!text || !*text)
            text = recordText(tmpl.bodies[0]);
    }
    return text ? text : "";
}

void CNewsList::composeText(World& world, CNewsList& item)
{
    plat::Lock lock(world.newsLock);
    const NewsTemplate* tmpl = newsTemplate(item.templateId);
    // Without a template the item keeps whatever body it had.
    if (!tmpl)
        return;
    char argText[4][kNewsArgTextSize];
    for (int i = 0; i < 4; ++i)
        newsArgumentText(world, tmpl->argKinds[i], item.args[i], argText[i]);
    const FormatArg args[4] = {argText[0], argText[1], argText[2], argText[3]};

    const bool statusLine = item.flags & kNewsItemStatusOnly;
    // A status line is given kind 0 so that no report or list is appended to it.
    const int kind = statusLine ? 0 : tmpl->formatKind;
    const char* format = newsFormatText(world, *tmpl, statusLine);
    // With this format the body is just the text of the first argument.
    if (kind == 40)
        format = "%s";   // the region-text table's third text comes with the region texts

    std::vector<char> body(kNewsBodySize);
    // length is where the next block begins; the blocks below get only the rest of the 4096 bytes.
    size_t length = safeFormat(body.data(), body.size(), format, args);
    switch (kind) {
    case 20:
        if (item.extra) {
            DipOffer offer;
            DipOffer::parseText(item.extra->c_str(), offer, false);
            length += formatNewsReport(world, offer, body.data() + length, body.size() - length);
        }
        break;
    case 25: {
        const std::string list = formatNewsPercentList(world);
        // The list goes in as an argument because it contains percent signs, which would be read
        // as directives in a format string.
        length += safeFormat(body.data() + length, body.size() - length, "%s", {list.c_str()});
        break;
    }
    case 26:
    case 27: {
        // The shares are those of the region holding this copy, so holder must be set before the
        // text is composed.
        const std::string lines = formatPercentLines(world, item.holder);
        length += safeFormat(body.data() + length, body.size() - length, "%s", {lines.c_str()});
        break;
    }
    default: break;
    }
    item.body = std::string(body.data(), length);
}

std::string formatNewsPercentList(World& world)
{
    std::string list;
    const int highest = int(world.state.highestRegionIndex);
    const bool scenarioOnly = world.setup.head.ruleFlags & kRuleLimitInScenario;
    const int ranks = highest < 12 ? highest : 12;
    const WorldSupportTables& support = worldSupport();
    // For each rank the regions are searched in index order and the first match is printed.
    // Regions sharing a rank therefore show only the lowest index, and a rank that no listed
    // region holds gives no line.
    for (int r = 1; r <= ranks; ++r) {
        for (int i = 1; i <= highest && i < kMaxRegions; ++i) {
            const Region* region = world.region(i);
            if (!region || region->status == kRegionEmpty || region->status == kRegionEliminated)
                continue;
            if (scenarioOnly && !(region->scenarioFlags & kRegionInScenario))
                continue;
            if (support.rank[i] != r)
                continue;
            char line[160];
            // Shares are kept as fractions: 0.1234 prints as 12.3%. The arrow marks this machine's
            // own region, so the text differs between players.
            std::snprintf(line, sizeof line, "%d : %3.1f%% - %s %s\n", r, double(support.share[i]) * 100.0,
                          region->displayName(), uint32_t(i) == world.state.localRegion ? " <<<<<" : "");
            list += line;
            break;
        }
    }
    list += "\n\n";
    if (list.size() > kNewsListTextSize - 1)
        list.resize(kNewsListTextSize - 1);
    return list;
}

std::string formatPercentLines(World& world, int index)
{
    std::string lines;
    const Region* region = world.region(index);
    if (!region)
        return lines;
    const NameList partyNames[4] = {
        {gLocalizedTexts.polpartyleft, 6},
        {gLocalizedTexts.polpartycenter, 6},
        {gLocalizedTexts.polpartyright, 6},
        {gLocalizedTexts.polpartyother, 6},
    };
    auto partyName = [&](int party) {
        return localizedText(partyNames[party].entries, partyNames[party].count, region->partyNameChoice[party]);
    };
    // An index outside the four parties falls back to party 0.
    const int ruling = region->rulingParty < 4 ? region->rulingParty : 0;
    char line[160];
    std::snprintf(line, sizeof line, "%3.1f%% - %s %s\n", double(region->partySupport[ruling]) * 100.0,
                  partyName(ruling), "(ruling)");
    lines += line;
    // The ruling party has been printed first; the others follow in table order.
    for (int party = 0; party < 4; ++party) {
        if (party == ruling)
            continue;
        std::snprintf(line, sizeof line, "%3.1f%% - %s\n", double(region->partySupport[party]) * 100.0,
                      partyName(party));
        lines += line;
    }
    lines += "\n\n";
    if (lines.size() > kNewsListTextSize - 1)
        lines.resize(kNewsListTextSize - 1);
    return lines;
}

size_t formatNewsReportDetail(World& world, const DipOfferHalf& half, char* buffer, size_t limit)
{
    ReportWriter out(buffer, limit);
    for (int kind = 1; kind < 128 && out.room(); ++kind) {
        const uint8_t value = half.treaties[kind];
        const char* name = regionalTreatyName(uint32_t(kind));
        if (value == 0 || !*name)
            continue;
        // Values from 128 up stand for ending a treaty: 1 prints the name alone, 128 prints it
        // after "End".
        out.addFormatted("%s%s\n", {value >= 128 ? "End " : "", name});
    }
    for (const CLoans* loan : half.loans) {
        if (!out.room())
            break;
        // Goods name their product and its unit, as on the offer screen.
        const std::string amount =
            offerAmountText(loan->transferAmount, (loan->flags & kLoanGoods) ? int(loan->product) : -1);
        // A nonzero id refers to an existing loan that is to be cancelled; 0 is a new transfer.
        const char* prefix = loan->loanId ? "Cancel loan: " : "";
        const char* schedule = LOCALIZED(payfrequency, loan->schedule);
        // Only a count above 1 is shown, as in "3x"; 0 and 1 both leave it out.
        if (loan->instalmentsLeft > 1)
            out.addFormatted("%s%dx %s %s\n", {prefix, int(loan->instalmentsLeft), schedule, amount.c_str()});
        else
            out.addFormatted("%s%s %s\n", {prefix, schedule, amount.c_str()});
    }
    for (size_t i = 0; i < half.units.size() && out.room(); ++i) {
        const CUnitList* unit = half.units[i];
        if (!unit)
            continue;
        if (!(unit->stateFlags & kUnitTypeFlag800)) {
            out.addFormatted("Unit: %s\n", {formatUnitName(world, unit, true).c_str()});
        } else {
            // A missing count reads as 0 rather than going past the end of the shorter list.
            const int count = i < half.unitCounts.size() ? half.unitCounts[i] : 0;
            const char* typeName = unit->unitType >= 0 ? unitTypeName(world, uint32_t(unit->unitType)) : "";
            out.addFormatted("%dx %s %s %s\n", {count, typeName, "", ""});
        }
    }
    for (const int32_t design : half.unitDesigns) {
        if (!out.room())
            break;
        out.addFormatted("Design: %s\n", {design >= 0 ? unitTypeName(world, uint32_t(design)) : ""});
    }
    const float hexSize = world.header.mapScaleF;
    for (int list = 0; list < 4 && out.room(); ++list) {
        if (!(half.hexListMask & (1u << list)))
            continue;
        int hexes = 0;
        // A zero word ends the list early, so only the entries before it count towards the area.
        for (const uint32_t packed : half.hexLists[list]) {
            if (packed == 0)
                break;
            ++hexes;
        }
        char area[kFormatNumberSize];
        // Hexes times the square of the map scale: 3 hexes at a scale of 16 give 768.
        formatNumber(area, false, 0, nullptr, false, nullptr, false, false, double(hexes) * hexSize * hexSize);
        out.addFormatted("Territory %d: %s sq km (%d hexes)\n", {list + 1, area, hexes});
    }
    for (const int32_t technology : half.technologies) {
        // A zero ends the list; a number without a name is merely skipped.
        if (technology == 0 || !out.room())
            break;
        const char* name = technology > 0 ? technologyName(world, uint32_t(technology)) : "";
        if (*name)
            out.addFormatted("Technology: %s\n", {name});
    }
    return out.length;
}

size_t formatNewsReport(World& world, const DipOffer& offer, char* buffer, size_t limit)
{
    ReportWriter out(buffer, limit);
    if (limit == 0)
        return 0;
    out.addFormatted("\n%s offers:\n", {regionName(world, offer.fromRegion)});
    // The inner writer starts on the terminator of the text so far, and its length is added back
    // so the next line follows directly. Its limit is what remains, so both writers share the same
    // end of buffer.
    if (out.room())
        out.length += formatNewsReportDetail(world, offer.offered, buffer + out.length, limit - out.length);
    out.addFormatted("\n%s gives in return:\n", {regionName(world, offer.toRegion)});
    if (out.room())
        out.length += formatNewsReportDetail(world, offer.requested, buffer + out.length, limit - out.length);
    char given[kFormatNumberSize];
    char asked[kFormatNumberSize];
    out.addFormatted("\nBalance: %s / %s\n", {money(given, moneyOf(offer.offered)), money(asked, moneyOf(offer.requested))});
    if (offer.message && *offer.message)
        out.addFormatted("Message: %s\n", {offer.message});
    // An offer still stands on its expiry day and counts as expired from the day after.
    const std::string expiry = offerExpiryLine(offer, offer.expiryDay < world.state.currentDay);
    out.add(expiry.c_str());
    out.add("\n");
    return out.length;
}

std::string offerExpiryLine(const DipOffer& offer, bool expired)
{
    GameDate date{};
    makeDate(date, offer.expiryDay);
    char line[96];
    safeFormat(line, sizeof line, expired ? "Expired %s\n" : "Expires %s\n", {formatDateLong(date)});
    return line;
}

bool markOfferMailExpired(World& world, CNewsList& item)
{
    const NewsTemplate* tmpl = newsTemplate(item.templateId);
    if (tmpl == nullptr || tmpl->formatKind != 20 || !item.extra || !item.body)
        return false;
    DipOffer offer;
    DipOffer::parseText(item.extra->c_str(), offer, false);
    // With an expiry day of 100, day 100 still returns false and day 101 goes on.
    if (offer.expiryDay >= world.state.currentDay)
        return false;
    // The report was written while the offer stood: its last "expires" line now says it expired.
    const std::string stands = offerExpiryLine(offer, false);
    // Searched from the end because the sender's message, earlier in the report, could hold the
    // same words.
    const size_t at = item.body->rfind(stands);
    // On a later call the line is already changed and is not found; the result is still true, so
    // calling this again does no harm.
    if (at != std::string::npos) {
        plat::Lock lock(world.newsLock);
        item.body->replace(at, stands.size(), offerExpiryLine(offer, true));
    }
    return true;
}

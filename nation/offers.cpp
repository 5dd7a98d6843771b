// The diplomatic offer record, its text form (writer and bounded reader), the offer screen's
// operations on the records and the register of sent offers.
#include "nation/offers.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "core/text_format.h"
#include "world/commands.h"
#include "core/textdb.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "world/loans.h"
#include "world/localized_texts.h"
#include "nation/news.h"
#include "world/region.h"
#include "nation/treaty_kinds.h"

namespace {

// Both the first size of the text buffer and the amount lineWritten adds when room runs low.
constexpr int32_t kTextChunk = 4096;
// A section of a received text holds at most this many entries.
constexpr int kMaxSectionEntries = 1024;
// Counted in bytes after doubled quotes have been folded; parseText cuts a longer message down to
// this instead of rejecting the offer.
constexpr size_t kMaxMessageLength = 4000;
constexpr int kNewsOffer = 400;
constexpr int kNewsCounterOffer = 405;

DipOfferScreenOutlet gScreenOutlet = nullptr;
int gCounterpart = 0;

} // namespace

// A product outside 0..kProductCount-1, such as the -1 that agreementText passes for a loan
// without kLoanGoods, takes the branch with no product name or unit.
std::string offerAmountText(float amount, int product)
{
    char text[kFormatNumberSize];
    if (product >= 0 && product < kProductCount)
        formatNumber(text, false, 0, LOCALIZED(products, product), true, LOCALIZED(produnits, product), true, false,
                     double(amount));
    else
        formatNumber(text, true, 0, nullptr, true, nullptr, false, false, double(amount));
    return text;
}

// The instalment count appears only when instalments remain and the schedule is not 0: 12
// instalments read "12x", then the period and the amount, otherwise just period and amount.
std::string agreementText(const CLoans& item)
{
    const std::string amount = offerAmountText(item.transferAmount, (item.flags & kLoanGoods) ? int(item.product) : -1);
    const char* period = LOCALIZED(payfrequency, item.schedule);
    char text[192];
    if (item.instalmentsLeft > 0 && item.schedule != 0)
        safeFormat(text, sizeof text, "%dx %s %s", {int(item.instalmentsLeft), period, amount.c_str()});
    else
        safeFormat(text, sizeof text, "%s %s", {period, amount.c_str()});
    return text;
}

// The half owns its loans, so they are deleted here and in clear. The units are the world's own
// records, found by id, and are left alone.
DipOfferHalf::~DipOfferHalf()
{
    for (CLoans* loan : loans)
        delete loan;
}

void DipOfferHalf::clear()
{
    for (uint8_t& t : treaties)
        t = 0;
    hexListMask = 0;
    for (auto& list : hexLists)
        list.clear();
    for (CLoans* loan : loans)
        delete loan;
    loans.clear();
    value = 0;
    halfFlags = (halfFlags & ~1u) | 2u;
    units.clear();
    unitCounts.clear();
    technologies.clear();
    unitDesigns.clear();
}

// Looks at the hex lists themselves, not at hexListMask, and ignores value, halfFlags and
// unitCounts.
bool DipOfferHalf::empty() const
{
    for (uint8_t t : treaties)
        if (t != 0)
            return false;
    for (const auto& list : hexLists)
        if (!list.empty())
            return false;
    return loans.empty() && units.empty() && technologies.empty() && unitDesigns.empty();
}

// Regions, status, send time, validity and the flags other than kDipOfferCounter survive. The
// buffer is freed, so a pointer obtained from writeText is dead after this call.
void DipOffer::clear()
{
    offered.clear();
    requested.clear();
    delete[] textBuffer;
    textBuffer = nullptr;
    delete[] message;
    message = nullptr;
    textCapacity = 0;
    textLength = 0;
    flags &= ~kDipOfferCounter;
    expiryDay = 0;
}

// Adds n bytes to the capacity; it does not set a total. The new block is zero-filled and the old
// one is freed, so earlier pointers into the text become invalid. With no buffer yet, nothing is
// copied.
void DipOffer::growText(int32_t n)
{
    char* grown = new char[size_t(textCapacity) + size_t(n)]();
    if (textBuffer)
        std::memcpy(grown, textBuffer, size_t(textCapacity));
    delete[] textBuffer;
    textBuffer = grown;
    textCapacity += n;
}

namespace {

// Appends one formatted line to the offer's text (the buffer has room for a line of 64).
[[gnu::format(printf, 2, 3)]] void appendLine(DipOffer& offer, const char* format, ...)
{
    // Room counts the terminating zero that vsnprintf also writes.
    const int room = offer.textCapacity - offer.textLength;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(offer.textBuffer + offer.textLength, size_t(room), format, args);
    va_end(args);
    // vsnprintf returns the length it wanted, not what it stored. With room 64 and a wanted length
    // of 70, only 63 characters were kept, so the length advances by 63 and still points at the
    // terminating zero.
    if (n > 0)
        offer.textLength += n < room ? n : room - 1;
}

// Called after a line so that the next one finds at least 64 bytes. At capacity 4096, a length of
// 4032 still leaves exactly 64; 4033 makes the buffer grow to 8192.
void lineWritten(DipOffer& offer)
{
    if (offer.textLength + 64 > offer.textCapacity)
        offer.growText(kTextChunk);
}

// Writes six sections, each closed by a line of -1: treaties, loans, units, hexes, technologies,
// designs. HalfReader::read expects this same order, and an empty section still needs its -1, so
// both sides must change together.
void writeHalf(DipOffer& offer, const DipOfferHalf& half)
{
    for (int kind = 1; kind < 128; ++kind) {
        if (!gRegionalTreatyKinds[kind].present || half.treaties[kind] == 0)
            continue;
        appendLine(offer, "%d, %d\n", kind, int(half.treaties[kind]));
        lineWritten(offer);
    }
    appendLine(offer, "-1\n");
    lineWritten(offer);
    for (const CLoans* loan : half.loans) {
        // The amount is sent without decimals: 1250.4 goes out as 1250, and that is what the
        // reader stores.
        appendLine(offer, "%d, %u, %d, %d, %d, %.0f\n", int(loan->flags & kLoanGoods), loan->loanId,
                   int(loan->schedule), int(loan->instalmentsLeft), int(loan->product), double(loan->transferAmount));
        lineWritten(offer);
    }
    appendLine(offer, "-1\n");
    lineWritten(offer);
    for (size_t i = 0; i < half.units.size(); ++i) {
        const CUnitList* unit = half.units[i];
        if (!unit)
            continue;
        // A missing or zero count stands for the whole unit, so the rounded buildValue is sent
        // instead: 3.6 becomes 4. The reader then gets an explicit number.
        int count = i < half.unitCounts.size() ? half.unitCounts[i] : 0;
        if (count == 0)
            count = int(std::lround(unit->buildValue));
        appendLine(offer, "%u, %d\n", unit->id, count);
        lineWritten(offer);
    }
    appendLine(offer, "-1\n");
    lineWritten(offer);
    for (int list = 0; list < 4; ++list) {
        // The mask decides what is sent: a list whose bit is clear is skipped even if it holds
        // entries.
        if (!(half.hexListMask & (1u << list)))
            continue;
        for (uint32_t packed : half.hexLists[list]) {
            // A zero entry ends the list, so whatever follows it is not written.
            if (packed == 0)
                break;
            // x is in the low 16 bits and y in the high 16. The int16_t casts bring back negative
            // values: 0x0003FFFE is written as -2, 3.
            appendLine(offer, "%x, %d, %d\n", list, int(int16_t(packed & 0xFFFF)), int(int16_t(packed >> 16)));
            lineWritten(offer);
        }
    }
    appendLine(offer, "-1\n");
    lineWritten(offer);
    for (int32_t technology : half.technologies) {
        appendLine(offer, "%d\n", technology);
        lineWritten(offer);
    }
    appendLine(offer, "-1\n");
    lineWritten(offer);
    for (int32_t design : half.unitDesigns) {
        appendLine(offer, "%d\n", design);
        lineWritten(offer);
    }
    appendLine(offer, "-1\n");
    lineWritten(offer);
}

} // namespace

// Rebuilds the text from the current fields. The result belongs to the offer and lasts only until
// the next writeText, growText or clear.
const char* DipOffer::writeText()
{
    delete[] textBuffer;
    textBuffer = nullptr;
    textCapacity = 0;
    textLength = 0;
    growText(kTextChunk);
    appendLine(*this, "DIPOFFER\n");
    // The third and the last value are bits 0 and 1 of flags, which parseText puts back as
    // kDipOfferCounter and kDipOfferAtWar. The order must match its reads.
    appendLine(*this, "%d, %d, %d, %d, %u, %u, %u, %u, %d\n", int(toRegion), int(fromRegion), int(flags & 1u),
               int(status), sentDay, sentMinute, expiryDay, spare, int((flags >> 1) & 1u));
    appendLine(*this, "ITEMSOFFER\n");
    writeHalf(*this, offered);
    appendLine(*this, "ITEMSREQUEST\n");
    writeHalf(*this, requested);
    // The message between quotes, a quote in it doubled so that it reads back whole.
    std::string quoted;
    for (const char* c = message ? message : ""; *c != '\0'; ++c) {
        if (*c == '"')
            quoted += '"';
        quoted += *c;
    }
    const int32_t length = int32_t(quoted.size());
    // The 4 covers two quotes, the newline and the terminating zero. The message may be far longer
    // than the 64 bytes lineWritten keeps free, so room is made for it here.
    if (textLength + length + 4 > textCapacity)
        growText(length + 4);
    appendLine(*this, "\"%s\"\n", quoted.c_str());
    return textBuffer;
}

namespace {

// Reads one half; false when the text breaks a bound or a section does not end.
class HalfReader {
public:
    HalfReader(World& world, TextDbReader& reader) : world_(world), r_(reader) {}

    // The && chain fixes the section order and stops at the first failure. Entries go into the
    // half as they are read, so a failure leaves it partly filled and parseText has to clear it.
    bool read(DipOfferHalf& half)
    {
        return section([&] { return treaty(half); }) && section([&] { return loan(half); }) &&
               section([&] { return unit(half); }) && section([&] { return hex(half); }) &&
               section([&] { return number(half.technologies, world_.technologies.size()); }) &&
               section([&] { return number(half.unitDesigns, world_.unitTypes.size()); });
    }

private:
    bool atEnd() const { return r_.cursor == nullptr || *r_.cursor == '\0'; }

    // A run of lines up to the one whose first value is -1.
    template <typename Entry>
    bool section(Entry entry)
    {
        for (int n = 0;; ++n) {
            // n = 1024 still passes, so that the -1 after 1024 entries can be read. If that line
            // is another entry, the next turn fails the section.
            if (atEnd() || n > kMaxSectionEntries)
                return false;
            // Remembered so that unit can read the first value again as unsigned.
            firstStart_ = r_.cursor;
            first_ = readInt(r_);
            if (first_ == -1) {
                skipToNextLine(r_, true);
                return true;
            }
            const bool fits = entry();
            skipToNextLine(r_, true);
            if (!fits)
                return false;
        }
    }

    bool treaty(DipOfferHalf& half)
    {
        const int32_t value = readInt(r_);
        // The range keeps first_ inside the treaties array and the value inside a byte. A kind
        // listed twice keeps its last value.
        if (first_ < 1 || first_ >= 128 || value < 0 || value > 255)
            return false;
        half.treaties[first_] = uint8_t(value);
        return true;
    }

    bool loan(DipOfferHalf& half)
    {
        const uint32_t id = readUnsigned(r_);
        const int32_t schedule = readInt(r_);
        const int32_t payments = readInt(r_);
        const int32_t product = readInt(r_);
        const float amount = readFloat(r_);
        // These bounds make the narrowing casts below lossless. The isfinite test is needed
        // because a NaN would pass the comparison with zero.
        if (first_ < 0 || first_ > 1 || schedule < 0 || schedule > kLoanYearly || payments < 0 || payments > 32767 ||
            product < 0 || product >= kProductCount || !std::isfinite(amount) || amount < 0.0f)
            return false;
        // Allocated only after the checks, so a rejected line leaves nothing to free; from
        // push_back on, the half owns the loan.
        auto* item = new CLoans();
        item->flags = first_ ? kLoanGoods : 0;
        item->loanId = id;
        item->schedule = uint8_t(schedule);
        item->instalmentsLeft = int16_t(payments);
        item->product = uint8_t(product);
        item->transferAmount = amount;
        half.loans.push_back(item);
        return true;
    }

    bool unit(DipOfferHalf& half)
    {
        r_.cursor = firstStart_;   // unit ids are unsigned and may not fit an int
        const uint32_t id = readUnsigned(r_);
        const int32_t count = readInt(r_);
        if (count < 0)
            return false;
        // A unit the world does not have is dropped without failing the section. Both lists are
        // extended together because units[i] and unitCounts[i] belong to each other.
        if (CUnitList* found = world_.findUnitById(id)) {
            half.units.push_back(found);
            half.unitCounts.push_back(count);
        }
        return true;
    }

    bool hex(DipOfferHalf& half)
    {
        const int32_t x = readInt(r_);
        const int32_t y = readInt(r_);
        if (first_ < 0 || first_ > 3 || x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX)
            return false;
        // Going through uint16_t stops the sign bits of a negative x from spilling into y: x = -2,
        // y = 3 packs to 0x0003FFFE.
        half.hexLists[first_].push_back(uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16));
        // Without the bit, writeHalf would leave this list out when the offer is written again.
        half.hexListMask |= 1u << first_;
        return true;
    }

    // The whole entry is the value section has already read. It must index one of the world's
    // tables, whose size is the limit; duplicates are kept.
    bool number(std::vector<int32_t>& list, size_t limit)
    {
        if (first_ < 0 || size_t(first_) >= limit)
            return false;
        list.push_back(first_);
        return true;
    }

    World& world_;
    TextDbReader& r_;
    int32_t first_ = 0;
    char* firstStart_ = nullptr;
};

// The message line: between quotes (a doubled quote is one quote in the message, as the
// writer puts it), or as a plain value.
std::string readMessage(TextDbReader& r)
{
    if (r.cursor == nullptr)
        return {};
    const char* p = r.cursor;
    while (*p == ' ' || *p == '\t')
        ++p;
    // An unquoted message is left to readString; if that yields nothing, the message is empty.
    if (*p != '"') {
        std::optional<std::string> plain = readString(r, false);
        return plain ? *plain : std::string();
    }
    std::string message;
    // Starts past the opening quote and ends at a single quote, a line end or the end of the text.
    // The line "say ""hi""" gives: say "hi".
    for (++p; *p != '\0' && *p != '\r' && *p != '\n'; ++p) {
        if (*p == '"') {
            if (p[1] != '"')
                break;
            ++p;
        }
        message += *p;
    }
    return message;
}

} // namespace

// Items are appended to the halves, so the caller must pass a cleared offer. False means a region
// or an item broke its bounds, and both halves are then empty. True also covers a null text or a
// missing keyword, where the offer keeps whatever was read up to that point.
bool DipOffer::parseText(World& world, const char* text, DipOffer& offer, bool answer)
{
    if (!text)
        return true;
    TextDbReader reader;
    initTextTokenizer(reader, text);
    if (!findKeyword(reader, "DIPOFFER", false, true, true))
        return true;
    skipToNextLine(reader, true);
    const int32_t a = readInt(reader);
    const int32_t b = readInt(reader);
    const bool c = readBool(reader);
    const uint8_t status = readByte(reader);
    const uint32_t sentDay = readUnsigned(reader);
    const uint32_t sentMinute = readUnsigned(reader);
    const uint32_t expiryDay = readUnsigned(reader);
    const uint32_t spare = readUnsigned(reader);
    const bool d = readBool(reader);
    // Tested before anything is stored, so a bad region number leaves the offer's header fields as
    // they were.
    if (a < 0 || a > 255 || b < 0 || b > 255) {
        offer.offered.clear();
        offer.requested.clear();
        return false;
    }
    offer.status = status;
    offer.sentDay = sentDay;
    offer.sentMinute = sentMinute;
    offer.expiryDay = expiryDay;
    offer.spare = spare;
    // An answer swaps the sides: a text to region 5 from region 2 becomes an offer to 2 from 5,
    // marked as a counter offer whatever the text says.
    if (!answer) {
        offer.toRegion = uint8_t(a);
        offer.fromRegion = uint8_t(b);
        offer.flags = (offer.flags & ~kDipOfferCounter) | (c ? kDipOfferCounter : 0);
    } else {
        offer.toRegion = uint8_t(b);
        offer.fromRegion = uint8_t(a);
        offer.flags |= kDipOfferCounter;
    }
    offer.flags = (offer.flags & ~kDipOfferAtWar) | (d ? kDipOfferAtWar : 0);

    HalfReader half(world, reader);
    if (!findKeyword(reader, "ITEMSOFFER", true, true, true))
        return true;
    skipToNextLine(reader, true);
    // In an answer, what the other side offered becomes what this side requests, and the second
    // half is swapped likewise.
    bool fits = half.read(answer ? offer.requested : offer.offered);
    if (fits) {
        if (!findKeyword(reader, "ITEMSREQUEST", true, true, true))
            return true;
        skipToNextLine(reader, true);
        fits = half.read(answer ? offer.offered : offer.requested);
    }
    if (!fits) {
        offer.offered.clear();
        offer.requested.clear();
        return false;
    }
    std::string message = readMessage(reader);
    delete[] offer.message;
    offer.message = nullptr;
    if (message.size() > kMaxMessageLength)
        message.resize(kMaxMessageLength);
    offer.message = new char[message.size() + 1];
    std::memcpy(offer.message, message.c_str(), message.size() + 1);
    return true;
}

bool DipOffer::parseText(const char* text, DipOffer& offer, bool answer)
{
    return parseText(theWorld(), text, offer, answer);
}

int dipOfferValidityDays(uint8_t validity)
{
    switch (validity) {
    case 0: return 7;
    case 1: return 15;
    default: return 30;
    }
}

// One draft per counterpart, kept for the life of the program, so the reference stays valid. The
// index wraps at 256.
DipOffer& workingDipOffer(int region)
{
    static DipOffer offers[256];
    return offers[uint8_t(region)];
}

void setDipOfferScreenOutlet(DipOfferScreenOutlet outlet) { gScreenOutlet = outlet; }

// Set by openDipOfferPopup; 0 until the first call.
int dipOfferCounterpart() { return gCounterpart; }

void openNewDipOffer(World& world, int otherRegion)
{
    static char text[256];
    const int local = int(world.state.localRegion);
    // The draft has peace on both halves. Each half needs six -1 lines, one closing the treaties
    // and five for the empty sections; a section added to HalfReader::read needs another one here.
    std::snprintf(text, sizeof text,
                  "DIPOFFER\n%d,%d,0,3,0,0,0,0,0\nITEMSOFFER\n%d,%d\n-1\n-1\n-1\n-1\n-1\n-1\nITEMSREQUEST\n%d,%d\n"
                  "-1\n-1\n-1\n-1\n-1\n-1\n\n",
                  otherRegion, local, kTreatyPeace, 1, kTreatyPeace, 1);
    openDipOfferPopup(world, otherRegion, text, false);
}

// The draft is cleared before the text is parsed, so text must not point into this offer's own
// textBuffer. The parse result is not used: a text that breaks a bound opens with empty halves.
DipOffer& openDipOfferPopup(World& world, int otherRegion, const char* text, bool answer)
{
    gCounterpart = otherRegion;
    DipOffer& offer = workingDipOffer(otherRegion);
    offer.clear();
    DipOffer::parseText(world, text, offer, answer);
    delete[] offer.message;
    offer.message = nullptr;
    offer.flags &= ~kDipOfferAtWar;
    offer.status = 3;
    offer.sentDay = 0;
    offer.sentMinute = 0;
    // Called last, once the counterpart and the draft are ready for the screen to read.
    if (gScreenOutlet)
        gScreenOutlet(otherRegion);
    return offer;
}

// The time stamps and the war flag must be set before writeText, because they are part of the text
// that is hashed and mailed.
void sendDipOffer(World& world, DipOffer& offer)
{
    offer.sentMinute = world.state.minuteCounter;
    offer.sentDay = world.state.currentDay;
    int relation = 2;
    if (offer.fromRegion == offer.toRegion) {
        relation = 0;
    } else if (const Region* to = world.region(offer.toRegion)) {
        // Seen from the addressee's side, and allied is tested before war, so a region in both
        // sets does not raise the war flag.
        if (to->immediate.allied.has(offer.fromRegion))
            relation = 1;
        else if (to->immediate.atWar.has(offer.fromRegion))
            relation = 3;
    }
    offer.flags = (offer.flags & ~kDipOfferAtWar) | (relation == 3 ? kDipOfferAtWar : 0);
    const char* text = offer.writeText();

    // Every machine registers the offer when the proposer's command runs.
    GameCommand command{};
    initCommandHeader(world, command, 0xB2);
    command.region = offer.fromRegion;
    command.a0 = offer.toRegion;
    // The command carries only a hash, so it must be taken from exactly the text that is mailed; a
    // single changed byte would no longer match the register.
    command.a1 = dipOfferTextHash(text);
    command.a2 = offer.expiryDay;
    issueCommand(world, command, true);

    // Sent from this machine alone: the mail goes to the addressee wherever it is decided.
    const uint32_t none[4] = {};
    const int templateId = (offer.flags & kDipOfferCounter) ? kNewsCounterOffer : kNewsOffer;
    createNewsItem(world, offer.toRegion, false, templateId, int(world.state.localRegion), text, none, 0, 0);
}

// Sends the draft for the counterpart in the local region's name, then empties it. On day 100 with
// validity 1 the offer expires on day 115.
uint32_t sendWorkingDipOffer(World& world, int counterpart)
{
    DipOffer& offer = workingDipOffer(counterpart);
    offer.fromRegion = uint8_t(world.state.localRegion);
    offer.toRegion = uint8_t(counterpart);
    offer.expiryDay = world.state.currentDay + uint32_t(dipOfferValidityDays(offer.validity));
    offer.spare = 0;
    // Copied because clear sets expiryDay to 0 before the return.
    const uint32_t expiry = offer.expiryDay;
    sendDipOffer(world, offer);
    offer.clear();
    return expiry;
}

// 32-bit FNV-1a, with the multiplication wrapping. The uint8_t cast gives the same hash whether
// char is signed or not. A null or empty text yields the starting value.
uint32_t dipOfferTextHash(const char* text)
{
    uint32_t hash = 2166136261u;
    for (const char* p = text; p && *p; ++p) {
        hash ^= uint8_t(*p);
        hash *= 16777619u;
    }
    return hash;
}

void registerSentOffer(World& world, int proposer, int recipient, uint32_t textHash, uint32_t expiryDay)
{
    // A slot whose offer has been answered or has expired is reused first.
    const uint32_t today = world.state.currentDay;
    int slot = -1;
    for (int i = 0; i < kSentOfferSlots && slot < 0; ++i) {
        const SentOffer& entry = world.sentOffers[i];
        if (entry.proposer == 0 && entry.recipient == 0 && entry.textHash == 0)
            slot = i;
        else if (entry.answered || entry.expiryDay < today)
            slot = i;
    }
    // With every slot live, the register overwrites them in turn. sentOfferNext moves only in this
    // case, and the choice depends on world state alone.
    if (slot < 0) {
        slot = int(world.sentOfferNext % kSentOfferSlots);
        world.sentOfferNext = (world.sentOfferNext + 1) % kSentOfferSlots;
    }
    SentOffer& entry = world.sentOffers[slot];
    entry = SentOffer{};
    entry.proposer = uint8_t(proposer);
    entry.recipient = uint8_t(recipient);
    entry.minute = world.state.minuteCounter;
    entry.expiryDay = expiryDay;
    entry.textHash = textHash;
}

// Matches on both regions and the hash among unanswered entries. The expiry day is not compared,
// so an expired entry still matches until its slot is reused.
bool isSentOffer(const World& world, int proposer, int recipient, uint32_t textHash)
{
    for (const SentOffer& entry : world.sentOffers)
        if (!entry.answered && entry.proposer == proposer && entry.recipient == recipient && entry.textHash == textHash)
            return true;
    return false;
}

// Marks the first match as answered, so a second claim on the same entry returns false. If an
// identical offer was registered twice, each entry can be claimed once.
bool claimSentOffer(World& world, int proposer, int recipient, uint32_t textHash)
{
    for (SentOffer& entry : world.sentOffers) {
        if (entry.answered || entry.proposer != proposer || entry.recipient != recipient || entry.textHash != textHash)
            continue;
        // This also frees the slot for registerSentOffer.
        entry.answered = 1;
        return true;
    }
    return false;
}

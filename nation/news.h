// News and e-mail: the news templates, the news item and its stored image, posting with
// the frequency rules and filters, distribution to recipients and peers, filing, status
// lines, expiry and the news screen's compose / send / remove operations.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/lists.h"
#include "core/record_text.h"
#include "world/region.h"

class World;
struct GameOptions;

constexpr int kNewsTemplateSlots = 1500;   // template ids 1..1499
constexpr size_t kNewsRecordSize = 176;
constexpr size_t kNewsBodySize = 4096;     // a composed body holds at most 4095 characters

// Template kind flags.
constexpr uint8_t kNewsKindEmail = 0x1;
constexpr uint8_t kNewsKindNews = 0x2;
constexpr uint8_t kNewsKindStatus = 0x4;

// Template flag word bits.
constexpr uint32_t kNewsTemplatePause1 = 0x1;
constexpr uint32_t kNewsTemplatePause2 = 0x2;
constexpr uint32_t kNewsTemplateFiled = 0x4;
constexpr uint32_t kNewsTemplateUnfiled = 0x8;   // without kNewsTemplateFiled: never filed

// Item flag bits.
constexpr uint32_t kNewsItemEmail = 0x1;
constexpr uint32_t kNewsItemNews = 0x2;
constexpr uint32_t kNewsItemCopyMarks = 0x04 | 0x08 | 0x10 | 0x20;
constexpr uint32_t kNewsItemBuilding = 0x20;
constexpr uint32_t kNewsItemStatusOnly = 0x40;
constexpr uint32_t kNewsItemKept = 0x80;
constexpr uint32_t kNewsItemAnswered = 0x100;   // an answer has gone out

// Argument kinds that locate an item.
constexpr uint8_t kNewsArgRegion = 1;
constexpr uint8_t kNewsArgUnit = 6;
constexpr uint8_t kNewsArgHex = 31;
constexpr uint8_t kNewsArgRegionAlt = 36;

#pragma pack(push, 1)
// One news template (loaded from NEWSITEMS and NEWSITEMSTEXT). Text fields are record
// text handles owned by the template.
struct NewsTemplate {
    uint16_t value13;            // col 13
    uint8_t kindFlags;           // col 0: kNewsKind* bits; 4 alone = status line only
    uint8_t cabinetPost;         // col 4: the post whose minister signs the item
    uint8_t senderKind;          // col 1: 0 disables; 1, 2 no sender; 3+ the recipient's government
    uint8_t importance;          // col 6
    uint8_t byte5;               // col 5
    uint8_t frequencyRule;       // col 2
    uint8_t frequencyParam;      // col 3
    uint8_t formatKind;          // col 21
    uint8_t bytes22[4];          // col 22
    uint8_t argKinds[4];         // col 20: what each numeric argument means
    uint16_t values11[3];        // cols 11, 12, 14: the third is the sound cue
    uint16_t value10;            // col 10
    uint8_t reserved26[2];
    float floats16[4];           // cols 16 to 19
    uint8_t bytes15[4];          // col 15
    uint32_t hex9;               // col 9, read as hexadecimal
    TextHandle subject;          // NEWSITEMSTEXT col 0
    TextHandle statusText;       // col 1
    TextHandle bodies[3];        // col 2: alternative wordings
    TextHandle further[4];       // col 3
    uint32_t flags;              // kNewsTemplate* bits: 0x1 col 7, 0x4 col 8, 0x2 and 0x8 at run time
    uint32_t lastDayFired;       // frequency-rule state
    int32_t fireCounter;
    // The same state for the items about the recipient's own region, kept apart so that an
    // item about another region never holds back one about the player's own.
    uint32_t ownLastDayFired;
    int32_t ownFireCounter;

    uint16_t soundCue() const { return values11[2]; }
};

// The stored image of a news item: in the saved game and at the head of the packed block
// sent to a peer. Text slots hold 0 or, in a packed block, the text's offset in the block.
struct NewsRecordImage {
    uint32_t links[3];           // class identity, next, previous: 0 when stored
    int32_t templateId;
    uint32_t unused10;
    uint32_t timeStamp;          // minute counter when sent
    uint32_t dayStamp;           // day number when sent
    uint32_t unused1C;
    uint8_t cabinetPost;
    uint8_t senderKind;
    uint8_t unused22[2];
    RegionSet recipients;
    RegionSet copies;
    RegionSet third;
    uint8_t unused84[2];
    uint16_t minister;           // PEOPLE index of the signing minister, 0 when none
    uint8_t holder;              // the region whose list holds this copy
    uint8_t sender;              // 0 for none
    uint8_t importance;
    uint8_t extraByte;
    uint32_t args[4];
    uint32_t subject;
    uint32_t body;
    uint32_t extra;
    uint32_t flags;
    uint32_t unusedAC;
};
#pragma pack(pop)

static_assert(sizeof(NewsTemplate) == 108);
static_assert(offsetof(NewsTemplate, argKinds) == 14);
static_assert(offsetof(NewsTemplate, floats16) == 28);
static_assert(offsetof(NewsTemplate, subject) == 52);
static_assert(offsetof(NewsTemplate, flags) == 88);
static_assert(offsetof(NewsTemplate, lastDayFired) == 92);
static_assert(sizeof(NewsRecordImage) == kNewsRecordSize);
static_assert(offsetof(NewsRecordImage, templateId) == 0x0C);
static_assert(offsetof(NewsRecordImage, timeStamp) == 0x14);
static_assert(offsetof(NewsRecordImage, dayStamp) == 0x18);
static_assert(offsetof(NewsRecordImage, cabinetPost) == 0x20);
static_assert(offsetof(NewsRecordImage, recipients) == 0x24);
static_assert(offsetof(NewsRecordImage, copies) == 0x44);
static_assert(offsetof(NewsRecordImage, third) == 0x64);
static_assert(offsetof(NewsRecordImage, minister) == 0x86);
static_assert(offsetof(NewsRecordImage, holder) == 0x88);
static_assert(offsetof(NewsRecordImage, importance) == 0x8A);
static_assert(offsetof(NewsRecordImage, args) == 0x8C);
static_assert(offsetof(NewsRecordImage, subject) == 0x9C);
static_assert(offsetof(NewsRecordImage, body) == 0xA0);
static_assert(offsetof(NewsRecordImage, extra) == 0xA4);
static_assert(offsetof(NewsRecordImage, flags) == 0xA8);

// The template of an id, or none for ids outside 1..1499 and empty slots.
NewsTemplate* newsTemplate(int id);
// The slot of an id for the loader, made zero-filled on first use; none outside 1..1499.
NewsTemplate* obtainNewsTemplate(int id);
// Frees every template with its texts.
void clearNewsTemplates();

// One news or e-mail item: a native list item whose fields follow the stored image.
class CNewsList : public CLListItem {
public:
    CNewsList() = default;

    int32_t templateId = 0;
    uint32_t unused10 = 0;
    uint32_t timeStamp = 0;
    uint32_t dayStamp = 0;
    uint32_t unused1C = 0;
    uint8_t cabinetPost = 0;
    uint8_t senderKind = 0;
    RegionSet recipients{};
    RegionSet copies{};
    RegionSet third{};
    uint16_t minister = 0;
    uint8_t holder = 0;
    uint8_t sender = 0;
    uint8_t importance = 0;
    uint8_t extraByte = 0;
    uint32_t args[4] = {};
    std::optional<std::string> subject;   // owned; may be absent
    std::optional<std::string> body;      // owned; composed into at most 4095 characters
    std::optional<std::string> extra;     // owned; may be absent
    uint32_t flags = 0;
    uint32_t unusedAC = 0;

    // Copies every field and text but the list links.
    void copyFrom(const CNewsList& other);
    // The image with text slots 0; the reader leaves the texts absent.
    void writeImage(NewsRecordImage& image) const;
    void readImage(const NewsRecordImage& image);

    // Stamps, clears the copy marks and gives a copy to every live region of the three sets:
    // filed here when this machine decides for the region, else sent to the person's
    // machine as system command 106.
    static void distribute(World& world, CNewsList& item);
    // Files one copy in region r's list (takes ownership of the item).
    static void addToRegion(World& world, std::unique_ptr<CNewsList> item, int region);
    // Its hex argument (kind 31), else the position of its unit argument (kind 6), else 0.
    static uint32_t location(World& world, const CNewsList& item);
    // The number of distinct region arguments (kinds 1 and 36), stopping at the second.
    static int regionArguments(const CNewsList& item, int& first, int& second);
    // Composes the body text from the template (news texts).
    static void composeText(World& world, CNewsList& item);
};

// A status line for the local player.
class CStatusLines : public CLListItem {
public:
    std::string text;
    uint32_t unused = 0;
    uint32_t timeStamp = 0;      // minute counter
    uint32_t importance = 0;
};

// The local player's status lines (guarded by the world's status lock).
CLListHead& statusLines();
// Unlinks and frees every status line.
void clearStatusLineList();

// The news screen's item fields: the items shown, selected and being composed. Expiry
// skips them and removal clears them.
struct NewsScreenItems {
    CNewsList* selected = nullptr;
    CNewsList* composing = nullptr;    // owned by the screen while composing
    CNewsList* shown[2] = {};
    bool emailScreenOpen = false;
};
extern NewsScreenItems gNewsScreen;

// The options the news rules read: the player options in force.
const GameOptions& newsOptions();

// The frequency-rule test for today's day number: true when the rule fires (the
// template's state is then reset), false when skipped (its counter goes up). Items about the
// recipient's own region (ownSubject) count against a state of their own: another region's
// loan posted first on a day does not hold back the news of our own.
bool newsFrequencyRuleFires(NewsTemplate& tmpl, uint32_t dayNumber, bool ownSubject = false);
// A template's frequency-rule state as read from a file, made one the rule can have left by
// today's day number: a last day after today, or a counter below 0 or (rule 50) past the
// post that fires, starts again from 0, as a new game's does. Garbage there would otherwise
// hold the template's items back for good.
void settleFrequencyState(NewsTemplate& tmpl, uint32_t today);

// True when this machine decides for the region: outside a network game, or on the host
// for a region that no person leads.
bool regionDecidedHere(const World& world, const Region& region);
void createNewsItem(World& world, int recipient, bool guarded, int templateId, int sender, const char* extraText,
                    const uint32_t (&args)[4], int importanceBonus, uint8_t extraByte);
void postNewsToRegion(World& world, int recipient, int subject, int templateId, const char* extraText,
                      const uint32_t (&args)[4], uint8_t extraByte, bool force);
void broadcastNews(World& world, int subject, const int (&templateIds)[4], const uint32_t (&args)[4]);
void postStatusLine(World& world, int recipient, int templateId, const uint32_t (&args)[4], int importanceBonus);

// Removes old items of one region (after every turn, for every live region), by their age on
// `today`: the game day, which the pass over the regions reads once under the world lock
// (this runs on the interface thread, and each read waits for the minute being stepped).
void expireRegionNewsItems(World& world, int region, int64_t today);

// The packed block of system command 106: the record with holder set, then the present
// texts, each text slot holding its offset from the block's start.
std::vector<uint8_t> packNewsBlock(const CNewsList& item, uint8_t holder);
// A new item from a peer's block, or none (with a log line) when the block does not check:
// size, text offsets and terminators inside the block, template id 1..1499 and regions
// inside the region table.
std::unique_ptr<CNewsList> unpackNewsBlock(const World& world, const uint8_t* block, size_t length);

// News screen operations. Mode 0 reply, 1 reply to all, other modes a new e-mail.
void composeEmail(World& world, int mode, NewsScreenItems& screen, CNewsList* selected);
void sendComposedEmail(World& world, NewsScreenItems& screen);
void removeNewsItem(World& world, NewsScreenItems& screen, CNewsList* item);


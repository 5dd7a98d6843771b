// The simulation's records in a saved game: news, research projects, news templates,
// treaty tables and scheduled events, written into and read back from block B.
#include "nation/saved_lists.h"

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/record_text.h"
#include "nation/news.h"
#include "nation/research_queue.h"
#include "nation/scenario_events.h"
#include "nation/treaty_kinds.h"
#include "platform/threads.h"
#include "world/saved_game.h"
#include "world/world.h"

namespace {

// Saves and restores five kinds of simulation record, each through a writer and a reader
// registered as a pair. Writers put out the live data, with text fields turned into offsets in the
// block. Readers do not touch the live data: they decode into staged storage and add a commit
// function that later replaces the old contents. Each reader takes its records in the order its
// writer put them, so the two must be changed together.
constexpr size_t kResearchRecordSize = 24;

// A present text keeps its offset even when empty; 0 means none.
uint32_t putOptional(SaveOut& out, const std::optional<std::string>& text)
{
    // The closing zero is written too, so an empty text still takes one byte and has a place of
    // its own to point at.
    return text ? out.data(text->c_str(), text->size() + 1) : 0;
}

// Fails only when an offset is given and its text cannot be read. An offset of 0 succeeds and
// leaves the text unset, which keeps a missing text apart from an empty one.
bool getOptional(SaveIn& in, uint32_t offset, std::optional<std::string>& text)
{
    text.reset();
    if (offset == 0)
        return true;
    std::string value;
    if (!in.text(offset, value))
        return false;
    text = std::move(value);
    return true;
}

// The 256 per-region counts that lead a bucketed list; false when the records they
// announce cannot fit in what is left of the block.
bool readBucketCounts(SaveIn& in, size_t recordSize, std::array<uint32_t, kMaxRegions>& counts)
{
    // 256 counts of 32 bits add up to less than 2^40, so the 64-bit total cannot wrap and slip a
    // huge count past the test below.
    uint64_t total = 0;
    for (uint32_t& n : counts) {
        if (!in.value(n))
            return false;
        total += n;
    }
    // Checked before any record is allocated: counts of 2 and 3 with records of 24 bytes need 120
    // bytes still unread.
    return total * recordSize <= in.remaining();
}

void writeNews(World& world, SaveOut& out)
{
    // One lock spans the counts and the records, so the list cannot change between them and the
    // counts stay true.
    const plat::Lock lock(world.newsLock);
    for (const CLListHead& list : world.newsLists)
        out.value(uint32_t(list.count));
    for (const CLListHead& list : world.newsLists)
        for (const CLListItem* item = list.first; item; item = item->next) {
            const CNewsList& news = *static_cast<const CNewsList*>(item);
            NewsRecordImage image;
            news.writeImage(image);
            // The image's text fields get block offsets here; the news item itself keeps its
            // texts.
            image.subject = putOptional(out, news.subject);
            image.body = putOptional(out, news.body);
            image.extra = putOptional(out, news.extra);
            out.value(image);
        }
}

bool readNews(SaveIn& in, std::vector<SaveCommit>& commits)
{
    std::array<uint32_t, kMaxRegions> counts{};
    if (!readBucketCounts(in, kNewsRecordSize, counts))
        return false;
    // Staged items are held by unique_ptr, which cannot be copied; sharing the whole set lets the
    // commit be copied. Items that are never committed are freed with the last owner.
    auto lists = std::make_shared<std::vector<std::vector<std::unique_ptr<CNewsList>>>>(kMaxRegions);
    for (int r = 0; r < kMaxRegions; ++r)
        for (uint32_t i = 0; i < counts[r]; ++i) {
            NewsRecordImage image;
            in.value(image);
            auto news = std::make_unique<CNewsList>();
            news->readImage(image);
            if (!getOptional(in, image.subject, news->subject) || !getOptional(in, image.body, news->body) ||
                !getOptional(in, image.extra, news->extra))
                return false;
            (*lists)[r].push_back(std::move(news));
        }
    // Replaces the lists under one hold of the lock. Releasing the pointers hands the items to the
    // lists and leaves the staged set empty, so this commit can run only once.
    commits.push_back([lists](World& world) {
        const plat::Lock lock(world.newsLock);
        for (int r = 0; r < kMaxRegions; ++r) {
            clearList(world.newsLists[r]);
            for (auto& news : (*lists)[r])
                CLListItem::addtail(world.newsLists[r], news.release());
        }
    });
    return in.ok();
}

void writeResearch(World& world, SaveOut& out)
{
    const plat::Lock lock(world.researchLock);
    for (const CLListHead& list : world.researchLists)
        out.value(uint32_t(list.count));
    for (const CLListHead& list : world.researchLists)
        for (const CLListItem* item = list.first; item; item = item->next) {
            const CResearchList& project = *static_cast<const CResearchList*>(item);
            // Record layout: item at 0, kind at 4, both flag words at 8, remaining cost at 16 and
            // id at 20. Zeroing first gives the unused bytes 5 to 7 a fixed value.
            uint8_t record[kResearchRecordSize] = {};
            std::memcpy(record, &project.item, 4);
            record[4] = project.kind;
            std::memcpy(record + 8, project.flags, 8);
            std::memcpy(record + 16, &project.remainingCost, 4);
            std::memcpy(record + 20, &project.id, 4);
            out.bytes(record, sizeof record);
        }
}

bool readResearch(SaveIn& in, std::vector<SaveCommit>& commits)
{
    std::array<uint32_t, kMaxRegions> counts{};
    if (!readBucketCounts(in, kResearchRecordSize, counts))
        return false;
    auto lists = std::make_shared<std::vector<std::vector<std::unique_ptr<CResearchList>>>>(kMaxRegions);
    for (int r = 0; r < kMaxRegions; ++r)
        for (uint32_t i = 0; i < counts[r]; ++i) {
            uint8_t record[kResearchRecordSize];
            in.bytes(record, sizeof record);
            auto project = std::make_unique<CResearchList>();
            // The offsets must match those in writeResearch; a change to one side alone misreads
            // every project.
            std::memcpy(&project->item, record, 4);
            project->kind = record[4];
            std::memcpy(project->flags, record + 8, 8);
            std::memcpy(&project->remainingCost, record + 16, 4);
            std::memcpy(&project->id, record + 20, 4);
            (*lists)[r].push_back(std::move(project));
        }
    commits.push_back([lists](World& world) {
        const plat::Lock lock(world.researchLock);
        // The cache may point at a project that clearing the lists is about to delete, so it is
        // dropped first, under the same lock.
        world.researchCache = nullptr;
        // Projects are appended in the order they were saved, which was by id, so the lists are
        // sorted again without insertResearchSorted.
        for (int r = 0; r < kMaxRegions; ++r) {
            clearList(world.researchLists[r]);
            for (auto& project : (*lists)[r])
                CLListItem::addtail(world.researchLists[r], project.release());
        }
    });
    return in.ok();
}

// The text slots of a template, in a fixed order.
std::array<TextHandle*, 9> templateTexts(NewsTemplate& t)
{
    // Two single texts, three bodies and four further texts make nine. The pointers lead into the
    // template passed in, so it must outlive them. The reader matches texts to slots by position
    // in this array.
    return {&t.subject, &t.statusText, &t.bodies[0], &t.bodies[1], &t.bodies[2],
            &t.further[0], &t.further[1], &t.further[2], &t.further[3]};
}

void writeTemplates(World&, SaveOut& out)
{
    // The count stands before the records, so the slots are walked once to count and again to
    // write. Slot 0 is left out of both, and the reader refuses that id.
    uint32_t count = 0;
    for (int id = 1; id < kNewsTemplateSlots; ++id)
        count += newsTemplate(id) != nullptr;
    out.value(count);
    for (int id = 1; id < kNewsTemplateSlots; ++id)
        if (const NewsTemplate* t = newsTemplate(id)) {
            // Offsets are written over the handles of a copy; doing that to the live template
            // would lose its texts.
            NewsTemplate copy = *t;
            for (TextHandle* text : templateTexts(copy))
                *text = out.text(recordText(*text));
            out.value(uint32_t(id));
            out.value(copy);
        }
}

bool readTemplates(SaveIn& in, std::vector<SaveCommit>& commits)
{
    uint32_t count = 0;
    // Each template id once at most: no more records than slots.
    if (!in.count(count, 4 + sizeof(NewsTemplate)) || count >= uint32_t(kNewsTemplateSlots))
        return false;
    struct Staged {
        uint32_t id;
        NewsTemplate record;
        std::array<std::string, 9> texts;
    };
    auto staged = std::make_shared<std::vector<Staged>>(count);
    for (Staged& s : *staged) {
        in.value(s.id);
        in.value(s.record);
        // Refused here, while staging, so the commit calls obtainNewsTemplate only with an id
        // inside the slot range.
        if (s.id == 0 || s.id >= uint32_t(kNewsTemplateSlots))
            return false;
        // At this point the slots hold offsets from the block; each text is read out while the
        // block is at hand.
        const auto slots = templateTexts(s.record);
        for (size_t i = 0; i < slots.size(); ++i)
            if (!in.text(*slots[i], s.texts[i]))
                return false;
    }
    commits.push_back([staged](World& world) {
        clearNewsTemplates();
        for (Staged& s : *staged) {
            NewsTemplate* t = obtainNewsTemplate(int(s.id));
            *t = s.record;
            // The file's day is in place by now: its state reads against it.
            settleFrequencyState(*t, world.state.currentDay);
            // The copied record still carries block offsets, which mean nothing as text handles,
            // so all nine slots are overwritten. An empty text becomes 0, the same as a missing
            // one.
            const auto slots = templateTexts(*t);
            for (size_t i = 0; i < slots.size(); ++i)
                *slots[i] = s.texts[i].empty() ? 0 : newRecordText(s.texts[i]);
        }
    });
    return in.ok();
}

void writeTreaties(World&, SaveOut& out)
{
    // Each kind is taken by value, so replacing its texts with offsets leaves the live table
    // alone. No count is written, because the reader expects kTreatyKinds entries in each table.
    for (RegionalTreatyKind kind : gRegionalTreatyKinds) {
        kind.name = out.text(recordText(kind.name));
        out.value(kind);
    }
    for (WorldTreatyKind kind : gWorldTreatyKinds) {
        kind.name = out.text(recordText(kind.name));
        kind.description = out.text(recordText(kind.description));
        out.value(kind);
    }
    for (WorldVoteKind kind : gWorldVoteKinds) {
        kind.name = out.text(recordText(kind.name));
        kind.description = out.text(recordText(kind.description));
        out.value(kind);
    }
}

bool readTreaties(SaveIn& in, std::vector<SaveCommit>& commits)
{
    struct Staged {
        RegionalTreatyKind regional[kTreatyKinds];
        WorldTreatyKind world[kTreatyKinds];
        WorldVoteKind votes[kTreatyKinds];
        // Column 0 is the regional treaty's name, 1 and 2 the world treaty's name and description,
        // 3 and 4 those of the vote.
        std::string texts[kTreatyKinds][5];
    };
    auto staged = std::make_shared<Staged>();
    // Every read is tested as it is made, which is why this reader can end with a plain true.
    for (int i = 0; i < kTreatyKinds; ++i)
        if (!in.value(staged->regional[i]) || !in.text(staged->regional[i].name, staged->texts[i][0]))
            return false;
    for (int i = 0; i < kTreatyKinds; ++i)
        if (!in.value(staged->world[i]) || !in.text(staged->world[i].name, staged->texts[i][1]) ||
            !in.text(staged->world[i].description, staged->texts[i][2]))
            return false;
    for (int i = 0; i < kTreatyKinds; ++i)
        if (!in.value(staged->votes[i]) || !in.text(staged->votes[i].name, staged->texts[i][3]) ||
            !in.text(staged->votes[i].description, staged->texts[i][4]))
            return false;
    commits.push_back([staged](World&) {
        releaseTreatyKinds();
        auto text = [](const std::string& s) { return s.empty() ? TextHandle(0) : newRecordText(s); };
        // Each record is copied whole, offsets included, and its text fields are then given new
        // handles.
        for (int i = 0; i < kTreatyKinds; ++i) {
            gRegionalTreatyKinds[i] = staged->regional[i];
            gRegionalTreatyKinds[i].name = text(staged->texts[i][0]);
            gWorldTreatyKinds[i] = staged->world[i];
            gWorldTreatyKinds[i].name = text(staged->texts[i][1]);
            gWorldTreatyKinds[i].description = text(staged->texts[i][2]);
            gWorldVoteKinds[i] = staged->votes[i];
            gWorldVoteKinds[i].name = text(staged->texts[i][3]);
            gWorldVoteKinds[i].description = text(staged->texts[i][4]);
        }
    });
    return true;
}

void writeEvents(World& world, SaveOut& out)
{
    // Events are written as plain values in list order, with no text offsets to convert.
    out.value(uint32_t(world.scenarioEvents.count));
    for (const CLListItem* item = world.scenarioEvents.first; item; item = item->next)
        out.value(static_cast<const CScenarioEvent*>(item)->event);
}

bool readEvents(SaveIn& in, std::vector<SaveCommit>& commits)
{
    uint32_t count = 0;
    if (!in.count(count, sizeof(ScenarioEvent)))
        return false;
    // The events are held by value and the commit only reads them; addScenarioEvent is called for
    // each in saved order after the old list is cleared.
    auto events = std::make_shared<std::vector<ScenarioEvent>>(count);
    for (ScenarioEvent& event : *events)
        in.value(event);
    commits.push_back([events](World& world) {
        clearList(world.scenarioEvents);
        for (const ScenarioEvent& event : *events)
            addScenarioEvent(world, event);
    });
    return in.ok();
}

} // namespace

// Ties each section's key to its writer and reader; a new section needs its pair added here as
// well.
void registerNationSaveSections()
{
    registerSaveSection(kSaveNews, &writeNews, &readNews);
    registerSaveSection(kSaveResearch, &writeResearch, &readResearch);
    registerSaveSection(kSaveNewsTemplates, &writeTemplates, &readTemplates);
    registerSaveSection(kSaveTreatyTables, &writeTreaties, &readTreaties);
    registerSaveSection(kSaveScenarioEvents, &writeEvents, &readEvents);
}

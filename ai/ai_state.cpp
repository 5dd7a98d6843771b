// The computer players' per-region state.
#include "ai/ai_state.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "ai/ai_tables.h"
#include "core/app_window.h"
#include "core/log.h"
#include "ai/unit_builds.h"
#include "world/saved_game.h"
#include "world/world.h"

namespace {
AiRegionState gStates[256];
}

AiRegionState& aiRegionState(int region) { return gStates[uint32_t(region) & 255u]; }

void AiRegionState::markSentOut(uint32_t id)
{
    auto it = std::lower_bound(sentOut.begin(), sentOut.end(), id);
    if (it == sentOut.end() || *it != id)
        sentOut.insert(it, id);
}

bool AiRegionState::takeSentOut(uint32_t id)
{
    auto it = std::lower_bound(sentOut.begin(), sentOut.end(), id);
    if (it == sentOut.end() || *it != id)
        return false;
    sentOut.erase(it);
    return true;
}

void clearAiDayFlags()
{
    for (AiRegionState& s : gStates) {
        s.dayFlags.store(0);
        s.acceptedSenders.clear();
    }
}

uint32_t aiChance(World& world, int region)
{
    AiRegionState& s = aiRegionState(region);
    if (!s.chanceSeeded) {
        s.chanceSeeded = true;
        s.chance = world.setup.head.randomId ^ (uint32_t(region & 255) * 0x9E3779B9u);
    }
    // A 32-bit xorshift step; a zero state would stay zero.
    uint32_t x = s.chance ? s.chance : 0x6D2B79F5u;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    s.chance = x;
    return x;
}

void releaseAiState()
{
    forgetAiTypeIndex();
    for (AiRegionState& s : gStates) {
        while (RegionNotice* n = s.held) {
            s.held = n->next;
            delete n;
        }
        for (AiUnitList& list : s.lists)
            AiUnitList().swap(list);
        std::vector<uint32_t>().swap(s.sentOut);
        std::fill(std::begin(s.classCounts), std::end(s.classCounts), uint16_t(0));
        s.dayFlags.store(0);
        s.listsBuilt = false;
        s.chance = 0;
        s.chanceSeeded = false;
        std::fill(std::begin(s.buildCursors), std::end(s.buildCursors), uint8_t(0));
        s.missilePlatformCursor = s.missileTargetCursor = 0;
        s.designGroupCursor = s.designPlatformCursor = s.designTargetCursor = s.techCategoryCursor = 0;
        s.acceptedSenders.clear();
        s.commonEnemy = 0;
        s.frontTarget = 0;
        s.strikeTarget = 0;
        s.distress = 0;
        s.politicsFlags = 0;
        s.mobilisationDays = 0;
    }
}

// The response levels live in the immediate block (command 0x8E; a region handed to the
// computer gets 100 in each).
int aiResponseLevel(const Region& region, int unitClass)
{
    return region.immediate.responseLevels[std::clamp(unitClass, 0, 2)];
}

int aiLargestResponseLevel(const Region& region)
{
    const uint8_t* b = region.immediate.responseLevels;
    return std::max({b[0], b[1], b[2]});
}

namespace {

// Version 2 carries the computer players' data tables: a saved game does not read the rules
// files again (its type tables travel in the file too), so without them a loaded game scored,
// built and answered with whatever tables the process held, empty ones in a fresh process.
// Version 1 files load and keep the tables as they are.
constexpr uint32_t kAiSaveVersion = 2;
constexpr uint32_t kAiSaveVersionNoTables = 1;
constexpr uint32_t kAiSaveMaxWords = 1u << 22;   // a list longer than this is refused

// The state of one region as it is saved: everything of AiRegionState but its atomics'
// wrappers.
struct SavedAiState {
    struct Fixed {
        uint32_t dayFlags;
        uint8_t listsBuilt;
        uint16_t classCounts[kAiUnitClasses];
        // Once copies of the territory rules, which the passes read from the region now.
        // Written as 0, not read.
        uint32_t unusedRules;
        RegionSet unusedRegionSets[kAiUnitClasses + 1];
        uint32_t chance;
        uint8_t chanceSeeded;
        uint8_t buildCursors[3];
        uint8_t missilePlatformCursor, missileTargetCursor;
        // Once the missile levels, masks, allowance and stop switch; the passes read them from
        // the region now. Written as 0, not read.
        uint8_t unused[15];
        uint8_t designGroupCursor, designPlatformCursor, designTargetCursor, techCategoryCursor;
        RegionSet acceptedSenders;
        uint8_t commonEnemy, frontTarget, strikeTarget, distress;
        uint32_t politicsFlags;
        uint8_t mobilisationDays;
    } fixed{};
    std::vector<uint32_t> lists[kAiUnitClasses];
    std::vector<RegionNoticeData> held;
    std::vector<uint32_t> sentOut;
    std::vector<RegionNoticeData> pending;   // pushed and not taken yet, oldest first
};

struct SavedAiTables {
    BuildSequenceRow buildSequence[kBuildSequenceRows];
    WeightingRow unitWeighting[kWeightingRows];
    WeightingRow missileWeighting[kWeightingRows];
    AiResponseRow response[kAiResponseRows];
};

template <class T>
void putVector(SaveOut& out, const std::vector<T>& v)
{
    out.value(uint32_t(v.size()));
    if (!v.empty())
        out.bytes(v.data(), v.size() * sizeof(T));
}

template <class T>
bool getVector(SaveIn& in, std::vector<T>& v)
{
    uint32_t n = 0;
    if (!in.count(n, sizeof(T)) || n > kAiSaveMaxWords)
        return in.fail();
    v.resize(n);
    return n == 0 || in.bytes(v.data(), n * sizeof(T));
}

void writeAiState(World&, SaveOut& out)
{
    out.value(kAiSaveVersion);
    out.bytes(gBuildSequence, sizeof gBuildSequence);
    out.bytes(gUnitWeighting, sizeof gUnitWeighting);
    out.bytes(gMissileWeighting, sizeof gMissileWeighting);
    out.bytes(gAiResponse, sizeof gAiResponse);
    for (int r = 0; r < 256; ++r) {
        AiRegionState& s = gStates[r];
        SavedAiState::Fixed f{};
        f.dayFlags = s.dayFlags.load();
        f.listsBuilt = s.listsBuilt;
        std::copy(std::begin(s.classCounts), std::end(s.classCounts), f.classCounts);
        f.chance = s.chance;
        f.chanceSeeded = s.chanceSeeded;
        std::copy(std::begin(s.buildCursors), std::end(s.buildCursors), f.buildCursors);
        f.missilePlatformCursor = s.missilePlatformCursor;
        f.missileTargetCursor = s.missileTargetCursor;
        f.designGroupCursor = s.designGroupCursor;
        f.designPlatformCursor = s.designPlatformCursor;
        f.designTargetCursor = s.designTargetCursor;
        f.techCategoryCursor = s.techCategoryCursor;
        f.acceptedSenders = s.acceptedSenders;
        f.commonEnemy = s.commonEnemy;
        f.frontTarget = s.frontTarget;
        f.strikeTarget = s.strikeTarget;
        f.distress = s.distress;
        f.politicsFlags = s.politicsFlags;
        f.mobilisationDays = s.mobilisationDays;
        out.value(f);
        for (const AiUnitList& list : s.lists)
            putVector(out, list);
        std::vector<RegionNoticeData> held;
        for (const RegionNotice* n = s.held; n; n = n->next)
            held.push_back(n->data);
        putVector(out, held);
        putVector(out, s.sentOut);
        // The notices pushed since the last pass: taken, written and pushed back in order
        // (the simulation thread saves while no computer player runs).
        std::vector<RegionNoticeData> pending;
        for (RegionNotice* n = takeRegionNotices(r); n;) {
            RegionNotice* next = n->next;
            pending.push_back(n->data);
            delete n;
            n = next;
        }
        std::reverse(pending.begin(), pending.end());
        for (const RegionNoticeData& d : pending)
            pushRegionNotice(r, d);
        putVector(out, pending);
    }
}

// The largest value each cursor, mask and switch of a saved state may hold: the passes use
// them as table positions, kinds to shift by and switches, so a value from a file outside
// its range could index past a table or shift past a word.
bool savedStateFits(const SavedAiState::Fixed& f)
{
    const auto inRange = [](unsigned value, unsigned largest) { return value <= largest; };
    for (uint8_t cursor : f.buildCursors)
        if (!inRange(cursor, 15)) return false;   // a column of a 16-entry build sequence
    return inRange(f.listsBuilt, 1) && inRange(f.chanceSeeded, 1) &&
           inRange(f.missilePlatformCursor, 4) && inRange(f.missileTargetCursor, 3) &&
           inRange(f.designGroupCursor, 20) && inRange(f.designPlatformCursor, 3) &&
           inRange(f.designTargetCursor, 2) && inRange(f.techCategoryCursor, 6);
}

// A held or pending notice names a row of the response table.
bool noticesFit(const std::vector<RegionNoticeData>& notices)
{
    for (const RegionNoticeData& n : notices)
        if (n.kind < 0 || n.kind >= kAiResponseRows) return false;
    return true;
}

bool readAiState(SaveIn& in, std::vector<SaveCommit>& commits)
{
    uint32_t version = 0;
    if (!in.value(version) || (version != kAiSaveVersion && version != kAiSaveVersionNoTables))
        return in.fail();
    std::shared_ptr<SavedAiTables> tables;
    if (version == kAiSaveVersion) {
        tables = std::make_shared<SavedAiTables>();
        if (!in.value(*tables))
            return false;
    }
    auto staged = std::make_shared<std::vector<SavedAiState>>(256);
    for (SavedAiState& s : *staged) {
        if (!in.value(s.fixed))
            return false;
        if (!savedStateFits(s.fixed)) {
            writeLog(gAppWindow, "Saved game refused: a computer player's cursor or switch is out of range\n");
            return in.fail();
        }
        for (std::vector<uint32_t>& list : s.lists)
            if (!getVector(in, list) || (!list.empty() && list.size() < 2))
                return in.fail();
        if (!getVector(in, s.held) || !getVector(in, s.sentOut) || !getVector(in, s.pending))
            return false;
        if (!noticesFit(s.held) || !noticesFit(s.pending)) {
            writeLog(gAppWindow, "Saved game refused: a computer player's notice names no response row\n");
            return in.fail();
        }
    }
    commits.push_back([staged, tables](World&) {
        releaseAiState();
        if (tables) {
            std::memcpy(gBuildSequence, tables->buildSequence, sizeof gBuildSequence);
            std::memcpy(gUnitWeighting, tables->unitWeighting, sizeof gUnitWeighting);
            std::memcpy(gMissileWeighting, tables->missileWeighting, sizeof gMissileWeighting);
            std::memcpy(gAiResponse, tables->response, sizeof gAiResponse);
        }
        for (int r = 0; r < 256; ++r) {
            const SavedAiState& from = (*staged)[size_t(r)];
            const SavedAiState::Fixed& f = from.fixed;
            AiRegionState& s = gStates[r];
            s.dayFlags = f.dayFlags;
            s.listsBuilt = f.listsBuilt != 0;
            std::copy(std::begin(f.classCounts), std::end(f.classCounts), s.classCounts);
            s.chance = f.chance;
            s.chanceSeeded = f.chanceSeeded != 0;
            std::copy(std::begin(f.buildCursors), std::end(f.buildCursors), s.buildCursors);
            s.missilePlatformCursor = f.missilePlatformCursor;
            s.missileTargetCursor = f.missileTargetCursor;
            s.designGroupCursor = f.designGroupCursor;
            s.designPlatformCursor = f.designPlatformCursor;
            s.designTargetCursor = f.designTargetCursor;
            s.techCategoryCursor = f.techCategoryCursor;
            s.acceptedSenders = f.acceptedSenders;
            s.commonEnemy = f.commonEnemy;
            s.frontTarget = f.frontTarget;
            s.strikeTarget = f.strikeTarget;
            s.distress = f.distress;
            s.politicsFlags = f.politicsFlags;
            s.mobilisationDays = f.mobilisationDays;
            for (int k = 0; k < kAiUnitClasses; ++k) {
                s.lists[k] = from.lists[k];
                if (!s.lists[k].empty()) {
                    // Word 0 is the capacity and the list ends with 0, whatever the file says.
                    s.lists[k][0] = uint32_t(s.lists[k].size());
                    s.lists[k].back() = 0;
                }
            }
            RegionNotice** tail = &s.held;
            for (const RegionNoticeData& d : from.held) {
                auto* n = new RegionNotice();
                n->data = d;
                *tail = n;
                tail = &n->next;
            }
            s.sentOut = from.sentOut;
            std::sort(s.sentOut.begin(), s.sentOut.end());
            for (const RegionNoticeData& d : from.pending)
                pushRegionNotice(r, d);
        }
    });
    return true;
}

} // namespace

void registerAiSaveSection() { registerSaveSection(kSaveComputerPlayers, &writeAiState, &readAiState); }

// The text-database sections the region simulation owns: their field descriptors and the records
// their rows fill.
#include "nation/data_sections.h"
#include "nation/saved_lists.h"

#include <cstring>
#include <iterator>
#include <memory>

#include "core/app_window.h"
#include "core/log.h"
#include "core/record_text.h"
#include "core/schema.h"
#include "core/textdb.h"
#include "nation/cabinet.h"
#include "nation/news.h"
#include "nation/scenario_events.h"
#include "nation/treaty_kinds.h"
#include "world/scenario.h"
#include "world/dataload.h"
#include "world/world.h"

namespace {

// The row being read, for sections whose record is finished in phase 2.
int32_t gRowIndex = 0;
ScenarioEvent gEventRow{};

constexpr FieldDescriptor kCabPrioritiesFields[] = {
    {nullptr, kFieldHex, offsetof(CabinetPriority, mask), 0, 1},
    {nullptr, kFieldFloat, offsetof(CabinetPriority, weight), 0, 1},
    {nullptr, kFieldFloat, offsetof(CabinetPriority, threshold), 0, 1},
    {nullptr, kFieldInt, offsetof(CabinetPriority, bit), 0, 1},
    {nullptr, kFieldInt, offsetof(CabinetPriority, value), 0, 1},
    kFieldsEnd,
};
constexpr FieldDescriptor kCabPrioritiesTextFields[] = {
    {nullptr, kFieldText, offsetof(CabinetPriority, name), 0, 1},
    {nullptr, kFieldText, offsetof(CabinetPriority, description), 0, 1},
    kFieldsEnd,
};
constexpr FieldDescriptor kCabConcernsFields[] = {
    {nullptr, kFieldText, offsetof(CabinetConcern, name), 0, 1},
    {nullptr, kFieldFloat, offsetof(CabinetConcern, weight), 0, 1},
    {nullptr, kFieldHex, offsetof(CabinetConcern, flags), 0, 1},
    {nullptr, kFieldInt, offsetof(CabinetConcern, value), 0, 1},
    kFieldsEnd,
};

constexpr FieldDescriptor kRTreatiesFields[] = {
    {nullptr, kFieldByte, offsetof(RegionalTreatyKind, linkedKind), 0, 1},
    {nullptr, kFieldFloat, offsetof(RegionalTreatyKind, weight), 0, 1},
    {nullptr, kFieldByte, offsetof(RegionalTreatyKind, value), 0, 1},
    {nullptr, kFieldHex, offsetof(RegionalTreatyKind, flags), 0, 1},
    kFieldsEnd,
};
constexpr FieldDescriptor kRTreatiesTextFields[] = {
    {nullptr, kFieldText, offsetof(RegionalTreatyKind, name), 0, 1},
    kFieldsEnd,
};
constexpr FieldDescriptor kWTreatiesFields[] = {
    {nullptr, kFieldByte, offsetof(WorldTreatyKind, linkedKind), 0, 1},
    {nullptr, kFieldFloat, offsetof(WorldTreatyKind, weight), 0, 1},
    {nullptr, kFieldHex, offsetof(WorldTreatyKind, flags), 0, 1},
    kFieldsEnd,
};
constexpr FieldDescriptor kWTreatiesTextFields[] = {
    {nullptr, kFieldText, offsetof(WorldTreatyKind, name), 0, 1},
    {nullptr, kFieldText, offsetof(WorldTreatyKind, description), 0, 1},
    kFieldsEnd,
};
constexpr FieldDescriptor kWmVotesTextFields[] = {
    {nullptr, kFieldText, offsetof(WorldVoteKind, name), 0, 1},
    {nullptr, kFieldText, offsetof(WorldVoteKind, description), 0, 1},
    kFieldsEnd,
};

// NEWSITEMS: the template columns 0..22 after the template number.
constexpr FieldDescriptor kNewsItemsFields[] = {
    {nullptr, kFieldByte, offsetof(NewsTemplate, kindFlags), 0, 1},
    {nullptr, kFieldByte, offsetof(NewsTemplate, senderKind), 0, 1},
    {nullptr, kFieldByte, offsetof(NewsTemplate, frequencyRule), 0, 1},
    {nullptr, kFieldByte, offsetof(NewsTemplate, frequencyParam), 0, 1},
    {nullptr, kFieldByte, offsetof(NewsTemplate, cabinetPost), 0, 1},
    {nullptr, kFieldByte, offsetof(NewsTemplate, byte5), 0, 1},
    {nullptr, kFieldByte, offsetof(NewsTemplate, importance), 0, 1},
    {nullptr, kFieldBit, offsetof(NewsTemplate, flags), kNewsTemplatePause1, 1},
    {nullptr, kFieldBit, offsetof(NewsTemplate, flags), kNewsTemplateFiled, 1},
    {nullptr, kFieldHex, offsetof(NewsTemplate, hex9), 0, 1},
    {nullptr, kFieldUShort, offsetof(NewsTemplate, value10), 0, 1},
    {nullptr, kFieldUShort, offsetof(NewsTemplate, values11), 0, 2},
    {nullptr, kFieldUShort, offsetof(NewsTemplate, value13), 0, 1},
    {nullptr, kFieldUShort, offsetof(NewsTemplate, values11) + 4, 0, 1},
    {nullptr, kFieldByte, offsetof(NewsTemplate, bytes15), 0, 4},
    {nullptr, kFieldFloat, offsetof(NewsTemplate, floats16), 0, 4},
    {nullptr, kFieldByte, offsetof(NewsTemplate, argKinds), 0, 4},
    {nullptr, kFieldByte, offsetof(NewsTemplate, formatKind), 0, 1},
    {nullptr, kFieldByte, offsetof(NewsTemplate, bytes22), 0, 4},
    kFieldsEnd,
};
constexpr FieldDescriptor kNewsItemsTextFields[] = {
    {nullptr, kFieldText, offsetof(NewsTemplate, subject), 0, 1},
    {nullptr, kFieldText, offsetof(NewsTemplate, statusText), 0, 1},
    {nullptr, kFieldText, offsetof(NewsTemplate, bodies), 0, 3},
    {nullptr, kFieldText, offsetof(NewsTemplate, further), 0, 4},
    kFieldsEnd,
};

// SEVENTS: one scheduled event per row.
constexpr FieldDescriptor kSEventsFields[] = {
    {nullptr, kFieldHex, offsetof(ScenarioEvent, dueMinute), 0, 1},
    {nullptr, kFieldHex, offsetof(ScenarioEvent, secondValue), 0, 1},
    {nullptr, kFieldHex, offsetof(ScenarioEvent, kind), 0, 1},
    {nullptr, kFieldInt, offsetof(ScenarioEvent, mainParameter), 0, 1},
    {nullptr, kFieldInt, offsetof(ScenarioEvent, subject), 0, 1},
    {nullptr, kFieldInt, offsetof(ScenarioEvent, object), 0, 1},
    {nullptr, kFieldBit, offsetof(ScenarioEvent, conditions), 0x1, 5},
    {nullptr, kFieldInt, offsetof(ScenarioEvent, p), 0, 4},
    {nullptr, kFieldFloat, offsetof(ScenarioEvent, q), 0, 4},
    kFieldsEnd,
};



HRESULT beginRow(SectionContext& ctx)
{
    TextDbReader& r = *ctx.reader;
    const LoaderTargets& to = gLoaderTargets;
    switch (ctx.section) {
    case kSecCabPriorities:
    case kSecCabPrioritiesText:
    case kSecCabConcerns: {
        if (ctx.headerValue < 0 || ctx.headerValue >= kCabinetPosts)
            return refuseRow(ctx, "cabinet post", ctx.headerValue);
        const int32_t n = readInt(r);
        if (n < 1 || n >= kCabinetEntries)
            return refuseRow(ctx, "cabinet entry", n);
        gRowIndex = n;
        if (ctx.section == kSecCabConcerns)
            return useRecord(ctx, &gCabinetConcerns[ctx.headerValue][n]);
        return useRecord(ctx, &gCabinetPriorities[ctx.headerValue][n]);
    }
    case kSecRTreaties:
    case kSecRTreatiesText:
    case kSecWTreaties:
    case kSecWTreatiesText: {
        const int32_t n = readInt(r);
        if (n < 1 || n >= kTreatyKinds)
            return refuseRow(ctx, "treaty kind", n);
        if (ctx.section == kSecRTreaties || ctx.section == kSecRTreatiesText)
            return useRecord(ctx, &gRegionalTreatyKinds[n]);
        return useRecord(ctx, &gWorldTreatyKinds[n]);
    }
    case kSecWmVotes:
    case kSecWmVotesText: {
        const int32_t n = readInt(r);
        if (n < 0 || n >= kTreatyKinds)
            return refuseRow(ctx, "vote kind", n);
        return useRecord(ctx, &gWorldVoteKinds[n]);
    }
    case kSecNewsItems:
    case kSecNewsItemsText: {
        const int32_t n = readInt(r);
        if (n < 1 || n >= kNewsTemplateSlots)
            return refuseRow(ctx, "news template", n);
        const bool fresh = newsTemplate(n) == nullptr;
        NewsTemplate* t = obtainNewsTemplate(n);
        if (t == nullptr)
            return refuseRow(ctx, "news template", n);
        if (fresh)
            t->value13 = uint16_t(n);
        return useRecord(ctx, t);
    }
    case kSecSEvents:
        if (to.world == nullptr)
            return refuseRow(ctx, "no world for event", ctx.row);
        if (size_t(to.world->scenarioEvents.count) >= kMaxScenarioListRows)
            return refuseRow(ctx, "too many events; row", ctx.row);
        gEventRow = ScenarioEvent{};
        return useRecord(ctx, &gEventRow);
    default:
        return E_FAIL;
    }
}

void endRow(SectionContext& ctx)
{
    switch (ctx.section) {
    case kSecCabPriorities: {
        CabinetPriority& p = *reinterpret_cast<CabinetPriority*>(ctx.record);
        if (p.mask == 0)
            p.mask = 1u << gRowIndex;
        p.bit = p.bit < 32 ? 1u << p.bit : 0;
        break;
    }
    case kSecRTreaties:
        reinterpret_cast<RegionalTreatyKind*>(ctx.record)->present = 1;
        break;
    case kSecWTreaties:
        reinterpret_cast<WorldTreatyKind*>(ctx.record)->present = 1;
        break;
    case kSecWmVotes:
        reinterpret_cast<WorldVoteKind*>(ctx.record)->flags |= 1;
        break;
    case kSecSEvents: {
        // A due minute counts from now, spread by the set-up's random identifier.
        World& world = *gLoaderTargets.world;
        if (gEventRow.dueMinute != 0)
            gEventRow.dueMinute += world.state.minuteCounter;
        if (gEventRow.secondValue != 0)
            gEventRow.dueMinute += world.setup.head.randomId % gEventRow.secondValue;
        appendScenarioEvent(world, gEventRow);   // sorted once the section is read
        break;
    }
    default:
        break;
    }
}

// The scheduled events are appended row by row and sorted once their section ends, so that
// rows in any order load in O(n log n).
void endEventsSection(SectionContext&)
{
    if (gLoaderTargets.world != nullptr)
        sortScenarioEvents(*gLoaderTargets.world);
}

} // namespace

void registerNationSections()
{
    registerNationSaveSections();
    const SectionHandlers handlers{&beginRow, &endRow, nullptr, nullptr};
    registerSection(kSecCabPriorities, "CABPRIORITIES", kCabPrioritiesFields, handlers);
    registerSection(kSecCabPrioritiesText, "CABPRIORITIESTEXT", kCabPrioritiesTextFields, handlers);
    registerSection(kSecCabConcerns, "CABCONCERNS", kCabConcernsFields, handlers);
    registerSection(kSecRTreaties, "RTREATIES", kRTreatiesFields, handlers);
    registerSection(kSecRTreatiesText, "RTREATIESTEXT", kRTreatiesTextFields, handlers);
    registerSection(kSecWTreaties, "WTREATIES", kWTreatiesFields, handlers);
    registerSection(kSecWTreatiesText, "WTREATIESTEXT", kWTreatiesTextFields, handlers);
    registerSection(kSecWmVotes, "WMVOTES", kNoFields, handlers);
    registerSection(kSecWmVotesText, "WMVOTESTEXT", kWmVotesTextFields, handlers);
    registerSection(kSecNewsItems, "NEWSITEMS", kNewsItemsFields, handlers);
    registerSection(kSecNewsItemsText, "NEWSITEMSTEXT", kNewsItemsTextFields, handlers);
    registerSection(kSecSEvents, "SEVENTS", kSEventsFields, SectionHandlers{&beginRow, &endRow, &endEventsSection, nullptr});
}

// The text-database sections the computer players owns: their field descriptors and the records
// their rows fill.
#include "ai/data_sections.h"

#include <cstring>
#include <iterator>
#include <memory>

#include "core/app_window.h"
#include "core/log.h"
#include "core/record_text.h"
#include "core/schema.h"
#include "core/textdb.h"
#include "ai/ai_state.h"
#include "ai/ai_tables.h"
#include "world/dataload.h"

namespace {

// Binds four text-database sections to the computer player's global tables. registerAiSections
// gives each section its field descriptors and one shared pair of row callbacks, so beginRow tells
// the sections apart by ctx.section before it hands out the table record for ctx.row. endRow has
// no work to do for these sections.
constexpr FieldDescriptor kBuildSequenceFields[] = {
    {nullptr, kFieldHex, 0, 0, 16},
    kFieldsEnd,
};

constexpr FieldDescriptor kWeightingFields[] = {
    {nullptr, kFieldFloat, 0, 0, 30},
    kFieldsEnd,
};

constexpr FieldDescriptor kAiResponseFields[] = {
    {nullptr, kFieldInt, 0, 0, 24},
    kFieldsEnd,
};



// Row numbers index the tables directly, so each case checks its own limit before taking an
// address; a row equal to the limit is already refused.
HRESULT beginRow(SectionContext& ctx)
{
    switch (ctx.section) {
    case kSecBuildSequence:
        if (ctx.row >= kBuildSequenceRows)
            return refuseRow(ctx, "build-sequence row", ctx.row);
        return useRecord(ctx, &gBuildSequence[ctx.row]);
    case kSecUnitWeighting:
        if (ctx.row >= kUnitWeightingRows)
            return refuseRow(ctx, "weighting row", ctx.row);
        return useRecord(ctx, &gUnitWeighting[ctx.row]);
    case kSecMissileWeighting:
        if (ctx.row >= kMissileWeightingRows)
            return refuseRow(ctx, "weighting row", ctx.row);
        return useRecord(ctx, &gMissileWeighting[ctx.row]);
    case kSecAiReqResponse:
        if (ctx.row >= kAiResponseRows)
            return refuseRow(ctx, "response row", ctx.row);
        return useRecord(ctx, &gAiResponse[ctx.row]);
    default:
        // A section registered with these handlers but given no case above fails here on its first
        // row.
        return E_FAIL;
    }
}

void endRow(SectionContext& ctx)
{
    switch (ctx.section) {

    default:
        break;
    }
}

} // namespace

void registerAiSections()
{
    const SectionHandlers handlers{&beginRow, &endRow, nullptr, nullptr};
    registerSection(kSecBuildSequence, "BUILDSEQUENCE", kBuildSequenceFields, handlers);
    // Unit and missile weightings share one field layout, so changing it affects both tables.
    registerSection(kSecUnitWeighting, "UNITWEIGHTING", kWeightingFields, handlers);
    registerSection(kSecMissileWeighting, "MISSILEWEIGHTING", kWeightingFields, handlers);
    registerSection(kSecAiReqResponse, "AIREQRESPONSE", kAiResponseFields, handlers);
    registerAiSaveSection();
}

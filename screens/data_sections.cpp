// The text-database sections the game screens owns: their field descriptors and the records
// their rows fill.
#include "screens/data_sections.h"

#include <cstring>
#include <iterator>
#include <memory>

#include "core/app_window.h"
#include "core/log.h"
#include "core/record_text.h"
#include "core/schema.h"
#include "core/textdb.h"
#include "screens/menu_map.h"
#include "screens/tips.h"
#include "screens/tutorial.h"
#include "world/dataload.h"

namespace {

// Loads the rows of five text-database sections into the tables behind the menus, tips and
// tutorials. Registration gives each section its field descriptors and one shared pair of row
// handlers. beginRow picks the record a row fills and reads past any leading value the descriptors
// leave out; the descriptors' offsets then apply to that record. Menu, tip and tutorial text rows
// land in fixed arrays, while a tutorial step is allocated, parked in gTutorialStep and linked
// into its tutorial's list by endRow.
constexpr int32_t kMaxTutorialSteps = 4096;
// Owns the step between beginRow and endRow; one that never reaches endRow is freed when the next
// step replaces it.
std::unique_ptr<TutorialStep> gTutorialStep;

constexpr FieldDescriptor kMenuMapFields[] = {
    {nullptr, kFieldInt, offsetof(MenuMapEntry, menu), 0, 1},
    {nullptr, kFieldText, offsetof(MenuMapEntry, panel), 0, 1},
    {nullptr, kFieldInt, offsetof(MenuMapEntry, action), 0, 1},
    {nullptr, kFieldInt, offsetof(MenuMapEntry, userValue), 0, 1},
    {nullptr, kFieldHex, offsetof(MenuMapEntry, conditionFlags), 0, 1},
    kFieldsEnd,
};
// Fills only the name, in the same gMenuMap record that the MENUMAP row of that number fills.
constexpr FieldDescriptor kMenuMapTextFields[] = {
    {nullptr, kFieldText, offsetof(MenuMapEntry, name), 0, 1},
    kFieldsEnd,
};

constexpr FieldDescriptor kTipOfDayFields[] = {
    {nullptr, kFieldText, offsetof(TipRecord, text), 0, 1},
    {nullptr, kFieldText, offsetof(TipRecord, title), 0, 1},
    {nullptr, kFieldInt, offsetof(TipRecord, values), 0, 4},
    {nullptr, kFieldInt, offsetof(TipRecord, department), 0, 1},
    {nullptr, kFieldInt, offsetof(TipRecord, subTab), 0, 1},
    kFieldsEnd,
};

constexpr FieldDescriptor kTutorialTextFields[] = {
    {nullptr, kFieldText, offsetof(TutorialText, title), 0, 1},
    {nullptr, kFieldText, offsetof(TutorialText, body), 0, 1},
    kFieldsEnd,
};
// A tutorial step's row: 14 values, then the panel of its widget.
constexpr FieldDescriptor kTutorialFields[] = {
    {nullptr, kFieldInt, offsetof(TutorialRow, values), 0, 14},
    {nullptr, kFieldText, offsetof(TutorialRow, panel), 0, 1},
    kFieldsEnd,
};



HRESULT beginRow(SectionContext& ctx)
{
    TextDbReader& r = *ctx.reader;
    switch (ctx.section) {
    case kSecMenuMap:
    case kSecMenuMapText: {
        // Reading the number also consumes it, which is why neither menu descriptor array lists
        // it.
        const int32_t n = readInt(r);
        if (n < 0 || n >= kMenuMapEntries)
            return refuseRow(ctx, "menu entry", n);
        return useRecord(ctx, &gMenuMap[n]);
    }
    case kSecTipOfDay:
        if (ctx.row >= kTipCount)
            return refuseRow(ctx, "tip number", ctx.row);
        // Tip rows carry no number, so reordering them in the data renumbers the tips.
        return useRecord(ctx, &gTips[ctx.row]);
    case kSecTutorialText: {
        const int32_t n = readInt(r);
        if (n < 0 || n >= kTutorialTexts)
            return refuseRow(ctx, "tutorial text number", n);
        return useRecord(ctx, &gTutorialTexts[n]);
    }
    case kSecTutorial: {
        // The header value indexes gTutorialLists directly and counts from 1, so 0 is refused.
        if (ctx.headerValue < 1 || ctx.headerValue > kTutorialSteps)
            return refuseRow(ctx, "tutorial step", ctx.headerValue);
        if (gTutorialLists[ctx.headerValue].count >= kMaxTutorialSteps)
            return refuseRow(ctx, "too many tutorial rows; row", ctx.row);
        skipValue(r, false);
        gTutorialStep = std::make_unique<TutorialStep>();
        gTutorialStep->step = ctx.headerValue;
        // The offsets in kTutorialFields count from TutorialRow, so the cast goes through that
        // base, which need not sit at the start of TutorialStep.
        ctx.record = reinterpret_cast<uint8_t*>(static_cast<TutorialRow*>(gTutorialStep.get()));
        ctx.recordSize = sizeof(TutorialRow);
        return S_OK;
    }
    default:
        return E_FAIL;
    }
}

void endRow(SectionContext& ctx)
{
    switch (ctx.section) {
    case kSecTutorial:
        if (gTutorialStep) {
            // Copied out first, because release() empties the pointer and argument evaluation
            // order is not fixed.
            const int32_t tutorial = gTutorialStep->step;
            CLListItem::addtail(gTutorialLists[tutorial], gTutorialStep.release());
        }
        break;
    default:
        break;
    }
}

} // namespace

void registerScreensSections()
{
    // A newly registered section also needs a case in beginRow, or its rows end in E_FAIL.
    const SectionHandlers handlers{&beginRow, &endRow, nullptr, nullptr};
    registerSection(kSecMenuMap, "MENUMAP", kMenuMapFields, handlers);
    registerSection(kSecMenuMapText, "MENUMAPTEXT", kMenuMapTextFields, handlers);
    registerSection(kSecTipOfDay, "TIPOFDAY", kTipOfDayFields, handlers);
    registerSection(kSecTutorialText, "TUTORIALTEXT", kTutorialTextFields, handlers);
    registerSection(kSecTutorial, "TUTORIAL", kTutorialFields, handlers);
}

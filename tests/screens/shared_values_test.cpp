// The values the military and research screens share: a region set's names (by the name
// table, the region's own name or a made-up one, cut at a whole character), a composite
// panel's parts stacked under one another, and which unit types a department's type list takes.
#include <gtest/gtest.h>

#include <string>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_types.h"
#include "mapview/map_orders.h"
#include "military/unit_types.h"
#include "screens/shared_values.h"
#include "tests/test_world.h"
#include "world/dataload.h"
#include "world/region.h"
#include "world/scenario.h"
#include "world/unit_types.h"
#include "world/world.h"

namespace {

// Whether the text is whole UTF-8 (no sequence cut short at its end).
bool wholeUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
        if (i + length > text.size())
            return false;
        i += length;
    }
    return true;
}

TEST(SharedValues, RegionSetNamesByNameTableOwnNameOrNumber)
{
    World w;
    giveComputerRegions(w, 4);
    // Region 1 has an entry in the name table, 2 only its own name, 3 neither.
    ScenarioTables& tables = scenarioTables();
    tables.regionTexts.resize(8);
    tables.regionTexts[1].texts[0] = newRecordText("Northmark");
    w.region(1)->regionname = newRecordText("Old North");
    w.region(2)->regionname = newRecordText("Avel");
    RegionSet set{};
    for (int i : {1, 2, 3})
        set.words[i >> 5] |= 1u << (i & 31);
    EXPECT_EQ(formatRegionSetNames(w, &set), "Northmark; Avel; Region 3");
    const RegionSet none{};
    EXPECT_EQ(formatRegionSetNames(w, &none), "");
    // Without a set: every region of the world, the world entity first.
    EXPECT_EQ(formatRegionSetNames(w, nullptr).substr(0, 9), "Region 0;");
    EXPECT_NE(formatRegionSetNames(w, nullptr).find("; Region 4"), std::string::npos);
    releaseScenarioTables();

    // A long list is cut to 307 bytes at a whole character: forty regions of five two-byte
    // letters each put byte 307 inside a letter.
    World many;
    giveComputerRegions(many, 40);
    RegionSet forty{};
    for (int i = 1; i <= 40; ++i) {
        many.region(i)->regionname = newRecordText("\xC3\x85\xC3\x85\xC3\x85\xC3\x85\xC3\x85");
        forty.words[i >> 5] |= 1u << (i & 31);
    }
    const std::string text = formatRegionSetNames(many, &forty);
    EXPECT_EQ(text.size(), 306u);
    EXPECT_TRUE(wholeUtf8(text));
}

// A composite panel's parts from top to bottom; hidden parts other than LB1 take no room.
TEST(SharedValues, PanelPartsStackUnderOneAnother)
{
    auto named = [](Cobjects* w, const char* name, Cobjects* parent, int32_t top, int32_t height) {
        w->obName = newRecordText(name);
        w->obRect[1] = top;
        w->obRect[2] = 300;
        w->obRect[3] = top + height;
        addChild(w, parent);
        return w;
    };
    struct Case {
        bool lb0Shown, lb2Shown, box3Shown;
        int32_t lb1Top, lb2Top, box3Top, height;
    };
    // LB0 20 high; LB1 rows 10 + 12 + 14; LB2 a list of two 16-pixel rows; BOX3 30 high.
    const Case cases[] = {
        {true, false, true, 20, -1, 56, 86},
        {false, true, true, 0, 36, 68, 98},
        {true, true, false, 20, 56, -1, 88},
    };
    for (const Case& c : cases) {
        CHap panel;
        panel.root = new Cobbox();
        panel.root->owner = &panel;
        panel.root->obRect[1] = 100;
        Cobjects* lb0 = named(new Cobbox(), "LB0", panel.root, 5, 20);
        Cobjects* lb1 = named(new Cobbox(), "LB1", panel.root, 400, 3);
        for (int32_t h : {10, 12, 14})
            named(new Cobbox(), "ROW", lb1, 50, h);
        auto* lb2 = static_cast<Coblistbox*>(named(new Coblistbox(), "LB2", panel.root, 7, 90));
        lb2->buildParts();
        lb2->addTextRowCopy("one", 1, 1, false);
        lb2->addTextRowCopy("two", 2, 2, false);
        Cobjects* box3 = named(new Cobbox(), "BOX3", panel.root, 0, 30);
        setStateBits(lb0, wstate::kHidden, !c.lb0Shown);
        setStateBits(lb2, wstate::kHidden, !c.lb2Shown);
        setStateBits(box3, wstate::kHidden, !c.box3Shown);
        stackPanelParts(panel);
        EXPECT_EQ(lb1->obRect[1], c.lb1Top);
        EXPECT_EQ(lb1->obRect[3], c.lb1Top + 36);
        int32_t y = 0;
        for (Cobjects* row = lb1->firstChild; row != nullptr; row = row->next) {
            EXPECT_EQ(row->obRect[1], y);
            y = row->obRect[3];
        }
        EXPECT_EQ(y, 36);
        if (c.lb2Shown) {
            EXPECT_EQ(lb2->obRect[1], c.lb2Top);
            EXPECT_EQ(lb2->obRect[3], c.lb2Top + 32);
        }
        if (c.box3Shown) {
            EXPECT_EQ(box3->obRect[1], c.box3Top);
            EXPECT_EQ(box3->obRect[3], c.box3Top + 30);
        }
        EXPECT_EQ(panel.root->obRect[3], 100 + c.height);
    }
}

// Each department's test, and the fallback for a type that fails it or a department without one.
TEST(SharedValues, UnitTypesFitTheirDepartments)
{
    RawProduction outputs{};
    outputs.values[4] = 2.0f;
    const uint32_t block = addRawProductionBlock(outputs);
    UnitType mine{};
    mine.flags2 = kType2RawProduction;
    mine.rawProduction = block;
    UnitType notAllowed = mine;
    notAllowed.flags2 = 0;
    UnitType school{}, barracks{}, special{}, academy{}, sixth{};
    school.col93to102[1] = 1;
    academy.col93to102[1] = 2;
    barracks.col93to102[0] = 1;
    special = barracks;
    special.flags2 = kType2Special;
    sixth.col93to102[0] = 0x4;
    struct Case {
        const UnitType* type;
        int department;
        int preferredColumn;
        bool fits;
    };
    const Case cases[] = {
        {&mine, 1, 4, true},       {&mine, 1, 3, false},      {&mine, 1, -1, false},
        {&notAllowed, 1, 4, false}, {&school, 2, -1, true},    {&academy, 2, -1, false},
        {&academy, 5, -1, true},   {&school, 5, -1, false},   {&barracks, 3, -1, true},
        {&special, 3, -1, false},  {&sixth, 6, -1, true},     {&barracks, 6, -1, false},
        {&mine, 4, 4, false},      {&mine, 7, 4, false},      {&mine, 0, 4, false},
    };
    for (const Case& c : cases) {
        mapOrders().preferredColumn = c.preferredColumn;
        EXPECT_EQ(unitTypeFitsDepartment(*c.type, c.department, false), c.fits)
            << "department " << c.department << ", column " << c.preferredColumn;
        EXPECT_TRUE(unitTypeFitsDepartment(*c.type, c.department, true));
    }
    mapOrders().preferredColumn = -1;
}

} // namespace

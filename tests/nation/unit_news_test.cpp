// News that names a unit: the uprising around a key hex held by one of the region's units
// shows the unit's display name in the item's text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/record_text.h"
#include "military/hex_units.h"
#include "nation/diplomacy_commands.h"
#include "tests/sim_fixture.h"
#include "world/hex.h"
#include "world/unit_record.h"

namespace {

constexpr uint8_t kKeyHex = 0x40;

struct UprisingWorld : SimWorld {
    UprisingWorld() {
        World& w = *world;
        w.state.turnCounter = 1;
        NewsTemplate& t = addNewsTemplate(285, 0, 0, "Partisans rise around %s at %s");
        t.argKinds[0] = 6;    // a unit
        t.argKinds[1] = 31;   // a hex
        w.unitTypes.assign(3, UnitType{});
        w.unitTypes[1].name = newRecordText("Rifles");
        region(2).simulated.atWar.add(1);   // the rising's backers are at war with the holder
        Hex& h = *w.hexAt(1, 1);
        h.flags |= kKeyHex;
        h.secondRegion = 2;
        auto made = std::make_unique<CUnitList>();
        made->id = 0x01000007;
        made->owner = 1;
        made->unitType = 1;
        made->serial = 7;
        made->position = packHex(1, 1);
        holder = w.storeUnit(std::move(made));
        CLListItem::addsorted(w.units, holder);
        linkUnitIntoHex(w, *holder);
        h.unitBits |= 0x1;   // a unit of class 0 stands there
    }
    ~UprisingWorld() { freeRecordText(world->unitTypes[1].name); }

    std::string uprisingText() {
        regionEventCommandB9(*world, region(1), 1, packHex(1, 1), 2);
        for (const CNewsList* n : news(1))
            if (n->templateId == 285)
                return n->body.value_or("");
        return "(no news 285)";
    }

    CUnitList* holder = nullptr;
};

} // namespace

TEST(UnitNews, AnUprisingNamesTheUnitHoldingTheHex)
{
    UprisingWorld f;
    f.holder->name = newRecordText("Home Guard");
    EXPECT_EQ(f.uprisingText(), "Partisans rise around Home Guard at X:001 Y:001");
    freeRecordText(f.holder->name);
    f.holder->name = 0;
}

TEST(UnitNews, AnUnnamedUnitIsNamedByItsNumber)
{
    UprisingWorld f;
    const std::string text = f.uprisingText();
    EXPECT_NE(text.find("around 7"), std::string::npos) << text;
}

// The words beside the forces' figures say what each figure is: a unit's attacks are named, on
// the bundled screens and word lists, for the targets combat hits with them, its defences for
// the attacks combat meets with them, and the units page counts the region's units on duty of
// each branch under that branch's picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "core/record_text.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_text.h"
#include "military/combat.h"
#include "military/hex_units.h"
#include "military/unit_types.h"
#include "platform/files.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "tests/test_world.h"
#include "tools/interface_art.h"
#include "world/dataload.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

constexpr int kOwn = 1;
// The striking type and one target type of each subclass 0..3; a land type defending, and
// the types firing at it: a land unit firing directly, an aircraft, an area-fire weapon.
constexpr int kStriker = 1, kFirstTarget = 2, kDefender = 6, kGun = 7, kAircraft = 8, kAreaGun = 9;

class ForceWords : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousFolder_ = plat::gameFolder();
        plat::setGameFolder(DUNMARK_DATA_DIR);
        savedTexts_ = gLocalizedTexts;
        ASSERT_EQ(openDataFile(".INI", "Variables", true, nullptr, kSecLocalize), S_OK);
        installScreenHooks();
        World& w = theWorld();
        giveEmptyMap(w, 8, 8);
        giveComputerRegions(w, 2, kOwn);
        resetSessionTables();
        resetSelectionState();
        w.unitTypes.assign(kAreaGun + 1, UnitType{});
        UnitType& striker = w.unitTypes[kStriker];
        striker.name = newRecordText("Striker");
        striker.classByte = 0;   // its details' attribute columns: attacks 8 and 9 first
        const uint16_t attacks[9] = {5, 6, 7, 8, 0, 0, 0, 0, 0};
        std::copy(std::begin(attacks), std::end(attacks), striker.col35);
        const float reach[4] = {3.0f, 2.0f, 30.0f, 10.0f};
        std::copy(std::begin(reach), std::end(reach), striker.rangeByClass);
        for (int s = 0; s < 4; ++s) {
            UnitType& t = w.unitTypes[size_t(kFirstTarget + s)];
            t.name = newRecordText("Target");
            t.col7 = uint8_t(s);
            t.extra9 = classGroupOfSubclass(s);
            t.classByte = s == 1 ? 12 : 0;   // an aircraft, not a rocket
        }
        // The defender's four defences, one per attack mode, apart from each other.
        UnitType& defender = w.unitTypes[kDefender];
        defender.name = newRecordText("Defender");
        const uint16_t defences[4] = {2, 3, 5, 7};
        std::copy(std::begin(defences), std::end(defences), defender.defenceByMode);
        for (const int gun : {kGun, kAircraft, kAreaGun}) {
            w.unitTypes[size_t(gun)].name = newRecordText("Gun");
            w.unitTypes[size_t(gun)].col35[0] = 4;
        }
        UnitType& aircraft = w.unitTypes[kAircraft];
        aircraft.col7 = 1;
        aircraft.extra9 = classGroupOfSubclass(1);
        aircraft.classByte = 12;
        w.unitTypes[kAreaGun].flags |= 0x4;   // it fires on areas
        std::copy(std::begin(w.effects[kOwn]), std::end(w.effects[kOwn]), std::begin(savedEffects_));
    }
    void TearDown() override
    {
        World& w = theWorld();
        resetSessionTables();
        for (UnitType& t : w.unitTypes)
            freeRecordText(t.name);
        w.unitTypes.clear();
        w.state.localRegion = 0;
        w.state.highestRegionIndex = 0;
        w.freeUnits();
        w.freeSlots();
        w.freeHexes();
        std::copy(std::begin(savedEffects_), std::end(savedEffects_), std::begin(w.effects[kOwn]));
        gLocalizedTexts = savedTexts_;
        plat::setGameFolder(previousFolder_);
    }
    CUnitList& unit(uint32_t id, int type)
    {
        World& w = theWorld();
        auto u = std::make_unique<CUnitList>();
        u->id = id;
        u->owner = kOwn;
        u->unitType = int16_t(type);
        u->unitClass = w.unitTypes[size_t(type)].extra9;
        u->position = packHex(2, 2);
        CUnitList* stored = w.storeUnit(std::move(u));
        CLListItem::addsorted(w.units, stored);
        linkUnitIntoHex(w, *stored);
        return *stored;
    }
    // A bundled screen filled for the panel value `value`.
    CHap& page(const char* name, int32_t value)
    {
        CHap* p = findScreen(name);
        EXPECT_NE(p, nullptr) << name;
        p->showValue = value;
        p->refreshContent();
        return *p;
    }
    static std::string textAt(CHap& p, const std::string& name)
    {
        Cobjects* w = findByName(p.root, name.c_str(), -1);
        EXPECT_NE(w, nullptr) << name;
        return w != nullptr ? textOf(static_cast<Cobstring*>(w)) : "";
    }
    static std::string tipOf(const Cobjects* w) { return recordText(w->toolTip) ? recordText(w->toolTip) : ""; }
    // A panel's rows of attack figures (code 506): the label left of each figure on its line,
    // with the figure and the label's tooltip.
    struct Row {
        std::string figure, tip;
    };
    static std::map<std::string, Row> attackRows(CHap& p)
    {
        std::map<std::string, Row> rows;
        walkTree(p.root, -1, [&](Cobjects* value) {
            if (value->obData != 506)
                return;
            walkTree(p.root, -1, [&](Cobjects* label) {
                if (label->type == 3 && label != value && label->obRect[1] == value->obRect[1] &&
                    label->obRect[2] <= value->obRect[0])
                    rows[textOf(static_cast<Cobstring*>(label))] = {textOf(static_cast<Cobstring*>(value)), tipOf(label)};
            });
        });
        return rows;
    }
    std::filesystem::path previousFolder_;
    LocalizedTexts savedTexts_{};
    float savedEffects_[kEffectMultipliers]{};
};

// Each target the combat strikes is hit with the striker's attack value of the target's
// subclass (an aircraft standing still, neither moving nor firing, as a land target); the
// branch panels show that figure beside the target's word, whose tooltip, the details'
// attribute column of the same attack and the record's attack figures name it the same way.
TEST_F(ForceWords, EachAttackFigureIsNamedForTheTargetsCombatUsesItAgainst)
{
    World& w = theWorld();
    CUnitList& striker = unit(10, kStriker);
    const struct Case {
        const char* target;
        int subclass;
        uint32_t stateFlags, orderFlags;
        const char *word, *attribute;
    } cases[] = {
        {"land unit", 0, 0, 0, "Land", "Against land targets"},
        {"aircraft on the move", 1, 0x100, 0, "Aircraft", "Against aircraft"},
        {"aircraft that fired", 1, 0, 0x8000, "Aircraft", "Against aircraft"},
        {"aircraft standing still", 1, 0, 0, "Land", "Against land targets"},
        {"surface ship", 2, 0, 0, "Ships", "Against surface ships"},
        {"submarine", 3, 0, 0, "Submarines", "Against submarines"},
    };
    uint32_t id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        CUnitList& target = unit(id++, kFirstTarget + c.subclass);
        target.stateFlags |= c.stateFlags;
        target.simOrder.orderFlags |= c.orderFlags;
        const int used = targetSubclass(w, target);
        const uint16_t attack = typeAttack(w.unitTypes[kStriker], used);
        char figure[16];
        std::snprintf(figure, sizeof figure, "%d.0", int(attack));
        EXPECT_STREQ(LOCALIZED(milstats, 8 + used), c.attribute);
        for (const char* panel : {"USTAT3A", "USTAT3B", "USTAT3C"}) {
            const std::map<std::string, Row> rows = attackRows(page(panel, int32_t(striker.handle)));
            ASSERT_EQ(rows.count(c.word), 1u) << panel;
            EXPECT_EQ(rows.at(c.word).figure, figure) << panel;
            EXPECT_EQ(rows.at(c.word).tip, c.attribute) << panel;
        }
        // The details' attribute columns (attacks on subclasses 0 and 1 for this class): the
        // column of that name counts the attack, beside the reach against the target's group.
        CHap& attributes = page("POP_UNIT5", int32_t(striker.handle));
        if (used < 2) {
            const std::string k = std::to_string(used);
            EXPECT_EQ(textAt(attributes, "ATTR" + k), c.attribute);
            EXPECT_EQ(textAt(attributes, "COUNT" + k), std::to_string(attack));
            char reach[16];
            std::snprintf(reach, sizeof reach, "%.1f", w.unitTypes[kStriker].rangeByClass[classGroupOfSubclass(used)]);
            EXPECT_EQ(textAt(attributes, "VALUE" + k), reach);
        }
        // The record's attack figure and bar are the attacks on subclasses 0 and 1.
        CHap& record = page("POP_UNIT3", int32_t(striker.handle));
        if (used == 0) {
            Cobjects* figureWidget = findByName(record.root, "ATTACK", -1);
            ASSERT_NE(figureWidget, nullptr);
            EXPECT_EQ(textOf(static_cast<Cobstring*>(figureWidget)), std::to_string(attack));
            EXPECT_EQ(tipOf(figureWidget), c.attribute);
        } else if (used == 1) {
            Cobjects* bar = findByName(record.root, "ATTACKBAR", -1);
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(tipOf(bar).rfind(c.attribute, 0), 0u) << tipOf(bar);
        }
    }
}

// Each attack on the defender meets the defence of the attack mode combat picks for it (direct
// fire, an aircraft's fire, area fire, direct fire on a land unit its hex shelters); the figure
// combat uses stands, wherever the unit's details show it, under the word of that attack: the
// attribute column's name, its picture's tooltip and short word, the record's defence figure
// and bar with their tips.
TEST_F(ForceWords, EachDefenceFigureIsNamedForTheAttackCombatMeetsItWith)
{
    World& w = theWorld();
    CUnitList& defender = unit(30, kDefender);
    defender.strength = 1.0f;
    defender.itemCount = 1.0f;
    // No terrain, no base on the hex and owner factors of 1: the cached defence of a mode is
    // the square of the type's figure combat chose for it, plus the one element.
    w.effects[kOwn][116] = w.effects[kOwn][117] = 1.0f;
    UnitType& type = w.unitTypes[kDefender];
    Hex& ground = *w.hexAt(2, 2);
    const struct Case {
        const char* attack;
        int attacker;
        bool sheltered;
        const char *word, *picture;
    } cases[] = {
        {"land unit firing directly", kGun, false, "Defence: direct fire", "dDir"},
        {"aircraft", kAircraft, false, "Defence: air attack", "dAir"},
        {"area-fire weapon", kAreaGun, false, "Defence: area fire", "dAre"},
        {"direct fire on a sheltered land unit", kGun, true, "Defence: sheltered", "dShl"},
    };
    uint32_t id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attack);
        ground.flags = uint8_t(c.sheltered ? ground.flags | 0x04 : ground.flags & ~0x04);
        CUnitList& attacker = unit(id++, c.attacker);
        const int mode = combatAttackMode(w, attacker, defender);
        defender.stateFlags2 &= ~kCombatCacheValid;
        fillCombatCache(w, defender);
        const int used = int(std::lround(std::sqrt(combatCacheOf(defender).defenceByMode[mode] - defender.itemCount)));
        ASSERT_NE(std::find(std::begin(type.defenceByMode), std::end(type.defenceByMode), used),
                  std::end(type.defenceByMode));
        int shown = 0;
        // The details' attribute columns, for each class whose columns hold defences.
        char figure[16];
        std::snprintf(figure, sizeof figure, "%.1f", float(used));
        for (const uint8_t cls : {0, 2, 3}) {
            type.classByte = cls;
            CHap& attributes = page("POP_UNIT5", int32_t(defender.handle));
            for (int k = 0; k < 4; ++k) {
                const std::string n = std::to_string(k);
                Cobjects* picture = findByName(attributes.root, ("ATTRPIC" + n).c_str(), -1);
                ASSERT_NE(picture, nullptr);
                const int attribute = picture->u.picture.currframe;
                if (picture->hidden() || attribute < 17 || attribute > 20 || textAt(attributes, "VALUE" + n) != figure)
                    continue;
                ++shown;
                SCOPED_TRACE("class " + std::to_string(cls) + ", column " + n);
                EXPECT_EQ(textAt(attributes, "ATTR" + n), c.word);
                EXPECT_EQ(tipOf(picture), c.word);
                EXPECT_STREQ(interface_art::kDefencePictureLabels[attribute - 17], c.picture);
            }
        }
        // The record's defence figure and bar, by the entry each shows, and the label beside
        // the figure.
        CHap& record = page("POP_UNIT3", int32_t(defender.handle));
        walkTree(record.root, -1, [&](Cobjects* shownFigure) {
            if ((shownFigure->obData != 480 && shownFigure->obData != 481) ||
                type.defenceByMode[shownFigure->obUdef & 3] != used)
                return;
            ++shown;
            EXPECT_EQ(tipOf(shownFigure).rfind(c.word, 0), 0u) << tipOf(shownFigure);
            if (shownFigure->obData != 480)
                return;
            EXPECT_EQ(textOf(static_cast<Cobstring*>(shownFigure)), std::to_string(used));
            walkTree(record.root, -1, [&](Cobjects* label) {
                if (label->obData == 497 && label->obRect[1] == shownFigure->obRect[1]) {
                    EXPECT_EQ(tipOf(label), c.word);
                }
            });
        });
        EXPECT_GT(shown, 0) << "the defence combat uses is shown nowhere";
    }
}

// A branch panel's reach is its weapons' range against one class of target: the heading over
// it and its tooltip name the class whose reach it shows.
TEST_F(ForceWords, EachBranchPanelNamesTheTargetsItsReachIsAgainst)
{
    const CUnitList& striker = unit(10, kStriker);
    const UnitType& type = theWorld().unitTypes[kStriker];
    const struct Class {
        const char *heading, *tip;
    } classes[3] = {
        {"Reach: land units", "Reach against land units"},
        {"Reach: aircraft", "Reach against aircraft"},
        {"Reach: ships", "Reach against ships"},
    };
    for (const char* panel : {"USTAT3A", "USTAT3B", "USTAT3C"}) {
        SCOPED_TRACE(panel);
        CHap& p = page(panel, int32_t(striker.handle));
        Cobjects* reach = findByName(p.root, "REACH", -1);
        ASSERT_NE(reach, nullptr);
        const std::string figure = textOf(static_cast<Cobstring*>(reach));
        const Class* shown = nullptr;
        for (int c = 0; c < 3; ++c) {
            char text[16];
            std::snprintf(text, sizeof text, "%.1f", type.rangeByClass[c]);
            if (figure == text)
                shown = &classes[c];
        }
        ASSERT_NE(shown, nullptr) << figure;
        EXPECT_EQ(tipOf(reach), shown->tip);
        int headings = 0;
        walkTree(p.root, -1, [&](Cobjects* label) {
            if (label->type == 3 && label->obRect[3] == reach->obRect[1] && label->obRect[0] == reach->obRect[0]) {
                ++headings;
                EXPECT_STREQ(textOf(static_cast<Cobstring*>(label)), shown->heading);
            }
        });
        EXPECT_EQ(headings, 1);
    }
}

// The arrivals page counts the region's units on duty of each branch (land, air, surface
// ships, submarines) under the picture of that branch, the land units too.
TEST_F(ForceWords, TheArrivalsPageCountsEachBranchUnderItsOwnPicture)
{
    Region& r = *theWorld().region(kOwn);
    const uint16_t counts[4] = {9, 5, 6, 7};
    std::copy(std::begin(counts), std::end(counts), r.unitsPerCategory);
    CHap& arrivals = page("UNI4", 0);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        Cobjects* picture = findByName(arrivals.root, ("GROUP" + std::to_string(k)).c_str(), -1);
        Cobjects* count = findByName(arrivals.root, ("COUNT" + std::to_string(k)).c_str(), -1);
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(count, nullptr);
        EXPECT_FALSE(picture->hidden());
        EXPECT_EQ(picture->u.picture.currframe, k);
        EXPECT_EQ(count->obRect[0], picture->obRect[0]) << "the count stands under its picture";
        EXPECT_EQ(textOf(static_cast<Cobstring*>(count)), std::to_string(counts[k]));
    }
}

} // namespace

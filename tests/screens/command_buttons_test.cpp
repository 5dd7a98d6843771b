// The buttons that change the game, pressed as a person presses them (a switch flipped, a
// choice in a strip made, a button clicked) on widgets built in code: each sends exactly the
// command its row gives, field by field, in the local region's name.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_text.h"
#include "display/widget_types.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "tests/test_world.h"
#include "world/commands.h"
#include "world/region.h"
#include "world/world.h"

namespace {

constexpr int kLocal = 2, kOther = 3;

// A command as it travels: type, region byte, hex and the three argument words.
struct Sent {
    uint32_t type, region, position, a0, a1, a2;
    bool operator==(const Sent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Sent& s)
{
    return out << "{0x" << std::hex << s.type << std::dec << ", region " << s.region << ", hex 0x" << std::hex
               << s.position << ", " << s.a0 << ", " << s.a1 << ", " << s.a2 << std::dec << "}";
}

std::vector<Sent> queued(World& w)
{
    std::vector<Sent> out;
    for (CLListItem* item = w.commandQueue.first; item != nullptr; item = item->next) {
        const GameCommand& c = static_cast<CCmdQueList*>(item)->command;
        out.push_back({c.type, c.region, c.position, c.a0, c.a1, c.a2});
    }
    return out;
}

class CommandButtons : public ::testing::Test {
protected:
    void SetUp() override
    {
        installScreenHooks();
        World& w = theWorld();
        giveEmptyMap(w, 8, 8);
        giveComputerRegions(w, 3, kLocal);
        resetSessionTables();
        resetSelectionState();
        clearCommandQueue(w);
        panel.root = root = new Cobbox();
        root->owner = &panel;
        startingBlock();
        w.hexes[size_t(4 * 8 + 3)].owner = kLocal;
        w.setCursorHex(3, 4);
        screenState().selection.cursorHex = w.cursorHex;
        screenState().selection.pickedUnitClass = 2;
        screenState().selection.selectedRegion = kOther;
    }
    void TearDown() override
    {
        World& w = theWorld();
        clearCommandQueue(w);
        w.clearCursorState();
        w.state.localRegion = 0;
        w.state.highestRegionIndex = 0;
        w.freeSlots();
        w.freeHexes();
        resetSessionTables();
        resetSelectionState();
    }
    Region& local() { return *theWorld().region(kLocal); }
    // The local region's settings each press starts from (a press runs its command at once).
    void startingBlock()
    {
        RegionBlock& b = local().immediate;
        b = RegionBlock{};
        b.platformPermission = 0x5;
        b.missilePermission = 0x2;
        b.autoBuildLevels[1] = 40;
        b.autoBuildLevels2[1] = 60;
    }

    // A button of the given codes on the panel.
    Cobjects* button(int32_t data, int32_t action, int32_t udef, uint32_t flags = wflag::kClickable)
    {
        auto* w = new Cobstring();
        w->obData = data;
        w->obAction = action;
        w->obUdef = udef;
        w->obFlags |= flags;
        w->owner = &panel;
        addChild(w, root);
        return w;
    }
    // The widget's number is the selected region (as on the relations page).
    Cobjects* towardSelected(Cobjects* w)
    {
        w->obUdefxc[0] = 1;
        w->obUdefxc[1] = 11;
        return w;
    }
    // A switch as the screens make it (flips on a click), flipped by a click.
    void flip(Cobjects* w) { w->setState(w->obState ^ wstate::kOn, false, nullptr, wmsg::kLeftDown, 0, 0, 0, true); }
    // A strip of choices 0..count-1 with the strip's own codes; the choice `value` is clicked.
    void choose(int32_t code, int32_t udef, int count, int value)
    {
        Cobjects* strip = button(code, code, udef, wflag::kRadioGroup | wflag::kNotHit);
        Cobjects* chosen = nullptr;
        for (int i = 0; i < count; ++i) {
            auto* child = new Cobstring();
            child->obUdef = i;
            child->obFlags = wflag::kToggle | wflag::kExclusive;
            child->owner = &panel;
            addChild(child, strip);
            if (i == value)
                chosen = child;
        }
        chosen->setState(chosen->obState | wstate::kOn, false, nullptr, wmsg::kLeftDown, 0, 0, 0, true);
    }

    CHap panel;
    Cobjects* root = nullptr;
};

TEST_F(CommandButtons, EachButtonSendsTheCommandOfItsRow)
{
    World& w = theWorld();
    const uint32_t cursor = packHex(3, 4);
    struct Case {
        const char* gesture;
        std::function<void()> press;
        std::vector<Sent> sent;
    };
    const std::vector<Case> cases = {
        {"response of the air forces, step 3 of 0..4", [&] { choose(922, 1, 5, 3); },
         {{0x8E, kLocal, 0, 1, 75, 0}}},
        {"permission bit 7 switched on", [&] { flip(button(1047, 1047, 7, wflag::kToggle | wflag::kClickToggles)); },
         {{0x96, kLocal, 0, 7, 1, 0}}},
        {"platform kind 1 switched on, the target kinds as they are",
         [&] { flip(button(1384, 1384, 1, wflag::kToggle | wflag::kClickToggles)); },
         {{0xA0, kLocal, 0, 0x7, 0x2, 0}}},
        {"target kind 1 switched off (it was on)", [&] {
             Cobjects* b = button(1385, 1385, 1, wflag::kToggle | wflag::kClickToggles);
             b->obState |= wstate::kOn;
             flip(b);
         },
         {{0xA0, kLocal, 0, 0x5, 0x0, 0}}},
        {"second build level of kind 1 at step 2", [&] { choose(1386, 1, 3, 2); }, {{0x9F, kLocal, 0, 1, 40, 100}}},
        {"first build level of kind 1 at step 1", [&] { choose(1387, 1, 3, 1); }, {{0x9F, kLocal, 0, 1, 50, 60}}},
        {"incursions of the selected region answered with war",
         [&] { flip(towardSelected(button(1656, 1656, 0, wflag::kToggle | wflag::kClickToggles))); },
         {{0x9D, kLocal, 0, 0x80000000u, kOther, 1}}},
        {"bit 19 toward the selected region", [&] { flip(towardSelected(button(1657, 1657, 0, wflag::kToggle | wflag::kClickToggles))); },
         {{0x9D, kLocal, 0, 0x80000u, kOther, 1}}},
        {"the selected region into the third set", [&] { flip(button(1655, 1655, 0, wflag::kToggle | wflag::kClickToggles)); },
         {{0xA5, kLocal, 0, kOther, 1, 0}}},
        {"the facility of the picked class released after a review", [&] { panel.activateWidget(button(0, 1217, 0)); },
         {{0x123, kLocal, cursor, 2, 1, 0}}},
        {"the department shown taken into the mask", [&] {
             screenState().department = 3;
             panel.activateWidget(button(0, 586, 0));
         },
         {{0x106, kLocal, 0, 2, 1, 0}}},
        {"the automatic missile buying switch", [&] { panel.activateWidget(button(281, 281, 3)); },
         {{0x9E, kLocal, 0, 3, 1, 0}}},
    };
    for (const Case& c : cases) {
        clearCommandQueue(w);
        startingBlock();
        c.press();
        EXPECT_EQ(queued(w), c.sent) << c.gesture;
    }
}

// The switches show the block as the commands left it, once run on the local region.
TEST_F(CommandButtons, TheSwitchesShowWhatTheirCommandsSet)
{
    Cobjects* platform = button(1384, 1384, 3, wflag::kToggle | wflag::kClickToggles);
    Cobjects* permission = button(1047, 1047, 5, wflag::kToggle | wflag::kClickToggles);
    panel.refreshContent();
    EXPECT_FALSE(isOn(platform));
    EXPECT_FALSE(isOn(permission));
    flip(platform);
    flip(permission);
    screenState().department = 6;
    panel.activateWidget(button(0, 586, 0));
    const RegionBlock& b = local().immediate;
    EXPECT_EQ(b.platformPermission, 0x5 | 0x8);
    EXPECT_TRUE(b.regionFlags & 0x20);
    EXPECT_EQ(b.departmentMask, 1 << 5);
    panel.refreshContent();
    EXPECT_TRUE(isOn(platform));
    EXPECT_TRUE(isOn(permission));
    // A second press takes the department out again.
    panel.activateWidget(button(0, 586, 0));
    EXPECT_EQ(local().immediate.departmentMask, 0);
}

} // namespace


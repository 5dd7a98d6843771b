// Defaults of the player options record.
#include <gtest/gtest.h>

#include <cstring>

#include "world/game_options.h"

TEST(GameOptions, DefaultsFillEveryFieldAfresh)
{
    GameOptions o;
    std::memset(&o, 0xAB, sizeof(o));   // stale contents must not survive
    o.setDefaults();

    EXPECT_EQ(o.flags0, 0x96FCE00Au);
    EXPECT_EQ(o.flags1, 0x83600840u);
    EXPECT_EQ(o.flags2, 0x0030DC2Eu);
    EXPECT_EQ(o.flags3, 0x00560000u);

    EXPECT_EQ(o.popupalpha, 150);
    EXPECT_EQ(o.unitdiscalpha, 150);
    EXPECT_EQ(o.minimapbuts, 74);
    EXPECT_EQ(o.prodgraphstock, 0);
    EXPECT_EQ(o.optioncolors[0], 0xFFFFFF64u);
    EXPECT_EQ(o.optioncolors[11], 0xFF285028u);
    EXPECT_EQ(o.optioncolors[19], 0u);
    EXPECT_EQ(o.playercolor[1], 0xFF0064FFu);
    EXPECT_EQ(o.playercolor[31], 0xFF7D3C00u);
    for (int i = 32; i < 256; ++i)
        ASSERT_EQ(o.playercolor[i], o.playercolor[i % 32]) << i;
    const int32_t fonts[8] = {3, 3, 5, 1, 72, 29, 42, 0};
    EXPECT_EQ(std::memcmp(o.fontstyles, fonts, sizeof(fonts)), 0);
    const int32_t levels[4] = {0, 0, 0, 50};
    EXPECT_EQ(std::memcmp(o.showlevels, levels, sizeof(levels)), 0);
    EXPECT_EQ(o.newsdeldays, 7);
    EXPECT_EQ(o.chatshowlines, 6);
    EXPECT_EQ(o.chatsavehistory, 32);
    EXPECT_EQ(o.chatsoundnum, 4);
    EXPECT_EQ(o.statlinehistory, 40);
    EXPECT_EQ(o.statshowlines, 6);
    EXPECT_EQ(o.unitorderdefault, 1);
    EXPECT_FLOAT_EQ(o.zoomvalues[0], 0.06f);
    EXPECT_FLOAT_EQ(o.zoomvalues[1], 40.0f);
    EXPECT_FLOAT_EQ(o.zoomvalues[13], 1.4f);
    EXPECT_FLOAT_EQ(o.mappitchmax, 55.0f);
    EXPECT_FLOAT_EQ(o.zoomwheelfactor, 360.0f);
    EXPECT_FLOAT_EQ(o.zoommultfactor, 0.48f);
    EXPECT_FLOAT_EQ(o.mapscrollspeed, 1.0f);
    EXPECT_FLOAT_EQ(o.gammalevel, 1.0f);
    EXPECT_FLOAT_EQ(o.unitscaleadj, 0.75f);
    const uint32_t delays[6] = {250, 100, 250, 500, 40, 10000};
    EXPECT_EQ(std::memcmp(o.opdelaysms, delays, sizeof(delays)), 0);
    EXPECT_EQ(o.emailfiltmask, 0x1Fu);
    EXPECT_EQ(o.emaildeldays, 30u);
    EXPECT_EQ(o.opturnlength, 1440);
    EXPECT_EQ(o.optbtimer, 180);
    EXPECT_EQ(o.opdifficulty, 2);
    EXPECT_EQ(o.opdifficultyextra[0], 2);
    EXPECT_EQ(o.opdifficultyextra[1], 2);
    EXPECT_EQ(o.oprandomevents, 1);
    EXPECT_EQ(o.opresources, 2);
    EXPECT_EQ(o.opinitialfunds, 2);
    EXPECT_EQ(o.opreservelimit, 0);
    EXPECT_EQ(o.opaistance, 2);
    EXPECT_EQ(o.opapprovaleffect, 1);
    EXPECT_EQ(o.opwmdeffect, 2);
    for (float v : o.opvolume)
        EXPECT_FLOAT_EQ(v, 1.0f);
    const int32_t slices[7] = {0, 5, 10, 30, 80, 200, 2000};
    EXPECT_EQ(std::memcmp(o.speedrateslices, slices, sizeof(slices)), 0);

    // Everything the table does not name is zero.
    for (uint8_t b : o.usecurr)
        EXPECT_EQ(b, 0);
    EXPECT_EQ(o.ovshowtags, 0u);
    EXPECT_EQ(o.autosaveturns, 0);
    EXPECT_EQ(o.opdef_turntype, 0);
    EXPECT_EQ(o.reserved[0] | o.reserved[1], 0);
}

// Bits held on over the person's choice: on while held, off in the person's own record; a bit
// that was on already is not the hold's; letting go puts the choice back. One the person turns
// off meanwhile is theirs from then on: turned on again by them, it stays on when the hold goes.
TEST(GameOptions, HeldBitsLeaveThePersonsOwnChoice)
{
    GameOptions o;
    o.setDefaults();
    o.flags1 &= ~optFlags1::ovshowunits;
    o.flags2 = (o.flags2 & ~optFlags2::bunitorderdef) | optFlags2::bautoselstack;
    const GameOptions chosen = o;
    holdOptionBitsOn(o,
                     OptionFlagBits{{0, optFlags1::ovshowunits, optFlags2::bautoselstack | optFlags2::bunitorderdef, 0}});
    EXPECT_NE(o.flags1 & optFlags1::ovshowunits, 0u);
    EXPECT_NE(o.flags2 & optFlags2::bunitorderdef, 0u);
    const GameOptions own = personsOwnOptions(o);
    EXPECT_EQ(own.flags1, chosen.flags1);
    EXPECT_EQ(own.flags2, chosen.flags2);
    // The person turns the order click off and on again meanwhile.
    o.flags2 &= ~optFlags2::bunitorderdef;
    settleHeldOptionBits(o);
    o.flags2 |= optFlags2::bunitorderdef;
    EXPECT_NE(personsOwnOptions(o).flags2 & optFlags2::bunitorderdef, 0u);
    letGoHeldOptionBits(o);
    EXPECT_EQ(o.flags1, chosen.flags1);
    EXPECT_EQ(o.flags2, chosen.flags2 | optFlags2::bunitorderdef);
    EXPECT_EQ(personsOwnOptions(o).flags1, o.flags1);   // nothing is held any more
}

// The player options record (section OPTIONS of the options file), its flag bits by key,
// and its defaults.
#pragma once
#include <cstddef>
#include <cstdint>

// Bits of the four option flag words, named after their keys in the options file.
namespace optFlags0 {
constexpr uint32_t tabstay = 1u << 0, tabturnstay = 1u << 1, sidescreens = 1u << 2,
    minimapfloattop = 1u << 3, blistboxstyle = 1u << 4, bigmaps = 1u << 5,
    bunitcolor = 1u << 6, bunitpcolor = 1u << 7, bnewsatbottom = 1u << 8,
    bnewsheadonly = 1u << 9, bnoconfirmturn = 1u << 10, bspeeddouble = 1u << 11,
    bshowequipinlists = 1u << 12, bshowmixedinlists = 1u << 13, bshowallulistob = 1u << 14,
    bshowequipulistob = 1u << 15, bfullzoom = 1u << 16, bfullmapshow = 1u << 17,
    bunithudon = 1u << 18, bunithudmulti = 1u << 19, bunithudcenter = 1u << 20,
    bunithudnozoom = 1u << 21, bunithudpcolor = 1u << 22, bunithudssize = 1u << 23,
    bunithudthinbar = 1u << 24, bunitnozoom = 1u << 25, bunitdiscon = 1u << 26,
    bunittoponly = 1u << 27, buniteffecton = 1u << 28, bunitallpath = 1u << 29,
    bdistancehexes = 1u << 30, bunithudflag = 1u << 31;
}
namespace optFlags1 {
constexpr uint32_t buiresetubuilddef = 1u << 0, buishowspecsliders = 1u << 1,
    buiprogbarstyle = 1u << 2, bchatpname = 1u << 3, chatplayercol = 1u << 4,
    ovshowgrid = 1u << 5, ovshowborders = 1u << 6, ovshowresources = 1u << 7,
    ovshowsupply = 1u << 8, ovshowloyalty = 1u << 9, ovshowownership = 1u << 10,
    ovshowlos = 1u << 11, ovshowhighground = 1u << 12, ovshowwater = 1u << 13,
    ovshowmunitions = 1u << 14, ovshowweather = 1u << 15, ovshowgrounddef = 1u << 16,
    ovshowclosecombat = 1u << 17, ovshowrangecircle = 1u << 18, ovshowrangeline = 1u << 19,
    ovshowcitynames = 1u << 20, ovshowupgrades = 1u << 21, ovshowunits = 1u << 22,
    mapnoedgerot = 1u << 23, bautomappitch = 1u << 24, bmouseptzoom = 1u << 25,
    ovshowgridnolos = 1u << 26, ovshowtagsset = 1u << 27, bmapshowugsmall = 1u << 28,
    ovshowgarrisons = 1u << 29, ovshowcurrbord = 1u << 30, ovshowhotspots = 1u << 31;
}
namespace optFlags2 {
constexpr uint32_t bautoselstack = 1u << 0, bautoselrband = 1u << 1, bautoselsingle = 1u << 2,
    bunitorderdef = 1u << 3, brevwheelzoom = 1u << 4, brevmousebuts = 1u << 5,
    brevmapdrag = 1u << 6, brevmousesecbuts = 1u << 7, bclicklmaptab = 1u << 8,
    bclickrmaptab = 1u << 9, bclickrmenu = 1u << 10, bmapautopanel2 = 1u << 11,
    bmapkeepopen = 1u << 12, bspacecentre = 1u << 13, bspacepanels = 1u << 14,
    bshowprevpane = 1u << 15, bpanelslide = 1u << 16, b24hformat = 1u << 17,
    dayannual = 1u << 18, bautopicknext = 1u << 19, bautodeployset = 1u << 20,
    bcontinuousset = 1u << 21, bsoundmute = 1u << 22, bmusicmute = 1u << 23,
    bsoundmuteui = 1u << 24, bsoundmutestatus = 1u << 25, bsoundmuteemail = 1u << 26,
    bsoundmutenews = 1u << 27, bsoundmutevoice = 1u << 28, bsoundmuteshot = 1u << 29,
    bsoundmutemove = 1u << 30, bsoundmutechat = 1u << 31;
}
namespace optFlags3 {
// Bits 3, 4, 5 and 27..31 have no key: the console and the loader's checks use them.
constexpr uint32_t devshowcodes = 1u << 0, outlogdef = 1u << 1, statlinetooltips = 1u << 2,
    fastturn = 1u << 6, syncpause = 1u << 7, nomplayautosave = 1u << 8,
    bfilterunits = 1u << 9, bfilterunitsunres = 1u << 10, bfilterunitsviewfav = 1u << 11,
    bfilterunitsviewrep = 1u << 12, bfilterunitsviewout = 1u << 13,
    bfilterunitsviewobsol = 1u << 14, bfiltershownbc = 1u << 15,
    bemaildelonreply = 1u << 16, brepeatplace = 1u << 17, bnotipshow = 1u << 18,
    bshowmapettemtpy = 1u << 19, bshowmapettzoomout = 1u << 20,
    bshowmapettextended = 1u << 21, bdippopdclick = 1u << 22,
    bformationmoveshift = 1u << 23, bresvd05 = 1u << 24, breversename = 1u << 25,
    bpauseonevent = 1u << 26;
}

#pragma pack(push, 1)

// The player options. Fields carry the names of their keys (without the colon); the
// unkeyed bytes beside the difficulty and the computer-player stance travel with them
// into the game set-up.
struct GameOptions {
    uint32_t flags0;                // bits in optFlags0
    uint32_t flags1;                // bits in optFlags1
    uint32_t flags2;                // bits in optFlags2 (bits 22 and 23 mute effects, music)
    uint32_t flags3;                // bits in optFlags3
    uint8_t popupalpha;
    uint8_t unitdiscalpha;
    uint8_t minimapbuts;
    uint8_t prodgraphstock;
    uint32_t optioncolors[20];      // ARGB
    uint32_t playercolor[256];      // ARGB, one per region number
    int32_t fontstyles[8];
    int32_t showlevels[4];
    int32_t newsdeldays;
    int32_t chatshowlines;
    int32_t chatsavehistory;
    int32_t chatsoundnum;
    int32_t statsoundnum;
    int32_t statlineloc;
    int32_t statlinehistory;
    int32_t statshowlines;
    int32_t listsliderwidth;
    int32_t unitorderdefault;
    float zoomvalues[14];
    float mappitchmax;
    float zoomwheelfactor;
    float zoommultfactor;
    float mapscrollspeed;
    float gammalevel;
    float unitscaleadj;
    uint32_t opdelaysms[6];         // milliseconds; entry 5: how long a chat line stays shown
    uint8_t usecurr[4];
    int32_t usedateorder;
    int32_t savegameloc;
    uint32_t ovshowtags;
    uint32_t emailfiltmask;
    uint32_t emaildeldays;
    int32_t autosaveturns;
    int32_t nexttipofday;
    int32_t opdef_turntype;
    int32_t opturnlength;
    int32_t optbtimer;
    int32_t opstartuptimer;
    uint8_t opdifficulty;
    uint8_t opdifficultyextra[2];   // the set-up's two further difficulty bytes
    uint8_t oprandomevents;         // random events on/off
    uint8_t opresources;
    uint8_t opinitialfunds;
    uint8_t opreservelimit;
    uint8_t opaistance;
    uint8_t opapprovaleffect;       // the set-up's approval effect
    uint8_t opwmdeffect;            // the set-up's mass-destruction weapon effect
    uint8_t reserved[2];
    float opvolume[10];             // 0..1 per sound category
    int32_t speedrateslices[7];

    // Clears the record and gives every option its default.
    void setDefaults();
};

#pragma pack(pop)

static_assert(sizeof(GameOptions) == 1444);

// The record the options files were last read into whole (readOptionsFiles); setDefaults on
// that record clears the mark, so that a record of defaults is never written over the
// person's options.
void markOptionsReadWhole(const GameOptions* options);
bool optionsReadWhole(const GameOptions& options);

// Option bits held on for a while over the person's own choice (a lesson of the tutorials
// shows and takes what it asks the person to click, whatever the saved options say): the
// bits of the four flag words, in order.
struct OptionFlagBits {
    uint32_t words[4] = {};
};
// Turns the bits on in the record; those that were off are held: they go off again when the
// hold is let go, and the options written for the person (personsOwnOptions) keep them off.
void holdOptionBitsOn(GameOptions& options, const OptionFlagBits& bits);
// Puts the person's choice back: the held bits go off, and nothing is held any more.
void letGoHeldOptionBits(GameOptions& options);
// A held bit the person has turned off meanwhile is the person's again (it stays as they set it).
void settleHeldOptionBits(const GameOptions& options);
// The record as the person chose it: the record with its held bits off.
GameOptions personsOwnOptions(const GameOptions& options);
static_assert(offsetof(GameOptions, flags3) == 12);
static_assert(offsetof(GameOptions, popupalpha) == 16);
static_assert(offsetof(GameOptions, optioncolors) == 20);
static_assert(offsetof(GameOptions, playercolor) == 100);
static_assert(offsetof(GameOptions, fontstyles) == 1124);
static_assert(offsetof(GameOptions, zoomvalues) == 1212);
static_assert(offsetof(GameOptions, opdelaysms) == 1292);
static_assert(offsetof(GameOptions, usecurr) == 1316);
static_assert(offsetof(GameOptions, opstartuptimer) == 1360);
static_assert(offsetof(GameOptions, opdifficulty) == 1364);
static_assert(offsetof(GameOptions, opaistance) == 1371);
static_assert(offsetof(GameOptions, opvolume) == 1376);
static_assert(offsetof(GameOptions, speedrateslices) == 1416);

// The player options in force (section OPTIONS of the options file).
extern GameOptions gGameOptions;

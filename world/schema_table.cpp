// The text-database sections the model owns: their field descriptors.
#include "core/schema.h"

#include <cstring>
#include <iterator>

#include "world/dataload.h"
#include "world/game_setup.h"
#include "world/localized_texts.h"
#include "world/scenario.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/people.h"
#include "world/region.h"
#include "world/technology.h"
#include "world/world_market.h"
#include "world/game_options.h"

namespace {
// UNITS: the columns after the type number.
constexpr FieldDescriptor kUnitsFields[] = {
    {nullptr, kFieldText, offsetof(UnitType, name), 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, unitCategory), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col3), 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col4), 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col5), 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col6), 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col7), 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, classByte), 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col9), 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col10), 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col11), 0, 1},
    {nullptr, kFieldText, offsetof(UnitType, allowedRegions), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col13), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col14), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col15), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col16), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col17), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col18), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col19), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col20), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col21), 0, 2},
    {nullptr, kFieldUShort, offsetof(UnitType, col22), 0, 2},
    {nullptr, kFieldFloat, offsetof(UnitType, col23), 0, 1},
    {nullptr, kFieldFloat, offsetof(UnitType, col24), 0, 1},
    {nullptr, kFieldFloat, offsetof(UnitType, col25), 0, 1},
    {nullptr, kFieldFloat, offsetof(UnitType, col26), 0, 1},
    {nullptr, kFieldFloat, offsetof(UnitType, col27), 0, 1},
    {nullptr, kFieldFloat, offsetof(UnitType, col28), 0, 1},
    {nullptr, kFieldFloat, offsetof(UnitType, col29), 0, 1},
    {nullptr, kFieldFloat, offsetof(UnitType, col30), 0, 1},
    {nullptr, kFieldFloat, offsetof(UnitType, col31), 0, 1},
    {nullptr, kFieldFloat, offsetof(UnitType, col32), 0, 1},
    {nullptr, kFieldFloat, offsetof(UnitType, col33), 0, 1},
    {nullptr, kFieldFloat, offsetof(UnitType, col34), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col35), 0, 9},
    {nullptr, kFieldUShort, offsetof(UnitType, defenceByMode), 0, 4},
    {nullptr, kFieldFloat, offsetof(UnitType, rangeByClass), 0, 4},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[0], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[1], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[2], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[3], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[4], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[5], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[6], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[7], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[8], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[9], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[10], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[11], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[12], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[13], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[14], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[15], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[16], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[17], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[18], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[19], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[20], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[21], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[22], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[23], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[24], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[25], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[26], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags), kUnitFlagColumnMasks[27], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[0], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[1], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[2], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[3], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[4], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[5], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[6], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[7], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[8], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[9], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[10], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[11], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[12], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[13], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[14], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[15], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[16], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[17], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[18], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[19], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[20], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[21], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[22], 1},
    {nullptr, kFieldBit, offsetof(UnitType, flags2), kUnitFlags2ColumnMasks[23], 1},
    {nullptr, kFieldByte, offsetof(UnitType, col90), 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col91), 0, 1},
    {nullptr, kFieldFloat, offsetof(UnitType, sizeThreshold), 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col93to102) + 0, 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col93to102) + 1, 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col93to102) + 2, 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col93to102) + 3, 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col93to102) + 4, 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col93to102) + 5, 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col93to102) + 6, 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col93to102) + 7, 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col93to102) + 8, 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col93to102) + 9, 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col103), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, prerequisiteTechs), 0, 2},
    {nullptr, kFieldHex, offsetof(UnitType, col105), 0, 1},
    {nullptr, kFieldByte, offsetof(UnitType, col106), 0, 6},
    {nullptr, kFieldByte, offsetof(UnitType, col107), 0, 4},
    kFieldsEnd,
};

// UNITSTEXT rows carry a single value, the name, stored in the same member as the first UNITS
// column. Names can therefore be supplied apart from the figures, and a change to the type of
// UnitType::name has to be made in both tables.
constexpr FieldDescriptor kUnitsTextFields[] = {
    {nullptr, kFieldText, offsetof(UnitType, name), 0, 1},
    kFieldsEnd,
};

// The offset is 0 and no struct is named: the twelve floats are laid down one after another from
// the address the section's handler gives. That address must have room for 12 x 4 = 48 bytes,
// which nothing in this table can check.
constexpr FieldDescriptor kRawProdFields[] = {
    {nullptr, kFieldFloat, 0, 0, 12},
    kFieldsEnd,
};

// The entries have no keys, so their order is the order of the values in a row. Counts make the
// two numberings differ: col12 is the 12th descriptor, but with 16 move costs and 4 defence
// factors before it, it is the 30th value. The 17 descriptors take 40 values in all. Inserting or
// moving an entry shifts every value behind it, so the table and the data files must change
// together.
constexpr FieldDescriptor kTerrainFields[] = {
    {nullptr, kFieldText, offsetof(TerrainType, name), 0, 1},
    {nullptr, kFieldByte, offsetof(TerrainType, col2), 0, 1},
    {nullptr, kFieldByte, offsetof(TerrainType, col3), 0, 1},
    {nullptr, kFieldByte, offsetof(TerrainType, col4), 0, 1},
    {nullptr, kFieldByte, offsetof(TerrainType, col5), 0, 1},
    {nullptr, kFieldByte, offsetof(TerrainType, col6), 0, 1},
    {nullptr, kFieldByte, offsetof(TerrainType, col7), 0, 1},
    {nullptr, kFieldInt, offsetof(TerrainType, moveCost), 0, 16},
    {nullptr, kFieldFloat, offsetof(TerrainType, defenceFactorByMode), 0, 4},
    {nullptr, kFieldInt, offsetof(TerrainType, landSupplyCost), 0, 1},
    {nullptr, kFieldInt, offsetof(TerrainType, seaSupplyCost), 0, 1},
    {nullptr, kFieldInt, offsetof(TerrainType, col12), 0, 1},
    {nullptr, kFieldBit, offsetof(TerrainType, terrainFlags), 0x1, 6},
    {nullptr, kFieldInt, offsetof(TerrainType, atlasLeft), 0, 1},
    {nullptr, kFieldInt, offsetof(TerrainType, atlasTop), 0, 1},
    {nullptr, kFieldInt, offsetof(TerrainType, atlasRight), 0, 1},
    {nullptr, kFieldInt, offsetof(TerrainType, atlasBottom), 0, 1},
    kFieldsEnd,
};

// Only the name, aimed at the member that the first TERRAIN column fills. A TERRAINTEXT row can
// supply a terrain's name without restating its costs, flags and atlas rectangle.
constexpr FieldDescriptor kTerrainTextFields[] = {
    {nullptr, kFieldText, offsetof(TerrainType, name), 0, 1},
    kFieldsEnd,
};

// The list macro calls the descriptor macro once for each (field, key, entries) triple, and each
// call yields one keyed text descriptor with its trailing comma. A text with several entries fills
// that many consecutive handles from the field's offset. A new text is added in the list, not
// here, and the helper macro is undefined at once so that its name does not leak into the code
// below.
constexpr FieldDescriptor kLocalizeFields[] = {
#define DUNMARK_LOCALIZE_DESCRIPTOR(field, key, entries) \
    {key, kFieldText, offsetof(LocalizedTexts, field), 0, entries},
    DUNMARK_LOCALIZE_LISTS(DUNMARK_LOCALIZE_DESCRIPTOR)
#undef DUNMARK_LOCALIZE_DESCRIPTOR
    kFieldsEnd,
};

// Every entry has its own key, so none relies on its neighbour as the date parts in the GMC table
// do. The switches are single bits: flags0, flags1 and flags2 use all 32, while flags3 uses bits 0
// to 2 and 6 to 26. The masks are shifted from 1u because bit 31, 0x80000000, does not fit a
// signed int. A new switch needs a bit no other key uses, and the number of entries is checked
// below. Keys are part of the file format, so their spelling must stay as it is.
constexpr FieldDescriptor kOptionsFields[] = {
    {"tabstay:", kFieldBit, offsetof(GameOptions, flags0), 1u << 0, 1},
    {"tabturnstay:", kFieldBit, offsetof(GameOptions, flags0), 1u << 1, 1},
    {"sidescreens:", kFieldBit, offsetof(GameOptions, flags0), 1u << 2, 1},
    {"minimapfloattop:", kFieldBit, offsetof(GameOptions, flags0), 1u << 3, 1},
    {"blistboxstyle:", kFieldBit, offsetof(GameOptions, flags0), 1u << 4, 1},
    {"bigmaps:", kFieldBit, offsetof(GameOptions, flags0), 1u << 5, 1},
    {"bunitcolor:", kFieldBit, offsetof(GameOptions, flags0), 1u << 6, 1},
    {"bunitpcolor:", kFieldBit, offsetof(GameOptions, flags0), 1u << 7, 1},
    {"bnewsatbottom:", kFieldBit, offsetof(GameOptions, flags0), 1u << 8, 1},
    {"bnewsheadonly:", kFieldBit, offsetof(GameOptions, flags0), 1u << 9, 1},
    {"bnoconfirmturn:", kFieldBit, offsetof(GameOptions, flags0), 1u << 10, 1},
    {"bspeeddouble:", kFieldBit, offsetof(GameOptions, flags0), 1u << 11, 1},
    {"bshowequipinlists:", kFieldBit, offsetof(GameOptions, flags0), 1u << 12, 1},
    {"bshowmixedinlists:", kFieldBit, offsetof(GameOptions, flags0), 1u << 13, 1},
    {"bshowallulistob:", kFieldBit, offsetof(GameOptions, flags0), 1u << 14, 1},
    {"bshowequipulistob:", kFieldBit, offsetof(GameOptions, flags0), 1u << 15, 1},
    {"bfullzoom:", kFieldBit, offsetof(GameOptions, flags0), 1u << 16, 1},
    {"bfullmapshow:", kFieldBit, offsetof(GameOptions, flags0), 1u << 17, 1},
    {"bunithudon:", kFieldBit, offsetof(GameOptions, flags0), 1u << 18, 1},
    {"bunithudmulti:", kFieldBit, offsetof(GameOptions, flags0), 1u << 19, 1},
    {"bunithudcenter:", kFieldBit, offsetof(GameOptions, flags0), 1u << 20, 1},
    {"bunithudnozoom:", kFieldBit, offsetof(GameOptions, flags0), 1u << 21, 1},
    {"bunithudpcolor:", kFieldBit, offsetof(GameOptions, flags0), 1u << 22, 1},
    {"bunithudssize:", kFieldBit, offsetof(GameOptions, flags0), 1u << 23, 1},
    {"bunithudthinbar:", kFieldBit, offsetof(GameOptions, flags0), 1u << 24, 1},
    {"bunitnozoom:", kFieldBit, offsetof(GameOptions, flags0), 1u << 25, 1},
    {"bunitdiscon:", kFieldBit, offsetof(GameOptions, flags0), 1u << 26, 1},
    {"bunittoponly:", kFieldBit, offsetof(GameOptions, flags0), 1u << 27, 1},
    {"buniteffecton:", kFieldBit, offsetof(GameOptions, flags0), 1u << 28, 1},
    {"bunitallpath:", kFieldBit, offsetof(GameOptions, flags0), 1u << 29, 1},
    {"bdistancehexes:", kFieldBit, offsetof(GameOptions, flags0), 1u << 30, 1},
    {"bunithudflag:", kFieldBit, offsetof(GameOptions, flags0), 1u << 31, 1},
    {"buiresetubuilddef:", kFieldBit, offsetof(GameOptions, flags1), 1u << 0, 1},
    {"buishowspecsliders:", kFieldBit, offsetof(GameOptions, flags1), 1u << 1, 1},
    {"buiprogbarstyle:", kFieldBit, offsetof(GameOptions, flags1), 1u << 2, 1},
    {"bchatpname:", kFieldBit, offsetof(GameOptions, flags1), 1u << 3, 1},
    {"chatplayercol:", kFieldBit, offsetof(GameOptions, flags1), 1u << 4, 1},
    {"ovshowgrid:", kFieldBit, offsetof(GameOptions, flags1), 1u << 5, 1},
    {"ovshowborders:", kFieldBit, offsetof(GameOptions, flags1), 1u << 6, 1},
    {"ovshowresources:", kFieldBit, offsetof(GameOptions, flags1), 1u << 7, 1},
    {"ovshowsupply:", kFieldBit, offsetof(GameOptions, flags1), 1u << 8, 1},
    {"ovshowloyalty:", kFieldBit, offsetof(GameOptions, flags1), 1u << 9, 1},
    {"ovshowownership:", kFieldBit, offsetof(GameOptions, flags1), 1u << 10, 1},
    {"ovshowlos:", kFieldBit, offsetof(GameOptions, flags1), 1u << 11, 1},
    {"ovshowhighground:", kFieldBit, offsetof(GameOptions, flags1), 1u << 12, 1},
    {"ovshowwater:", kFieldBit, offsetof(GameOptions, flags1), 1u << 13, 1},
    {"ovshowmunitions:", kFieldBit, offsetof(GameOptions, flags1), 1u << 14, 1},
    {"ovshowweather:", kFieldBit, offsetof(GameOptions, flags1), 1u << 15, 1},
    {"ovshowgrounddef:", kFieldBit, offsetof(GameOptions, flags1), 1u << 16, 1},
    {"ovshowclosecombat:", kFieldBit, offsetof(GameOptions, flags1), 1u << 17, 1},
    {"ovshowrangecircle:", kFieldBit, offsetof(GameOptions, flags1), 1u << 18, 1},
    {"ovshowrangeline:", kFieldBit, offsetof(GameOptions, flags1), 1u << 19, 1},
    {"ovshowcitynames:", kFieldBit, offsetof(GameOptions, flags1), 1u << 20, 1},
    {"ovshowupgrades:", kFieldBit, offsetof(GameOptions, flags1), 1u << 21, 1},
    {"ovshowunits:", kFieldBit, offsetof(GameOptions, flags1), 1u << 22, 1},
    {"mapnoedgerot:", kFieldBit, offsetof(GameOptions, flags1), 1u << 23, 1},
    {"bautomappitch:", kFieldBit, offsetof(GameOptions, flags1), 1u << 24, 1},
    {"bmouseptzoom:", kFieldBit, offsetof(GameOptions, flags1), 1u << 25, 1},
    {"ovshowgridnolos:", kFieldBit, offsetof(GameOptions, flags1), 1u << 26, 1},
    {"ovshowtagsset:", kFieldBit, offsetof(GameOptions, flags1), 1u << 27, 1},
    {"bmapshowugsmall:", kFieldBit, offsetof(GameOptions, flags1), 1u << 28, 1},
    {"ovshowgarrisons:", kFieldBit, offsetof(GameOptions, flags1), 1u << 29, 1},
    {"ovshowcurrbord:", kFieldBit, offsetof(GameOptions, flags1), 1u << 30, 1},
    {"ovshowhotspots:", kFieldBit, offsetof(GameOptions, flags1), 1u << 31, 1},
    {"bautoselstack:", kFieldBit, offsetof(GameOptions, flags2), 1u << 0, 1},
    {"bautoselrband:", kFieldBit, offsetof(GameOptions, flags2), 1u << 1, 1},
    {"bautoselsingle:", kFieldBit, offsetof(GameOptions, flags2), 1u << 2, 1},
    {"bunitorderdef:", kFieldBit, offsetof(GameOptions, flags2), 1u << 3, 1},
    {"brevwheelzoom:", kFieldBit, offsetof(GameOptions, flags2), 1u << 4, 1},
    {"brevmousebuts:", kFieldBit, offsetof(GameOptions, flags2), 1u << 5, 1},
    {"brevmapdrag:", kFieldBit, offsetof(GameOptions, flags2), 1u << 6, 1},
    {"brevmousesecbuts:", kFieldBit, offsetof(GameOptions, flags2), 1u << 7, 1},
    {"bclicklmaptab:", kFieldBit, offsetof(GameOptions, flags2), 1u << 8, 1},
    {"bclickrmaptab:", kFieldBit, offsetof(GameOptions, flags2), 1u << 9, 1},
    {"bclickrmenu:", kFieldBit, offsetof(GameOptions, flags2), 1u << 10, 1},
    {"bmapautopanel2:", kFieldBit, offsetof(GameOptions, flags2), 1u << 11, 1},
    {"bmapkeepopen:", kFieldBit, offsetof(GameOptions, flags2), 1u << 12, 1},
    {"bspacecentre:", kFieldBit, offsetof(GameOptions, flags2), 1u << 13, 1},
    {"bspacepanels:", kFieldBit, offsetof(GameOptions, flags2), 1u << 14, 1},
    {"bshowprevpane:", kFieldBit, offsetof(GameOptions, flags2), 1u << 15, 1},
    {"bpanelslide:", kFieldBit, offsetof(GameOptions, flags2), 1u << 16, 1},
    {"b24hformat:", kFieldBit, offsetof(GameOptions, flags2), 1u << 17, 1},
    {"dayannual:", kFieldBit, offsetof(GameOptions, flags2), 1u << 18, 1},
    {"bautopicknext:", kFieldBit, offsetof(GameOptions, flags2), 1u << 19, 1},
    {"bautodeployset:", kFieldBit, offsetof(GameOptions, flags2), 1u << 20, 1},
    {"bcontinuousset:", kFieldBit, offsetof(GameOptions, flags2), 1u << 21, 1},
    {"bsoundmute:", kFieldBit, offsetof(GameOptions, flags2), 1u << 22, 1},
    {"bmusicmute:", kFieldBit, offsetof(GameOptions, flags2), 1u << 23, 1},
    {"bsoundmuteui:", kFieldBit, offsetof(GameOptions, flags2), 1u << 24, 1},
    {"bsoundmutestatus:", kFieldBit, offsetof(GameOptions, flags2), 1u << 25, 1},
    {"bsoundmuteemail:", kFieldBit, offsetof(GameOptions, flags2), 1u << 26, 1},
    {"bsoundmutenews:", kFieldBit, offsetof(GameOptions, flags2), 1u << 27, 1},
    {"bsoundmutevoice:", kFieldBit, offsetof(GameOptions, flags2), 1u << 28, 1},
    {"bsoundmuteshot:", kFieldBit, offsetof(GameOptions, flags2), 1u << 29, 1},
    {"bsoundmutemove:", kFieldBit, offsetof(GameOptions, flags2), 1u << 30, 1},
    {"bsoundmutechat:", kFieldBit, offsetof(GameOptions, flags2), 1u << 31, 1},
    {"devshowcodes:", kFieldBit, offsetof(GameOptions, flags3), 1u << 0, 1},
    {"outlogdef:", kFieldBit, offsetof(GameOptions, flags3), 1u << 1, 1},
    {"statlinetooltips:", kFieldBit, offsetof(GameOptions, flags3), 1u << 2, 1},
    {"fastturn:", kFieldBit, offsetof(GameOptions, flags3), 1u << 6, 1},
    {"syncpause:", kFieldBit, offsetof(GameOptions, flags3), 1u << 7, 1},
    {"nomplayautosave:", kFieldBit, offsetof(GameOptions, flags3), 1u << 8, 1},
    {"bfilterunits:", kFieldBit, offsetof(GameOptions, flags3), 1u << 9, 1},
    {"bfilterunitsunres:", kFieldBit, offsetof(GameOptions, flags3), 1u << 10, 1},
    {"bfilterunitsviewfav:", kFieldBit, offsetof(GameOptions, flags3), 1u << 11, 1},
    {"bfilterunitsviewrep:", kFieldBit, offsetof(GameOptions, flags3), 1u << 12, 1},
    {"bfilterunitsviewout:", kFieldBit, offsetof(GameOptions, flags3), 1u << 13, 1},
    {"bfilterunitsviewobsol:", kFieldBit, offsetof(GameOptions, flags3), 1u << 14, 1},
    {"bfiltershownbc:", kFieldBit, offsetof(GameOptions, flags3), 1u << 15, 1},
    {"bemaildelonreply:", kFieldBit, offsetof(GameOptions, flags3), 1u << 16, 1},
    {"brepeatplace:", kFieldBit, offsetof(GameOptions, flags3), 1u << 17, 1},
    {"bnotipshow:", kFieldBit, offsetof(GameOptions, flags3), 1u << 18, 1},
    {"bshowmapettemtpy:", kFieldBit, offsetof(GameOptions, flags3), 1u << 19, 1},
    {"bshowmapettzoomout:", kFieldBit, offsetof(GameOptions, flags3), 1u << 20, 1},
    {"bshowmapettextended:", kFieldBit, offsetof(GameOptions, flags3), 1u << 21, 1},
    {"bdippopdclick:", kFieldBit, offsetof(GameOptions, flags3), 1u << 22, 1},
    {"bformationmoveshift:", kFieldBit, offsetof(GameOptions, flags3), 1u << 23, 1},
    {"bresvd05:", kFieldBit, offsetof(GameOptions, flags3), 1u << 24, 1},
    {"breversename:", kFieldBit, offsetof(GameOptions, flags3), 1u << 25, 1},
    {"bpauseonevent:", kFieldBit, offsetof(GameOptions, flags3), 1u << 26, 1},
    {"popupalpha:", kFieldByte, offsetof(GameOptions, popupalpha), 0, 1},
    {"unitdiscalpha:", kFieldByte, offsetof(GameOptions, unitdiscalpha), 0, 1},
    {"minimapbuts:", kFieldByte, offsetof(GameOptions, minimapbuts), 0, 1},
    {"prodgraphstock:", kFieldByte, offsetof(GameOptions, prodgraphstock), 0, 1},
    {"optioncolors:", kFieldHex, offsetof(GameOptions, optioncolors), 0, 20},
    {"playercolor:", kFieldHex, offsetof(GameOptions, playercolor), 0, 256},
    {"fontstyles:", kFieldInt, offsetof(GameOptions, fontstyles), 0, 8},
    {"showlevels:", kFieldInt, offsetof(GameOptions, showlevels), 0, 4},
    {"newsdeldays:", kFieldInt, offsetof(GameOptions, newsdeldays), 0, 1},
    {"chatshowlines:", kFieldInt, offsetof(GameOptions, chatshowlines), 0, 1},
    {"chatsavehistory:", kFieldInt, offsetof(GameOptions, chatsavehistory), 0, 1},
    {"chatsoundnum:", kFieldInt, offsetof(GameOptions, chatsoundnum), 0, 1},
    {"statsoundnum:", kFieldInt, offsetof(GameOptions, statsoundnum), 0, 1},
    {"statlineloc:", kFieldInt, offsetof(GameOptions, statlineloc), 0, 1},
    {"statlinehistory:", kFieldInt, offsetof(GameOptions, statlinehistory), 0, 1},
    {"statshowlines:", kFieldInt, offsetof(GameOptions, statshowlines), 0, 1},
    {"listsliderwidth:", kFieldInt, offsetof(GameOptions, listsliderwidth), 0, 1},
    {"unitorderdefault:", kFieldInt, offsetof(GameOptions, unitorderdefault), 0, 1},
    {"zoomvalues:", kFieldFloat, offsetof(GameOptions, zoomvalues), 0, 14},
    {"mappitchmax:", kFieldFloat, offsetof(GameOptions, mappitchmax), 0, 1},
    {"zoomwheelfactor:", kFieldFloat, offsetof(GameOptions, zoomwheelfactor), 0, 1},
    {"zoommultfactor:", kFieldFloat, offsetof(GameOptions, zoommultfactor), 0, 1},
    {"mapscrollspeed:", kFieldFloat, offsetof(GameOptions, mapscrollspeed), 0, 1},
    {"gammalevel:", kFieldFloat, offsetof(GameOptions, gammalevel), 0, 1},
    {"unitscaleadj:", kFieldFloat, offsetof(GameOptions, unitscaleadj), 0, 1},
    {"opdelaysms:", kFieldHex, offsetof(GameOptions, opdelaysms), 0, 6},
    {"usecurr:", kFieldByte, offsetof(GameOptions, usecurr), 0, 4},
    {"usedateorder:", kFieldInt, offsetof(GameOptions, usedateorder), 0, 1},
    {"savegameloc:", kFieldInt, offsetof(GameOptions, savegameloc), 0, 1},
    {"ovshowtags:", kFieldHex, offsetof(GameOptions, ovshowtags), 0, 1},
    {"emailfiltmask:", kFieldHex, offsetof(GameOptions, emailfiltmask), 0, 1},
    {"emaildeldays:", kFieldHex, offsetof(GameOptions, emaildeldays), 0, 1},
    {"autosaveturns:", kFieldInt, offsetof(GameOptions, autosaveturns), 0, 1},
    {"nexttipofday:", kFieldInt, offsetof(GameOptions, nexttipofday), 0, 1},
    {"opdef_turntype:", kFieldInt, offsetof(GameOptions, opdef_turntype), 0, 1},
    {"opturnlength:", kFieldInt, offsetof(GameOptions, opturnlength), 0, 1},
    {"optbtimer:", kFieldInt, offsetof(GameOptions, optbtimer), 0, 1},
    {"opstartuptimer:", kFieldInt, offsetof(GameOptions, opstartuptimer), 0, 1},
    {"opdifficulty:", kFieldByte, offsetof(GameOptions, opdifficulty), 0, 1},
    {"opresources:", kFieldByte, offsetof(GameOptions, opresources), 0, 1},
    {"opinitialfunds:", kFieldByte, offsetof(GameOptions, opinitialfunds), 0, 1},
    {"opreservelimit:", kFieldByte, offsetof(GameOptions, opreservelimit), 0, 1},
    {"opaistance:", kFieldByte, offsetof(GameOptions, opaistance), 0, 1},
    {"opvolume:", kFieldFloat, offsetof(GameOptions, opvolume), 0, 10},
    {"speedrateslices:", kFieldInt, offsetof(GameOptions, speedrateslices), 0, 7},
    kFieldsEnd,
};

// GMC: the game set-up keys of a scenario.
constexpr FieldDescriptor kGmcFields[] = {
    {"svictorycond:", kFieldByte, offsetof(GameSetup, head) + offsetof(GameSetupHead, svictorycond), 0, 1},
    {"difficulty:", kFieldByte, offsetof(GameSetup, head) + offsetof(GameSetupHead, difficulty), 0, 3},
    {"resources:", kFieldByte, offsetof(GameSetup, head) + offsetof(GameSetupHead, resources), 0, 1},
    {"gamelength:", kFieldByte, offsetof(GameSetup, head) + offsetof(GameSetupHead, gamelength), 0, 1},
    {"techtreedefault:", kFieldByte, offsetof(GameSetup, head) + offsetof(GameSetupHead, techtreedefault), 0, 1},
    {"fogofwar:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleFogOfWar, 1},
    {"gamespeedlock:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleGameSpeedLock, 1},
    {"teamplay:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleTeamPlay, 1},
    {"norangemult:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleNoRangeMult, 1},
    {"advfogofwar:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleAdvFogOfWar, 1},
    {"nomisrangemult:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleNoMissileRangeMult, 1},
    {"regionequip:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleRegionEquip, 1},
    {"nospotrangemult:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleNoSpotRangeMult, 1},
    {"nocapitalmove:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleNoCapitalMove, 1},
    {"limitdareffect:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleLimitDarEffect, 1},
    {"limitmareffect:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleLimitMarEffect, 1},
    {"wminvolve:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleWmInvolve, 1},
    {"wmduse:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleWmdUse, 1},
    {"fastbuild:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleFastBuild, 1},
    {"govchoice:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleGovChoice, 1},
    {"onlyhostspeed:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleOnlyHostSpeed, 1},
    {"tbclocktype:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleTbClockType, 1},
    {"elimobserve:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleElimObserve, 1},
    {"grouployaltymerge:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleGroupLoyaltyMerge, 1},
    {"groupresearchmerge:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleGroupResearchMerge, 1},
    {"missilenolimit:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleMissileNoLimit, 1},
    {"alliedvictory:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleAlliedVictory, 1},
    {"restricttechtrade:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleRestrictTechTrade, 1},
    {"lockspload:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleLockSpLoad, 1},
    {"limitinscenario:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleLimitInScenario, 1},
    {"hotrelations:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags), kRuleHotRelations, 1},
    {"debtfree:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags2), kRule2DebtFree, 1},
    {"nounits:", kFieldBit, offsetof(GameSetup, head) + offsetof(GameSetupHead, ruleFlags2), kRule2NoUnits, 1},
    {"startyear:", kFieldInt, offsetof(GameSetup, head) + offsetof(GameSetupHead, startyear), 0, 1},
    {"turnlength:", kFieldInt, offsetof(GameSetup, head) + offsetof(GameSetupHead, turnlength), 0, 1},
    {"initialfunds:", kFieldByte, offsetof(GameSetup, head) + offsetof(GameSetupHead, initialfunds), 0, 1},
    {"reservelimit:", kFieldByte, offsetof(GameSetup, head) + offsetof(GameSetupHead, reservelimit), 0, 1},
    {"aistance:", kFieldByte, offsetof(GameSetup, head) + offsetof(GameSetupHead, aistance), 0, 1},
    {"approvaleff:", kFieldByte, offsetof(GameSetup, head) + offsetof(GameSetupHead, approvaleff), 0, 1},
    {"wmdeff:", kFieldByte, offsetof(GameSetup, head) + offsetof(GameSetupHead, wmdeff), 0, 1},
    {"relationseffect:", kFieldByte, offsetof(GameSetup, head) + offsetof(GameSetupHead, relationseffect), 0, 1},
    {"randomevents:", kFieldByte, offsetof(GameSetup, head) + offsetof(GameSetupHead, randomevents), 0, 1},
    {"defaultregion:", kFieldUShort, offsetof(GameSetup, head) + offsetof(GameSetupHead, defaultregion), 0, 1},
    {"inclfile:", kFieldText, offsetof(GameSetup, inclfile), 0, 1},
    {"playsetfile:", kFieldText, offsetof(GameSetup, playsetfile), 0, 1},
    {"nextupmap:", kFieldText, offsetof(GameSetup, nextupmap), 0, 1},
    {"maplevel:", kFieldInt, offsetof(GameSetup, maplevel), 0, 1},
    {"startymd:", kFieldShort, offsetof(GameSetup, startYear), 0, 1},
    {nullptr, kFieldByte, offsetof(GameSetup, startMonth), 0, 1},
    {nullptr, kFieldByte, offsetof(GameSetup, startDay), 0, 1},
    {"victoryymd:", kFieldShort, offsetof(GameSetup, victoryYear), 0, 1},
    {nullptr, kFieldByte, offsetof(GameSetup, victoryMonth), 0, 1},
    {nullptr, kFieldByte, offsetof(GameSetup, victoryDay), 0, 1},
    {"victoryhex:", kFieldShort, offsetof(GameSetup, victoryHexX), 0, 1},
    {nullptr, kFieldShort, offsetof(GameSetup, victoryHexY), 0, 1},
    {"campaignstart:", kFieldBit, offsetof(GameSetup, campaignFlags), kCampaignStart, 1},
    {"mapmission:", kFieldBit, offsetof(GameSetup, campaignFlags), kCampaignMapMission, 1},
    {"oldformat:", kFieldBit, offsetof(GameSetup, campaignFlags), kCampaignOldFormat, 1},
    {"cvictorycond:", kFieldByte, offsetof(GameSetup, cvictorycond), 0, 1},
    {"numwinchoice:", kFieldByte, offsetof(GameSetup, numwinchoice), 0, 1},
    {"numlosechoice:", kFieldByte, offsetof(GameSetup, numlosechoice), 0, 1},
    {"mapmusic:", kFieldByte, offsetof(GameSetup, mapmusic), 0, 1},
    kFieldsEnd,
};

// CVP: one region of the scenario. Policy settings land in the simulated block, which the
// start of the game copies over the immediate one.
constexpr uint32_t kSim = offsetof(Region, simulated);
// Keys here carry no colon, unlike those of GMC and OPTIONS. The first 48 entries store straight
// into Region; the last 10 add kSim to an offset within RegionBlock and so reach the simulated
// block. The capital is among those, which is why scenarioMapFault looks for it there. The key and
// the member can differ: milspendresearch fills researchSpending, and religionstate fills one byte
// of categoryBytes, the one at kReligionStateEntry.
constexpr FieldDescriptor kCvpFields[] = {
    {"blocknum", kFieldByte, offsetof(Region, blocknum), 0, 1},
    {"altblocknum", kFieldByte, offsetof(Region, altblocknum), 0, 1},
    {"continentnum", kFieldByte, offsetof(Region, continentnum), 0, 1},
    {"flagnum", kFieldShort, offsetof(Region, flagnum), 0, 1},
    {"govtype", kFieldByte, offsetof(Region, govtype), 0, 1},
    {"playeragenda", kFieldByte, offsetof(Region, playeragenda), 0, 1},
    {"playeraistance", kFieldByte, offsetof(Region, playeraistance), 0, 1},
    {"regionname", kFieldText, offsetof(Region, regionname), 0, 1},
    {"politic", kFieldFloat, offsetof(Region, politic), 0, 1},
    {"worldavail", kFieldText, offsetof(Region, worldavail), 0, 1},
    {"spawncmdunit", kFieldBit, offsetof(Region, scenarioFlags), kRegionSpawnCommandUnit, 1},
    {"nocapland", kFieldBit, offsetof(Region, scenarioFlags), kRegionNoCapitalLand, 1},
    {"masterdata", kFieldBit, offsetof(Region, scenarioFlags), kRegionMasterData, 1},
    {"inscenario", kFieldBit, offsetof(Region, scenarioFlags), kRegionInScenario, 1},
    {"nonplayable", kFieldBit, offsetof(Region, scenarioFlags), kRegionNonPlayable, 1},
    {"timeoutvictory", kFieldBit, offsetof(Region, scenarioFlags), kRegionTimeoutVictory, 1},
    {"lossforceend", kFieldBit, offsetof(Region, scenarioFlags), kRegionLossForceEnd, 1},
    {"armsavail", kFieldText, offsetof(Region, armsavail), 0, 1},
    {"fanaticism", kFieldFloat, offsetof(Region, fanaticism), 0, 1},
    {"RacePrimary", kFieldByte, offsetof(Region, RacePrimary), 0, 1},
    {"RaceSecondary", kFieldByte, offsetof(Region, RaceSecondary), 0, 1},
    {"worldintegrity", kFieldFloat, offsetof(Region, worldintegrity), 0, 1},
    {"treatyintegrity", kFieldFloat, offsetof(Region, treatyintegrity), 0, 1},
    {"civapproval", kFieldFloat, offsetof(Region, civapproval), 0, 1},
    {"milapproval", kFieldFloat, offsetof(Region, milapproval), 0, 1},
    {"envrating", kFieldFloat, offsetof(Region, envrating), 0, 1},
    {"domsubsidyrating", kFieldFloat, offsetof(Region, domsubsidyrating), 0, 1},
    {"milsubsidyrating", kFieldFloat, offsetof(Region, milsubsidyrating), 0, 1},
    {"creditrating", kFieldFloat, offsetof(Region, creditrating), 0, 1},
    {"tourismrating", kFieldFloat, offsetof(Region, tourismrating), 0, 1},
    {"literacy", kFieldFloat, offsetof(Region, literacy), 0, 1},
    {"lifeexp", kFieldFloat, offsetof(Region, lifeexp), 0, 1},
    {"crimerate", kFieldFloat, offsetof(Region, crimerate), 0, 1},
    {"loyalty", kFieldFloat, offsetof(Region, loyalty), 0, 1},
    {"refpopulation", kFieldFloat, offsetof(Region, refpopulation), 0, 1},
    {"poptotalarmy", kFieldFloat, offsetof(Region, poptotalarmy), 0, 1},
    {"popminreserve", kFieldFloat, offsetof(Region, popminreserve), 0, 1},
    {"unemployment", kFieldFloat, offsetof(Region, unemployment), 0, 1},
    {"treasury", kFieldFloat, offsetof(Region, treasury), 0, 1},
    {"nationaldebtgdp", kFieldFloat, offsetof(Region, nationaldebtgdp), 0, 1},
    {"gdpc", kFieldFloat, offsetof(Region, gdpc), 0, 1},
    {"inflation", kFieldFloat, offsetof(Region, inflation), 0, 1},
    {"alertlevel", kFieldFloat, offsetof(Region, alertlevel), 0, 1},
    {"techlevel", kFieldFloat, offsetof(Region, techlevel), 0, 1},
    {"prodefficiency", kFieldFloat, offsetof(Region, prodefficiency), 0, 1},
    {"influence", kFieldByte, offsetof(Region, influence), 0, 4},
    {"influenceval", kFieldFloat, offsetof(Region, influenceval), 0, 4},
    {"musictrack", kFieldByte, offsetof(Region, musictrack), 0, 1},
    {"capitalx", kFieldShort, kSim + offsetof(RegionBlock, capitalx), 0, 1},
    {"capitaly", kFieldShort, kSim + offsetof(RegionBlock, capitaly), 0, 1},
    {"bwmmember", kFieldBit, kSim + offsetof(RegionBlock, flags), kBlockWorldMarketMember, 1},
    {"bconscript", kFieldBit, kSim + offsetof(RegionBlock, flags), kBlockConscription, 1},
    {"defcon", kFieldInt, kSim + offsetof(RegionBlock, defcon), 0, 1},
    {"forcesplan", kFieldByte, kSim + offsetof(RegionBlock, forcesplan), 0, 1},
    {"milspendsalary", kFieldFloat, kSim + offsetof(RegionBlock, milspendsalary), 0, 1},
    {"milspendmaint", kFieldFloat, kSim + offsetof(RegionBlock, milspendmaint), 0, 1},
    {"milspendresearch", kFieldFloat, kSim + offsetof(RegionBlock, researchSpending), 0, 1},
    {"religionstate", kFieldByte, kSim + offsetof(RegionBlock, categoryBytes) + kReligionStateEntry, 0, 1},
    kFieldsEnd,
};

// GROUPING and REGIONINCL: up to 32 region numbers.
constexpr FieldDescriptor kGroupRowFields[] = {
    {nullptr, kFieldInt, 0, 0, 32},
    kFieldsEnd,
};

// A descriptor holds only an offset and a kind, so the compiler cannot tell whether the kind suits
// the member: kFieldText has to point at a TextHandle and kFieldShort at a 16-bit integer. Here
// the packed entry puts the name at byte 0 and the two label coordinates at 4 and 6. The
// continent's number is not among the columns, so the entry to fill has to be chosen outside this
// table.
constexpr FieldDescriptor kContinentsFields[] = {
    {nullptr, kFieldText, offsetof(ContinentEntry, name), 0, 1},
    {nullptr, kFieldShort, offsetof(ContinentEntry, labelX), 0, 1},
    {nullptr, kFieldShort, offsetof(ContinentEntry, labelY), 0, 1},
    kFieldsEnd,
};

// One key can introduce several values: hexresmults is followed by 8 floats and battstrdefault by
// 22, so the four keys cover 32 floats. Each count must not exceed the length of the array in
// WorldMarket, or the values would run into the members behind it.
constexpr FieldDescriptor kWmDataFields[] = {
    {"gdpcbase", kFieldFloat, offsetof(WorldMarket, gdpcbase), 0, 1},
    {"primerate", kFieldFloat, offsetof(WorldMarket, primerate), 0, 1},
    {"hexresmults", kFieldFloat, offsetof(WorldMarket, hexresmults), 0, 8},
    {"battstrdefault", kFieldFloat, offsetof(WorldMarket, battstrdefault), 0, 22},
    kFieldsEnd,
};

// These keys describe one product, while WMDATA holds what applies to the whole market.
// producefrom takes 12 floats after its key. The last entry is a flag: it sets the bit 0x1 of its
// member instead of storing a number, so it has to be tested as a bit.
constexpr FieldDescriptor kWmProdDataFields[] = {
    {"wmbasecost", kFieldFloat, offsetof(WorldMarketProduct, wmbasecost), 0, 1},
    {"wmfullcost", kFieldFloat, offsetof(WorldMarketProduct, wmfullcost), 0, 1},
    {"wmnodeproduction", kFieldFloat, offsetof(WorldMarketProduct, wmnodeproduction), 0, 1},
    {"wmurbanproduction", kFieldFloat, offsetof(WorldMarketProduct, wmurbanproduction), 0, 1},
    {"wmprodperpersonmax", kFieldFloat, offsetof(WorldMarketProduct, wmprodperpersonmax), 0, 1},
    {"wmprodperpersonmin", kFieldFloat, offsetof(WorldMarketProduct, wmprodperpersonmin), 0, 1},
    {"producefrom", kFieldFloat, offsetof(WorldMarketProduct, producefrom), 0, 12},
    {"wmmargin", kFieldFloat, offsetof(WorldMarketProduct, wmmargin), 0, 1},
    {"bwmterrain", kFieldBit, offsetof(WorldMarketProduct, bwmterrain), 0x1, 1},
    kFieldsEnd,
};

// The row has no keys: nine descriptors take twelve values, because the entry for values takes
// four. The region number therefore comes last, as the twelfth. The birth year is a signed 16-bit
// number, and the region number a full int.
constexpr FieldDescriptor kPeopleFields[] = {
    {nullptr, kFieldText, offsetof(PersonRecord, firstName), 0, 1},
    {nullptr, kFieldText, offsetof(PersonRecord, lastName), 0, 1},
    {nullptr, kFieldByte, offsetof(PersonRecord, gender), 0, 1},
    {nullptr, kFieldShort, offsetof(PersonRecord, birthYear), 0, 1},
    {nullptr, kFieldByte, offsetof(PersonRecord, party), 0, 1},
    {nullptr, kFieldFloat, offsetof(PersonRecord, competence), 0, 1},
    {nullptr, kFieldFloat, offsetof(PersonRecord, charisma), 0, 1},
    {nullptr, kFieldFloat, offsetof(PersonRecord, values), 0, 4},
    {nullptr, kFieldInt, offsetof(PersonRecord, regionId), 0, 1},
    kFieldsEnd,
};

// TTR: the technology columns 0..15 after the technology index.
constexpr FieldDescriptor kTtrFields[] = {
    {nullptr, kFieldByte, offsetof(Technology, level), 0, 1},
    {nullptr, kFieldByte, offsetof(Technology, era), 0, 1},
    {nullptr, kFieldShort, offsetof(Technology, number), 0, 1},
    {nullptr, kFieldShort, offsetof(Technology, prerequisites), 0, 2},
    {nullptr, kFieldByte, offsetof(Technology, effectKinds), 0, 2},
    {nullptr, kFieldFloat, offsetof(Technology, effectValues), 0, 2},
    {nullptr, kFieldFloat, offsetof(Technology, cost), 0, 1},
    {nullptr, kFieldFloat, offsetof(Technology, values), 0, 4},
    {nullptr, kFieldBit, offsetof(Technology, flags), 0x1, 5},
    kFieldsEnd,
};
// The name and the description are absent from the TTR table, so a complete technology needs a row
// from each of the two sections. Keeping the texts apart lets them be exchanged without touching
// levels, costs or effects.
constexpr FieldDescriptor kTtrTextFields[] = {
    {nullptr, kFieldText, offsetof(Technology, name), 0, 1},
    {nullptr, kFieldText, offsetof(Technology, description), 0, 1},
    kFieldsEnd,
};

// A single descriptor with a count of 3 fills texts[0] to texts[2], which is the whole 12-byte
// entry. The order in the row is the order regionText uses for its argument `which`, so the first
// text is the display name, and swapping columns would change what callers show.
constexpr FieldDescriptor kRegionTextFields[] = {
    {nullptr, kFieldText, offsetof(RegionTextEntry, texts), 0, 3},
    kFieldsEnd,
};
// Shared by the technology and the unit design lists, since both rows hold just one number. Only
// the item is read from the row; regionId has no descriptor, so the handler must fill it in before
// the pair is of use. The item is an unsigned 16-bit number, at most 65535.
constexpr FieldDescriptor kRegionItemFields[] = {
    {nullptr, kFieldUShort, offsetof(RegionItemPair, item), 0, 1},
    kFieldsEnd,
};
// REGIONPRODUCTS: the starting stock, the further demand and use a day, then what the region's
// industry uses of each product to make one unit (a row may stop after the first three).
constexpr FieldDescriptor kRegionProductsFields[] = {
    {nullptr, kFieldFloat, offsetof(ProductRecord, regionProducts), 0, 3},
    {nullptr, kFieldFloat, offsetof(ProductRecord, inputShares), 0, kProductCount},
    kFieldsEnd,
};
// One float: a social value or a religion share.
constexpr FieldDescriptor kOneFloatFields[] = {
    {nullptr, kFieldFloat, 0, 0, 1},
    kFieldsEnd,
};
// One text stored at offset 0, so the address handed to the reader has to be that of the
// TextHandle itself, not of a record around it.
constexpr FieldDescriptor kOneTextFields[] = {
    {nullptr, kFieldText, 0, 0, 1},
    kFieldsEnd,
};
// The first column replaces the whole scenarioFlags word with a hexadecimal value, where the CVP
// section sets the same word one named bit at a time. The other three columns also go to members
// that CVP has keys for. Anyone changing the meaning of a flag bit has to keep both ways of
// writing it in step.
constexpr FieldDescriptor kRegionScenFields[] = {
    {nullptr, kFieldHex, offsetof(Region, scenarioFlags), 0, 1},
    {nullptr, kFieldByte, offsetof(Region, playeragenda), 0, 1},
    {nullptr, kFieldByte, offsetof(Region, playeraistance), 0, 1},
    {nullptr, kFieldByte, offsetof(Region, musictrack), 0, 1},
    kFieldsEnd,
};

// Five of the record's six members are read. ownerId has no descriptor, so the handler must set it
// for each record. treatyKind is read as a signed int because -1, at war, is a valid value, and 0
// means no treaty. The three floats behind it must keep the order trust, regard, grievance, as the
// row has no keys.
constexpr FieldDescriptor kCvpRelFields[] = {
    {nullptr, kFieldInt, offsetof(CvpRelRecord, otherId), 0, 1},
    {nullptr, kFieldInt, offsetof(CvpRelRecord, treatyKind), 0, 1},
    {nullptr, kFieldFloat, offsetof(CvpRelRecord, trust), 0, 1},
    {nullptr, kFieldFloat, offsetof(CvpRelRecord, regard), 0, 1},
    {nullptr, kFieldFloat, offsetof(CvpRelRecord, grievance), 0, 1},
    kFieldsEnd,
};

// The name is read into a scratch record and not into the world, so reading the row alone changes
// nothing there; the section's handler has to act on the name afterwards.
constexpr FieldDescriptor kMapFields[] = {
    {"mapfile", kFieldText, offsetof(FileNameScratch, file), 0, 1},
    kFieldsEnd,
};

// Same scratch member as the MAP table, with another key. The two stay separate tables so that a
// mapfile key is not taken in a SAV section, nor a savfile key in a MAP section.
constexpr FieldDescriptor kSavFields[] = {
    {"savfile", kFieldText, offsetof(FileNameScratch, file), 0, 1},
    kFieldsEnd,
};

// A pair of texts: GUITRANS {from, to}, FILETEXT.
constexpr FieldDescriptor kTextPairFields[] = {
    {nullptr, kFieldText, offsetof(TextPair, first), 0, 1},
    {nullptr, kFieldText, offsetof(TextPair, second), 0, 1},
    kFieldsEnd,
};

// Guards against a lost or doubled line in a long table; the 1 taken off is the closing
// kFieldsEnd. It counts descriptors, not values: the 107 entries take 132 values, as eight of them
// fill arrays. Two swapped lines would still pass, so the order has to be checked by eye.
static_assert(std::size(kUnitsFields) - 1 == 107);
// The table is generated from the list macro, so this ties that list to the key count declared
// elsewhere. Adding a text to one and not the other stops the build.
static_assert(std::size(kLocalizeFields) - 1 == kLocalizeKeyCount);
// 32 bits in each of the first three flag words make 96, flags3 adds 24, and the remaining 45
// entries are numbers and arrays. Update the figure along with any added or removed key.
static_assert(std::size(kOptionsFields) - 1 == 165);
// 48 entries for the region itself and 10 for its simulated block.
static_assert(std::size(kCvpFields) - 1 == 58);

} // namespace

// Binds each section number to its name in the files, its field table and the handlers. It has to
// run before a scenario or any other text database with these sections is read. The tables may be
// passed without copying, because they are constants with static storage and last as long as the
// program.
void registerWorldSections()
{
    // One set of handlers serves every section registered here, so a handler has to tell the
    // sections apart by itself. This matters most where two sections share a field table.
    const SectionHandlers handlers = worldSectionHandlers();
    // Unless other tables are bound, readScenario points the loader at the world's own unit types
    // for this section, and only if that vector has exactly kUnitTypeSlots entries.
    registerSection(kSecUnits, "UNITS", kUnitsFields, handlers);
    // Bound in the same way as the unit types: the world's terrain types are used when no others
    // are bound and the vector has kTerrainTypeSlots entries.
    registerSection(kSecTerrain, "TERRAIN", kTerrainFields, handlers);
    // The keys of this section come from the list macro, so a new localized text needs no change
    // to this call.
    registerSection(kSecLocalize, "LOCALIZE", kLocalizeFields, handlers);
    // readScenario begins in this section, whose keys may stand at the top of the file without a
    // heading of their own. loadScenarioSetup reads no other, so whatever it should deliver must
    // be a key in this table.
    registerSection(kSecGmc, "GMC", kGmcFields, handlers);
    // The region's number is not among the keys, so the region to fill has to be known to the
    // handler before the first key is stored.
    registerSection(kSecCvp, "CVP", kCvpFields, handlers);
    // A row is a plain list of up to 32 region numbers with nothing in it to show its purpose;
    // only the section number separates it from a REGIONINCL row.
    registerSection(kSecGrouping, "GROUPING", kGroupRowFields, handlers);
    // Same field table as GROUPING, another meaning: these numbers say which regions are included,
    // which ScenarioTables keeps in a list indexed by region number.
    registerSection(kSecRegionIncl, "REGIONINCL", kGroupRowFields, handlers);
    // The map has to be loaded through this section for the check at the end of readScenario to
    // have a size to compare with. The name kept in ScenarioTables::map appears in that check's
    // message.
    registerSection(kSecMap, "MAP", kMapFields, handlers);
    // As the field table starts at offset 0, the handler must supply the exact address of the
    // twelve floats for each row.
    registerSection(kSecRawProd, "RAWPROD", kRawProdFields, handlers);
    // Sections are numbered 1 to 15 and the array has 16 entries, so a section's number can serve
    // as the index as it stands, with entry 0 left over.
    registerSection(kSecContinents, "CONTINENTS", kContinentsFields, handlers);
    // Holds the settings of the market as a whole, so the target is the WorldMarket record itself.
    registerSection(kSecWmData, "WMDATA", kWmDataFields, handlers);
    // The target here is a WorldMarketProduct, so the handler must first find the product a
    // section is meant for; no key names it.
    registerSection(kSecWmProdData, "WMPRODDATA", kWmProdDataFields, handlers);
    // Both names are texts, so a person's record holds handles to them and not the characters.
    registerSection(kSecPeople, "PEOPLE", kPeopleFields, handlers);
    // Figures only. The technology index stands before the first column and is not in the field
    // table, so the handler uses it to choose the record.
    registerSection(kSecTtr, "TTR", kTtrFields, handlers);
    // Must reach the same technology record as the TTR row of that index, or the texts would end
    // up with another technology's figures.
    registerSection(kSecTtrText, "TTRTEXT", kTtrTextFields, handlers);
    // Like MAP, this gives the handler a file name and no data of its own.
    registerSection(kSecSav, "SAV", kSavFields, handlers);
    // readScenario resets the game set-up from the bound options and falls back to built-in
    // defaults when none are bound. Options meant to shape a scenario's set-up must therefore be
    // read and bound before it is loaded.
    registerSection(kSecOptions, "OPTIONS", kOptionsFields, handlers);
    // The list behind this section is indexed by region number and made on first use, so regions
    // without a row are either empty entries or lie past its end. regionText returns null for the
    // latter.
    registerSection(kSecRegionText, "REGIONTEXT", kRegionTextFields, handlers);
    // Each row becomes a pair of region and technology in ScenarioTables::regionTechs. The list is
    // limited to kMaxScenarioListRows, 65536 rows, and further rows are refused.
    registerSection(kSecRegionTechs, "REGIONTECHS", kRegionItemFields, handlers);
    // Uses the same field table as REGIONTECHS, but the item is a unit type and the pairs go to a
    // list of their own. Mixing up the two section numbers would still read without complaint, as
    // the rows look alike.
    registerSection(kSecRegionUnitDesigns, "REGIONUNITDESIGNS", kRegionItemFields, handlers);
    // A row holds 3 values and then up to kProductCount shares. The shares come last so that a row
    // can leave them out without moving the first three.
    registerSection(kSecRegionProducts, "REGIONPRODUCTS", kRegionProductsFields, handlers);
    // The single float lands at offset 0, so the handler must pick both the region and the entry
    // within its list of social values.
    registerSection(kSecRegionSocials, "REGIONSOCIALS", kOneFloatFields, handlers);
    // Shares the one-float table with REGIONSOCIALS; only the address chosen by the handler makes
    // the number a religion share.
    registerSection(kSecRegionReligions, "REGIONRELIGIONS", kOneFloatFields, handlers);
    // The texts go to ScenarioTables::techEffectTexts, which has 256 places, so a row's number has
    // to stay within 0 to 255. releaseScenarioTables frees them.
    registerSection(kSecTechEffectsText, "TECHEFFECTSTEXT", kOneTextFields, handlers);
    // Works on the terrain types that TERRAIN fills, so the same table of types must be bound for
    // both.
    registerSection(kSecTerrainText, "TERRAINTEXT", kTerrainTextFields, handlers);
    // A row is a pair in the order from, to. Reversing the two would make the lookup run from the
    // translated text to the original.
    registerSection(kSecGuiTrans, "GUITRANS", kTextPairFields, handlers);
    // Needs the same bound unit types as UNITS, since it stores only a name into a record
    // described there.
    registerSection(kSecUnitsText, "UNITSTEXT", kUnitsTextFields, handlers);
    // A compact form of a few CVP settings, four columns without keys. It writes the same Region
    // members, so when both sections name a region the row handled later decides them.
    registerSection(kSecRegionScen, "REGIONSCEN", kRegionScenFields, handlers);
    // Rows end up in ScenarioTables::relations as 24-byte records, each with an owner supplied
    // from outside the row. That list has the same limit of 65536 rows as the other growable ones.
    registerSection(kSecCvpRel, "CVPREL", kCvpRelFields, handlers);
    // Shares the text-pair table with GUITRANS, so what the first and second text mean depends on
    // the section number alone.
    registerSection(kSecFileText, "FILETEXT", kTextPairFields, handlers);
}

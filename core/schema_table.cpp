// The schema table: every text-database section with its field descriptors, and its lookups.
#include "core/schema.h"

#include <cstring>
#include <iterator>

#include "ai/ai_tables.h"
#include "core/dataload.h"
#include "core/game_setup.h"
#include "core/localized_texts.h"
#include "core/scenario.h"
#include "core/unit_record.h"
#include "core/unit_types.h"
#include "display/fonts.h"
#include "display/hotkeys.h"
#include "display/screen_defs.h"
#include "display/styles.h"
#include "military/order_types.h"
#include "military/spotting.h"
#include "military/training.h"
#include "military/unit_meshes.h"
#include "nation/cabinet.h"
#include "nation/news.h"
#include "nation/people.h"
#include "nation/region.h"
#include "nation/scenario_events.h"
#include "nation/technology.h"
#include "nation/treaty_kinds.h"
#include "nation/world_market.h"
#include "screens/game_options.h"
#include "screens/menu_map.h"
#include "screens/tips.h"
#include "screens/tutorial.h"

namespace {

constexpr FieldDescriptor kEnd = {nullptr, kFieldEnd, 0, 0, 0};
constexpr FieldDescriptor kNoFields[] = {kEnd};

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
    {nullptr, kFieldUShort, offsetof(UnitType, firstCount), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col14), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col15), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col16), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col17), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col18), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, speed), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col20), 0, 1},
    {nullptr, kFieldUShort, offsetof(UnitType, col21), 0, 2},
    {nullptr, kFieldUShort, offsetof(UnitType, col22), 0, 2},
    {nullptr, kFieldFloat, offsetof(UnitType, col23), 0, 1},
    {nullptr, kFieldFloat, offsetof(UnitType, supplyValue), 0, 1},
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
    {nullptr, kFieldByte, offsetof(UnitType, supplyCost), 0, 1},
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
    kEnd,
};

constexpr FieldDescriptor kUnitsTextFields[] = {
    {nullptr, kFieldText, offsetof(UnitType, name), 0, 1},
    kEnd,
};

constexpr FieldDescriptor kRawProdFields[] = {
    {nullptr, kFieldFloat, 0, 0, 12},
    kEnd,
};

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
    kEnd,
};

constexpr FieldDescriptor kTerrainTextFields[] = {
    {nullptr, kFieldText, offsetof(TerrainType, name), 0, 1},
    kEnd,
};

constexpr FieldDescriptor kLocalizeFields[] = {
#define DUNMARK_LOCALIZE_DESCRIPTOR(field, key, entries) \
    {key, kFieldText, offsetof(LocalizedTexts, field), 0, entries},
    DUNMARK_LOCALIZE_LISTS(DUNMARK_LOCALIZE_DESCRIPTOR)
#undef DUNMARK_LOCALIZE_DESCRIPTOR
    kEnd,
};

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
    kEnd,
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
    kEnd,
};

// CVP: one region of the scenario. Policy settings land in the simulated block, which the
// start of the game copies over the immediate one.
constexpr uint32_t kSim = offsetof(Region, simulated);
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
    kEnd,
};

// OOB and OOF: a unit row read into a unit's stored image. Column 8 is the only one in
// which the two sections differ.
#define DUNMARK_FORCE_FIELDS(column8)                                   \
    {nullptr, kFieldUShort, uint32_t(unit_image::kType), 0, 1},                            \
    {nullptr, kFieldShort, uint32_t(unit_image::kPosition), 0, 2},                         \
    {nullptr, kFieldText, uint32_t(unit_image::kPlaceName), 0, 1},                         \
    {nullptr, kFieldFloat, uint32_t(unit_image::kRowCount), 0, 1},                          \
    {nullptr, kFieldShort, uint32_t(unit_image::kEdits), 0, 1},                            \
    {nullptr, kFieldUShort, uint32_t(unit_image::kSerial), 0, 1},                          \
    {nullptr, kFieldText, uint32_t(unit_image::kName), 0, 1},                              \
    {nullptr, kFieldByte, column8, 0, 1},                               \
    {nullptr, kFieldFloat, uint32_t(unit_image::kExperience), 0, 1},                       \
    {nullptr, kFieldFloat, uint32_t(unit_image::kCondition), 0, 1},                        \
    {nullptr, kFieldByte, uint32_t(unit_image::kByte24), 0, 1},                            \
    {nullptr, kFieldFloat, uint32_t(unit_image::kItems), 0, 1},                            \
    {nullptr, kFieldFloat, uint32_t(unit_image::kFull), 0, 1},                             \
    {nullptr, kFieldFloat, uint32_t(unit_image::kWorkLeft), 0, 1},                         \
    {nullptr, kFieldFloat, uint32_t(unit_image::kFacing), 0, 1},                           \
    kEnd,
constexpr FieldDescriptor kOobFields[] = {DUNMARK_FORCE_FIELDS(uint32_t(unit_image::kBattleByte))};
constexpr FieldDescriptor kOofFields[] = {DUNMARK_FORCE_FIELDS(uint32_t(unit_image::kKind))};
#undef DUNMARK_FORCE_FIELDS

constexpr FieldDescriptor kPicNumsFields[] = {
    {nullptr, kFieldText, offsetof(MeshRecord, mesh), 0, 1},
    {nullptr, kFieldText, offsetof(MeshRecord, textures), 0, 4},
    {nullptr, kFieldFloat, offsetof(MeshRecord, scale), 0, 1},
    {nullptr, kFieldFloat, offsetof(MeshRecord, offset), 0, 3},
    {nullptr, kFieldHex, offsetof(MeshRecord, flags), 0, 1},
    kEnd,
};

// GROUPING and REGIONINCL: up to 32 region numbers.
constexpr FieldDescriptor kGroupRowFields[] = {
    {nullptr, kFieldInt, 0, 0, 32},
    kEnd,
};

constexpr FieldDescriptor kContinentsFields[] = {
    {nullptr, kFieldText, offsetof(ContinentEntry, name), 0, 1},
    {nullptr, kFieldShort, offsetof(ContinentEntry, labelX), 0, 1},
    {nullptr, kFieldShort, offsetof(ContinentEntry, labelY), 0, 1},
    kEnd,
};

constexpr FieldDescriptor kWmDataFields[] = {
    {"gdpcbase", kFieldFloat, offsetof(WorldMarket, gdpcbase), 0, 1},
    {"primerate", kFieldFloat, offsetof(WorldMarket, primerate), 0, 1},
    {"hexresmults", kFieldFloat, offsetof(WorldMarket, hexresmults), 0, 8},
    {"battstrdefault", kFieldFloat, offsetof(WorldMarket, battstrdefault), 0, 22},
    kEnd,
};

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
    kEnd,
};

constexpr FieldDescriptor kOrdersFields[] = {
    {nullptr, kFieldText, offsetof(OrderType, name), 0, 1},
    {nullptr, kFieldHex, offsetof(OrderType, menuFlags), 0, 1},
    {nullptr, kFieldByte, offsetof(OrderType, classAllowed), 0, 4},
    {nullptr, kFieldHex, offsetof(OrderType, requirementFlags), 0, 1},
    {nullptr, kFieldByte, offsetof(OrderType, relations), 0, 12},
    {nullptr, kFieldHex, offsetof(OrderType, flags), 0, 1},
    {nullptr, kFieldHex, offsetof(OrderType, typeBits), 0, 1},
    {nullptr, kFieldShort, offsetof(OrderType, value), 0, 1},
    {nullptr, kFieldShort, offsetof(OrderType, picture), 0, 1},
    kEnd,
};
constexpr FieldDescriptor kOrdersTextFields[] = {
    {nullptr, kFieldText, offsetof(OrderType, name), 0, 1},
    kEnd,
};

constexpr FieldDescriptor kCabPrioritiesFields[] = {
    {nullptr, kFieldHex, offsetof(CabinetPriority, mask), 0, 1},
    {nullptr, kFieldFloat, offsetof(CabinetPriority, weight), 0, 1},
    {nullptr, kFieldFloat, offsetof(CabinetPriority, threshold), 0, 1},
    {nullptr, kFieldInt, offsetof(CabinetPriority, bit), 0, 1},
    {nullptr, kFieldInt, offsetof(CabinetPriority, value), 0, 1},
    kEnd,
};
constexpr FieldDescriptor kCabPrioritiesTextFields[] = {
    {nullptr, kFieldText, offsetof(CabinetPriority, name), 0, 1},
    {nullptr, kFieldText, offsetof(CabinetPriority, description), 0, 1},
    kEnd,
};
constexpr FieldDescriptor kCabConcernsFields[] = {
    {nullptr, kFieldText, offsetof(CabinetConcern, name), 0, 1},
    {nullptr, kFieldFloat, offsetof(CabinetConcern, weight), 0, 1},
    {nullptr, kFieldHex, offsetof(CabinetConcern, flags), 0, 1},
    {nullptr, kFieldInt, offsetof(CabinetConcern, value), 0, 1},
    kEnd,
};

constexpr FieldDescriptor kRTreatiesFields[] = {
    {nullptr, kFieldByte, offsetof(RegionalTreatyKind, linkedKind), 0, 1},
    {nullptr, kFieldFloat, offsetof(RegionalTreatyKind, weight), 0, 1},
    {nullptr, kFieldByte, offsetof(RegionalTreatyKind, value), 0, 1},
    {nullptr, kFieldHex, offsetof(RegionalTreatyKind, flags), 0, 1},
    kEnd,
};
constexpr FieldDescriptor kRTreatiesTextFields[] = {
    {nullptr, kFieldText, offsetof(RegionalTreatyKind, name), 0, 1},
    kEnd,
};
constexpr FieldDescriptor kWTreatiesFields[] = {
    {nullptr, kFieldByte, offsetof(WorldTreatyKind, linkedKind), 0, 1},
    {nullptr, kFieldFloat, offsetof(WorldTreatyKind, weight), 0, 1},
    {nullptr, kFieldHex, offsetof(WorldTreatyKind, flags), 0, 1},
    kEnd,
};
constexpr FieldDescriptor kWTreatiesTextFields[] = {
    {nullptr, kFieldText, offsetof(WorldTreatyKind, name), 0, 1},
    {nullptr, kFieldText, offsetof(WorldTreatyKind, description), 0, 1},
    kEnd,
};
constexpr FieldDescriptor kWmVotesTextFields[] = {
    {nullptr, kFieldText, offsetof(WorldVoteKind, name), 0, 1},
    {nullptr, kFieldText, offsetof(WorldVoteKind, description), 0, 1},
    kEnd,
};

constexpr FieldDescriptor kPeopleFields[] = {
    {nullptr, kFieldText, offsetof(PersonRecord, firstName), 0, 1},
    {nullptr, kFieldText, offsetof(PersonRecord, lastName), 0, 1},
    {nullptr, kFieldByte, offsetof(PersonRecord, gender), 0, 1},
    {nullptr, kFieldShort, offsetof(PersonRecord, birthYear), 0, 1},
    {nullptr, kFieldByte, offsetof(PersonRecord, party), 0, 1},
    {nullptr, kFieldFloat, offsetof(PersonRecord, competence), 0, 1},
    {nullptr, kFieldFloat, offsetof(PersonRecord, charisma), 0, 1},
    {nullptr, kFieldFloat, offsetof(PersonRecord, values), 0, 4},
    kEnd,
};

constexpr FieldDescriptor kTrainingFields[] = {
    {nullptr, kFieldFloat, offsetof(TrainingLevel, values), 0, 6},
    {nullptr, kFieldHex, offsetof(TrainingLevel, flags), 0, 1},
    {nullptr, kFieldInt, offsetof(TrainingLevel, cost), 0, 1},
    kEnd,
};
constexpr FieldDescriptor kTrainingTextFields[] = {
    {nullptr, kFieldText, offsetof(TrainingLevel, name), 0, 1},
    {nullptr, kFieldText, offsetof(TrainingLevel, description), 0, 1},
    kEnd,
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
    kEnd,
};
constexpr FieldDescriptor kTtrTextFields[] = {
    {nullptr, kFieldText, offsetof(Technology, name), 0, 1},
    {nullptr, kFieldText, offsetof(Technology, description), 0, 1},
    kEnd,
};

constexpr FieldDescriptor kMenuMapFields[] = {
    {nullptr, kFieldInt, offsetof(MenuMapEntry, menu), 0, 1},
    {nullptr, kFieldText, offsetof(MenuMapEntry, panel), 0, 1},
    {nullptr, kFieldInt, offsetof(MenuMapEntry, action), 0, 1},
    {nullptr, kFieldInt, offsetof(MenuMapEntry, userValue), 0, 1},
    {nullptr, kFieldHex, offsetof(MenuMapEntry, conditionFlags), 0, 1},
    kEnd,
};
constexpr FieldDescriptor kMenuMapTextFields[] = {
    {nullptr, kFieldText, offsetof(MenuMapEntry, name), 0, 1},
    kEnd,
};

constexpr FieldDescriptor kTipOfDayFields[] = {
    {nullptr, kFieldText, offsetof(TipRecord, text), 0, 1},
    {nullptr, kFieldText, offsetof(TipRecord, title), 0, 1},
    {nullptr, kFieldInt, offsetof(TipRecord, values), 0, 4},
    {nullptr, kFieldInt, offsetof(TipRecord, department), 0, 1},
    {nullptr, kFieldInt, offsetof(TipRecord, subTab), 0, 1},
    kEnd,
};

constexpr FieldDescriptor kRegionTextFields[] = {
    {nullptr, kFieldText, offsetof(RegionTextEntry, texts), 0, 3},
    kEnd,
};
constexpr FieldDescriptor kRegionItemFields[] = {
    {nullptr, kFieldUShort, offsetof(RegionItemPair, item), 0, 1},
    kEnd,
};
constexpr FieldDescriptor kRegionProductsFields[] = {
    {nullptr, kFieldFloat, offsetof(ProductRecord, regionProducts), 0, 3},
    kEnd,
};
// One float: a social value or a religion share.
constexpr FieldDescriptor kOneFloatFields[] = {
    {nullptr, kFieldFloat, 0, 0, 1},
    kEnd,
};
constexpr FieldDescriptor kOneTextFields[] = {
    {nullptr, kFieldText, 0, 0, 1},
    kEnd,
};
constexpr FieldDescriptor kRegionScenFields[] = {
    {nullptr, kFieldHex, offsetof(Region, scenarioFlags), 0, 1},
    {nullptr, kFieldByte, offsetof(Region, playeragenda), 0, 1},
    {nullptr, kFieldByte, offsetof(Region, playeraistance), 0, 1},
    {nullptr, kFieldByte, offsetof(Region, musictrack), 0, 1},
    kEnd,
};

constexpr FieldDescriptor kTutorialTextFields[] = {
    {nullptr, kFieldText, offsetof(TutorialText, title), 0, 1},
    {nullptr, kFieldText, offsetof(TutorialText, body), 0, 1},
    kEnd,
};
// A tutorial step's 14 values (the record is the step's value array).
constexpr FieldDescriptor kTutorialFields[] = {
    {nullptr, kFieldInt, 0, 0, 14},
    kEnd,
};

constexpr FieldDescriptor kCvpRelFields[] = {
    {nullptr, kFieldInt, offsetof(CvpRelRecord, otherId), 0, 1},
    {nullptr, kFieldInt, offsetof(CvpRelRecord, treatyKind), 0, 1},
    {nullptr, kFieldFloat, offsetof(CvpRelRecord, trust), 0, 1},
    {nullptr, kFieldFloat, offsetof(CvpRelRecord, regard), 0, 1},
    {nullptr, kFieldFloat, offsetof(CvpRelRecord, grievance), 0, 1},
    kEnd,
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
    kEnd,
};
constexpr FieldDescriptor kNewsItemsTextFields[] = {
    {nullptr, kFieldText, offsetof(NewsTemplate, subject), 0, 1},
    {nullptr, kFieldText, offsetof(NewsTemplate, statusText), 0, 1},
    {nullptr, kFieldText, offsetof(NewsTemplate, bodies), 0, 3},
    {nullptr, kFieldText, offsetof(NewsTemplate, further), 0, 4},
    kEnd,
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
    kEnd,
};

constexpr FieldDescriptor kHapsFields[] = {
    {"hapname", kFieldText, offsetof(ScreenDef, hapname), 0, 1},
    {"autorefresh", kFieldBit, offsetof(ScreenDef, flags), 0x1, 1},
    {"bpopupmenu", kFieldBit, offsetof(ScreenDef, flags), 0x8, 1},
    {"defaultparhap", kFieldText, offsetof(ScreenDef, defaultparhap), 0, 1},
    {"defaultparob", kFieldText, offsetof(ScreenDef, defaultparob), 0, 1},
    {"buildnotes", kFieldText, offsetof(ScreenDef, buildnotes), 0, 1},
    kEnd,
};

// Widget fields; a mask of 1000 + t ties a field to widgets of type t.
constexpr uint32_t kTextWidget = 1003, kEditWidget = 1017, kPictureWidget = 1006,
                   kListWidget = 1019, kSliderWidget = 1021;
constexpr uint32_t kU = offsetof(WidgetDef, u);
constexpr FieldDescriptor kHapobFields[] = {
    {"obName", kFieldText, offsetof(WidgetDef, obName), 0, 1},
    {"obSysuse", kFieldShort, offsetof(WidgetDef, obSysuse), 0, 1},
    {"obFlags", kFieldHex, offsetof(WidgetDef, obFlags), 0, 1},
    {"obState", kFieldHex, offsetof(WidgetDef, obState), 0, 1},
    {"obStyle", kFieldInt, offsetof(WidgetDef, obStyle), 0, 1},
    {"obUdef", kFieldInt, offsetof(WidgetDef, obUdef), 0, 1},
    {"obUdefxc", kFieldByte, offsetof(WidgetDef, obUdefxc), 0, 4},
    {"obAction", kFieldInt, offsetof(WidgetDef, obAction), 0, 1},
    {"obData", kFieldInt, offsetof(WidgetDef, obData), 0, 1},
    {"obDatafmt", kFieldInt, offsetof(WidgetDef, obDatafmt), 0, 1},
    {"ToolTip", kFieldText, offsetof(WidgetDef, toolTip), 0, 1},
    {"ToolTipSel", kFieldText, offsetof(WidgetDef, toolTipSel), 0, 1},
    {"ToolTipGrid", kFieldText, offsetof(WidgetDef, toolTipGrid), 0, 1},
    {"obRect", kFieldInt, offsetof(WidgetDef, obRect), 0, 4},
    {"obSyspar", kFieldShort, offsetof(WidgetDef, obSyspar), 0, 1},
    {"hapname", kFieldText, offsetof(WidgetDef, hapname), 0, 1},
    {"obUdefxp", kFieldText, offsetof(WidgetDef, obUdefxp), 0, 1},
    {"teText", kFieldText, kU + 0, kTextWidget, 1},
    {"teTextSel", kFieldText, kU + 4, kTextWidget, 1},
    {"teTmplt", kFieldText, kU + 8, kTextWidget, 1},
    {"teLen", kFieldInt, kU + 12, kTextWidget, 1},
    {"teJust", kFieldInt, kU + 16, kTextWidget, 1},
    {"teEditFlags", kFieldHex, kU + 20, kEditWidget, 1},
    {"bitmapstyles", kFieldInt, kU + 0, kPictureWidget, 2},
    {"currframe", kFieldInt, kU + 8, kPictureWidget, 1},
    {"botredrange", kFieldFloat, kU + 0, kSliderWidget, 1},
    {"topredrange", kFieldFloat, kU + 4, kSliderWidget, 1},
    {"numstops", kFieldFloat, kU + 8, kSliderWidget, 1},
    {"tabsize", kFieldFloat, kU + 12, kSliderWidget, 1},
    {"expnum", kFieldFloat, kU + 16, kSliderWidget, 1},
    {"imax", kFieldInt, kU + 20, kSliderWidget, 1},
    {"defaultstyle", kFieldInt, kU + 0, kListWidget, 1},
    {"headerhap", kFieldText, kU + 4, kListWidget, 1},
    kEnd,
};

constexpr FieldDescriptor kObStylesFields[] = {
    {nullptr, kFieldByte, offsetof(StyleRecord, kind), 0, 1},
    {nullptr, kFieldByte, offsetof(StyleRecord, edgeWidth), 0, 3},
    {nullptr, kFieldHex, offsetof(StyleRecord, fillColour), 0, 3},
    {nullptr, kFieldHex, offsetof(StyleRecord, edgeColour), 0, 3},
    {nullptr, kFieldHex, offsetof(StyleRecord, textColour), 0, 2},
    {nullptr, kFieldHex, offsetof(StyleRecord, extraColour), 0, 1},
    {nullptr, kFieldInt, offsetof(StyleRecord, fontIndex), 0, 1},
    kEnd,
};

constexpr FieldDescriptor kBitmapsFields[] = {
    {nullptr, kFieldByte, offsetof(BitmapRecord, sheet), 0, 1},
    {nullptr, kFieldUShort, offsetof(BitmapRecord, frameCount), 0, 1},
    {nullptr, kFieldUShort, offsetof(BitmapRecord, columns), 0, 1},
    {nullptr, kFieldUShort, offsetof(BitmapRecord, thirdValue), 0, 1},
    {nullptr, kFieldInt, offsetof(BitmapRecord, offRect), 0, 4},
    {nullptr, kFieldInt, offsetof(BitmapRecord, onRect), 0, 4},
    {nullptr, kFieldInt, offsetof(BitmapRecord, hoverRect), 0, 4},
    kEnd,
};

constexpr FieldDescriptor kFontsFields[] = {
    {"fontimage", kFieldText, offsetof(FontRecord, fontimage), 0, 1},
    {"fontname", kFieldText, offsetof(FontRecord, fontname), 0, 1},
    {"fontheight", kFieldInt, offsetof(FontRecord, fontheight), 0, 1},
    {"fontflags", kFieldHex, offsetof(FontRecord, fontflags), 0, 1},
    {"fonttexwidth", kFieldInt, offsetof(FontRecord, fonttexwidth), 0, 1},
    {"fonttexheight", kFieldInt, offsetof(FontRecord, fonttexheight), 0, 1},
    {"fonttexscale", kFieldFloat, offsetof(FontRecord, fonttexscale), 0, 1},
    {"fonttexoffsetx", kFieldFloat, offsetof(FontRecord, fonttexoffsetx), 0, 1},
    {"fonttexoffsety", kFieldFloat, offsetof(FontRecord, fonttexoffsety), 0, 1},
    kEnd,
};

// One glyph row: x, y, width, height.
constexpr FieldDescriptor kFontWidthFields[] = {
    {nullptr, kFieldFloat, 0, 0, 4},
    kEnd,
};

// After the key code and the two modifier columns.
constexpr FieldDescriptor kHotkeysFields[] = {
    {nullptr, kFieldInt, offsetof(HotkeyRecord, action), 0, 1},
    {nullptr, kFieldInt, offsetof(HotkeyRecord, value), 0, 1},
    {nullptr, kFieldText, offsetof(HotkeyRecord, text), 0, 1},
    {nullptr, kFieldInt, offsetof(HotkeyRecord, extra), 0, 2},
    kEnd,
};

constexpr FieldDescriptor kHotkeysTextFields[] = {
    {nullptr, kFieldText, offsetof(HotkeyText, texts), 0, 3},
    kEnd,
};

constexpr FieldDescriptor kMapFields[] = {
    {"mapfile", kFieldText, offsetof(FileNameScratch, file), 0, 1},
    kEnd,
};

constexpr FieldDescriptor kSavFields[] = {
    {"savfile", kFieldText, offsetof(FileNameScratch, file), 0, 1},
    kEnd,
};

// A pair of texts: GUITRANS {from, to}, FILETEXT.
constexpr FieldDescriptor kTextPairFields[] = {
    {nullptr, kFieldText, offsetof(TextPair, first), 0, 1},
    {nullptr, kFieldText, offsetof(TextPair, second), 0, 1},
    kEnd,
};

constexpr FieldDescriptor kSpottingFields[] = {
    {nullptr, kFieldFloat, offsetof(SpottingRecord, spotRange), 0, 1},
    {nullptr, kFieldInt, offsetof(SpottingRecord, spotStrength), 0, 1},
    kEnd,
};

constexpr FieldDescriptor kBuildSequenceFields[] = {
    {nullptr, kFieldHex, 0, 0, 16},
    kEnd,
};

constexpr FieldDescriptor kWeightingFields[] = {
    {nullptr, kFieldFloat, 0, 0, 30},
    kEnd,
};

constexpr FieldDescriptor kAiResponseFields[] = {
    {nullptr, kFieldInt, 0, 0, 24},
    kEnd,
};

constexpr int fieldsIn(const FieldDescriptor* f, int n) { return n - 1; }
static_assert(fieldsIn(kUnitsFields, std::size(kUnitsFields)) == 107);
static_assert(fieldsIn(kLocalizeFields, std::size(kLocalizeFields)) == kLocalizeKeyCount);
static_assert(fieldsIn(kOptionsFields, std::size(kOptionsFields)) == 165);
static_assert(fieldsIn(kCvpFields, std::size(kCvpFields)) == 58);
static_assert(fieldsIn(kHapsFields, std::size(kHapsFields)) == 6);
static_assert(fieldsIn(kHapobFields, std::size(kHapobFields)) == 33);
static_assert(fieldsIn(kFontsFields, std::size(kFontsFields)) == 9);

} // namespace

const SectionSchema DataSchema[kSectionCount] = {
    {"END", kNoFields},
    {"", kNoFields},
    {"UNITS", kUnitsFields},
    {"TERRAIN", kTerrainFields},
    {"", kNoFields},
    {"LOCALIZE", kLocalizeFields},
    {"GMC", kGmcFields},
    {"OOB", kOobFields},
    {"OOF", kOofFields},
    {"CVP", kCvpFields},
    {"HAPS", kHapsFields},
    {"HAPOB", kHapobFields},
    {"OBSTYLES", kObStylesFields},
    {"BITMAPS", kBitmapsFields},
    {"FONTS", kFontsFields},
    {"FONTWIDTH", kFontWidthFields},
    {"PICNUMS", kPicNumsFields},
    {"GROUPING", kGroupRowFields},
    {"REGIONINCL", kGroupRowFields},
    {"HOTKEYS", kHotkeysFields},
    {"MAP", kMapFields},
    {"RAWPROD", kRawProdFields},
    {"CONTINENTS", kContinentsFields},
    {"WMDATA", kWmDataFields},
    {"WMPRODDATA", kWmProdDataFields},
    {"ORDERS", kOrdersFields},
    {"ORDERSTEXT", kOrdersTextFields},
    {"CABPRIORITIES", kCabPrioritiesFields},
    {"CABPRIORITIESTEXT", kCabPrioritiesTextFields},
    {"CABCONCERNS", kCabConcernsFields},
    {"RTREATIES", kRTreatiesFields},
    {"RTREATIESTEXT", kRTreatiesTextFields},
    {"WTREATIES", kWTreatiesFields},
    {"WTREATIESTEXT", kWTreatiesTextFields},
    {"WMVOTES", kNoFields},
    {"WMVOTESTEXT", kWmVotesTextFields},
    {"PEOPLE", kPeopleFields},
    {"TRAINING", kTrainingFields},
    {"TRAININGTEXT", kTrainingTextFields},
    {"TTR", kTtrFields},
    {"TTRTEXT", kTtrTextFields},
    {"BUILDSEQUENCE", kBuildSequenceFields},
    {"UNITWEIGHTING", kWeightingFields},
    {"MISSILEWEIGHTING", kWeightingFields},
    {"AIREQRESPONSE", kAiResponseFields},
    {"NEWSITEMS", kNewsItemsFields},
    {"NEWSITEMSTEXT", kNewsItemsTextFields},
    {"SAV", kSavFields},
    {"MENUMAP", kMenuMapFields},
    {"MENUMAPTEXT", kMenuMapTextFields},
    {"TIPOFDAY", kTipOfDayFields},
    {"OPTIONS", kOptionsFields},
    {"REGIONTEXT", kRegionTextFields},
    {"REGIONTECHS", kRegionItemFields},
    {"REGIONUNITDESIGNS", kRegionItemFields},
    {"REGIONPRODUCTS", kRegionProductsFields},
    {"REGIONSOCIALS", kOneFloatFields},
    {"REGIONRELIGIONS", kOneFloatFields},
    {"SPOTTING", kSpottingFields},
    {"TECHEFFECTSTEXT", kOneTextFields},
    {"TERRAINTEXT", kTerrainTextFields},
    {"HOTKEYSTEXT", kHotkeysTextFields},
    {"TUTORIALTEXT", kTutorialTextFields},
    {"GUITRANS", kTextPairFields},
    {"UNITSTEXT", kUnitsTextFields},
    {"REGIONSCEN", kRegionScenFields},
    {"CVPREL", kCvpRelFields},
    {"TUTORIAL", kTutorialFields},
    {"FILETEXT", kTextPairFields},
    {"SEVENTS", kSEventsFields},
    {"", kNoFields},
};

uint32_t fieldWidth(uint32_t type)
{
    switch (type) {
    case kFieldInt:
    case kFieldHex:
    case kFieldFloat:
    case kFieldText:
    case kFieldBit:
        return 4;
    case kFieldByte:
        return 1;
    case kFieldShort:
    case kFieldUShort:
        return 2;
    default:
        return 0;
    }
}

int findSectionKeyword(const char* keyword)
{
    if (keyword == nullptr || keyword[0] == '\0')
        return -1;
    for (int i = 0; i < kSectionCount; ++i)
        if (std::strcmp(DataSchema[i].keyword, keyword) == 0)
            return i;
    return -1;
}

bool isKeyedSection(int section)
{
    if (section < 0 || section >= kSectionCount)
        return false;
    return DataSchema[section].fields[0].name != nullptr;
}

int sectionFieldCount(int section)
{
    if (section < 0 || section >= kSectionCount)
        return 0;
    const FieldDescriptor* f = DataSchema[section].fields;
    int n = 0;
    while (n < kMaxSectionFields && f[n].type != kFieldEnd)
        ++n;
    return n;
}

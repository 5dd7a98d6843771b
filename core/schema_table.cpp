// The schema table: every text-database section with its field descriptors, and its lookups.
#include "core/schema.h"

#include <cstring>

namespace {

constexpr FieldDescriptor kNoFields[] = {{nullptr, kFieldEnd, 0, 0, 0}};

} // namespace

const SectionSchema DataSchema[kSectionCount] = {
    {"END", kNoFields},
    {"", kNoFields},
    {"UNITS", kNoFields},
    {"TERRAIN", kNoFields},
    {"", kNoFields},
    {"LOCALIZE", kNoFields},
    {"GMC", kNoFields},
    {"OOB", kNoFields},
    {"OOF", kNoFields},
    {"CVP", kNoFields},
    {"HAPS", kNoFields},
    {"HAPOB", kNoFields},
    {"OBSTYLES", kNoFields},
    {"BITMAPS", kNoFields},
    {"FONTS", kNoFields},
    {"FONTWIDTH", kNoFields},
    {"PICNUMS", kNoFields},
    {"GROUPING", kNoFields},
    {"REGIONINCL", kNoFields},
    {"HOTKEYS", kNoFields},
    {"MAP", kNoFields},
    {"RAWPROD", kNoFields},
    {"CONTINENTS", kNoFields},
    {"WMDATA", kNoFields},
    {"WMPRODDATA", kNoFields},
    {"ORDERS", kNoFields},
    {"ORDERSTEXT", kNoFields},
    {"CABPRIORITIES", kNoFields},
    {"CABPRIORITIESTEXT", kNoFields},
    {"CABCONCERNS", kNoFields},
    {"RTREATIES", kNoFields},
    {"RTREATIESTEXT", kNoFields},
    {"WTREATIES", kNoFields},
    {"WTREATIESTEXT", kNoFields},
    {"WMVOTES", kNoFields},
    {"WMVOTESTEXT", kNoFields},
    {"PEOPLE", kNoFields},
    {"TRAINING", kNoFields},
    {"TRAININGTEXT", kNoFields},
    {"TTR", kNoFields},
    {"TTRTEXT", kNoFields},
    {"BUILDSEQUENCE", kNoFields},
    {"UNITWEIGHTING", kNoFields},
    {"MISSILEWEIGHTING", kNoFields},
    {"AIREQRESPONSE", kNoFields},
    {"NEWSITEMS", kNoFields},
    {"NEWSITEMSTEXT", kNoFields},
    {"SAV", kNoFields},
    {"MENUMAP", kNoFields},
    {"MENUMAPTEXT", kNoFields},
    {"TIPOFDAY", kNoFields},
    {"OPTIONS", kNoFields},
    {"REGIONTEXT", kNoFields},
    {"REGIONTECHS", kNoFields},
    {"REGIONUNITDESIGNS", kNoFields},
    {"REGIONPRODUCTS", kNoFields},
    {"REGIONSOCIALS", kNoFields},
    {"REGIONRELIGIONS", kNoFields},
    {"SPOTTING", kNoFields},
    {"TECHEFFECTSTEXT", kNoFields},
    {"TERRAINTEXT", kNoFields},
    {"HOTKEYSTEXT", kNoFields},
    {"TUTORIALTEXT", kNoFields},
    {"GUITRANS", kNoFields},
    {"UNITSTEXT", kNoFields},
    {"REGIONSCEN", kNoFields},
    {"CVPREL", kNoFields},
    {"TUTORIAL", kNoFields},
    {"FILETEXT", kNoFields},
    {"SEVENTS", kNoFields},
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

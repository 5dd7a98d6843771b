// A small world for the military tests: a map written as text (one character per hex: '.'
// plains, 'f' forest, '#' mountains no unit enters, '~' sea), regions 1 (local, a person),
// 2 (a person) and 3 (a computer player), and a few unit types.
#pragma once
#include <string>
#include <vector>

#include "world/hex_path_record.h"
#include "core/record_text.h"
#include "military/hex_path.h"
#include "military/hex_units.h"
#include "military/unit_schedule.h"
#include "military/unit_types.h"
#include "tests/command_fixture.h"

// Unit type numbers of the fixture.
enum : int16_t {
    kRifles = 1,      // land, movement class 0, speed 100
    kCruiser = 2,     // sea, movement class 10, class group 2 (carrier kind 2: ports)
    kFighter = 3,     // air, movement class 12, class group 1 (carrier kind 1: airfields)
    kAirbase = 4,     // a facility: an airfield base
    kRocket = 5,      // a missile (stock) type
    kRoadType = kUnitTypeRoad,
};

struct MilitaryWorld : CommandWorld {
    explicit MilitaryWorld(const std::vector<std::string>& rows, bool wrap = false)
    {
        World& w = *world;
        const int height = int(rows.size()), width = int(rows[0].size());
        w.header.width = width;   // the command world's regions stay
        w.header.height = height;
        w.header.hexCount = width * height;
        w.hexes.assign(size_t(width) * size_t(height), Hex{});
        w.header.flags = wrap ? kMapWrapsEastWest : 0;
        w.header.mapScale = 10;
        w.header.mapScaleRoot = 1.0f;
        w.state.highestRegionIndex = 3;
        w.terrainTypes.assign(4, TerrainType{});
        // plains, forest, mountains, sea: land cost, sea cost (class 10), air cost (class 12).
        const int land[4] = {10, 20, 0, 0}, sea[4] = {0, 0, 0, 10};
        for (int t = 0; t < 4; ++t) {
            w.terrainTypes[size_t(t)].moveCost[0] = land[t];
            w.terrainTypes[size_t(t)].moveCost[kMoveClassSea] = sea[t];
            w.terrainTypes[size_t(t)].moveCost[kMoveClassAir] = 10;
        }
        w.terrainTypes[3].terrainFlags = kTerrainWater;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const char c = rows[size_t(y)][size_t(x)];
                w.hexes[size_t(y * width + x)].terrain = uint8_t(c == 'f' ? 1 : c == '#' ? 2 : c == '~' ? 3 : 0);
                w.hexes[size_t(y * width + x)].owner = 1;
            }
        w.unitTypes.assign(kUnitTypeSlots, UnitType{});
        auto type = [&](int n, const char* name, uint8_t moveClass, uint8_t subclass, uint16_t speed) -> UnitType& {
            UnitType& t = w.unitTypes[size_t(n)];
            t.name = newRecordText(name);
            t.classByte = moveClass;
            t.col7 = subclass;
            t.col13 = 10;        // full count
            t.col19 = speed;
            t.col35[0] = 5;      // an attack value on ground targets
            return t;
        };
        type(kRifles, "Rifles", 0, 0, 100).col14 = 3;   // manpower per item
        type(kCruiser, "Cruiser", kMoveClassSea, 2, 300);
        type(kFighter, "Fighter", kMoveClassAir, 1, 900);
        UnitType& base = type(kAirbase, "Airbase", 0, 0, 0);
        base.flags = kTypeFacility | kTypeAirfield;
        base.flags2 = kType2Base;
        base.col10 = 20;   // deck capacity
        type(kRocket, "Rocket", kMoveClassRocket, 0, 2000).flags = kTypeMissile;
        type(kRoadType, "Road", 0, 0, 0).col93to102[2] = 5;   // a road makes a hex cost 5
        for (int n : {int(kRifles), int(kCruiser), int(kFighter), int(kAirbase), int(kRocket), int(kRoadType)})
            finishUnitTypeRecord(w.unitTypes[size_t(n)]);
        prepareHexSearch(w, hexSearchContext());
    }

    // A unit of the type for the region at (x, y), stored, listed and linked into its hex.
    CUnitList& placeUnit(uint32_t id, uint8_t owner, int16_t type, int x, int y, float items = 10.0f)
    {
        CUnitList& u = addUnit(id, owner, type);
        const UnitType& t = world->unitTypes[size_t(type)];
        u.position = packHex(x, y);
        u.itemCount = items;
        u.fullCount = items;
        u.unitClass = typeClassGroup(t);
        u.carrierKind = typeCarrierKind(t);
        u.category = t.unitCategory;
        if (t.flags & kTypeFacility) {
            u.stateFlags |= kUnitPlaced;
            u.kind = kUnitKindStructure;
        }
        if (x || y)
            linkUnitIntoHex(*world, u);
        return u;
    }

    Hex& hex(int x, int y) { return *world->hexAt(x, y); }
};

// A small world for the computer-player tests: a 12 x 8 map owned by region 1 (a
// computer player) and region 2, one unit type per class, and helpers for units, notices
// and the commands the computer player queues.
#pragma once
#include <cstring>
#include <memory>
#include <vector>

#include "ai/ai_notices.h"
#include "ai/ai_state.h"
#include "ai/ai_tables.h"
#include "tests/test_world.h"
#include "world/commands.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/unit_types.h"
#include "world/world.h"
#include "platform/floatmode.h"

struct AiWorld {
    std::unique_ptr<World> world = std::make_unique<World>();

    AiWorld() {
        plat::forceFloatMode();
        World& w = *world;
        giveEmptyMap(w, 12, 8);
        for (int id = 1; id <= 2; ++id) w.obtainRegion(id);
        w.rebuildRegionIndex();
        region(0).status = kRegionWorld;
        region(1).status = kRegionComputer;
        region(2).status = kRegionComputer;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x) {
                w.hexAt(x, y)->owner = uint8_t(x < 6 ? 1 : 2);
                w.hexAt(x, y)->secondRegion = uint8_t(x < 6 ? 1 : 2);
            }
        for (int r = 1; r <= 2; ++r)
            for (int i = 0; i < 3; ++i) region(r).immediate.responseLevels[i] = 100;
        w.state.localRegion = 2;
        w.state.commandLead = 25;
        w.state.minuteCounter = 1001;   // not a multiple of 4: dispatch starts at slot 0
        w.header.mapScaleF = 1.0f;
        // Types 1..4: unit classes 0..3, category 5, one item of everything.
        w.unitTypes.assign(8, UnitType{});
        for (int t = 1; t <= 4; ++t) {
            UnitType& type = w.unitTypes[size_t(t)];
            type.name = 1;
            type.extra9 = uint8_t(t - 1);
            type.unitCategory = 5;
            type.col31 = 1000.0f;   // response value
            for (uint16_t& a : type.col35) a = 10;
        }
        std::memset(gAiResponse, 0, sizeof gAiResponse);
        releaseAiState();
    }
    ~AiWorld() {
        clearCommandQueue(*world);
        releaseAiState();
        std::memset(gAiResponse, 0, sizeof gAiResponse);
    }

    Region& region(int index) { return *world->region(index); }

    // A ready unit of the region at (x, y): full, rested, supplied.
    CUnitList& addUnit(uint32_t id, uint8_t owner, int x, int y, int type = 1) {
        auto unit = std::make_unique<CUnitList>();
        unit->id = id;
        unit->owner = owner;
        unit->unitType = int16_t(type);
        unit->unitClass = uint8_t(type - 1);
        unit->position = packHex(x, y);
        unit->itemCount = 10.0f;
        unit->fullCount = 10.0f;
        unit->condition = 1.0f;
        CUnitList* stored = world->storeUnit(std::move(unit));
        CLListItem::addsorted(world->units, stored);
        return *stored;
    }

    // A response row: slots of {flags, class, category}.
    static void responseRow(int kind, std::initializer_list<std::array<int, 3>> slots) {
        int i = 0;
        for (const auto& s : slots) {
            gAiResponse[kind].values[3 * i] = s[0];
            gAiResponse[kind].values[3 * i + 1] = s[1];
            gAiResponse[kind].values[3 * i + 2] = s[2];
            ++i;
        }
        for (; i < 8; ++i) gAiResponse[kind].values[3 * i + 1] = -1;
    }

    static RegionNoticeData notice(int kind, int value, int wanted, int x, int y, uint32_t minute = 1000) {
        RegionNoticeData n{};
        n.minute = minute;
        n.packedHex = packHex(x, y);
        n.kind = int16_t(kind);
        n.value = int16_t(value);
        n.wanted = int16_t(wanted);
        return n;
    }

    // The queued commands of a type, in queue order.
    std::vector<GameCommand> queued(uint32_t type) const {
        std::vector<GameCommand> found;
        for (CLListItem* item = world->commandQueue.first; item; item = item->next) {
            const GameCommand& cmd = static_cast<CCmdQueList*>(item)->command;
            if (cmd.type == type) found.push_back(cmd);
        }
        return found;
    }

    // The held notices of a region, head first.
    std::vector<RegionNoticeData> held(int region) const {
        std::vector<RegionNoticeData> found;
        for (const RegionNotice* n = aiRegionState(region).held; n; n = n->next) found.push_back(n->data);
        return found;
    }
};

// A small world for the command tests: a 10 x 6 map, regions 1 (local, a person), 2 (a
// person elsewhere) and 3 (a computer player), the network seam reset.
#pragma once
#include <cstring>
#include <memory>
#include <vector>

#include "tests/test_world.h"
#include "world/commands.h"
#include "world/unit_record.h"
#include "world/world.h"
#include "world/region.h"
#include "net/net_stage.h"
#include "platform/floatmode.h"
#include "screens/game_app.h"

// Builds a game world for command tests and catches what goes out to the network. The constructor
// fills the world, points the global network stage at `sent` and marks the application as running
// a game; the destructor undoes the global part. Since the stage and the application mode are
// shared by the whole process, two of these must not be alive at once.
struct CommandWorld {
    std::unique_ptr<World> world = std::make_unique<World>();
    std::vector<std::vector<uint8_t>> sent;   // messages given to the network

    CommandWorld() {
        plat::forceFloatMode();
        World& w = *world;
        giveEmptyMap(w, 10, 6);
        for (int id = 1; id <= 3; ++id) w.obtainRegion(id);
        w.rebuildRegionIndex();
        region(1).status = kRegionHuman;
        region(2).status = kRegionHuman;
        region(3).status = kRegionComputer;
        // Region and slot numbers match in both directions: region 3 names slot 3, and slot 3
        // names region 3.
        for (int r = 1; r <= 3; ++r) region(r).playerSlot = uint32_t(r);
        w.playerSlots[1] = PlayerSlot{.state = kSlotPerson, .region = 1};
        w.playerSlots[2] = PlayerSlot{.state = kSlotPerson, .region = 2};
        w.playerSlots[3] = PlayerSlot{.state = kSlotComputer, .region = 3};
        w.state.localRegion = 1;
        w.state.commandLead = 25;
        // Valid types are 0 to 3, so a test that needs type 4 must enlarge this table first.
        w.unitTypes.assign(4, UnitType{});
        gNetStage.reset();
        // The callback holds `this`, so the fixture must not be moved or copied while it is
        // installed.
        gNetStage.setTransport([this](const uint8_t* message, uint32_t size, uint32_t, bool, const uint8_t* payload,
                                      uint32_t length) {
            std::vector<uint8_t> bytes(message, message + size);
            // A 32-byte message with a 100-byte payload becomes one entry of 132 bytes.
            if (payload) bytes.insert(bytes.end(), payload, payload + length);
            sent.push_back(std::move(bytes));
        });
        gGameApp.mode = kAppGameRunning;
    }
    ~CommandWorld() {
        clearCommandQueue(*world);
        gNetStage.reset();
        gGameApp.mode = kAppMenus;
    }

    Region& region(int index) { return *world->region(index); }

    void networked(bool host) {
        world->networkSession = true;
        gNetStage.sessionActive = true;
        gNetStage.isHost = host;
    }

    CUnitList& addUnit(uint32_t id, uint8_t owner, int16_t type = 1) {
        auto unit = std::make_unique<CUnitList>();
        unit->id = id;
        unit->owner = owner;
        unit->unitType = type;
        CUnitList* stored = world->storeUnit(std::move(unit));
        // The fields are set before this sorted insert, which can place the unit only by what it
        // already holds.
        CLListItem::addsorted(world->units, stored);
        return *stored;
    }

    static GameCommand command(uint32_t type, uint8_t region, uint32_t a0 = 0, uint32_t a1 = 0, uint32_t a2 = 0,
                               uint32_t position = 0) {
        GameCommand cmd{};
        cmd.kind = kGameCommandKind;
        cmd.length = kGameCommandSize;
        cmd.type = type;
        cmd.region = region;
        cmd.a0 = a0;
        cmd.a1 = a1;
        cmd.a2 = a2;
        cmd.position = position;
        return cmd;
    }
};

template <class T>
void putAt(void* record, size_t offset, T value) {
    // The width written is that of T: a plain 1 overwrites four bytes, uint8_t(1) just one.
    // Copying bytes also allows unaligned offsets.
    std::memcpy(static_cast<uint8_t*>(record) + offset, &value, sizeof(T));
}
template <class T>
T getAt(const void* record, size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof(T));
    return value;
}

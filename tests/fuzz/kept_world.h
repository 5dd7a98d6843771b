// A world made once and put back as it was after every input. Making a world takes
// milliseconds (the type tables, the region index, the schedule tables); what a command or a
// message can change is far smaller: the regions with their policy blocks, the hexes, the
// units, the loans, the lists, the offers, the unit types' known-by sets, the world market,
// the effects, the slots, the set-up and the world state. `restore` copies those back from
// the copies taken when the world was kept, or makes them again (units, loans, lists), so
// that each input starts from the same world as if it had been made for it. It then compares
// the whole world (its state hash and its saved image) with the kept one, after every 4096th
// input, or after every input with FUZZ_CHECK_RESTORE=1 (slow), and stops the run when they
// differ: a change it misses is reported instead of passing from one input to the next.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/record_text.h"
#include "world/hex_path_record.h"
#include "world/commands.h"
#include "world/game_setup.h"
#include "world/loans.h"
#include "world/region.h"
#include "world/saved_game.h"
#include "world/state_hash.h"
#include "world/unit_record.h"
#include "world/unit_schedule_tables.h"
#include "world/unit_types.h"
#include "world/world.h"
#include "world/world_market.h"

namespace fuzz {

class KeptWorld {
public:
    // Takes the copies of the world as it stands. Its units must stand alone (no route,
    // carrier, base, hex list or schedule entry): they are made again from their fields.
    explicit KeptWorld(World& world) : world_(world)
    {
        header_ = world.header;
        state_ = world.state;
        setup_ = world.setup;
        sessionOptions_ = world.sessionOptions;
        gameName_ = world.gameName;
        hexes_ = world.hexes;
        sensorMap_ = world.sensorMap;
        for (int slot = 0; slot < world.regionSlotCount(); ++slot)
            if (Region* region = world.regionInSlot(slot))
                regions_.emplace_back(region, std::make_unique<Region>(*region));
        for (CLListItem* item = world.units.first; item; item = item->next) {
            const CUnitList& unit = *static_cast<const CUnitList*>(item);
            if (unit.path || unit.path2 || unit.carrier || unit.base || unit.nextCarried || unit.nextInHex ||
                unit.scheduleEntry || unit.combatCache || unit.inHexList || unit.name) {
                std::fprintf(stderr, "fuzz: a kept world's unit %08X does not stand alone\n", unit.id);
                std::abort();
            }
            units_.push_back(static_cast<const CUnitFields&>(unit));
        }
        for (CLListItem* item = world.loans.first; item; item = item->next)
            loans_.push_back(static_cast<const LoanFields&>(*static_cast<const CLoans*>(item)));
        unitTypes_ = world.unitTypes;
        technologies_ = world.technologies;
        if (world.worldMarket())
            std::memcpy(market_, world.worldMarket(), sizeof market_);
        effects_ = std::make_unique<Effects>();
        std::memcpy(effects_->effects, world.effects, sizeof world.effects);
        std::memcpy(effects_->technologyFlags, world.technologyFlags, sizeof world.technologyFlags);
        std::memcpy(effects_->researchFactor, world.researchFactor, sizeof world.researchFactor);
        std::memcpy(playerSlots_, world.playerSlots, sizeof playerSlots_);
        std::memcpy(sentOffers_, world.sentOffers, sizeof sentOffers_);
        sentOfferNext_ = world.sentOfferNext;
        offerLoanCounter_ = world.offerLoanCounter;
        hash_ = worldStateHash(world);
        if (failed(saveGame(world, image_))) {
            std::fprintf(stderr, "fuzz: the kept world does not save\n");
            std::abort();
        }
    }

    World& world() { return world_; }

    // Puts the world back as it was kept, and now and then checks that it is.
    void restore()
    {
        putBack();
        static const bool everyInput = std::getenv("FUZZ_CHECK_RESTORE") != nullptr;
        if ((everyInput || ++restores_ % 4096 == 0) && !matchesKept()) {
            std::fprintf(stderr, "fuzz: the world was not put back whole after an input%s\n",
                         everyInput ? "" : " (FUZZ_CHECK_RESTORE=1 finds which)");
            std::abort();
        }
    }

    // Whether the world's state hash and saved image are those of the kept world (the image
    // without the writer's clock stamp, head bytes 24 to 43).
    bool matchesKept()
    {
        if (worldStateHash(world_) != hash_)
            return false;
        std::vector<uint8_t> image;
        if (failed(saveGame(world_, image)) || image.size() != image_.size() || image.size() < kStampTo)
            return false;
        std::memcpy(image.data() + kStampFrom, image_.data() + kStampFrom, kStampTo - kStampFrom);
        return image == image_;
    }

private:
    void putBack()
    {
        World& w = world_;
        clearCommandQueue(w);
        clearList(w.sysCommandQueue);
        for (CLListHead& list : w.newsLists)
            clearList(list);
        for (CLListHead& list : w.researchLists)
            clearList(list);
        for (CLListHead& list : w.plainLists)
            clearList(list);
        clearList(w.scenarioEvents);
        clearList(w.loans);
        for (const LoanFields& fields : loans_) {
            auto* loan = new CLoans();
            static_cast<LoanFields&>(*loan) = fields;
            CLListItem::addtail(w.loans, loan);
        }
        restoreUnits();
        for (size_t i = 0; i < w.hexes.size(); ++i)
            if (i >= hexes_.size() || w.hexes[i].text != hexes_[i].text)
                freeRecordText(w.hexes[i].text);
        w.hexes = hexes_;
        w.sensorMap = sensorMap_;
        w.hexOccupancy.valid = false;
        w.supplyLevelsChanged();
        for (auto& [region, kept] : regions_) {
            for (TextHandle Region::*text : {&Region::regionname, &Region::worldavail, &Region::armsavail})
                if (region->*text != kept.get()->*text)
                    freeRecordText(region->*text);
            *region = *kept;
        }
        for (size_t i = 0; i < w.unitTypes.size(); ++i)
            if (i >= unitTypes_.size() || w.unitTypes[i].name != unitTypes_[i].name)
                freeRecordText(w.unitTypes[i].name);
        w.unitTypes = unitTypes_;
        w.technologies = technologies_;
        if (w.worldMarket())
            std::memcpy(w.worldMarket(), market_, sizeof market_);
        std::memcpy(w.effects, effects_->effects, sizeof w.effects);
        std::memcpy(w.technologyFlags, effects_->technologyFlags, sizeof w.technologyFlags);
        std::memcpy(w.researchFactor, effects_->researchFactor, sizeof w.researchFactor);
        std::memcpy(w.playerSlots, playerSlots_, sizeof playerSlots_);
        for (World::PeerQueueShare& share : w.peerQueueShares)
            share = World::PeerQueueShare{};
        std::memcpy(w.sentOffers, sentOffers_, sizeof sentOffers_);
        w.sentOfferNext = sentOfferNext_;
        w.offerLoanCounter = offerLoanCounter_;
        for (TextHandle GameSetup::*text :
             {&GameSetup::inclfile, &GameSetup::playsetfile, &GameSetup::nextupmap, &GameSetup::extraText})
            if (w.setup.*text != setup_.*text)
                freeRecordText(w.setup.*text);
        w.setup = setup_;
        w.sessionOptions = sessionOptions_;
        w.gameName = gameName_;
        w.header = header_;
        w.state = state_;
        w.clearLookupCaches();
        w.clearCursorState();
        w.refreshRequested = false;
    }

    // The units: the kept records given their fields again when the input made or dropped
    // none (most inputs), else every unit freed (with the schedule tables, a walk over
    // every region's arrays) and the kept ones made again. The hexes' unit lists go with
    // the hexes, which are put back after the units.
    void restoreUnits()
    {
        World& w = world_;
        bool same = w.storedUnitCount() == units_.size() && size_t(w.units.count) == units_.size();
        size_t i = 0;
        for (CLListItem* item = w.units.first; item && same; item = item->next, ++i)
            same = static_cast<CUnitList*>(item)->id == units_[i].id;
        if (same) {
            for (CLListItem* item = w.units.first; item; item = item->next) {
                CUnitList& unit = *static_cast<CUnitList*>(item);
                unfileUnit(unit);
                freeHexPath(unit.path);
                freeHexPath(unit.path2);
                freeRecordText(unit.name);
                delete[] unit.combatCache;
            }
            i = 0;
            for (CLListItem* item = w.units.first; item; item = item->next, ++i) {
                CUnitList& unit = *static_cast<CUnitList*>(item);
                const uint32_t handle = unit.handle;
                static_cast<CUnitFields&>(unit) = units_[i];
                unit.handle = handle;
            }
            w.unitsByOwner.valid = false;
            return;
        }
        w.freeUnits();
        for (const CUnitFields& fields : units_) {
            auto unit = std::make_unique<CUnitList>();
            static_cast<CUnitFields&>(*unit) = fields;
            unit->handle = 0;
            CLListItem::addsorted(w.units, w.storeUnit(std::move(unit)));
        }
    }

    static constexpr size_t kStampFrom = 24, kStampTo = 44;
    struct Effects {
        float effects[kMaxRegions][kEffectMultipliers];
        uint32_t technologyFlags[kMaxRegions];
        float researchFactor[kMaxRegions];
    };

    World& world_;
    MapHeader header_{};
    WorldState state_{};
    GameSetup setup_{};
    SessionOptions sessionOptions_{};
    std::string gameName_;
    std::vector<Hex> hexes_;
    std::vector<uint8_t> sensorMap_;
    std::vector<std::pair<Region*, std::unique_ptr<Region>>> regions_;
    std::vector<CUnitFields> units_;
    std::vector<LoanFields> loans_;
    std::vector<UnitType> unitTypes_;
    std::vector<Technology> technologies_;
    uint8_t market_[kWorldMarketSize] = {};
    std::unique_ptr<Effects> effects_;
    PlayerSlot playerSlots_[kPlayerSlotCount] = {};
    SentOffer sentOffers_[kSentOfferSlots] = {};
    uint32_t sentOfferNext_ = 0;
    uint32_t offerLoanCounter_ = 0;
    uint64_t hash_ = 0;
    uint32_t restores_ = 0;
    std::vector<uint8_t> image_;
};

} // namespace fuzz

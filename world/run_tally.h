// Counts of what happened in play since the last reset: unit orders, hex entries,
// engagements, losses, hexes taken, goods produced, and how often each of the simulation's
// further mechanisms acted. Measurements only: they are neither saved nor hashed and steer
// nothing (the headless runner prints them).
#pragma once
#include <atomic>
#include <cstdint>

struct RunTally {
    std::atomic<uint64_t> unitOrders{0};      // whole unit orders run by the simulation
    std::atomic<uint64_t> hexEntries{0};      // units that moved onto another hex
    std::atomic<uint64_t> engagements{0};     // attacks a unit pressed on an enemy unit
    // The engagements again by year of the run (365 days from the turn the run starts at),
    // counted as they are pressed, so that a year's count does not depend on when another
    // thread looks; the last slot takes any beyond it.
    static constexpr int kYears = 4096;
    std::atomic<int32_t> firstTurn{0};
    std::atomic<uint64_t> engagementsInYear[kYears];
    std::atomic<uint64_t> unitsLost{0};       // units removed from play (not facilities)
    std::atomic<uint64_t> hexesTaken{0};      // hexes that changed hands
    std::atomic<double> produced[11];         // goods produced, per product
    std::atomic<double> producedBy[256];      // goods produced, per region
    // The mechanisms: base levels raised, garrisons asked for by the base reviews,
    // facilities the computer players ordered, missiles bought, unit designs the world
    // community offered (by branch: land, air, sea, missiles), satellites launched, loans
    // taken, treaties made, research points the research facilities gave, the upkeep the
    // facilities paid (of it the military facilities'), the most naval build points the
    // regions held together on one day, goods the builders and the forces used, and trade
    // receipts.
    std::atomic<uint64_t> basesRaised{0};
    std::atomic<uint64_t> garrisonsSet{0};
    std::atomic<uint64_t> facilitiesOrdered{0};
    std::atomic<uint64_t> missilesBought{0};
    std::atomic<uint64_t> designsOffered[4];
    std::atomic<uint64_t> satellitesLaunched{0};
    std::atomic<uint64_t> loansTaken{0};
    std::atomic<uint64_t> treatiesMade{0};
    std::atomic<double> facilityResearch{0.0};
    std::atomic<double> facilityUpkeep{0.0};
    std::atomic<double> militaryFacilityUpkeep{0.0};
    std::atomic<uint64_t> navalBuildPoints{0};
    std::atomic<double> goodsUsed{0.0};
    std::atomic<double> tradeReceipts{0.0};
    RunTally() { reset(); }
    void reset(int32_t turn = 0) {
        unitOrders = hexEntries = engagements = unitsLost = hexesTaken = 0;
        firstTurn = turn;
        for (auto& n : engagementsInYear) n = 0;
        for (auto& p : produced) p = 0.0;
        for (auto& p : producedBy) p = 0.0;
        for (auto& d : designsOffered) d = 0;
        basesRaised = garrisonsSet = facilitiesOrdered = missilesBought = satellitesLaunched = 0;
        loansTaken = treatiesMade = navalBuildPoints = 0;
        facilityResearch = facilityUpkeep = militaryFacilityUpkeep = goodsUsed = tradeReceipts = 0.0;
    }
    // An engagement pressed during the turn (the turns the world has completed).
    void addEngagement(int32_t turn) {
        ++engagements;
        const int32_t year = (turn - firstTurn.load(std::memory_order_relaxed)) / 365;
        ++engagementsInYear[year < 0 ? 0 : year >= kYears ? kYears - 1 : year];
    }
    static void add(std::atomic<double>& total, double amount) {
        if (amount > 0.0) total.store(total.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
    }
    void addProduced(int region, int product, double amount) {
        if (product < 0 || product >= 11 || region < 0 || region >= 256 || !(amount > 0.0))
            return;
        produced[product].store(produced[product].load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
        producedBy[region].store(producedBy[region].load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
    }
};

RunTally& runTally();

// Counts of what happened in play since the last reset: unit orders, hex entries,
// engagements, losses, hexes taken and goods produced. Measurements only: they are neither
// saved nor hashed and steer nothing (the headless runner prints them).
#pragma once
#include <atomic>
#include <cstdint>

struct RunTally {
    std::atomic<uint64_t> unitOrders{0};      // whole unit orders run by the simulation
    std::atomic<uint64_t> hexEntries{0};      // units that moved onto another hex
    std::atomic<uint64_t> engagements{0};     // attacks a unit pressed on an enemy unit
    std::atomic<uint64_t> unitsLost{0};       // units removed from play (not facilities)
    std::atomic<uint64_t> hexesTaken{0};      // hexes that changed hands
    std::atomic<double> produced[11];         // goods produced, per product
    std::atomic<double> producedBy[256];      // goods produced, per region
    RunTally() { reset(); }
    void reset() {
        unitOrders = hexEntries = engagements = unitsLost = hexesTaken = 0;
        for (auto& p : produced) p = 0.0;
        for (auto& p : producedBy) p = 0.0;
    }
    void addProduced(int region, int product, double amount) {
        if (product < 0 || product >= 11 || region < 0 || region >= 256 || !(amount > 0.0))
            return;
        produced[product].store(produced[product].load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
        producedBy[region].store(producedBy[region].load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
    }
};

RunTally& runTally();

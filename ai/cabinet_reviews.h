// The cabinet reviews: once a day the holder of a post nudges the policy values of its
// domain, reports to the player and moves the post's averages. They run on the simulation
// thread of every peer for every live region, draw no random numbers and write both policy
// blocks alike; they issue no commands.
#pragma once

#include <cstdint>

class World;
struct Region;

void reviewCabinetPost0(World& world, Region& region);   // products and trade
void reviewCabinetPost1(World& world, Region& region);   // research spending
void reviewCabinetPost2(World& world, Region& region);   // finance
void reviewCabinetPost5(World& world, Region& region);   // defence

// The day's unit tallies of class group 0..3: units in reserve (A) and in service (B).
uint16_t dailyTallyA(const Region& region, int group);
uint16_t dailyTallyB(const Region& region, int group);

// The region's research index as the daily research pass left it.
float cabinetResearchIndex(const Region& region);

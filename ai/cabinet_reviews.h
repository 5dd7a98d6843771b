// The cabinet reviews: once a day the holder of a post nudges the policy values of its
// domain, reports to the player and moves the post's averages. They run on the simulation
// thread of every peer for every live region, draw no random numbers and write both policy
// blocks alike; they issue no commands.
#pragma once

class World;
struct Region;

void reviewCabinetPost0(World& world, Region& region);   // products and trade
void reviewCabinetPost1(World& world, Region& region);   // research spending
void reviewCabinetPost2(World& world, Region& region);   // finance
void reviewCabinetPost5(World& world, Region& region);   // defence

// The region's research index as the daily research pass left it.
float cabinetResearchIndex(const Region& region);

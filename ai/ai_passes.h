// The computer player's decision passes run by the day plan of its pass: politics and
// economy, diplomacy, unit builds and missile buying, construction and research. Each leaves
// its decisions as issued commands.
#pragma once

class World;
struct Region;

void planAiPolitics(World& world, Region& region);
void planAiDiplomacy(World& world, Region& region);
void planAiUnitBuilds(World& world, Region& region);
void planAiMissileBuys(World& world, Region& region);
void planAiConstruction(World& world, Region& region);
void planAiResearch(World& world, Region& region);

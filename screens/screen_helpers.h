// Small texts and figures the screens share: ordinal numbers from the localised suffixes,
// a numbered name, a three-way political class, a unit's running cost and upkeep, whether the network
// session is between connections, the cue a department's opening plays, and a list's lit row
// following the item chosen.
#pragma once
#include <cstdint>
#include <string>

#include "world/world.h"

class Coblistbox;
class Cobjects;
class CUnitList;
class World;
struct Region;
struct UnitType;

// "%d %s": the number and its suffix (ordinalSuffix, world/unit_text.h).
std::string ordinalText(int32_t number);
// "[%2d] %s": a number before a name (the `expwords` word when there is no name).
std::string formatNumberedName(int32_t number, const char* name);
// 0 at or below -0.4, 2 above 0.4, else 1.
int politicalClass(float value);
// The choices the player makes for a new game (government, leaning), started from the local
// region's own values the first time one is made, so that the others keep the region's.
World::SetupChoice& beginSetupChoice(World& world);
// What a unit costs its owner in a year to run (the upkeep charge the daily military pass books
// for it, a fifth of it in reserve).
float unitRunningCost(World& world, const CUnitList& unit);
// What one element of a type costs region R to run a day besides its crew: nothing for a type
// that needs another unit on its hex (flag 0x40); else its value by the work of a whole unit
// of it (its standard size) priced by the hex scale (flag 0x80) or by the world's cost base,
// by R's wealth index.
float typeDailyRunningRate(const World& world, const UnitType& type, const Region& region);
// What a unit costs its owner a year: its crew's pay at twice the GDP per head and its type's
// running rate, by its elements.
float unitYearlyKeep(const World& world, const CUnitList& unit);
// True while the peer session is neither joining a host nor searching for one.
bool networkSessionIdle();
// The cue of a department page opening: 15 while the game is young and the local player is
// among the winners, else 14.
void playDepartmentCue(const World& world);
// A list's lit row is the item chosen, whoever chose it: the row whose id is `id` is lit
// (the list's owner is not told: nothing is chosen anew) and, when the light moves to it,
// scrolled into view; with no such row (id 0: nothing chosen) no row is lit. Returns the row.
Cobjects* lightChosenRow(Coblistbox& list, int32_t id);

// Small texts and figures the screens share: ordinal numbers from the localised suffixes,
// a numbered name, a three-way political class, a unit's running cost, whether the network
// session is between connections, and the cue a department's opening plays.
#pragma once
#include <cstdint>
#include <string>

class CUnitList;
class World;

// "%d %s": the number and its suffix (ordinalSuffix, world/unit_text.h).
std::string ordinalText(int32_t number);
// "[%2d] %s": a number before a name (the `expwords` word when there is no name).
std::string formatNumberedName(int32_t number, const char* name);
// What a unit costs its owner in a year to run (the upkeep charge the daily military pass books
// for it, a fifth of it in reserve).
float unitRunningCost(World& world, const CUnitList& unit);
// True while the peer session is neither joining a host nor searching for one.
bool networkSessionIdle();
// The cue of a department page opening: 15 while the game is young and the local player is
// among the winners, else 14.
void playDepartmentCue(const World& world);

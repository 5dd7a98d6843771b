// The facility stage of the unit step and its four sub-stages, callable on their own.
#pragma once

class World;
class CUnitList;

// Fire: the close-range scan of the facility's hex and the six around it, the order target,
// and (rationed) the long-range search that picks the next order target.
void facilityFire(World& world, CUnitList& facility);
// Restock of the facility from its owner's stocks by the level of its hex (`levelAbove1` is
// the hex level less one), then the hand-out of its supplies to own and allied units around.
void facilityService(World& world, CUnitList& facility, int levelAbove1);
// Takes one stock item of the owner's reserve that asks to be based here into the hangar.
void facilityHangarPass(World& world, CUnitList& facility, int levelAbove1);
// Raises the local player's sensor cover (World::sensorMap) around a facility with sensors.
void facilitySensorSweep(World& world, CUnitList& facility, int levelAbove1);

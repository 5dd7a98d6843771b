// What the local player sees of a hex under fog of war: the hex's level on the world's sensor
// map, raised to the hex's base sight when the local player shares the sight of its owner.
#pragma once
#include <cstddef>
#include <cstdint>

class World;

// Base sight of a hex by its visibility class (bits 0..1 of its flag byte).
constexpr int32_t kVisibilityByClass[4] = {30, 60, 120, 240};

// The sight level of hex i: 255 without fog of war or while the sensor map is not built;
// else its sensor-map byte, at least the hex's base sight when its owner shares its sight
// with the local player.
int32_t hexSightLevel(const World& world, size_t i);
// Whether the levels come from the sensor map (fog of war, map built): false gives 255 for every hex.
bool hexSightMapped(const World& world);

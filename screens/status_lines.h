// The local player's status lines on the game screen: the newest few one-line reports of
// what the player's orders did (a unit ordered, a road laid, research started, a game saved)
// and of what the simulation tells in a line, shown over the map's bottom right corner for
// a few seconds each.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu.h"

class World;
class Display;

// A line shown by the screens themselves (a game saved, a page's answer), beside those of the
// simulation's status-line list.
void postScreenStatusLine(const std::string& text);

// The lines to show now: the newest first, at most kShownStatusLines, each for
// kStatusLineMs after it arrived (on the interface's clock). Takes the lines the status-line
// list gained since the last call (under its lock).
constexpr int kShownStatusLines = 4;
constexpr uint32_t kStatusLineMs = 8000;
std::vector<std::string> currentStatusLines(World& world, uint32_t now);

// Draws the current lines right-aligned over the bottom right of the map area.
void drawStatusLines(Display& display, World& world, const plat::Rect& mapArea, uint32_t now);

// Forgets the lines (a game ends).
void clearShownStatusLines();

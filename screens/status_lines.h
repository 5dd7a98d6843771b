// The local player's status lines on the game screen: the newest few one-line reports of
// what the player's orders did (a unit ordered, a road laid, research started, a game saved)
// and of what the simulation tells in a line, shown over the map's bottom right corner for
// a few seconds each.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gpu.h"

class World;
class Display;

// A line shown by the screens themselves (a game saved, a page's answer), beside those of the
// simulation's status-line list.
void postScreenStatusLine(const std::string& text);

// The lines to show now: the newest first, at most kShownStatusLines, each for
// kStatusLineMs after it arrived. The time is the interface's (`now`, its tick), where the
// gap from one call to the next counts for at most kStatusLineFrameMs: a machine drawing
// fewer than four frames a second, or a process that was stopped, keeps a line for more
// frames than the clock would. Takes the lines the status-line list gained since the last
// call (under its lock).
constexpr int kShownStatusLines = 4;
constexpr uint32_t kStatusLineMs = 8000;
constexpr uint32_t kStatusLineFrameMs = 250;
std::vector<std::string> currentStatusLines(World& world, uint32_t now);

// One status line as it is drawn: its rows (the whole line when it fits across the map, else
// broken at its blanks, so that its words stay whole) and its box over the map.
struct StatusLineBox {
    std::vector<std::string> rows;
    plat::Rect box;
};
// Lays the lines (newest first) out upward from the map's bottom right corner, a box each;
// a line whose box would rise above the map's top is left out, with the older ones.
// `keepClear` is what else lies over the map that the boxes must not cover (the chat's lines
// at its bottom left; an empty rectangle for none): a line whose box would reach over it wraps
// within the room right of it instead, and where that room is narrow (below a third of the
// map's) its box goes above it. `width` measures a text in the lines' font, `breakRows` breaks
// one into rows no wider than the pixels it is given; a row is `rowHeight` pixels high.
std::vector<StatusLineBox> layoutStatusLines(const std::vector<std::string>& lines, const plat::Rect& mapArea,
                                             const plat::Rect& keepClear, int32_t rowHeight,
                                             const std::function<int32_t(const std::string&)>& width,
                                             const std::function<std::vector<std::string>(const std::string&, int32_t)>& breakRows);

// Draws the current lines right-aligned over the bottom right of the map area, clear of the
// chat's lines when they show.
void drawStatusLines(Display& display, World& world, const plat::Rect& mapArea, uint32_t now);

// Forgets the lines (a game ends).
void clearShownStatusLines();

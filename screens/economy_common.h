// What the economy departments' rows share: a figure shown on a widget or a slider, the value
// a moved slider stands for, the local region and its commands.
#pragma once
#include <cstdint>

#include "screens/local_command.h"

struct HookCall;
struct Region;
struct FinishedDayFigures;
class World;
struct Hex;

// Writes a figure into the widget: a slider shows it against its scale, any other widget
// gets it as its number. A scale that is empty, reversed or not a number disables the slider.
// A slider with a curve exponent e places the share of the scale at share ^ (1 / e), so that
// small figures get more of its length.
void showFigure(HookCall& c, float figure, float scale, float exponent = 1.0f);
// The value a moved slider stands for on its scale (position ^ e of it); false when the
// slider is disabled.
bool sliderTarget(const HookCall& c, float scale, float& target, float exponent = 1.0f);
// The product number when n is one (0..10), else -1.
int productIndex(int32_t n);
// Money rates kept per year, as the screens show them (per day under the per-day option).
float perPeriod(float yearly);
// A region's trade abroad on the last finished day, from its accounts (money a day): what
// the world market paid for its sales, and what its purchases cost (0 on a day without
// any). The day's own figures are cleared as the next wake starts and gathered only at the
// day's end, so the accounts of the day before are the ones a screen shows all day.
float dayExports(const Region& r);
float dayImports(const Region& r);
// The region's day totals as its last finished day left them (the loans' interest and
// arrears, each product's trade abroad), for the same reason.
const FinishedDayFigures& finishedDayOf(const Region& r);
// The distance the distance tool measures between two hexes, in whole hexes: the columns
// between them (the shorter way round on a map that wraps east-west) plus the rows the
// columns do not already cover.
int measuredHexes(const World& world, int px, int py, int qx, int qy);
// How well a type being placed reaches a hex (its factor M, the larger the cheaper): from its
// level bytes, loyalty counting only while its owner and second region agree and its layer byte has
// bit 0x80.
float hexMovementFactor(const Hex& hex);
// Registered by registerEconomyHooks.
void registerTradeHooks();
void registerLandHooks();

// The end-of-day world pass: world totals, standings, victory and defeat.
#pragma once

class World;

void endOfDayWorldPass(World& world);

// Game-screen services the simulation calls: restoring the game screen at game start and
// the per-region modifier table of the game set-up screens.
#pragma once

// Shows the title bar, lays out the map screen and selects the current department again.
void restoreGameScreen();

// Per-region factors chosen on the game set-up screens.
struct RegionModifiers {
    float production[11];
    float capacity[11];
    float extraProduction;       // products 8..10
    float extraPrice;            // products 8..10
    float urban;                 // urban factor of product 7
    float construction;
    float material;
};
// The modifiers of a region index; every factor is 1.0 until the set-up screens change it.
RegionModifiers& regionModifiers(int region);

// The computer player's base review and military goals (planAiConstruction, ai_passes.h).
#pragma once

class World;

// The game's difficulty as the computer players read it: 0..4.
int aiDifficulty(const World& world);

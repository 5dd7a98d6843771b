// The day sequencer's fixed order: the daily update, the end of the turn, the start-of-game
// loans and set-up, and the government-type factor table.
#pragma once
#include <cstdint>

class World;
struct AppWindow;
struct GameOptions;

// Government-type factors: 6 rows by govtype, 11 columns (7: preparedness, 1: price).
extern const float kGovTypeFactors[6][11];
float govTypeFactor(int govtype, int column);

// One daily update over the world and the regions, in its fixed order.
void runDailyUpdate(World& world);

// The end of one wake: each live region's expense block, social costs, preparedness and
// income of both blocks, the end-of-turn report when the session log is open, turn + 1.
void endOfTurn(World& world, AppWindow& log);

// A block's preparedness cost: ((military spending sum x factor) x defcon squared) x 0.1.
float preparednessCost(float spendingSum, float factor, int32_t defcon);

// Twelve monthly loans from the world entity for every live region in debt.
void createInitialLoans(World& world);

// The start-of-game set-up of the local player's view; 0 when a campaign has no region
// led by a person, else 1.
int startOfGameSetup(World& world, GameOptions& options);

// Observes each pass the daily update and the end of turn run, with its region (-1 for a
// world pass); none to stop observing.
using DailyPassRecorder = void (*)(const char* pass, int region);
void setDailyPassRecorder(DailyPassRecorder recorder);

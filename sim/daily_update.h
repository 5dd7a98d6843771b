// The day sequencer's fixed order: the daily update, the end of the turn, the start-of-game
// loans and set-up, and the government-type factor table.
#pragma once
#include <cstdint>

class World;
struct AppWindow;
struct GameOptions;


// The start of a wake: the daily accumulators of each region a person or a computer player
// leads are cleared. The screens show the last finished day's figures meanwhile, from the
// world's copy that the end of the turn takes.
void clearWakeAccumulators(World& world);

// One daily update over the world and the regions, in its fixed order.
void runDailyUpdate(World& world);

// The end of one wake: each live region's expense block, social costs, preparedness and
// income of both blocks, the world's copy of the finished day's figures for the screens,
// the end-of-turn report when the session log is open, turn + 1.
void endOfTurn(World& world, AppWindow& log);


// Twelve monthly loans from the world entity for every live region in debt.
void createInitialLoans(World& world);


// Observes each pass the daily update and the end of turn run, with its region (-1 for a
// world pass); none to stop observing.
using DailyPassRecorder = void (*)(const char* pass, int region);
void setDailyPassRecorder(DailyPassRecorder recorder);

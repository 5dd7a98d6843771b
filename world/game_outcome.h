// How a game ends: the outcome word the world state keeps, and the notices (WM_APP + 2
// codes) that tell the user-interface thread. Every pass that ends a game uses this table.
//
// The outcome word: 0 while the game goes on. A game ended by elimination, with one region
// left (or a region whose loss ends the game), takes outcome 2, as an allied victory does;
// a local player eliminated while the game goes on takes 0x60. 0x5F is a support victory
// won by another region, to which the others surrendered: the screens show the local
// player as absorbed into a union. 0x61 is a lost election. A region whose field
// headquarters is lost is out: when that ends the game, outcome 1 (the regions still in it
// win); when the game goes on without the local player, 99.
#pragma once
#include <cstdint>

constexpr uint32_t kOutcomeRunning = 0;
constexpr uint32_t kOutcomeHeadquartersEnd = 1;   // a lost field headquarters ended the game
constexpr uint32_t kOutcomeAlliedVictory = 2;
constexpr uint32_t kOutcomeLastStanding = kOutcomeAlliedVictory;
constexpr uint32_t kOutcomeScoreVictory = 4;
constexpr uint32_t kOutcomeSupportVictory = 5;     // won by the local player
constexpr uint32_t kOutcomeTimeoutVictory = 8;
constexpr uint32_t kOutcomeUnion = 0x5F;           // support victory of another region
constexpr uint32_t kOutcomeLocalOut = 0x60;
constexpr uint32_t kOutcomeElectionLost = 0x61;
constexpr uint32_t kOutcomeNoWinner = 98;          // the victory date passed without a winner
constexpr uint32_t kOutcomeHeadquartersLost = 99;  // the local player's field headquarters was lost

// The local player is out of the game: it cannot play on.
constexpr bool localPlayerOut(uint32_t outcome)
{
    return outcome == kOutcomeLocalOut || outcome == kOutcomeHeadquartersLost;
}

// What an outcome word stands for, in the words of the headless runner's "game over:" line.
constexpr const char* outcomeName(uint32_t outcome)
{
    switch (outcome) {
    case kOutcomeRunning: return "the game goes on";
    case kOutcomeHeadquartersEnd: return "victory";
    case kOutcomeAlliedVictory: return "allied victory or last region standing";
    case kOutcomeScoreVictory: return "score victory";
    case kOutcomeSupportVictory: return "support victory";
    case kOutcomeTimeoutVictory: return "victory at the end of time";
    case kOutcomeUnion: return "support victory of another region";
    case kOutcomeLocalOut: return "eliminated";
    case kOutcomeElectionLost: return "election lost";
    case kOutcomeNoWinner: return "the victory date passed without a winner";
    default: return "an outcome of its own";
    }
}

// WM_APP + 2 codes.
constexpr uintptr_t kEventElection = 0x61;
constexpr uintptr_t kEventLost = 0x62;
constexpr uintptr_t kEventWon = 0x63;

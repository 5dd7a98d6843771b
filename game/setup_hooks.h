// The game set-up's rows (the new-game page and the network lobby): the balance choices, the
// computer players' level, the game length, the relations and the rule switches, each kept in
// the set-up's head; the host sends every change to the other players at once. The person's
// choices stand over the next scenario chosen: all of them for as long as the program runs,
// the difficulty, resources and funds from one run to the next (the options file keeps them).
#pragma once

struct GameSetupHead;

// Puts the person's choices over a set-up a scenario has just filled (its own values stand
// where the person chose nothing).
void applyChosenSetup(GameSetupHead& head);
// Forgets the choices made since the program started (the options keep theirs).
void forgetChosenSetup();

void registerSetupHooks();

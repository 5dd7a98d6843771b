// Drop-down choices: a choice button (action 16) opens the generic popup menu under itself;
// the menu's list (state code 17) offers the choice's numbered rows, one panel row per
// value from the screen the button names, and a pick runs the button's own value code.
#pragma once
#include <cstdint>

class CHap;
class Cobjects;
class Coblistbox;

// The action code of a choice button: its list runs the button's data code as its value code.
constexpr int32_t kDropDownAction = 16;

// A list of n panel rows made from the entry panel, ids 0 to n - 1, the highest first (the
// keys are the negated numbers), all in one group.
void fillNumberedList(Coblistbox& list, int32_t n, CHap* entryPanel);

// After a pick: the panel closes when it is the choice menu.
void closeChoiceMenu(CHap& panel);

void registerDropDownHooks();

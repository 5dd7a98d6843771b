// Popup screens: opening one by its screen name and closing the transient ones.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CHap;

constexpr int32_t kPopupCentred = 0x7FFFFFFF;

// Opens the named screen as a popup with the show value (kPopupCentred keeps the old one);
// returns the panel, or null when no such screen exists.
CHap* openScreenPopup(const char* name, int32_t value);
// The names of the popups open now, oldest first.
const std::vector<std::string>& openPopups();
// Closes every open popup; returns how many were closed.
int closeAllPopups();

// Puts a panel's root on screen as a popup (at the mouse for a popup menu, else centred) and
// takes it off again. The popup layer itself is not built yet: both only keep the list of
// open popups.
void openPopupRoot(CHap* panel, bool atMouse);
void closePopupRoot(CHap* panel, bool noReturn);

// Popup screens: opening one by its screen name and closing the transient ones.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kPopupCentred = 0x7FFFFFFF;

// Opens the named screen as a popup at the given position (kPopupCentred: centred).
void openScreenPopup(const char* name, int32_t position);
// The names of the popups open now, oldest first.
const std::vector<std::string>& openPopups();
// Closes every open popup; returns how many were closed.
int closeAllPopups();

// Popups: a panel's tree shown above everything else on the desktop, each on a full-screen
// blocker box that takes the clicks beside it; opening one by its screen name; closing
// the transient ones.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "display/panel.h"
#include "platform/gpu.h"
#include "platform/types.h"

class Cobjects;

constexpr int32_t kPopupCentred = 0x7FFFFFFF;

// Puts `root` on the desktop as a popup inside the box rectangle, at (x, y) within it
// (-1 centres). E_FAIL when refused: the root is shown already, an exclusive popup is on
// top, the game screens bar popups, or there is no desktop.
HRESULT openPopup(Cobjects* root, uint8_t flags, int32_t x, int32_t y, const plat::Rect& box);
// Takes the popup of `root` off the desktop; with noReturn false the popup it replaced
// comes back.
void closePopup(Cobjects* root, bool noReturn);
// Closes every open popup (without bringing anything back); the panel of the first one
// closed, or none.
CHap* closeTransientPopups();
// Makes the open popup of `root` modal: a click beside it is refused with a sound and no
// further popup opens while it is shown (the popup flags of its box and of the desktop).
// False, and nothing changed, for a root that is no open popup.
bool makePopupModal(Cobjects* root);
// The panel of the modal popup shown, or none.
CHap* modalPopup();
// While a modal popup is shown, input that would close it is refused with the refusal sound:
// true when it was refused.
bool refusedByModalPopup();
// Deletes the blocker boxes of popups closed since the last call (a box may be closed from
// inside its own click handler, so it outlives the handler).
void reapPopupBoxes();

// The panel that owns every blocker box: a click on a box closes its popup (modal popups
// refuse it with a sound), and a right or middle click or a double click then goes on to
// what lies under the mouse.
class CHpopupbase : public CHap {
public:
    int onMessage(uint32_t state, uint32_t state2, int32_t id, int32_t message, uint32_t wParam, int32_t lParam,
                  int32_t extra, Cobjects* widget, int32_t zero) override;
};
CHpopupbase& popupBlockerPanel();

// Opens the named screen as a popup with the show value (kPopupCentred keeps the old one);
// returns the panel, or null when no such screen exists.
CHap* openScreenPopup(const char* name, int32_t value);
// The names asked for by openScreenPopup whose popups are still open, oldest first (a
// name whose screen does not exist stays listed until the popups are closed).
const std::vector<std::string>& openPopups();
// Closes every open popup and forgets the names; returns how many names were listed.
int closeAllPopups();

// The panel operations' way in: a panel's root as a popup (at the popup anchor for a popup
// menu, else centred) within the client rectangle, and off again.
HRESULT openPopupRoot(CHap* panel, bool atMouse);
void closePopupRoot(CHap* panel, bool noReturn);

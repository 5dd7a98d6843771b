// The hot-key table.
#include "display/hotkeys.h"

HotkeyRecord gHotkeys[kHotkeyModes][kHotkeyModifiers][kHotkeyCodes]{};
HotkeyText gHotkeyTexts[256]{};

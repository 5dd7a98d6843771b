// The hot-key table (section HOTKEYS) and the texts shown for hot keys (HOTKEYSTEXT).
#pragma once
#include <cstdint>

#include "core/record_text.h"

#pragma pack(push, 1)

struct HotkeyRecord {
    int32_t action;            // action code; 0 = no hot key
    int32_t value;             // becomes the widget id
    TextHandle text;           // becomes the extra text, usually a screen name
    int32_t extra[2];
};

struct HotkeyText {
    TextHandle texts[3];
};

#pragma pack(pop)

static_assert(sizeof(HotkeyRecord) == 20);
static_assert(sizeof(HotkeyText) == 12);

constexpr int kHotkeyModes = 3;
constexpr int kHotkeyModifiers = 5;
constexpr int kHotkeyCodes = 256;

// [mode][modifier][virtual-key code]
extern HotkeyRecord gHotkeys[kHotkeyModes][kHotkeyModifiers][kHotkeyCodes];
extern HotkeyText gHotkeyTexts[256];

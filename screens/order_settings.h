// The order settings panel: the sixteen settings of four levels and the word of on/off flags
// that travel with the units' orders, the region's standing settings that new units take, and
// the commands that carry them. A change on the panel goes at once to the selected units; the
// panel's two buttons make it the region's standing settings, with or without every unit.
#pragma once
#include <cstdint>

class World;

constexpr int kOrderSettingCount = 16;
constexpr int32_t kSettingUnset = -2;

struct OrderSettingsPanel {
    int32_t levels[kOrderSettingCount] = {};   // 0..3, kSettingUnset before the panel is loaded
    uint32_t flags = 0;                        // the order flag word
    uint8_t chosenMask = 0;                    // the second mask: bit per unit class to act on
    uint8_t allowedMask = 0;                   // what the panel's subjects can take (bit 7: artillery)
    bool dirty = false;
};
OrderSettingsPanel& orderSettingsPanel();

// The sixteen levels packed two bits each (setting i in bits 2i and 2i+1); an unset level packs as 0.
uint32_t packOrderSettings(const int32_t (&levels)[kOrderSettingCount]);

// The panel from the local region's standing settings (nothing changed, nothing pending).
void loadRegionSettings(const World& world);
// kind 0: the flag bits of `indexOrMask` set (value non-zero) or cleared; otherwise setting
// `indexOrMask` (0..15) becomes `value` (0..3; anything else does nothing). The change is sent to
// the selected units at once.
void setSettingValue(int32_t value, uint32_t indexOrMask, int kind);
// Bit `bit` (0..7) of the second mask set or cleared; bit 6 always goes with it. Sent at once.
void setSecondMaskBit(int bit, bool on);
// The panel's flags and levels become the local region's standing settings (command 0x104);
// the pending changes are cleared.
void sendRegionSettings();
// Every unit of the local region that takes settings gets the panel's flags (0x15D) and levels
// (0x162) where its own differ.
void sendSettingsToAllUnits(World& world);

// The panel's rows (the settings, the two buttons, the region's mobilisation switches).
void registerOrderSettingsHooks();

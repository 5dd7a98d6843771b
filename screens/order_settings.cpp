// The order settings panel and the commands that carry its settings to the units and to the
// region's standing settings.
#include "screens/order_settings.h"

#include <algorithm>

#include "screens/local_command.h"
#include "screens/map_orders.h"
#include "world/region.h"
#include "world/unit_record.h"
#include "world/units_by_owner.h"
#include "world/world.h"

namespace {

constexpr uint32_t kCmdRegionSettings = 0x104;
constexpr uint32_t kCmdUnitFlags = 0x15D;
constexpr uint32_t kCmdUnitSettings = 0x162;
constexpr uint32_t kFlagsSent = 0x80000000u;     // marks a flag word as set by the player
constexpr uint32_t kUnitKeepsOwnSettings = 0x20000000u;
constexpr uint32_t kUnitTakesNoSettings = 0x2800;   // carried, or a placed facility

// The selected units receive what changed, as settings only (no order goes with them).
void sendToSelection()
{
    OrderSettingsPanel& p = orderSettingsPanel();
    p.dirty = true;
    mapOrders().applySettings = true;
    issueSelectionOrders(0, cursorHexPacked(theWorld()), false, nullptr, true);
}

// Returns the pending change to "nothing touched": -1 marks a setting as unchanged, since 0 is a
// real level. The panel's own levels, flags and masks stay as they are.
void clearPending()
{
    MapOrderState& m = mapOrders();
    m.applySettings = false;
    m.flagsValue = m.flagsMask = 0;
    m.byte3Value = m.byte3Mask = 0;
    std::fill(std::begin(m.orderSettings), std::end(m.orderSettings), int8_t(-1));
    orderSettingsPanel().dirty = false;
}

} // namespace

OrderSettingsPanel& orderSettingsPanel()
{
    // Levels start out as 0, a valid level, so they are filled with kSettingUnset once, on first
    // use.
    static OrderSettingsPanel panel = [] {
        OrderSettingsPanel p;
        std::fill(std::begin(p.levels), std::end(p.levels), kSettingUnset);
        return p;
    }();
    return panel;
}

uint32_t packOrderSettings(const int32_t (&levels)[kOrderSettingCount])
{
    uint32_t word = 0;
    // Levels 2 and 3 in settings 0 and 1 pack as 2 | 3 << 2 = 14. Negative levels must be skipped:
    // kSettingUnset (-2) masked with 3 would otherwise pack as level 2.
    for (int i = 0; i < kOrderSettingCount; ++i)
        if (levels[i] >= 0)
            word |= (uint32_t(levels[i]) & 3u) << (2 * i);
    return word;
}

void loadRegionSettings(const World& world)
{
    OrderSettingsPanel& p = orderSettingsPanel();
    const Region* r = world.region(int(world.state.localRegion));
    const uint32_t flags = r != nullptr ? r->immediate.unitSettings[0] : 0;
    const uint32_t levels = r != nullptr ? r->immediate.unitSettings[1] : 0;
    // Reverses packOrderSettings: 14 gives levels 2, 3, then zeros. A setting packed while unset
    // therefore comes back as level 0; only a missing region leaves the levels unset.
    for (int i = 0; i < kOrderSettingCount; ++i)
        p.levels[i] = r != nullptr ? int32_t((levels >> (2 * i)) & 3u) : kSettingUnset;
    // The marker bit is kept out of the panel's word here and added again by both send functions.
    p.flags = flags & ~kFlagsSent;
    p.chosenMask = 15;
    p.allowedMask = 128;
    clearPending();
}

void setSettingValue(int32_t value, uint32_t indexOrMask, int kind)
{
    OrderSettingsPanel& p = orderSettingsPanel();
    MapOrderState& m = mapOrders();
    if (kind == 0) {
        p.flags = value != 0 ? p.flags | indexOrMask : p.flags & ~indexOrMask;
        m.flagsValue = value != 0 ? m.flagsValue | indexOrMask : m.flagsValue & ~indexOrMask;
        // The mask records which bits were touched, so a cleared bit (value 0, mask 1) differs
        // from one left alone (both 0).
        m.flagsMask |= indexOrMask;
    } else {
        // Checked before either array is indexed; a refused value changes nothing and sends
        // nothing.
        if (indexOrMask >= uint32_t(kOrderSettingCount) || value < 0 || value > 3)
            return;
        p.levels[indexOrMask] = value;
        m.orderSettings[indexOrMask] = int8_t(value);
    }
    sendToSelection();
}

void setSecondMaskBit(int bit, bool on)
{
    if (bit < 0 || bit > 7)
        return;
    OrderSettingsPanel& p = orderSettingsPanel();
    MapOrderState& m = mapOrders();
    const uint8_t b = uint8_t(1u << bit);
    // From a mask of 15, switching bit 7 on gives 0x0F | 0x80 | 0x40 = 0xCF. Switching bit 6 off
    // still leaves it set.
    p.chosenMask = uint8_t((on ? p.chosenMask | b : p.chosenMask & ~b) | 0x40);
    m.byte3Value = uint8_t((on ? m.byte3Value | b : m.byte3Value & ~b) | 0x40);
    m.byte3Mask |= uint8_t(b | 0x40);
    sendToSelection();
}

void sendRegionSettings()
{
    const OrderSettingsPanel& p = orderSettingsPanel();
    issueLocalCommand(kCmdRegionSettings, p.flags | kFlagsSent, packOrderSettings(p.levels));
    clearPending();
}

void sendSettingsToAllUnits(World& world)
{
    const OrderSettingsPanel& p = orderSettingsPanel();
    // The marker bit takes part in the comparison below, so a unit whose word lacks it is sent the
    // flags even when all other bits match.
    const uint32_t flags = p.flags | kFlagsSent;
    const uint32_t levels = packOrderSettings(p.levels);
    for (const CUnitList* u : unitsOwnedBy(world, int(world.state.localRegion))) {
        if (!unitLive(*u) || (u->stateFlags & kUnitTakesNoSettings) || (u->viewOrder.optionFlags & kUnitKeepsOwnSettings))
            continue;
        // The two words are compared separately, so a unit gets no command, one or both.
        if (u->viewOrder.optionFlags != flags)
            issueLocalCommand(kCmdUnitFlags, u->id, flags);
        if (u->viewOrder.settings != levels)
            issueLocalCommand(kCmdUnitSettings, u->id, levels);
    }
}

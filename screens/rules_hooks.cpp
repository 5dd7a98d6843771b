// The rows of the defence department's standing rules: what the region's forces may do (the
// policy permission bits), how readily each class answers a threat, for which launch platforms
// and targets missiles are bought, and the automatic missile build levels per platform kind.
// Every change goes out as a command of the local region.
#include <algorithm>

#include "display/widget.h"
#include "screens/economy_common.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "world/sound_cues.h"
#include "world/commands.h"
#include "world/localized_texts.h"
#include "world/region.h"
#include "world/world.h"

namespace {

constexpr uint32_t kCmdPolicyPermission = 0x96;
constexpr uint32_t kCmdAutoBuildLevels = 0x9F;
constexpr uint32_t kCmdMissilePermission = 0xA0;
// Response levels are kept in percent, four steps of 25 apart; automatic build levels in
// steps of 50.
constexpr int kResponseStep = 25;
constexpr int kAutoBuildStep = 50;
constexpr int kPlatformKinds = 4;

bool bitIndex(int32_t n, int limit) { return n >= 0 && n < limit; }

// Content.

// 1047: bit obUdef of the region's policy permission bits.
void permissionBit(HookCall& c)
{
    const int bit = c.widget.obUdef;
    c.on = c.region != nullptr && bitIndex(bit, 32) && (c.region->immediate.regionFlags >> bit) & 1u;
}

// 922: how readily class N answers a threat, as a text (the level byte read in steps of 33)
// and, on a choice strip, as the step chosen.
void responseLevel(HookCall& c)
{
    if (c.region == nullptr || !bitIndex(c.N, 4))
        return;
    const int level = c.region->immediate.responseLevels[c.N];
    const int step = std::min((level + 32) / 33, 4);
    if (c.widget.obFlags & wflag::kRadioGroup)
        showChoice(c.widget, step);
    else
        c.setText(LOCALIZED(unitinit, step));
}

// 1384: platform kind N (below 4) is one missiles are bought for.
void platformPermitted(HookCall& c)
{
    c.shown = bitIndex(c.N, kPlatformKinds);
    if (!c.shown || c.region == nullptr)
        return;
    c.on = (c.region->immediate.platformPermission >> c.N) & 1u;
    setTooltip(&c.widget, 0, LOCALIZED(milplatformtype, c.N));
}

// 1385: target kind N is one missiles are bought for.
void targetPermitted(HookCall& c)
{
    if (c.region == nullptr || !bitIndex(c.N, 8))
        return;
    c.on = (c.region->immediate.missilePermission >> c.N) & 1u;
    setTooltip(&c.widget, 0, LOCALIZED(missileattack, c.N));
}

// 1386 (second level) and 1387 (first level) of platform kind N, in steps of 34: the chosen
// step of a choice strip, or the frame of a picture, with its name as the tooltip.
void autoBuildLevel(HookCall& c)
{
    if (c.region == nullptr || !bitIndex(c.N, kPlatformKinds))
        return;
    const bool second = c.widget.obData == 1386;
    const int level = second ? c.region->immediate.autoBuildLevels2[c.N] : c.region->immediate.autoBuildLevels[c.N];
    const int step = level / 34;
    if (c.widget.obFlags & wflag::kRadioGroup)
        showChoice(c.widget, step);
    else if (c.widget.type == kPictureWidget)
        c.widget.u.picture.currframe = step;
    setTooltip(&c.widget, 0, second ? LOCALIZED(autobuild2, step) : LOCALIZED(autobuild1, step));
}

// Activate (and the value changed of a choice strip, which carries the same number).

// The number a widget stands for: a choice strip's chosen child, else its own value.
int32_t chosenNumber(const HookCall& c) { return choiceValue(c.widget); }

void permissionChanged(HookCall& c)
{
    const int bit = c.widget.obUdef;
    if (bitIndex(bit, 32))
        issueLocalCommand(kCmdPolicyPermission, uint32_t(bit), isOn(&c.widget) ? 1u : 0u);
}

void responseChanged(HookCall& c)
{
    const int32_t step = chosenNumber(c);
    if (bitIndex(c.widget.obUdef, 4) && step >= 0 && step <= 4)
        issueLocalCommand(kCmdBlockByteArray, uint32_t(c.widget.obUdef), uint32_t(step * kResponseStep));
}

// 1384 and 1385: both flag bytes go out together, the subject region's with the widget's bit
// set or cleared.
void missilePermissionChanged(HookCall& c)
{
    const int bit = c.widget.obUdef;
    if (c.region == nullptr || !bitIndex(bit, 8))
        return;
    uint8_t platforms = c.region->immediate.platformPermission, targets = c.region->immediate.missilePermission;
    uint8_t& changed = c.widget.obAction == 1384 ? platforms : targets;
    changed = isOn(&c.widget) ? uint8_t(changed | (1u << bit)) : uint8_t(changed & ~(1u << bit));
    issueLocalCommand(kCmdMissilePermission, platforms, targets);
}

// 1386 sets the second level of platform kind obUdef, 1387 the first; the other goes out as
// the subject region has it.
void autoBuildChanged(HookCall& c)
{
    const int kind = c.widget.obUdef;
    const int32_t step = chosenNumber(c);
    if (c.region == nullptr || !bitIndex(kind, kPlatformKinds) || step < 0 || step > 255 / kAutoBuildStep)
        return;
    const uint32_t level = uint32_t(step * kAutoBuildStep);
    const RegionBlock& b = c.region->immediate;
    if (c.widget.obAction == 1386)
        issueLocalCommand(kCmdAutoBuildLevels, uint32_t(kind), b.autoBuildLevels[kind], level);
    else
        issueLocalCommand(kCmdAutoBuildLevels, uint32_t(kind), level, b.autoBuildLevels2[kind]);
}

// 586: the department shown (1 to 7) is marked in or taken out of the region's department
// mask, the reverse of how its switch shows it.
void departmentMaskChanged(HookCall& c)
{
    const int d = screenState().department;
    const Region* r = localRegion();
    if (r == nullptr || d < 1 || d > 7)
        return;
    const bool marked = (r->immediate.departmentMask >> (d - 1)) & 1u;
    playInterfaceCue(9, -1.0f);
    issueLocalCommand(kCmdDepartmentMask, uint32_t(d - 1), marked ? 0u : 1u);
}

} // namespace

void registerRulesHooks()
{
    addScreenHook(HookKind::Content, 1047, permissionBit);
    addScreenHook(HookKind::Content, 922, responseLevel);
    addScreenHook(HookKind::Content, 1384, platformPermitted);
    addScreenHook(HookKind::Content, 1385, targetPermitted);
    addScreenHooks(HookKind::Content, {1386, 1387}, autoBuildLevel);

    addScreenHook(HookKind::Activate, 1047, permissionChanged);
    addScreenHook(HookKind::Activate, 922, responseChanged);
    addScreenHook(HookKind::Changed, 922, responseChanged);
    addScreenHooks(HookKind::Activate, {1384, 1385}, missilePermissionChanged);
    addScreenHooks(HookKind::Activate, {1386, 1387}, autoBuildChanged);
    addScreenHooks(HookKind::Changed, {1386, 1387}, autoBuildChanged);
    addScreenHook(HookKind::Activate, 586, departmentMaskChanged);
}

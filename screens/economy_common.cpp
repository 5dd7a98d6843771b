// What the economy departments' rows share: figures on widgets and sliders, the local
// region's commands.
#include "screens/economy_common.h"

#include <algorithm>
#include <cmath>

#include "display/widget.h"
#include "display/widget_list.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "world/commands.h"
#include "world/region.h"
#include "world/world.h"

// Turns figures into widget numbers or slider positions and back: showFigure divides by the scale
// and takes the root, sliderTarget undoes both, so a slider needs the same scale and exponent in
// each.
void showFigure(HookCall& c, float figure, float scale, float exponent)
{
    if (Cobslidebar* slider = sliderOf(c.widget)) {
        if (!(scale > 0.0f) || !std::isfinite(scale) || !std::isfinite(figure)) {
            c.disabled = true;
            slider->setValue(0.0f);
            return;
        }
        c.disabled = false;
        const float share = figure / scale;
        // At scale 2 and exponent 2, a figure of 0.5 is share 0.25, position 0.5; negative shares
        // become 0 before the root, which could give NaN.
        slider->setValue(exponent == 1.0f ? share : std::pow(std::max(share, 0.0f), 1.0f / exponent));
        return;
    }
    c.number = figure;
}

// On false, target is either untouched or not finite, so test the result before using it.
bool sliderTarget(const HookCall& c, float scale, float& target, float exponent)
{
    const Cobslidebar* slider = sliderOf(c.widget);
    if (slider == nullptr || (c.widget.obState & wstate::kMarker) || !(scale > 0.0f) || !std::isfinite(scale))
        return false;
    target = (exponent == 1.0f ? slider->value : std::pow(slider->value, exponent)) * scale;
    return std::isfinite(target);
}

int productIndex(int32_t n) { return n >= 0 && n < kProductCount ? int(n) : -1; }

// A divisor below 1 counts as 1; at 365, 730 a year gives 2.
float perPeriod(float yearly) { return yearly / std::max(screenState().dayDivisor, 1.0f); }

float dayExports(const Region& r) { return r.work.lastTurnBudget.runOfFive[3]; }
// The purchases are booked negative: 0 less them, so that a day without any shows 0, not -0.
float dayImports(const Region& r) { return 0.0f - r.work.lastTurnBudget.runOfFive[4]; }

const FinishedDayFigures& finishedDayOf(const Region& r) { return theWorld().finishedDay(r.index); }

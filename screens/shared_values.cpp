// Shared values of the military and research screens that no single hook file owns: the
// names of a region set, the stacking of a composite panel's parts and the department fit of
// a unit type (the selection's totals and a hex's estimate are with the map's unit rows).
#include "screens/shared_values.h"

#include <string>

#include "core/record_text.h"
#include "core/text_chars.h"
#include "display/panel.h"
#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "mapview/map_orders.h"
#include "military/unit_types.h"
#include "world/dataload.h"
#include "world/region.h"
#include "world/scenario.h"
#include "world/unit_types.h"
#include "world/world.h"

namespace {

// The shared text buffer of the region list holds 308 characters with its terminator.
constexpr size_t kRegionSetNamesMax = 307;

int32_t height(const Cobjects& w) { return w.obRect[3] - w.obRect[1]; }

// A part placed at y with its rows stacked under one another from its top (a list's rows, or
// the widgets inside it); it takes their total height, which it returns.
int32_t stackPart(Cobjects& part, int32_t y)
{
    part.obRect[1] = y;
    if (part.type == 19 || part.type == 23) {
        auto& list = static_cast<Coblistbox&>(part);
        list.stackRows(part.obRect[2] - part.obRect[0], nullptr, false);
        return height(part);
    }
    int32_t rows = 0;
    for (Cobjects* row = part.firstChild; row != nullptr; row = row->next) {
        const int32_t h = height(*row);
        row->obRect[1] = rows;
        row->obRect[3] = rows + h;
        rows += h;
    }
    part.obRect[3] = y + rows;
    return rows;
}

} // namespace

std::string formatRegionSetNames(const World& world, const RegionSet* set)
{
    int highest = -1;
    if (set == nullptr) {
        highest = std::min<int>(int(world.state.highestRegionIndex), kMaxRegions - 1);
    } else {
        for (int i = kMaxRegions - 1; i >= 0 && highest < 0; --i)
            if (set->has(unsigned(i)))
                highest = i;
    }
    std::string text;
    for (int i = 0; i <= highest && text.size() < kRegionSetNamesMax; ++i) {
        if (set != nullptr && !set->has(unsigned(i)))
            continue;
        if (!text.empty())
            text += "; ";
        // Its short name: the name table's entry for its number, else its own name.
        const Region* r = world.region(i);
        const char* name = r != nullptr ? regionText(int(r->id), 0) : nullptr;
        if ((name == nullptr || *name == '\0') && r != nullptr)
            name = recordText(r->regionname);
        text += name != nullptr && *name != '\0' ? std::string(name) : "Region " + std::to_string(i);
    }
    text.resize(wholeCharsWithin(text, kRegionSetNamesMax));
    return text;
}

void stackPanelParts(CHap& panel)
{
    Cobjects* root = panel.root;
    if (root == nullptr)
        return;
    auto part = [root](const char* name) { return findByName(root, name, -1); };
    int32_t y = 0;
    if (Cobjects* lb0 = part("LB0"); lb0 != nullptr && !lb0->hidden())
        y = height(*lb0);
    if (Cobjects* lb1 = part("LB1"))
        y += stackPart(*lb1, y);
    if (Cobjects* lb2 = part("LB2"); lb2 != nullptr && !lb2->hidden())
        y += stackPart(*lb2, y);
    if (Cobjects* box = part("BOX3"); box != nullptr && !box->hidden()) {
        const int32_t h = height(*box);
        box->obRect[1] = y;
        box->obRect[3] = y + h;
        y += h;
    }
    root->obRect[3] = root->obRect[1] + y;
    root->update();
}

bool unitTypeFitsDepartment(const UnitType& type, int department, bool fallback)
{
    // Each department's test admits a type; one that fails it is left to the fallback.
    bool fits = false;
    switch (department) {
    case 1: {
        const int k = mapOrders().preferredColumn;
        const RawProduction* values = unitTypeRawProduction(type);
        fits = values != nullptr && k >= 0 && k < kProductCount && values->values[k] > 0.0f;
        break;
    }
    case 2: fits = type.col93to102[1] == 1; break;
    case 3: fits = type.col93to102[0] == 1 && !(type.flags2 & kType2Special); break;
    case 5: fits = type.col93to102[1] > 1; break;
    case 6: fits = (type.col93to102[0] & 0x4) != 0; break;
    default: break;
    }
    return fits || fallback;
}

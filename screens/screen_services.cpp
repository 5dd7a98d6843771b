/*
 * Puts a unit type's picture on a widget, and walks the world's unit list from its first item to
 * find a unit by place or to count units of one type in a region. A place holds only while the
 * list order and the units' flags stay unchanged. The counts go to the shared list filter state,
 * so each call overwrites the last one's result.
 */
#include "screens/screen_services.h"

#include <algorithm>

#include "display/interface_pictures.h"
#include "display/widget.h"
#include "display/widget_types.h"
#include "mapview/map_view.h"
#include "military/unit_types.h"
#include "screens/list_filter.h"
#include "screens/map_orders.h"
#include "world/unit_record.h"
#include "world/world.h"

static_assert(kUnitPicturePages == kUnitPictureSheets);

uint16_t unitTypePictureNumber(const UnitType& type) { return type.col3; }

void setUnitTypePicture(Cobjects& widget, const UnitType* type, int typeNumber)
{
    if (type == nullptr)
        type = unitTypeById(theWorld(), typeNumber);
    // The type test must come before the downcast below, which relies on it.
    if (type == nullptr || widget.type != 6)
        return;
    const uint16_t number = unitTypePictureNumber(*type);
    auto& picture = static_cast<Cobddbitmap&>(widget);
    picture.u.picture.bitmapstyles[0] = kUnitPictureBitmap;
    // Number 0x0105 gives the second page and frame 5; 0x0305 gives the same, as any nonzero high
    // byte counts alike.
    picture.textureOverride[0] = gPictures.unitPictures[(number >> 8) == 0 ? 0 : 1];
    picture.u.picture.currframe = number & 0xFF;
    picture.obState |= wstate::kRedraw;
}

bool unitInMapView(const CUnitList& u)
{
    const MapView& v = theMapView();
    const uint32_t hex = unitMapHex(u);
    if (hex == 0)
        return false;
    // Only the hex's centre is tested, so a hex partly in view can still fail.
    const float x = hexCentreX(packedHexX(hex)), y = hexCentreY(packedHexX(hex), packedHexY(hex));
    return x >= v.visibleLeft && x <= v.visibleRight && y >= v.visibleTop && y <= v.visibleBottom;
}

CUnitList* nthListedUnit(World& world, int n)
{
    if (n < 0)
        return nullptr;
    int at = 0;
    for (CLListItem* i = world.units.first; i != nullptr; i = i->next) {
        auto* u = static_cast<CUnitList*>(i);
        if (u->unitType == 0 || (u->stateFlags & (kUnitRemoved | kUnitPlaced | kUnitTypeFlag800)))
            continue;
        // The place is used up before visibility is tested: if the third counted unit is out of
        // view, n = 2 gives null, not the next visible unit.
        if (at++ == n)
            return unitInMapView(*u) && isVisibleToLocalPlayer(world, *u) ? u : nullptr;
    }
    return nullptr;
}

void countUnitsOfTypeByOwner(World& world, int typeNumber, int region)
{
    int32_t* counts = listFilterState().typeCounts;
    std::fill(counts, counts + 4, 0);
    for (CLListItem* i = world.units.first; i != nullptr; i = i->next) {
        const auto* u = static_cast<const CUnitList*>(i);
        if (u->unitType != typeNumber || (u->stateFlags & kUnitRemoved) || u->position == 0)
            continue;
        const Hex* hex = world.hexAt(packedHexX(u->position), packedHexY(u->position));
        if (hex == nullptr || hex->owner != region)
            continue;
        const UnitOrder& o = u->viewOrder;
        if (o.orderFlags & (1u << 29)) {
            ++counts[3];
        } else if ((o.statusBits & kOrderStatusArriving) && (o.orderFlags & 0x80000000u)) {
            ++counts[2];
        } else {
            // Counter 0 is a subset of counter 1, so the total is counters 1 to 3: one held unit
            // and two others, one in reserve, give {1, 2, 0, 1}.
            ++counts[1];
            if (!(o.statusBits & kOrderStatusReserve))
                ++counts[0];
        }
    }
}

#include "screens/unit_lists.h"

#include <algorithm>
#include <string>

#include "display/widget_list.h"
#include "military/unit_types.h"
#include "screens/local_command.h"
#include "screens/map_orders.h"
#include "screens/unit_build.h"
#include "world/commands.h"
#include "world/hex.h"
#include "world/unit_record.h"
#include "world/units_by_owner.h"
#include "world/world.h"

std::vector<CUnitList*> regionUnits(World& world, int region, bool reserve)
{
    std::vector<CUnitList*> out;
    for (CUnitList* u : unitsOwnedBy(world, region)) {
        if (!unitLive(*u) || (u->stateFlags & kUnitPlaced))
            continue;
        if (((u->viewOrder.statusBits & kOrderStatusReserve) != 0) == reserve)
            out.push_back(u);
    }
    return out;
}

std::vector<CUnitList*> sortedUnitRows(const World& world, std::vector<CUnitList*> units, int sortColumn)
{
    if (sortColumn == 1) {
        std::vector<std::pair<std::string, CUnitList*>> named;
        named.reserve(units.size());
        for (CUnitList* u : units)
            named.emplace_back(unitListName(world, *u), u);
        std::stable_sort(named.begin(), named.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < named.size(); ++i)
            units[i] = named[i].second;
    } else if (sortColumn == 4) {
        auto key = [](const CUnitList* u) {
            return -(int64_t(packedHexX(u->position)) * 10000 + int64_t(packedHexY(u->position)));
        };
        std::stable_sort(units.begin(), units.end(),
                         [&](const CUnitList* a, const CUnitList* b) { return key(a) < key(b); });
    } else {
        std::stable_sort(units.begin(), units.end(),
                         [](const CUnitList* a, const CUnitList* b) { return a->unitType > b->unitType; });
    }
    return units;
}

BranchUnitGroups branchUnitGroups(World& world, int region, int branch, int openClass, int sortColumn)
{
    BranchUnitGroups groups;
    for (CUnitList* u : regionUnits(world, region, false)) {
        const UnitType* t = unitTypeById(world, u->unitType);
        if (t == nullptr || t->classByte >= kUnitClassGroups || (branch >= 0 && typeBuildArm(world, u->unitType) != branch))
            continue;
        ++groups.counts[t->classByte];
        if (t->classByte == openClass || openClass == kEveryClass)
            groups.open.push_back(u);
    }
    groups.open = sortedUnitRows(world, std::move(groups.open), sortColumn);
    return groups;
}

std::vector<CUnitList*> listRowUnits(World& world, const Coblistbox& list, bool marked)
{
    std::vector<CUnitList*> units;
    for (Cobjects* row = marked ? list.nextMarkedRow(nullptr) : list.nextSelectedRow(nullptr); row != nullptr;
         row = marked ? list.nextMarkedRow(row) : list.nextSelectedRow(row)) {
        CUnitList* u = world.unitFromHandle(uint32_t(row->obUdef));
        if (u != nullptr && unitLive(*u) && u->owner == world.state.localRegion)
            units.push_back(u);
    }
    return units;
}

void assignListUnits(World& world, const Coblistbox& list, bool marked, CUnitList* carrier, bool apply, bool raise)
{
    constexpr uint32_t kCancel = 0x150, kOrderFlags = 0x151, kStateFlags = 0x152, kCarrier = 0x158,
                       kSetLevel = 0x15F, kRaiseLevel = 0x160;
    constexpr uint32_t kAssigned = 0x10000000, kMobilise = 0x4000000;
    for (CUnitList* u : listRowUnits(world, list, marked)) {
        const uint32_t id = u->id;
        if ((u->viewOrder.orderFlags & kAssigned) && carrier == nullptr) {
            if (!apply)
                issueLocalCommand(kCancel, id, 0);
            continue;
        }
        const auto level = [&] {
            if (raise)
                issueLocalCommand(kRaiseLevel, id, 1);
            else
                issueLocalCommand(kSetLevel, id, 255);
        };
        if ((u->carrier != nullptr && u->carrier != carrier) || !apply) {
            level();
            issueLocalCommand(kOrderFlags, id, kMobilise, 0);
            continue;
        }
        if (carrier != nullptr)
            issueLocalCommand(kCarrier, id, carrier->id);
        level();
        if (!raise && carrier == nullptr)
            issueLocalCommand(kStateFlags, id, kMobilise, 1);
        issueLocalCommand(kOrderFlags, id, kAssigned, 0);
    }
}

void returnListUnits(World& world, Coblistbox& list)
{
    constexpr uint32_t kOrder = 0x164, kReturn = 46, kReturnToCarrierKind = 48;
    for (CUnitList* u : listRowUnits(world, list, false)) {
        GameCommand cmd{};
        initCommandHeader(world, cmd, kOrder);
        cmd.region = u->owner;
        cmd.a0 = u->id;
        cmd.a1 = u->carrierKind != 0 ? kReturnToCarrierKind : kReturn;
        cmd.more[0] = 0xFF;
        issueCommand(world, cmd, true);
    }
    list.selectNextRow();
}

void selectListUnits(World& world, Coblistbox& list)
{
    for (CUnitList* u : listRowUnits(world, list, false))
        selectUnit(u, false, false);
    list.selectNextRow();
}

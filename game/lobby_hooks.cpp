// The network lobby's rows: the players of the session, the region each takes, the ready
// flags and who may start (the chat's rows are the chat's own).
#include "game/lobby_hooks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "display/widget.h"
#include "display/widget_list.h"
#include "display/widget_text.h"
#include "net/net_stage.h"
#include "screens/game_app.h"
#include "screens/screen_hooks.h"
#include "screens/screen_state.h"
#include "world/player_slots.h"
#include "world/region.h"
#include "world/settings.h"
#include "world/world.h"

namespace {

int32_t& chosenSlot()
{
    static int32_t slot = 0;
    return slot;
}

bool clientOnly() { return gGameApp.networkActive != 0 && !gNetStage.isHost; }

// Content 1519: one row per person's slot, the slot number as its value; the host's list
// picks the first row while none is picked.
void humanSlotList(HookCall& c)
{
    if (c.list == nullptr)
        return;
    World& world = theWorld();
    Coblistbox& list = *c.list;
    list.saveSelection();
    list.clearRows(true);
    for (int slot = 1; slot < kPlayerSlotCount; ++slot) {
        const PlayerSlot& row = world.playerSlots[slot];
        if (row.state != kSlotPerson)
            continue;
        std::string text = playerSlotName(row);
        if (const Region* r = world.region(row.region); r != nullptr && row.region != 0)
            text += std::string(" - ") + r->displayName();
        if (row.ready)
            text += " (ready)";
        list.addTextRowCopy(text.c_str(), slot, slot, false);
    }
    list.layoutRows();
    list.restoreSelection(false);
    if (list.selected == nullptr && gNetStage.isHost && list.rows != nullptr && list.rows->firstChild != nullptr)
        list.selectRowById(list.rows->firstChild->obUdef, false, true, false);
    chosenSlot() = list.getValue();
}

void slotPicked(HookCall& c) { chosenSlot() = c.list != nullptr ? c.list->getValue() : 0; }

void sessionName(HookCall& c) { c.setText(gNetworkSettings.sessionName); }

const PlayerSlot* localSlot()
{
    const uint32_t slot = gNetStage.localSlot;
    return slot < uint32_t(kPlayerSlotCount) ? &theWorld().playerSlots[slot] : nullptr;
}

void readyShown(HookCall& c)
{
    const PlayerSlot* own = localSlot();
    c.shown = own != nullptr && own->region != 0;
    c.on = own != nullptr && own->ready != 0;
}

// Every person's slot has a region and is ready (a world must be loaded).
bool everyoneReady()
{
    const World& world = theWorld();
    if (world.state.highestRegionIndex < 1)
        return false;
    for (int slot = 1; slot < kPlayerSlotCount; ++slot) {
        const PlayerSlot& row = world.playerSlots[slot];
        if (row.state == kSlotPerson && (!row.ready || row.region == 0))
            return false;
    }
    return true;
}

void startShown(HookCall& c) { c.shown = gNetStage.isHost && gNetStage.sessionActive && everyoneReady(); }

// Content 1535: the region button, while the chosen region is free.
void takeRegionState(HookCall& c)
{
    World& world = theWorld();
    c.shown = gGameApp.networkActive != 0;
    const int region = screenState().selection.selectedRegion;
    bool taken = false;
    for (int slot = 1; slot < kPlayerSlotCount; ++slot)
        taken = taken || (world.playerSlots[slot].state == kSlotPerson && world.playerSlots[slot].region == region);
    c.disabled = world.region(region) == nullptr || region == 0 || taken;
}

void shownUnlessClient(HookCall& c) { c.shown = !clientOnly(); }

void sayReady(HookCall&) { gNetStage.setLocalReady(); }

// Activate 1535: the chosen slot takes the chosen region (the host gives it, a client asks).
void takeRegion(HookCall&)
{
    World& world = theWorld();
    const int region = screenState().selection.selectedRegion;
    int32_t slot = chosenSlot();
    if (clientOnly())
        slot = int32_t(gNetStage.localSlot);
    if (slot < 1 || slot >= kPlayerSlotCount || world.region(region) == nullptr || region == 0)
        return;
    assignRegionToSlot(world, uint32_t(slot), uint8_t(region));
}

// Activate 1515: the typed line to everyone.

} // namespace

void registerLobbyHooks()
{
    addScreenHook(HookKind::Content, 1519, humanSlotList);
    addScreenHook(HookKind::Changed, 1519, slotPicked);
    addScreenHook(HookKind::Content, 1513, sessionName);
    addScreenHook(HookKind::Content, 1517, readyShown);
    addScreenHook(HookKind::Content, 1518, startShown);
    addScreenHook(HookKind::Content, 1535, takeRegionState);
    addScreenHooks(HookKind::Content, {1511, 1929}, shownUnlessClient);
    addScreenHook(HookKind::Activate, 1517, sayReady);
    addScreenHook(HookKind::Activate, 1535, takeRegion);
}

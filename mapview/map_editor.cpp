// The map editor's brush, field edit and fill.
#include "mapview/map_editor.h"

#include <algorithm>
#include <vector>

#include "core/app_window.h"
#include "core/log.h"
#include "world/forces_file.h"
#include "world/hex.h"
#include "world/map_file.h"
#include "world/region.h"
#include "world/world.h"

namespace {

// Applies the editor's brush to the world's hexes, steered by one shared settings object. A press
// or drag goes through paintHexBrush, which picks the work from the tool and flags: painting, a
// fill, a counter step or the installed placement callback. Terrain is written straight into a
// hex, but field edits act on the world's cursor hex, so work on several hexes moves the cursor
// over them and puts it back at the end. Brush painting and fills finish by requesting a refresh.
EditorPlacement gPlacement = nullptr;

// Puts the cursor back where it was when the brush or the fill ends.
class CursorKeeper {
public:
    explicit CursorKeeper(World& world) : world_(world), x_(world.state.cursorX), y_(world.state.cursorY) {}
    // Runs on leaving the scope, so the cursor returns to its saved place only after the last
    // field edit has used it.
    ~CursorKeeper() { world_.setCursorHex(x_, y_); }

private:
    World& world_;
    int x_, y_;
};

// Cursor index 0 counts as no cursor even when cursorHex points at a hex, so field edits skip it
// while terrain painting does not.
bool cursorHexSet(const World& world) { return world.cursorHex != nullptr && world.state.cursorIndex != 0; }

// Replaces the whole byte: 0x25 is stored as 0x05, and the upper three bits end up clear.
void paintTerrain(Hex& hex, uint32_t value) { hex.terrain = uint8_t(value & 0x1F); }

// The field edits of the brush at one hex (made the cursor hex).
void editFieldAt(World& world, int x, int y)
{
    world.setCursorHex(x, y);
    if (cursorHexSet(world))
        editHexField(world);
}

} // namespace

MapEditorSettings& mapEditor()
{
    static MapEditorSettings settings;
    return settings;
}

// With null installed, a press of the placement tool does nothing.
void setEditorPlacement(EditorPlacement placement) { gPlacement = placement; }

uint32_t hexLevel(const Hex& hex, uint32_t k)
{
    // Byte 0 is the low half, so bytes C0 01 give 0x01C0: level 3 (shift 6) reads 3 and level 4
    // (shift 8) reads 1.
    const uint32_t word = uint32_t(hex.mapBytes14[0]) | uint32_t(hex.mapBytes14[1]) << 8;
    return (word >> (2 * (k & 7))) & 3;
}

void setHexLevel(Hex& hex, uint32_t k, uint32_t value)
{
    uint32_t word = uint32_t(hex.mapBytes14[0]) | uint32_t(hex.mapBytes14[1]) << 8;
    const uint32_t shift = 2 * (k & 7);
    // Clears the two bits before setting them, leaving the other seven levels alone: writing 2 to
    // level 4 of 0x01C0 gives 0x02C0.
    word = (word & ~(3u << shift)) | ((value & 3) << shift);
    hex.mapBytes14[0] = uint8_t(word);
    hex.mapBytes14[1] = uint8_t(word >> 8);
}

void editHexField(World& world)
{
    const MapEditorSettings& e = mapEditor();
    Hex* hex = world.cursorHex;
    if (hex == nullptr || !(e.flags & editflag::kEditing) || (e.flags & editflag::kFieldsOff))
        return;
    if (e.flags & editflag::kOwnerFields) {
        hex->owner = uint8_t(e.ownerValue);
        world.hexOwnerChanged(*hex);
        // A home value of 0 takes the owner written just above, so the owner must be set first.
        hex->secondRegion = uint8_t(e.homeValue != 0 ? e.homeValue : hex->owner);
        setHexMapLayer(world, *hex, uint8_t(e.byte6Value));
    }
    if (e.flags & editflag::kLevel) {
        // Set-one wins over raise when both flags are on; with neither the level drops. Results
        // stay within 0..3.
        uint32_t v = hexLevel(*hex, e.levelIndex);
        if (e.flags & editflag::kLevelSetOne)
            v = v == 0 ? 1 : v;
        else if (e.flags & editflag::kLevelRaise)
            v = std::min(v + 1, 3u);
        else
            v = v == 0 ? 0 : v - 1;
        setHexLevel(*hex, e.levelIndex, v);
    }
}

void paintHexBrush(World& world, bool drag)
{
    MapEditorSettings& e = mapEditor();
    if (!(e.flags & editflag::kEditing))
        return;
    if (e.tool == kEditToolTerrain && (e.flags & editflag::kTerrain) && (e.flags & editflag::kFillNext)) {
        floodFillHexes(world);
        // The fill flag serves one fill; the next press paints again.
        e.flags &= ~editflag::kFillNext;
        return;
    }
    if (e.tool == kEditToolCounter) {
        // Drags are ignored, so one held press counts once.
        if (!drag)
            if (Region* local = world.region(int(world.state.localRegion)))
                ++local->commandCounter;
        return;
    }
    if (e.tool == kEditToolPlace) {
        if (!drag && e.chosenUnitType != 0 && cursorHexSet(world) && gPlacement != nullptr)
            gPlacement(world, e.chosenUnitType);
        return;
    }
    if (e.tool != kEditToolTerrain || world.cursorHex == nullptr)
        return;
    // Copied because the field edits below move the cursor, while the neighbours must be found
    // from the original centre.
    const int cx = world.state.cursorX, cy = world.state.cursorY;
    const bool wide = (e.flags & editflag::kWideBrush) != 0;
    if (e.flags & editflag::kTerrain) {
        if (wide)
            for (int d = 0; d < 6; ++d) {
                int nx = 0, ny = 0;
                if (hexNeighbour(world, cx, cy, d, nx, ny))
                    paintTerrain(*world.hexAt(nx, ny), e.selectedValue);
            }
        paintTerrain(*world.cursorHex, e.selectedValue);
        world.supplyLevelsChanged();   // the hex pass's copy keeps the terrain's water bits
        e.shownTerrain = e.selectedValue;
    }
    if (e.flags & (editflag::kOwnerFields | editflag::kLevel)) {
        const CursorKeeper keep(world);
        if (wide)
            for (int d = 0; d < 6; ++d) {
                int nx = 0, ny = 0;
                if (hexNeighbour(world, cx, cy, d, nx, ny))
                    editFieldAt(world, nx, ny);
            }
        editFieldAt(world, cx, cy);
    }
    world.refreshRequested = true;
}

void floodFillHexes(World& world)
{
    // The backup comes before any hex changes, so a fill can be taken back.
    if (failed(saveMap(world, "BACKUPS\\AUTOBACKUPFILL")))
        writeLog(gAppWindow, "Map editor: the backup before the fill was not written\n");
    {
        const CursorKeeper keep(world);
        floodFillFrom(world, world.state.cursorX, world.state.cursorY);
    }
    mapEditor().shownTerrain = mapEditor().selectedValue;
    world.refreshRequested = true;
}

uint32_t floodFillFrom(World& world, int x, int y)
{
    const MapEditorSettings& e = mapEditor();
    const int width = world.header.width, height = world.header.height;
    Hex* start = world.hexAt(x, y);
    if (start == nullptr || width <= 0 || height <= 0)
        return 0;
    // Takes x and y back from the hex found, so they match the row-major index: with width 100,
    // index 205 is x 5, y 2.
    const size_t startIndex = size_t(start - world.hexes.data());
    x = int(startIndex % size_t(width));
    y = int(startIndex / size_t(width));
    const uint8_t target = uint8_t(e.selectedValue & 0x1F);
    // Read before painting, since the start hex itself is repainted in the first round.
    const uint8_t from = start->terrainType();
    // Nothing is done here, not even the field edits, when the area already has the selected
    // terrain.
    if (from == target)
        return 0;
    // A queue that grows and a mark per hex: an area of any size is reached whole, each hex once.
    std::vector<uint8_t> queued(size_t(width) * size_t(height), 0);
    std::vector<uint32_t> queue;
    queue.push_back(packHex(x, y));
    queued[startIndex] = 1;
    uint32_t painted = 0;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int hx = packedHexX(queue[head]), hy = packedHexY(queue[head]);
        for (int d = 0; d < 6; ++d) {
            int nx = 0, ny = 0;
            if (!hexNeighbour(world, hx, hy, d, nx, ny))
                continue;
            const size_t at = size_t(ny) * size_t(width) + size_t(nx);
            if (queued[at] || world.hexes[at].terrainType() != from)
                continue;
            // Marked when queued, not when painted, so a hex bordering several queued ones enters
            // once.
            queued[at] = 1;
            queue.push_back(packHex(nx, ny));
        }
        world.setCursorHex(hx, hy);
        if ((e.flags & (editflag::kOwnerFields | editflag::kLevel)) && cursorHexSet(world))
            editHexField(world);
        if (e.flags & editflag::kTerrain) {
            paintTerrain(*world.cursorHex, target);
            world.supplyLevelsChanged();   // the hex pass's copy keeps the terrain's water bits
        }
        // Counts each hex taken from the queue, also when only field edits apply.
        ++painted;
    }
    return painted;
}

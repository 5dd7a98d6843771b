// What one frame of the map shows, copied from the world under the world lock so that the
// layers draw without holding it: the hexes in view with the fields the layers read, and
// the terrain sheet's cells.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gpu.h"
#include "world/game_options.h"

class CUnitList;
struct MapView;
class World;

constexpr int kTerrainCells = 32;   // a hex keeps its terrain type in five bits

struct MapFrame {
    // The hexes in view: columns firstColumn .. lastColumn - 1 (past the map's width on a
    // wrapping map: taken round the world) and rows firstRow .. lastRow - 1.
    int32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
    int32_t mapColumns = 0, mapRows = 0;
    float worldWidth = 0.0f, worldHeight = 0.0f;
    // Per hex in view, row after row: the terrain type, kNoHex where no hex is drawn (off the
    // map, or the hex at column 0, row 0, which stands for no hex).
    static constexpr uint8_t kNoHex = 0xFF;
    std::vector<uint8_t> terrain;
    // The terrain sheet's cell of each terrain type; an empty rectangle draws nothing.
    plat::Rect terrainCells[kTerrainCells] = {};

    // The owner (low byte) and second region byte (high byte) of the hexes in view and of a
    // margin of one hex round them, row after row; kOffMap where there is no hex.
    static constexpr uint16_t kOffMap = 0xFFFF;
    std::vector<uint16_t> owners;
    // The map editor also draws borders between hexes of different second region bytes.
    bool editor = false;
    // The map has satellite imagery: the imagery layer draws the ground, not the terrain sheet.
    bool imagery = false;

    // The status bar of an occupied hex in view: one bar per unit the local player sees (at
    // most eight), over a backdrop in the owner's flag or the relation colour.
    struct UnitHud {
        int32_t column = 0, row = 0;      // view column (may lie past the map's width) and row
        uint8_t bars = 0;
        float value[8] = {};              // 0..1: readiness x strength ratio
        int32_t owner = 0;                // region of every counted unit; kMixedOwners when mixed
        uint8_t relation = 0;             // highest relation class among the owners
        int16_t flag = 0;                 // flag number of the owner
        float offsetX = 0.0f, offsetY = 0.0f;   // the single unit's position offset
    };
    static constexpr int32_t kMixedOwners = -1;
    std::vector<UnitHud> huds;

    // One mesh to draw: a unit's or facility's part, or a long-range marker.
    struct MeshDraw {
        float x = 0.0f, y = 0.0f;         // map point (y down), past the seam where the view spans it
        float scale = 1.0f, yaw = 0.0f, dz = 0.0f;
        uint32_t colour = 0xFFFFFFFFu;    // the texture factor
        uint16_t mesh = 0;                // mesh number (UNIT%03d.x), or kFlatMesh
        int8_t subset = -1;               // -1: every subset
        uint16_t record = 0;              // mesh record whose texture slot replaces the mesh's own
        uint8_t textureSlot = kOwnTextures;
    };
    static constexpr uint16_t kFlatMesh = 0xFFFF;

    // One square of the symbol overlays or the link marks: a cell of the first symbol sheet
    // on a hex's 30-unit quad, in a colour before the zoom's fade.
    struct Square {
        int32_t column = 0, row = 0;      // view column (may lie past the map's width) and row
        plat::Rect cell;
        uint32_t colour = 0;
    };
    std::vector<Square> squares;
    // The hex the cursor is on (view column and row); none when hasCursor is false.
    bool hasCursor = false;
    int32_t cursorColumn = 0, cursorRow = 0;
    // The marks of units: a unit-mark cell at a unit's place (map units from the hex's quad
    // corner), before the zoom's fade.
    struct UnitMark {
        int32_t column = 0, row = 0;
        float offsetX = 0.0f, offsetY = 0.0f;
        uint32_t colour = 0;
    };
    std::vector<UnitMark> unitMarks;
    // The hover hex's mark of a pending map action (white); none when hasActionMark is false.
    bool hasActionMark = false;
    int32_t actionColumn = 0, actionRow = 0;
    // While a unit type is placed: the hover hex's mark, green where the type may be placed
    // and red where it may not; none when hasPlacementMark is false.
    bool hasPlacementMark = false, placementAllowed = false;
    int32_t placementColumn = 0, placementRow = 0;
    // The map markers in view (view column and row), drawn after every hex's squares.
    struct Hotspot {
        int32_t column = 0, row = 0;
    };
    std::vector<Hotspot> hotspots;
    // The cursor hex's terrain type (the map editor draws it again over everything while
    // Shift is held).
    uint8_t cursorTerrain = 0;
    // Under fog of war, the hexes in view the local player does not see at all (row after
    // row, as terrain): they get no grid line. Empty when every hex gets one.
    std::vector<uint8_t> unseen;
    static constexpr uint8_t kOwnTextures = 0xFF;
    std::vector<MeshDraw> meshes;

    // The hexes the ground layers (terrain, grid and borders, overlay squares) draw: a strip
    // of a scrolled view draws only those that reach it; every hex of the frame unless set.
    struct HexWindow {
        int32_t firstColumn = INT32_MIN, firstRow = INT32_MIN, lastColumn = INT32_MAX, lastRow = INT32_MAX;
    };
    HexWindow groundWindow;
    int32_t groundFirstColumn() const { return std::max(firstColumn, groundWindow.firstColumn); }
    int32_t groundLastColumn() const { return std::min(lastColumn, groundWindow.lastColumn); }
    int32_t groundFirstRow() const { return std::max(firstRow, groundWindow.firstRow); }
    int32_t groundLastRow() const { return std::min(lastRow, groundWindow.lastRow); }

    int32_t columns() const { return lastColumn - firstColumn; }
    int32_t rows() const { return lastRow - firstRow; }
    // The place of a hex in view in the per-hex rows (terrain, unseen).
    size_t cellIndex(int32_t column, int32_t row) const
    {
        return size_t(row - firstRow) * size_t(columns()) + size_t(column - firstColumn);
    }
    uint8_t terrainAt(int32_t column, int32_t row) const { return terrain[cellIndex(column, row)]; }
    // Owner word of a hex in view or in the margin round it.
    uint16_t ownerAt(int32_t column, int32_t row) const
    {
        return owners[size_t(row - firstRow + 1) * size_t(columns() + 2) + size_t(column - firstColumn + 1)];
    }
};

// The relation classes of a region to the local player, and their colours.
enum : uint8_t { kRelationOwn = 0, kRelationAllied = 1, kRelationOther = 2, kRelationHostile = 3 };
// The colour with its alpha byte replaced.
inline uint32_t withAlpha(uint32_t colour, uint32_t alpha) { return (colour & 0x00FFFFFFu) | (alpha & 0xFFu) << 24; }

constexpr uint32_t kRelationColours[4] = {0xFF00FF00u, 0xFF4FFFFFu, 0xFFFFFF00u, 0xFFFF0000u};

// The relation class of a region to the local player: allied first, then at war, then own.
uint8_t relationClass(const World& world, int region);

// What the units a carried unit carries in turn weigh with their loads (the unit code's
// carried load): the status bar of an overloaded carrier counts it for each rider. The game
// fills it at start-up; while it is empty a rider counts its weight and first stock only.
using CarriedLoadOutlet = float (*)(const World& world, const CUnitList& unit);
void setCarriedLoadOutlet(CarriedLoadOutlet outlet);

// The column of the map a view column stands for (taken round the world when the map wraps).
inline int32_t wrappedColumn(int32_t column, int32_t mapColumns)
{
    if (mapColumns <= 0)
        return column;
    column %= mapColumns;
    return column < 0 ? column + mapColumns : column;
}

// Copies what the frame shows of the world (under its world lock, briefly): with the view's
// zoom and tilt it also chooses the unit and facility meshes and the markers the unit layer
// draws.
void captureMapFrame(const MapView& view, World& world, MapFrame& frame, const GameOptions& options = gGameOptions);

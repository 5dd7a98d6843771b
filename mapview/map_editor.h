// The map editor's painting: its settings (set by the editor's screens and the map box's
// eyedropper), the brush the map box applies on a left press and on every drag onto a new
// hex, the field edit of owner, home and level values, and the fill of a connected area.
#pragma once
#include <cstdint>

class World;

// Bits of the editor's flag word.
namespace editflag {
constexpr uint32_t kEditing = 0x1;       // the brush paints at all
constexpr uint32_t kOwnerFields = 0x2;   // write owner, home and byte 6
constexpr uint32_t kTerrain = 0x4;       // paint terrain
constexpr uint32_t kWideBrush = 0x8;     // the six neighbours too
constexpr uint32_t kFieldsOff = 0x10;    // field edits off
constexpr uint32_t kLevel = 0x20;        // edit one two-bit level
constexpr uint32_t kLevelSetOne = 0x40;  // level: 0 becomes 1, others stay
constexpr uint32_t kLevelRaise = 0x80;   // level: raise by one (else lower by one)
constexpr uint32_t kFillNext = 0x100;    // the next press fills instead of painting
constexpr uint32_t kUnitRemoved = 0x200; // a unit was removed: the unit list steps on
} // namespace editflag

// Tools of the brush.
constexpr uint32_t kEditToolTerrain = 0, kEditToolPlace = 1, kEditToolCounter = 2;

struct MapEditorSettings {
    uint32_t flags = 0;
    uint32_t tool = kEditToolTerrain;
    uint32_t selectedValue = 0;     // the terrain painted (low five bits)
    uint32_t shownTerrain = 0;      // the terrain the editor's screen shows
    uint32_t brushValue = 0;
    uint32_t ownerValue = 0;        // hex byte 0
    uint32_t homeValue = 0;         // hex byte 1 (0: the owner)
    uint32_t byte6Value = 0;        // hex byte 6
    uint32_t levelIndex = 0;        // 0..7: the level of the word at byte 14
    uint32_t chosenUnitType = 0;    // placed by the placement tool
};
MapEditorSettings& mapEditor();

// The placement tool's work (creating units needs the units' layer): called with the chosen
// type on a press; installed by the screens.
using EditorPlacement = void (*)(World& world, uint32_t unitType);
void setEditorPlacement(EditorPlacement placement);

// The brush at the world's cursor hex: drag false for a press, true for a move onto a new hex
// with the button held. Nothing while editing is off.
void paintHexBrush(World& world, bool drag);
// Owner, home and byte 6, or one level, of the cursor hex, by the settings.
void editHexField(World& world);
// Writes the backup, then fills from the cursor hex; the cursor hex is put back.
void floodFillHexes(World& world);
// The fill proper: every hex connected to the start through hexes of the start's terrain gets
// the selected terrain (and the field edits in force). Returns how many hexes it painted.
uint32_t floodFillFrom(World& world, int x, int y);

// The level k (0..7) of a hex's level word and its write.
struct Hex;
uint32_t hexLevel(const Hex& hex, uint32_t k);
void setHexLevel(Hex& hex, uint32_t k, uint32_t value);

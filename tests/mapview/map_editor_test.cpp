// The map editor's brush, field edits and fill on small maps built here: the wide brush at
// the edges, the level steps, a fill over a large area, the backup the fill writes first (and
// taking the fill back from it), and an edited map saved and read back unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "mapview/map_editor.h"
#include "tests/temp_game_folder.h"
#include "world/hex.h"
#include "world/map_file.h"
#include "world/user_files.h"
#include "world/world.h"

namespace {

void giveMap(World& world, int width, int height, bool wraps)
{
    world.header = MapHeader{};
    world.header.headerSize = sizeof(MapHeader);
    world.header.terrainRecordSize = 136;
    world.header.hexRecordSize = sizeof(Hex);
    world.header.formatVersion = kMapFormatVersion;
    world.header.width = width;
    world.header.height = height;
    world.header.hexCount = width * height;
    world.header.flags = wraps ? kMapWrapsEastWest : 0;
    world.hexes.assign(size_t(width) * size_t(height), Hex{});
}

std::vector<uint8_t> fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class MapEditorBrush : public TempGameFolder {
protected:
    void SetUp() override
    {
        TempGameFolder::SetUp();
        mapEditor() = MapEditorSettings{};
    }
    void TearDown() override
    {
        mapEditor() = MapEditorSettings{};
        TempGameFolder::TearDown();
    }
    // Paints with the given flags at (x, y) as a press.
    void paintAt(int x, int y, uint32_t flags)
    {
        mapEditor().flags = flags;
        world_.setCursorHex(x, y);
        paintHexBrush(world_, false);
    }
    int paintedCount(uint8_t terrain) const
    {
        int n = 0;
        for (const Hex& h : world_.hexes)
            n += h.terrainType() == terrain ? 1 : 0;
        return n;
    }
    World world_;
};

TEST_F(MapEditorBrush, WideBrushPaintsOnlyNeighboursOnTheMapAndWrapsOnAWrappingWorld)
{
    struct Case {
        bool wraps;
        int x, y;
        int painted;          // the hex and its neighbours on the map
        int lastColumnHexes;  // of them, in the last column
    } const cases[] = {
        {false, 4, 0, 4, 0},   // top row, even column: three neighbours are off the map
        {false, 0, 3, 5, 0},   // left edge without wrapping
        {true, 0, 3, 7, 2},    // column 0 of a wrapping world reaches the last column
    };
    for (const Case& c : cases) {
        giveMap(world_, 10, 8, c.wraps);
        mapEditor().selectedValue = 0x25;   // low five bits: 5
        paintAt(c.x, c.y, editflag::kEditing | editflag::kTerrain | editflag::kWideBrush);
        EXPECT_EQ(paintedCount(5), c.painted) << c.wraps << " " << c.x;
        int last = 0;
        for (int y = 0; y < 8; ++y)
            last += world_.hexAt(9, y)->terrainType() == 5 ? 1 : 0;
        EXPECT_EQ(last, c.lastColumnHexes);
        EXPECT_EQ(world_.hexAt(c.x, c.y)->terrain, 5) << "upper bits cleared";
        EXPECT_EQ(mapEditor().shownTerrain, 0x25u);
    }
    // Editing off: nothing is painted.
    giveMap(world_, 10, 8, false);
    paintAt(4, 4, editflag::kTerrain);
    EXPECT_EQ(paintedCount(5), 0);
}

TEST_F(MapEditorBrush, FieldEditsWriteOwnerHomeAndStepLevels)
{
    giveMap(world_, 6, 6, false);
    MapEditorSettings& e = mapEditor();
    e.ownerValue = 7;
    e.homeValue = 0;
    e.byte6Value = 3;
    paintAt(2, 2, editflag::kEditing | editflag::kOwnerFields);
    const Hex& hex = *world_.hexAt(2, 2);
    EXPECT_EQ(hex.owner, 7);
    EXPECT_EQ(hex.secondRegion, 7) << "home 0 takes the new owner";
    EXPECT_EQ(hex.unitBits, 3);
    e.homeValue = 9;
    paintAt(2, 2, editflag::kEditing | editflag::kOwnerFields | editflag::kFieldsOff);
    EXPECT_EQ(hex.secondRegion, 7) << "field edits off";

    struct Step {
        uint32_t before, flags, after;
    } const steps[] = {
        {3, editflag::kLevelRaise, 3}, {1, editflag::kLevelRaise, 2}, {0, 0, 0},
        {2, 0, 1},                     {2, editflag::kLevelSetOne, 2}, {0, editflag::kLevelSetOne, 1},
    };
    e.levelIndex = 5;
    for (const Step& s : steps) {
        Hex& h = *world_.hexAt(3, 3);
        h.mapBytes14[0] = h.mapBytes14[1] = 0xFF;
        setHexLevel(h, 5, s.before);
        paintAt(3, 3, editflag::kEditing | editflag::kLevel | s.flags);
        EXPECT_EQ(hexLevel(h, 5), s.after) << s.before << " " << s.flags;
        setHexLevel(h, 5, 3);
        EXPECT_EQ(h.mapBytes14[0], 0xFF);
        EXPECT_EQ(h.mapBytes14[1], 0xFF) << "the other levels stay";
    }
}

TEST_F(MapEditorBrush, FillReachesAWholeLargeAreaAfterWritingTheBackup)
{
    // A 600 x 400 map of terrain 1 cut by a wall of terrain 2 at column 300; the fill from the
    // left half paints all of it (120,000 hexes) and nothing beyond the wall.
    giveMap(world_, 600, 400, false);
    for (Hex& h : world_.hexes)
        h.terrain = 1;
    for (int y = 0; y < 400; ++y)
        world_.hexAt(300, y)->terrain = 2;
    world_.setCursorHex(17, 9);
    MapEditorSettings& e = mapEditor();
    e.selectedValue = 4;
    paintAt(10, 20, editflag::kEditing | editflag::kTerrain | editflag::kFillNext);
    EXPECT_EQ(paintedCount(4), 300 * 400);
    EXPECT_EQ(world_.hexAt(301, 5)->terrainType(), 1);
    EXPECT_EQ(world_.hexAt(300, 5)->terrainType(), 2);
    EXPECT_FALSE(e.flags & editflag::kFillNext) << "the fill is used up";
    EXPECT_EQ(world_.state.cursorX, 10);
    EXPECT_EQ(world_.state.cursorY, 20);

    // The backup holds the map as it was: reading it back takes the fill back.
    const std::filesystem::path backup = personalDataSubfolder("BACKUPS") + "AUTOBACKUPFILL.MAPX";
    ASSERT_TRUE(std::filesystem::exists(backup));
    EXPECT_FALSE(std::filesystem::exists(root_ / "MAPS" / "BACKUPS"));
    ASSERT_EQ(loadMap(world_, "BACKUPS\\AUTOBACKUPFILL"), S_OK);
    EXPECT_EQ(paintedCount(4), 0);
    EXPECT_EQ(paintedCount(1), 599 * 400);

    // Filling with the terrain the hex has changes nothing.
    e.selectedValue = 1;
    world_.setCursorHex(10, 20);
    EXPECT_EQ(floodFillFrom(world_, 10, 20), 0u);
}

TEST_F(MapEditorBrush, AnEditedMapSavedAndReadBackIsTheSameToTheByte)
{
    giveMap(world_, 40, 30, true);
    mapEditor().selectedValue = 6;
    mapEditor().ownerValue = 2;
    for (int x = 3; x < 9; ++x)
        paintAt(x, 4, editflag::kEditing | editflag::kTerrain | editflag::kOwnerFields | editflag::kWideBrush);
    ASSERT_EQ(saveMap(world_, "Edited"), S_OK);
    World again;
    ASSERT_EQ(loadMap(again, "Edited"), S_OK);
    ASSERT_EQ(again.hexes.size(), world_.hexes.size());
    EXPECT_EQ(std::memcmp(again.hexes.data(), world_.hexes.data(), world_.hexes.size() * sizeof(Hex)), 0);
    EXPECT_EQ(lastMapFileName(), "Edited");
    ASSERT_EQ(saveMap(again, "EditedAgain"), S_OK);
    // Byte for byte, but for the time of the save and the checksum the read map carries of its
    // file.
    std::vector<uint8_t> first = fileBytes(root_ / "MAPS" / "Edited.MAPX");
    std::vector<uint8_t> second = fileBytes(root_ / "MAPS" / "EditedAgain.MAPX");
    ASSERT_EQ(first.size(), second.size());
    const size_t checksum = offsetof(MapHeader, checksum);
    const size_t time = offsetof(MapHeader, saveTime);
    for (std::vector<uint8_t>* file : {&first, &second}) {
        std::memset(file->data() + checksum, 0, 4);
        std::memset(file->data() + time, 0, sizeof(MapHeader::saveTime));
    }
    const auto differ = std::mismatch(first.begin(), first.end(), second.begin());
    EXPECT_EQ(differ.first, first.end()) << "first difference at byte " << (differ.first - first.begin());
}

} // namespace

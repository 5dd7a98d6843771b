// The forces file: only units standing on the map, the hex's name cut to 47 characters,
// x wrapped around the map, and an empty list.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/record_text.h"
#include "tests/temp_game_folder.h"
#include "tests/test_world.h"
#include "world/forces_file.h"
#include "world/user_files.h"
#include "world/unit_record.h"
#include "world/world.h"

namespace {

class ForcesFile : public TempGameFolder {
protected:
    void SetUp() override
    {
        TempGameFolder::SetUp();
        giveEmptyMap(theWorld(), 100, 5);
    }
    void TearDown() override
    {
        theWorld().allocateForMap();
        TempGameFolder::TearDown();
    }
    CUnitList* addUnit(int16_t type, uint32_t flags, int x, int y, uint32_t id)
    {
        auto unit = std::make_unique<CUnitList>();
        unit->unitType = type;
        unit->stateFlags = flags;
        unit->position = packHex(x, y);
        unit->id = id;
        CUnitList* stored = theWorld().storeUnit(std::move(unit));
        CLListItem::addtail(theWorld().units, stored);
        return stored;
    }
};

TEST_F(ForcesFile, OnlyPlacedUnitsWithTheirHexNames)
{
    World& world = theWorld();
    const std::string longName(60, 'N');
    Hex* hex = world.hexAt(99, 2);
    hex->flags |= kHexHasText;
    hex->text = newRecordText(longName);
    CUnitList* wrapped = addUnit(3, kUnitPlaced, -1, 2, 0x01000001);   // stands on hex (99, 2)
    wrapped->name = newRecordText("First Guard");
    addUnit(4, 0, 5, 1, 0x01000002);                                   // in reserve: not on the map
    addUnit(5, kUnitPlaced | kUnitRemoved, 6, 1, 0x01000003);
    addUnit(0, kUnitPlaced, 7, 1, 0x01000004);                         // no type
    addUnit(6, kUnitPlaced | kUnitPending, 8, 1, 0x01000005);          // under construction
    addUnit(7, kUnitPlaced, 10, 3, 0x01000006);                        // on a hex without a name

    ASSERT_EQ(writeForcesFile("Test"), S_OK);
    const std::string text = readText("MAPS/Test.OOF");
    const std::string header = "&&OOF\t0, \r\n";
    ASSERT_EQ(text.compare(0, header.size(), header), 0) << text;
    const std::string first = "3, -1, 2, \"" + std::string(47, 'N') + "\", ";
    EXPECT_NE(text.find(first), std::string::npos) << text;
    EXPECT_NE(text.find("\"First Guard\""), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n7, 10, 3, , "), std::string::npos) << text;
    size_t rows = 0;
    for (size_t at = header.size(); (at = text.find("\r\n", at)) != std::string::npos; at += 2)
        ++rows;
    EXPECT_EQ(rows, 3u) << text;   // two rows and the closing line
    EXPECT_EQ(text.substr(text.size() - 3), std::string("\r\n\0", 3));
    EXPECT_EQ(forcePlaceName(world, packHex(-101, 2)), std::string(47, 'N'));
}

TEST_F(ForcesFile, EmptyListAndBadNames)
{
    ASSERT_EQ(writeForcesFile("Empty"), S_OK);
    EXPECT_EQ(readText("MAPS/Empty.OOF"), std::string("&&OOF\t0, \r\n\r\n\0", 14));
    ASSERT_EQ(writeForcesFile("BACKUPS\\AUTOBACKUPQ"), S_OK);
    // Backups are the person's files, not the game folder's.
    EXPECT_TRUE(std::filesystem::file_size(personalDataSubfolder("BACKUPS") + "AUTOBACKUPQ.OOF") > 0);
    EXPECT_FALSE(std::filesystem::exists(root_ / "MAPS" / "BACKUPS"));
    EXPECT_EQ(writeForcesFile("..\\escape"), E_FAIL);
    EXPECT_EQ(writeForcesFile("a/b"), E_FAIL);
}

// What a forces file holds is read back as the units it was written from (the map editor
// opens its map with them, so that its next save keeps them), counted both ways; a name
// with no file reads nothing.
TEST_F(ForcesFile, ItsUnitsReadBackAsWritten)
{
    World& world = theWorld();
    CUnitList* works = addUnit(21055, kUnitPlaced, 20, 3, 0x01000001);
    works->name = newRecordText("North Works");
    works->kind = 6;
    addUnit(21003, kUnitPlaced, 21, 4, 0x01000002);
    addUnit(4, 0, 5, 1, 0x01000003);   // not on the map: not written
    size_t written = 0;
    ASSERT_EQ(writeForcesFile("Edited", &written), S_OK);
    EXPECT_EQ(written, 2u);

    world.freeUnits();   // the units go: the file brings them back
    size_t read = 9;
    EXPECT_EQ(readForcesFile(world, "Missing", &read), E_FAIL);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(world.units.count, 0);
    ASSERT_EQ(readForcesFile(world, "Edited", &read), S_OK);
    EXPECT_EQ(read, 2u);
    ASSERT_EQ(world.units.count, 2);
    const auto* first = static_cast<const CUnitList*>(world.units.first);
    const auto* second = static_cast<const CUnitList*>(world.units.last);
    EXPECT_EQ(first->unitType, 21055);
    EXPECT_EQ(first->position, packHex(20, 3));
    EXPECT_EQ(first->kind, 6);
    EXPECT_STREQ(recordText(first->name), "North Works");
    EXPECT_EQ(second->unitType, 21003);
    EXPECT_EQ(second->position, packHex(21, 4));
    // Written again, the file is what it was.
    const std::string once = readText("MAPS/Edited.OOF");
    for (CLListItem* item = world.units.first; item != nullptr; item = item->next)
        static_cast<CUnitList*>(item)->stateFlags |= kUnitPlaced;   // as the start's checks mark them
    ASSERT_EQ(writeForcesFile("Edited", &written), S_OK);
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(readText("MAPS/Edited.OOF"), once);
}

} // namespace

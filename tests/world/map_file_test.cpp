// Map files: round trip, text pool, checksum, write failures and refused corrupt files.
#include "world/map_file.h"

#include <gtest/gtest.h>
#include <lzo/lzo1x.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/app_window.h"
#include "core/log.h"
#include "core/record_text.h"
#include "world/world.h"
#include "tests/file_bytes.h"
#include "tests/temp_path.h"

namespace fs = std::filesystem;

namespace {

// Tests writing a world's map to a file and reading it back, from disk or from an image in memory.
// The helpers assemble an image from a header and two LZO-compressed blocks, the hexes and then
// the text pool, so that a test can damage one field of an otherwise good file. The MapFile
// fixture points the game folder and the log at a temporary folder, and logText lets a test check
// the reason given for a failure. Texts live in a store outside the worlds, and a hex holds just a
// handle, so tests compare texts by content and free the hexes they loaded.
std::vector<uint8_t> compress(const void* data, size_t size)
{
    // LZO can make incompressible data slightly larger, so the buffer starts at the worst case and
    // is cut to the real length afterwards.
    std::vector<uint8_t> out(compressBound(size));
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint length = 0;
    EXPECT_EQ(lzo1x_1_compress(static_cast<const uint8_t*>(data), size, out.data(), &length, work.data()), LZO_E_OK);
    out.resize(length);
    return out;
}

// A map image built by hand, so that any field can be made wrong.
std::vector<uint8_t> buildImage(MapHeader header, const std::vector<Hex>& hexes, const std::vector<char>& pool)
{
    const std::vector<uint8_t> a = compress(hexes.data(), hexes.size() * sizeof(Hex));
    const std::vector<uint8_t> b = compress(pool.data(), pool.size());
    // These fields are set from the data passed in, whatever the caller's header says, so a test
    // that wants them wrong must patch the finished image. The hex count is left as given, which
    // lets 79 hexes travel under a count of 80.
    header.hexRecordSize = sizeof(Hex);
    header.textPoolSize = uint32_t(pool.size());
    header.blockAOffset = kMapBlockOffset;
    header.blockALength = uint32_t(a.size());
    header.blockBLength = uint32_t(b.size());
    // The vector starts zeroed, so any gap between the header and the first block is zero. Block B
    // follows block A directly.
    std::vector<uint8_t> image(kMapBlockOffset + a.size() + b.size());
    std::memcpy(image.data(), &header, sizeof header);
    std::copy(a.begin(), a.end(), image.begin() + kMapBlockOffset);
    std::copy(b.begin(), b.end(), image.begin() + kMapBlockOffset + std::ptrdiff_t(a.size()));
    return image;
}

MapHeader headerOf(int width, int height)
{
    MapHeader h{};
    h.headerSize = sizeof(MapHeader);
    h.terrainRecordSize = 136;
    h.hexRecordSize = sizeof(Hex);
    h.formatVersion = kMapFormatVersion;
    h.width = width;
    h.height = height;
    h.hexCount = width * height;
    // The square root is expected in mapScaleRoot after a load: 16 gives 4.
    h.mapScaleF = 16.0f;
    std::strcpy(h.imageryName, "EARTH");
    std::strcpy(h.includeFile, "AllLoad");
    return h;
}

// Every byte of every hex varies with its index.
std::vector<Hex> patternedHexes(size_t count, uint32_t salt)
{
    std::vector<Hex> hexes(count);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&hexes[i]);
        // For hex 33, byte 2 and salt 1 this is (231 + 26 + 1) ^ 1 = 259, stored as 3. The shifted
        // index keeps the pattern from simply repeating every 256 hexes.
        for (size_t b = 0; b < 16; ++b)
            bytes[b] = uint8_t((i * 7 + b * 13 + salt) ^ (i >> 5));
        // Bit 7 says that the hex has a text. It is cleared along with the text and the unit head,
        // so a test must set flag and text together to get a text saved.
        hexes[i].flags &= 0x7F;
        hexes[i].text = 0;
        hexes[i].units = 0;
    }
    return hexes;
}

class MapFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        root_ = makeTempFolder("dunmark-mapfile");
        ASSERT_FALSE(root_.empty());
        // Map names are resolved under this folder, so saves and loads stay inside the temporary
        // one.
        plat::setGameFolder(root_);
        fs::create_directory(root_ / "MAPS");
        std::snprintf(gAppWindow.logFileName, sizeof gAppWindow.logFileName, "%s", (root_ / "session.log").c_str());
        gAppWindow.logEnabled = 1;
        gAppWindow.logStartFresh = 1;
    }
    void TearDown() override
    {
        // The log is closed before its folder is removed, and the global window settings are
        // cleared so that later tests do not log into a deleted path.
        closeLogFile(gAppWindow);
        gAppWindow.logEnabled = 0;
        gAppWindow.logFileName[0] = '\0';
        std::error_code ec;
        // The error-code overload does not throw, so a failed clean-up cannot abort the run.
        fs::remove_all(root_, ec);
    }
    std::string logText()
    {
        // Closing the log first makes sure that everything written so far is in the file before it
        // is read.
        closeLogFile(gAppWindow);
        const std::vector<uint8_t> bytes = readBytes(root_ / "session.log");
        return std::string(bytes.begin(), bytes.end());
    }
    // A world holding a w x h map with texts on a few hexes.
    std::unique_ptr<World> worldWithMap(int width, int height)
    {
        auto world = std::make_unique<World>();
        world->header = headerOf(width, height);
        // The width is widened to size_t before multiplying, so the product is not computed in
        // int.
        world->hexes = patternedHexes(size_t(width) * height, 1);
        return world;
    }
    fs::path root_;
};

TEST_F(MapFile, SaveAndLoadKeepEveryHexByteButUnitHeadsAndRemadeTexts)
{
    auto source = worldWithMap(10, 8);
    Hex* named = source->hexAt(3, 2);
    named->flags |= 0x80;
    named->text = newRecordText("Port Alder");
    Hex* second = source->hexAt(9, 7);
    second->flags |= 0x80;
    second->text = newRecordText("Brackwater");
    Hex* unflagged = source->hexAt(1, 1);
    unflagged->text = newRecordText("not saved");   // bit 7 clear: the text is not written
    // Unit heads get nonzero values from 100 up, so the zeros expected after loading show that the
    // reader or writer dropped them.
    for (size_t i = 0; i < source->hexes.size(); ++i)
        source->hexes[i].units = uint32_t(i + 100);
    source->header.flags = kMapWrapsEastWest;

    ASSERT_EQ(saveMap(*source, "ROUND"), S_OK);
    const std::vector<uint8_t> file = readBytes(root_ / "MAPS" / "ROUND.MAPX");
    ASSERT_GE(file.size(), kMapBlockOffset);

    auto loaded = std::make_unique<World>();
    ASSERT_EQ(loadMap(*loaded, "round"), S_OK);   // names match case-insensitively
    ASSERT_EQ(loaded->hexes.size(), 80u);
    EXPECT_EQ(loaded->header.hexCount, 80);
    EXPECT_EQ(loaded->header.flags, kMapWrapsEastWest);
    EXPECT_STREQ(loaded->header.imageryName, "EARTH");
    EXPECT_FLOAT_EQ(loaded->header.mapScaleRoot, 4.0f);
    // A load from disk puts the checksum of the whole file into the header. The load from memory
    // further down keeps the stored value instead, which equals the source's.
    EXPECT_EQ(loaded->header.checksum, mapFileChecksum(file.data(), file.size()));
    for (size_t i = 0; i < 80; ++i) {
        const Hex& a = source->hexes[i];
        const Hex& b = loaded->hexes[i];
        // The comparison stops at the text handle: handles are made anew on loading, and the unit
        // head is checked separately.
        EXPECT_EQ(std::memcmp(&a, &b, offsetof(Hex, text)), 0) << i;
        EXPECT_EQ(b.units, 0u) << i;
    }
    EXPECT_STREQ(recordText(loaded->hexAt(3, 2)->text), "Port Alder");
    EXPECT_STREQ(recordText(loaded->hexAt(9, 7)->text), "Brackwater");
    EXPECT_EQ(loaded->hexAt(1, 1)->text, 0u);

    // The same image handed over as a saved game's map part loads alike, keeping the
    // stored checksum slot.
    auto fromImage = std::make_unique<World>();
    ASSERT_EQ(loadMap(*fromImage, "ROUND", file.data(), file.size()), S_OK);
    EXPECT_STREQ(recordText(fromImage->hexAt(3, 2)->text), "Port Alder");
    EXPECT_EQ(fromImage->header.checksum, source->header.checksum);

    // Loading over a map frees its texts.
    const uint32_t textsBefore = recordTextCount();
    // The loaded world already holds two texts. Loading the same map again adds two and must free
    // the old two, so the total stays equal.
    ASSERT_EQ(loadMap(*loaded, "ROUND"), S_OK);
    EXPECT_EQ(recordTextCount(), textsBefore);
    loaded->freeHexes();
    fromImage->freeHexes();
    source->freeHexes();
}

// A map file's sixth byte is the map's (the hundreds of its region numbers): the bits the
// run time sets in it (coastal water, a unit's class, a facility) stay out of a map written
// from the world, while the editor's own write of the byte goes in; a saved game's map part
// keeps the hexes as they stand.
TEST_F(MapFile, AMapFileCarriesTheMapsSixthByteAndASavedGameTheHexesAsTheyStand)
{
    auto source = worldWithMap(10, 8);
    for (size_t i = 0; i < source->hexes.size(); ++i)
        source->hexes[i].unitBits = uint8_t(i % 3);   // owners in the hundreds 0, 100 and 200
    // At this point the sixth byte holds nothing but the map's own value, from 0 to 2.
    ASSERT_EQ(saveMap(*source, "LAYERS"), S_OK);
    auto world = std::make_unique<World>();
    ASSERT_EQ(loadMap(*world, "LAYERS"), S_OK);
    world->hexAt(4, 4)->unitBits |= 0x20;   // coastal
    world->hexAt(5, 5)->unitBits |= 0x10;   // a facility linked in
    // These bits overlap the values 0 to 2 that the map itself uses. Hex (6, 6) has index 66 and
    // so layer 0, yet its byte is now 3; masking the byte could not recover the layer.
    world->hexAt(6, 6)->unitBits |= 0x03;   // units of two classes
    setHexMapLayer(*world, *world->hexAt(2, 1), 7);
    // Index 55 has layer 1 while the byte reads 0x11, so the layer must come back without the
    // facility bit.
    EXPECT_EQ(hexMapLayer(*world, *world->hexAt(5, 5)), source->hexAt(5, 5)->unitBits);
    EXPECT_EQ(world->hexAt(2, 1)->unitBits, 7);

    ASSERT_EQ(saveMap(*world, "LAYERS"), S_OK);
    auto again = std::make_unique<World>();
    ASSERT_EQ(loadMap(*again, "LAYERS"), S_OK);
    for (size_t i = 0; i < again->hexes.size(); ++i) {
        // Hex (2, 1) has index 1 * 10 + 2 = 12. It alone keeps a changed value, because it was set
        // through setHexMapLayer.
        const uint8_t expected = i == 1 * 10 + 2 ? 7 : source->hexes[i].unitBits;
        EXPECT_EQ(again->hexes[i].unitBits, expected) << i;
    }

    // A saved game's map part: the run time's bits stay with their hexes.
    {
        // buildMapImage hands out a pointer to bytes the test does not own, so the lock is held
        // until they have been decoded and compared.
        const std::lock_guard<std::recursive_mutex> hold(saveBufferLock());
        const uint8_t* image = nullptr;
        size_t size = 0;
        ASSERT_EQ(buildMapImage(*world, "LAYERS", image, size, MapImageUse::SavedGame), S_OK);
        DecodedMap part;
        ASSERT_EQ(decodeMapImage("LAYERS", image, size, part), S_OK);
        for (size_t i = 0; i < part.hexes.size(); ++i)
            EXPECT_EQ(part.hexes[i].unitBits, world->hexes[i].unitBits) << i;
    }
    world->freeHexes();
    again->freeHexes();
    source->freeHexes();
}

TEST_F(MapFile, TextPoolSizeAndUnflaggedTexts)
{
    auto world = worldWithMap(10, 8);
    ASSERT_EQ(saveMap(*world, "PLAIN"), S_OK);
    MapHeader stored;
    const std::vector<uint8_t> file = readBytes(root_ / "MAPS" / "PLAIN.MAPX");
    std::memcpy(&stored, file.data(), sizeof stored);
    EXPECT_EQ(stored.textPoolSize, 256u);   // used 1 + 256, rounded down
    EXPECT_EQ(stored.blockAOffset, kMapBlockOffset);
    EXPECT_EQ(stored.formatVersion, kMapFormatVersion);
    // The file ends exactly where block B ends, with no padding between the blocks or after them.
    EXPECT_EQ(file.size(), kMapBlockOffset + stored.blockALength + stored.blockBLength);

    // A stored text offset on a hex whose bit 7 is clear is dropped.
    std::vector<Hex> hexes = patternedHexes(80, 2);
    std::vector<char> pool(256, '\0');
    std::strcpy(pool.data() + 1, "Eastmere");
    // Both hexes name the same text at offset 1, so the flag alone decides which of them gets it.
    // Offset 0 means no text, which is why the pool's first byte stays unused.
    hexes[5].text = 1;
    hexes[6].text = 1;
    hexes[6].flags |= 0x80;
    writeBytes(root_ / "MAPS" / "FLAGS.MAPX", buildImage(headerOf(10, 8), hexes, pool));
    ASSERT_EQ(loadMap(*world, "FLAGS"), S_OK);
    EXPECT_EQ(world->hexes[5].text, 0u);
    EXPECT_STREQ(recordText(world->hexes[6].text), "Eastmere");
    world->freeHexes();
}

// Covers files that need a buffer above the minimum size, using 700 x 600 = 420,000 hexes.
TEST_F(MapFile, MapLargerThanTheSmallestFileBufferRoundTrips)
{
    // Hex bytes that barely compress: the file outgrows the 7,000,000-byte minimum.
    auto world = worldWithMap(700, 600);
    uint32_t x = 12345;
    for (Hex& hex : world->hexes) {
        uint8_t* bytes = reinterpret_cast<uint8_t*>(&hex);
        for (size_t b = 0; b < 16; ++b) {
            x = x * 1103515245u + 12345u;
            // Bits 23 to 30 are taken because the low bits of such a generator repeat after short
            // periods and would compress well.
            bytes[b] = uint8_t(x >> 23);
        }
        // A random bit 7 would announce a text on a hex that has none.
        hex.flags &= 0x7F;
    }
    ASSERT_EQ(saveMap(*world, "LARGE"), S_OK);
    // Guards the test itself: if the data compressed below the minimum, the larger buffer would
    // not be exercised.
    EXPECT_GT(fs::file_size(root_ / "MAPS" / "LARGE.MAPX"), kMapMinFileBuffer);
    auto loaded = std::make_unique<World>();
    ASSERT_EQ(loadMap(*loaded, "LARGE"), S_OK);
    ASSERT_EQ(loaded->hexes.size(), world->hexes.size());
    // Whole records can be compared here, as the hexes carry no texts or unit heads that a load
    // would change.
    EXPECT_EQ(std::memcmp(loaded->hexes.data(), world->hexes.data(), world->hexes.size() * sizeof(Hex)), 0);
}

TEST_F(MapFile, FailedOrInconsistentSavesReportFailure)
{
    auto world = worldWithMap(10, 8);
    fs::remove_all(root_ / "MAPS");
    writeBytes(root_ / "MAPS", {1, 2, 3});   // a file where the folder should be
    EXPECT_EQ(saveMap(*world, "ANY"), E_FAIL);
    EXPECT_EQ(saveMap(*world, "..\\escape"), E_FAIL);
    // A 10 x 8 map has 80 hexes, so the header now contradicts its own dimensions.
    world->header.hexCount = 81;
    EXPECT_EQ(saveMap(*world, "ANY"), E_FAIL);
    EXPECT_NE(logText().find("DKLOG: Map (ANY) not saved: the file cannot be written\n"), std::string::npos);
}

TEST(MapFileChecksum, CoversWholeWordsOnly)
{
    const uint8_t tenBytes[10] = {1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF};
    // The words are 1 and 2, and the running sum is tripled before the next word is added: 1 * 3 +
    // 2 = 5. The last two bytes do not fill a word and are ignored.
    EXPECT_EQ(mapFileChecksum(tenBytes, 10), 1u * 3 + 2);
    EXPECT_EQ(mapFileChecksum(tenBytes, 3), 0u);
    const uint8_t wrap[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    // The sum wraps at 32 bits: 0xFFFFFFFF * 3 leaves 0xFFFFFFFD.
    EXPECT_EQ(mapFileChecksum(wrap, 8), 0xFFFFFFFFu * 3u);
}

TEST_F(MapFile, CorruptFilesAreRefusedAndLeaveTheWorldAlone)
{
    // The world holds a good map with a text before each bad load.
    auto world = worldWithMap(6, 4);
    world->hexes[7].flags |= 0x80;
    world->hexes[7].text = newRecordText("Keep");
    // The copy includes the text handle, so the byte comparison in the loop also shows that hex 7
    // still holds the same handle.
    const std::vector<Hex> before = world->hexes;
    const MapHeader headerBefore = world->header;

    std::vector<char> goodPool(512, '\0');
    std::strcpy(goodPool.data() + 1, "Tarn");
    std::vector<Hex> goodHexes = patternedHexes(80, 3);
    goodHexes[4].flags |= 0x80;
    goodHexes[4].text = 1;
    const MapHeader good = headerOf(10, 8);
    // Offsets count from the start of the image: 8 is the hex record size, 60, 64 and 68 are
    // width, height and count, 320 is the pool size, and 328 and 332 are the lengths of blocks A
    // and B.
    const auto setField = [](std::vector<uint8_t>& image, size_t offset, uint32_t value) {
        std::memcpy(image.data() + offset, &value, 4);
    };

    // An image is built on request, because each case is used twice: once as a file and once from
    // memory.
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> make;
    };
    // Some cases are chosen to slip past a simple check. -10 x -8 is 80, which matches the count.
    // 0x10000 x 0x10001 is 0x100010000, whose low 32 bits equal the stored count 0x10000. Offset
    // 505 lies inside the 512-byte pool, but bytes 500 to 511 are all 'x', so the text there has
    // no terminator.
    const Case cases[] = {
        {"truncated inside block A", [&] { auto i = buildImage(good, goodHexes, goodPool); i.resize(kMapBlockOffset + 10); return i; }},
        {"truncated inside the header", [&] { auto i = buildImage(good, goodHexes, goodPool); i.resize(300); return i; }},
        {"hex record size 23", [&] { auto i = buildImage(good, goodHexes, goodPool); setField(i, 8, 23); return i; }},
        {"count 81 on a 10 x 8 map", [&] { auto i = buildImage(good, goodHexes, goodPool); setField(i, 68, 81); return i; }},
        {"negative width", [&] { auto i = buildImage(good, goodHexes, goodPool); setField(i, 60, uint32_t(-10)); setField(i, 64, uint32_t(-8)); return i; }},
        {"count overflowing 32 bits", [&] { auto i = buildImage(good, goodHexes, goodPool); setField(i, 60, 0x10000); setField(i, 64, 0x10001); setField(i, 68, 0x10000); return i; }},
        {"block A length past the end", [&] { auto i = buildImage(good, goodHexes, goodPool); setField(i, 328, 0xFFFFFFF0u); return i; }},
        {"block B length past the end", [&] { auto i = buildImage(good, goodHexes, goodPool); setField(i, 332, 0x7FFFFFFFu); return i; }},
        {"pool size huge", [&] { auto i = buildImage(good, goodHexes, goodPool); setField(i, 320, 0xFFFFFF00u); return i; }},
        {"pool size not what block B holds", [&] { auto i = buildImage(good, goodHexes, goodPool); setField(i, 320, 1024); return i; }},
        {"hex array shorter than the count", [&] { std::vector<Hex> h(goodHexes.begin(), goodHexes.begin() + 79); return buildImage(good, h, goodPool); }},
        {"block A not compressed data", [&] { auto i = buildImage(good, goodHexes, goodPool); std::memset(i.data() + kMapBlockOffset, 0xEE, 40); return i; }},
        {"text offset past the pool", [&] { auto h = goodHexes; h[4].text = 600; return buildImage(good, h, goodPool); }},
        // A file of a few kilobytes claiming a 4096 x 4096 map or a 60 MB pool.
        {"hex block short of the count", [&] { auto i = buildImage(good, goodHexes, goodPool); setField(i, 60, 4096); setField(i, 64, 4096); setField(i, 68, 4096 * 4096); return i; }},
        {"text block short of the pool", [&] { auto i = buildImage(good, goodHexes, goodPool); setField(i, 320, 60u << 20); return i; }},
        {"text running past the pool", [&] { auto p = goodPool; std::memset(p.data() + 500, 'x', 12); auto h = goodHexes; h[4].text = 505; return buildImage(good, h, p); }},
    };
    for (const Case& c : cases) {
        writeBytes(root_ / "MAPS" / "BAD.MAPX", c.make());
        EXPECT_EQ(loadMap(*world, "BAD"), E_FAIL) << c.what;
        // This check is fatal because the comparison after it reads before.size() hexes from the
        // world.
        ASSERT_EQ(world->hexes.size(), before.size()) << c.what;
        EXPECT_EQ(std::memcmp(world->hexes.data(), before.data(), before.size() * sizeof(Hex)), 0) << c.what;
        EXPECT_EQ(std::memcmp(&world->header, &headerBefore, sizeof headerBefore), 0) << c.what;
        // Saved-game map parts are checked against the size they are given.
        const std::vector<uint8_t> image = c.make();
        EXPECT_EQ(loadMap(*world, "BAD", image.data(), image.size()), E_FAIL) << c.what;
    }
    // The text is stored outside the hex array, so equal handles do not prove it survived; reading
    // it does.
    EXPECT_STREQ(recordText(world->hexes[7].text), "Keep");
    // Nothing sized for a refused file stays allocated.
    EXPECT_EQ(spareHexCapacity(), 0u);
    EXPECT_EQ(loadMap(*world, "MISSING"), E_FAIL);
    // One log collects the reasons from all the loads above, so each message is searched for
    // rather than matched in order.
    const std::string log = logText();
    EXPECT_NE(log.find("DKLOG: Map (BAD) not loaded: hex count is not width x height\n"), std::string::npos);
    EXPECT_NE(log.find("DKLOG: Map (MISSING) not loaded: the file cannot be read\n"), std::string::npos);
    EXPECT_NE(log.find("DKLOG: Map (BAD) not loaded: hex block too short for the hex array\n"), std::string::npos);
    EXPECT_NE(log.find("DKLOG: Map (BAD) not loaded: text block too short for the text pool\n"), std::string::npos);

    // The good image itself loads: the table's faults are the only ones.
    writeBytes(root_ / "MAPS" / "GOOD.MAPX", buildImage(good, goodHexes, goodPool));
    // This load succeeds over the map that survived every refusal, and replaces it.
    ASSERT_EQ(loadMap(*world, "GOOD"), S_OK);
    EXPECT_STREQ(recordText(world->hexes[4].text), "Tarn");
    world->freeHexes();
}

} // namespace

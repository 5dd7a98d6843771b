// The terrain layer: the bundled terrain sheet is what its tool makes; a frame of the bundled
// map drawn by mapview_smoke on a real GL context (the offscreen video driver) shows at
// every sampled hex centre the colour of that hex's terrain; and the quads the layer hands
// the sprite batch sit where the hexes are, taken round the world past the seam.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/drawing.h"
#include "display/textures.h"
#include "mapview/map_frame.h"
#include "mapview/map_view.h"
#include "mapview/terrain_layer.h"
#include "platform/files.h"
#include "platform/images.h"
#include "tests/child_runs.h"
#include "tests/display/recording_device.h"
#include "tests/test_world.h"
#include "tools/terrain_sheet.h"
#include "world/dataload.h"
#include "world/game_options.h"
#include "world/map_file.h"
#include "world/world.h"

namespace {

const std::string kSmoke = DUNMARK_BINARY_DIR "/mapview_smoke";

int runSmoke(const std::string& arguments)
{
    std::vector<std::string> argv{kSmoke, "--data", DUNMARK_DATA_DIR};
    for (const std::string& word : child_runs::words(arguments)) argv.push_back(word);
    return child_runs::run(argv, "", "",
                           {"ASAN_OPTIONS=detect_leaks=0", "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"});
}

bool readPng(const std::string& file, plat::Image& image)
{
    const auto bytes = plat::readFile(file);
    std::string error;
    return bytes.has_value() && plat::decodePng(bytes->data(), bytes->size(), image, error);
}

// The bundled terrain table and map in a world of the test's own.
class BundledTerrain : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::setGameFolder(DUNMARK_DATA_DIR);
        world_.allocateForMap();
        const LoaderTargets saved = gLoaderTargets;
        gLoaderTargets.terrainTypes = world_.terrainTypes.data();
        gLoaderTargets.terrainCount = &count_;
        ASSERT_EQ(openDataFile(".CSV", "TERRAIN"), S_OK);
        gLoaderTargets = saved;
        ASSERT_GE(count_, 14);
    }

    std::vector<TerrainType> rows() const
    {
        return std::vector<TerrainType>(world_.terrainTypes.begin(), world_.terrainTypes.begin() + count_);
    }

    // The view the smoke tool draws at 1024 x 768 over the loaded map, at a zoom and a hex.
    void smokeView(MapView& view, float zoom, int32_t column, int32_t row)
    {
        gGameOptions.setDefaults();
        view.mapColumns = world_.header.width;
        view.mapRows = world_.header.height;
        view.wraps = (world_.header.flags & kMapWrapsEastWest) != 0;
        view.worldWidth = float(view.mapColumns) * 18.0f;
        view.worldHeight = float(view.mapRows) * 22.0f;
        view.setViewport(plat::Rect{0, 0, 1024, 768});
        view.setZoom(zoom);
        view.centreOnHex(column, row);
    }

    World world_;
    int32_t count_ = 0;
};

int distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s < 24; s += 8)
        d += std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF));
    return d;
}

} // namespace

TEST_F(BundledTerrain, TheSheetIsWhatItsToolMakes)
{
    std::vector<uint8_t> made;
    ASSERT_TRUE(plat::encodePng(terrain_art::makeTerrainSheet(rows()), made));
    const auto bundled = plat::readFile("GRAPHICS\\TBITS.PNG");
    ASSERT_TRUE(bundled.has_value());
    EXPECT_TRUE(made == *bundled) << "the terrain sheet was changed: run make_terrain_sheet again";
}

// Every sampled hex centre of the frame is nearest in colour to its own terrain's cell.
TEST_F(BundledTerrain, AFrameOfTheMapShowsEachHexsTerrain)
{
    ASSERT_EQ(loadMap(world_, "SixteenRealms"), S_OK);
    plat::Image sheet;
    ASSERT_TRUE(readPng(DUNMARK_DATA_DIR "/GRAPHICS/TBITS.PNG", sheet));
    // The mean colour of each terrain cell's opaque middle.
    std::vector<uint32_t> mean;
    for (const TerrainType& t : rows()) {
        long sum[3] = {};
        int n = 0;
        for (int y = t.atlasTop + 8; y < t.atlasBottom - 8; ++y)
            for (int x = t.atlasLeft + 8; x < t.atlasRight - 8; ++x, ++n)
                for (int s = 0; s < 3; ++s)
                    sum[s] += (sheet.at(x, y) >> (8 * s)) & 0xFF;
        mean.push_back(uint32_t(sum[2] / n) << 16 | uint32_t(sum[1] / n) << 8 | uint32_t(sum[0] / n));
    }

    const std::string file = "/tmp/dunmark-mapview-" + std::to_string(::getpid()) + ".png";
    ASSERT_EQ(runSmoke("--hex 128 64 --zoom 1 --terrain-only --screenshot " + file), 0);
    plat::Image frame;
    const bool read = readPng(file, frame);
    std::remove(file.c_str());
    ASSERT_TRUE(read);
    ASSERT_EQ(frame.width, 1024);
    ASSERT_EQ(frame.height, 768);

    // The same view in this process.
    MapView view;
    smokeView(view, 1.0f, 128, 64);
    int sampled = 0, matched = 0;
    for (int32_t c = 104; c <= 152; c += 3)
        for (int32_t r = 50; r <= 78; r += 2) {
            float sx = 0.0f, sy = 0.0f;
            ASSERT_TRUE(view.mapPointToScreen(hexCentreX(c), hexCentreY(c, r), sx, sy));
            if (sx < 8 || sy < 8 || sx >= 1016 || sy >= 760)
                continue;
            // The mean of the 5 x 5 pixels at the centre against every terrain's mean.
            long sum[3] = {};
            for (int y = int(sy) - 2; y <= int(sy) + 2; ++y)
                for (int x = int(sx) - 2; x <= int(sx) + 2; ++x)
                    for (int s = 0; s < 3; ++s)
                        sum[s] += (frame.at(x, y) >> (8 * s)) & 0xFF;
            const uint32_t seen = uint32_t(sum[2] / 25) << 16 | uint32_t(sum[1] / 25) << 8 | uint32_t(sum[0] / 25);
            const int terrain = world_.hexes[size_t(r) * size_t(world_.header.width) + size_t(c)].terrainType();
            int nearest = 0;
            for (size_t t = 1; t < mean.size(); ++t)
                if (distance(seen, mean[t]) < distance(seen, mean[size_t(nearest)]))
                    nearest = int(t);
            ++sampled;
            // Terrains drawn alike (ocean and sea, plains and grassland) may swap; the
            // colour must stay close to the hex's own terrain.
            matched += nearest == terrain;
            EXPECT_LT(distance(seen, mean[size_t(terrain)]), 90) << "hex " << c << "," << r << " terrain " << terrain;
        }
    EXPECT_GT(sampled, 100);
    EXPECT_GT(matched * 10, sampled * 8);
}

// The layer's quads on a recording device: one per hex in view but the hex standing for
// none, each a 30-unit square at the hex's corner with the scene's y turned over, and a
// column past the seam a world width on.
TEST(TerrainLayer, QuadsSitOnTheirHexesAndWrapPastTheSeam)
{
    RecordingDevice device;
    Display display;
    attachDevice(display, &device, 1024, 768);
    Texture* sheet = new Texture(display, 512, 512, plat::kFormatA8R8G8B8, false);
    ASSERT_NE(sheet->texture, 0u);

    MapFrame frame;
    frame.mapColumns = 4;
    frame.mapRows = 3;
    frame.worldWidth = 72.0f;
    frame.worldHeight = 66.0f;
    frame.firstColumn = 2;
    frame.lastColumn = 6;   // columns 4 and 5 are columns 0 and 1 taken round
    frame.firstRow = 0;
    frame.lastRow = 2;
    frame.terrain.assign(size_t(frame.columns() * frame.rows()), 1);
    frame.terrain[size_t(0 * frame.columns() + (4 - 2))] = MapFrame::kNoHex;   // column 0, row 0
    frame.terrainCells[1] = plat::Rect{32, 0, 64, 32};
    drawTerrainLayer(display, frame, sheet);
    flushAllBatches(display);

    std::vector<SpriteVertex> vertices;
    for (const RecordingDevice::Draw& draw : device.draws) {
        ASSERT_EQ(draw.fvf, kFvfSprite);
        EXPECT_EQ(draw.texture0, sheet->texture);
        const std::vector<uint8_t>& bytes = device.buffers[draw.buffer];
        for (uint32_t i = 0; i < draw.triangles * 3; ++i) {
            SpriteVertex v;
            std::memcpy(&v, bytes.data() + (draw.firstVertex + i) * sizeof(SpriteVertex), sizeof v);
            vertices.push_back(v);
        }
    }
    ASSERT_EQ(vertices.size(), size_t(7 * 6));   // 8 hexes in view, one of them no hex
    // The quad's lowest corner of each hex: x from the wrapped column, plus the world width
    // on the far side of the seam; scene y = world height - map y - 30.
    struct Corner {
        float x, y;
    };
    std::vector<Corner> lows;
    for (size_t q = 0; q < vertices.size(); q += 6) {
        Corner low{1e9f, 1e9f};
        for (size_t i = q; i < q + 6; ++i) {
            low.x = std::min(low.x, vertices[i].x);
            low.y = std::min(low.y, vertices[i].y);
            // The cell less the clear texels round the hex but one: one across, two down.
            EXPECT_GE(vertices[i].u, 33.0f / 512.0f - 1e-6f);
            EXPECT_LE(vertices[i].u, 63.0f / 512.0f + 1e-6f);
        }
        lows.push_back(low);
    }
    // The quad is trimmed by as much: 30 / 32 units across and 60 / 32 down on each side.
    auto has = [&](float x, float y) {
        x += 30.0f / 32.0f;
        y += 60.0f / 32.0f;
        for (const Corner& c : lows)
            if (std::fabs(c.x - x) < 1e-3f && std::fabs(c.y - y) < 1e-3f)
                return true;
        return false;
    };
    EXPECT_TRUE(has(2 * 18 - 3, 66 - (0 * 22 - 4 - 11) - 30));      // column 2, row 0 (even)
    EXPECT_TRUE(has(3 * 18 - 3, 66 - (1 * 22 - 4) - 30));           // column 3, row 1 (odd)
    EXPECT_TRUE(has(1 * 18 - 3 + 72, 66 - (0 * 22 - 4) - 30));      // column 5 = 1, past the seam
    EXPECT_FALSE(has(0 * 18 - 3 + 72, 66 - (0 * 22 - 4 - 11) - 30));   // column 0, row 0: no hex
    EXPECT_TRUE(has(0 * 18 - 3 + 72, 66 - (1 * 22 - 4 - 11) - 30));     // column 0, row 1
    clearTextureList(display);
    detachDevice(display);
}

// The frame's copy: terrain of the hexes in view, none for hex 0,0 and off the map, columns
// past the width taken round a wrapping map, and the sheet cells from the terrain table.
TEST(MapFrameCopy, TerrainInViewWithTheSeamAndTheEdges)
{
    World world;
    giveEmptyMap(world, 4, 3);
    for (int i = 0; i < 12; ++i)
        world.hexes[size_t(i)].terrain = uint8_t(i | 0x20);   // the supply bit is not terrain
    world.terrainTypes[3].atlasLeft = 96;
    world.terrainTypes[3].atlasRight = 128;
    world.terrainTypes[3].atlasBottom = 32;
    MapView view;
    view.firstColumn = 2;
    view.lastColumn = 6;
    view.firstRow = -1;
    view.lastRow = 2;
    MapFrame frame;
    for (const bool wraps : {false, true}) {
        world.header.flags = wraps ? kMapWrapsEastWest : 0;
        captureMapFrame(view, world, frame);
        ASSERT_EQ(frame.terrain.size(), size_t(4 * 3));
        EXPECT_EQ(frame.terrainAt(2, -1), MapFrame::kNoHex);   // above the map
        EXPECT_EQ(frame.terrainAt(2, 0), 2);
        EXPECT_EQ(frame.terrainAt(3, 1), 7);
        EXPECT_EQ(frame.terrainAt(4, 0), MapFrame::kNoHex);    // past the width, or hex 0,0
        EXPECT_EQ(frame.terrainAt(5, 1), wraps ? 5 : MapFrame::kNoHex);
    }
    EXPECT_EQ(frame.terrainCells[3], (plat::Rect{96, 0, 128, 32}));
}

namespace {

// A frame with every layer on, read back: a unit of the hex's owner (played) put on hex
// (240, 30) (the smoke tool's second added unit: hex index 7,920) at a tenth of its
// elements shows a red bar where the status bar of that hex goes, under a backdrop that is
// not the bar's colour.
TEST_F(BundledTerrain, AUnitsStatusBarShowsItsColour)
{
    ASSERT_EQ(loadMap(world_, "SixteenRealms"), S_OK);
    const std::string file = "/tmp/dunmark-mapview-hud-" + std::to_string(::getpid()) + ".png";
    ASSERT_EQ(runSmoke("--hex 240 30 --zoom 0.5 --region 0 --fill-units 2 --screenshot " + file), 0);
    plat::Image frame;
    const bool read = readPng(file, frame);
    std::remove(file.c_str());
    ASSERT_TRUE(read);

    ASSERT_EQ(world_.header.width, 256);
    MapView view;
    smokeView(view, 0.5f, 240, 30);
    // The bar's point: the hex's right corner, at its bottom edge (even column: 11 down);
    // the first bar stands 9 units above it, the backdrop above the bars.
    const float x = 18.0f * 240 + 24.0f, y = 22.0f * 31 - 11.0f;
    float sx = 0, sy = 0, bx = 0, by = 0;
    ASSERT_TRUE(view.mapPointToScreen(x, y - 4.5f, sx, sy));
    ASSERT_TRUE(view.mapPointToScreen(x + 4.6f, y - 15.0f, bx, by));
    const uint32_t bar = frame.at(int(sx), int(sy)), backdrop = frame.at(int(bx), int(by));
    EXPECT_LT(distance(bar, 0xFF3300u), 90) << std::hex << bar;
    EXPECT_GT(distance(backdrop, 0xFF3300u), 150) << std::hex << backdrop;
}

} // namespace

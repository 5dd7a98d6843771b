// Meshes: the model-file reader on a fixture and on a table of damaged files, the matrix
// helpers and stack against transforms worked by hand, loading with shared textures,
// drawing subsets, and the map's world transform.
#include "display/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "display/display.h"
#include "display/matrix_stack.h"
#include "display/textures.h"
#include "tests/display/recording_device.h"
#include "tests/temp_game_folder.h"
#include "world/settings.h"

namespace {

std::string fixture()
{
    // Opened in binary so the reader sees the bytes as stored. A fixture that cannot be opened
    // gives an empty string here and no error, so the failure first shows in the caller.
    std::ifstream in(std::string(DUNMARK_TEST_DIR) + "/fixtures/meshes/crate.x", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text form's first line; the cases put it before their own blocks so that a refusal comes
// from the block and not from the header.
const char kHeader[] = "xof 0303txt 0032\n";

// An uncompressed 32-bit DDS picture of one colour.
std::string plainDds(uint32_t w, uint32_t h, uint32_t colour)
{
    // 4 bytes of magic and the 124-byte header, zero-filled so that the fields not set below read
    // as 0.
    std::string s(128, '\0');
    // Offsets count from the start of the file, magic included: the header's size, 124, sits at 4.
    // Values are copied in the host's byte order, which has to be little-endian to match the
    // format.
    auto put = [&s](size_t at, uint32_t v) { std::memcpy(&s[at], &v, 4); };
    std::memcpy(&s[0], "DDS ", 4);
    // Height comes before width. 0x41 marks uncompressed colour with alpha, and the masks that
    // follow place red, green, blue and alpha in the 32-bit pixel.
    put(4, 124), put(12, h), put(16, w), put(76, 32), put(80, 0x41), put(88, 32);
    put(92, 0xFF0000), put(96, 0xFF00), put(100, 0xFF), put(104, 0xFF000000u);
    // Rows follow each other without padding: a 4 by 4 picture adds 64 bytes, 192 in all.
    for (uint32_t i = 0; i < w * h; ++i)
        s.append(reinterpret_cast<const char*>(&colour), 4);
    return s;
}

TEST(MeshReader, ReadsTheFixture)
{
    MeshData m;
    std::string error;
    ASSERT_TRUE(parseXMesh(fixture(), m, error)) << error;
    EXPECT_EQ(m.vertexCount(), 5u);
    ASSERT_EQ(m.triangles.size(), 4u);   // the square is cut into two
    // The square is cut as a fan from its first corner: 0,1,2 and then 0,2,3.
    EXPECT_EQ(m.triangles[0].v[0], 0u);
    EXPECT_EQ(m.triangles[0].v[1], 1u);
    EXPECT_EQ(m.triangles[0].v[2], 2u);
    EXPECT_EQ(m.triangles[1].v[1], 2u);
    EXPECT_EQ(m.triangles[1].v[2], 3u);
    // The file names a material for each face, so both halves of the square carry material 0 and
    // the next two faces follow with 1 and 2.
    EXPECT_EQ(m.triangles[1].material, 0u);
    EXPECT_EQ(m.triangles[2].material, 1u);
    EXPECT_EQ(m.triangles[3].material, 2u);
    ASSERT_EQ(m.materials.size(), 3u);
    EXPECT_FLOAT_EQ(m.materials[1].diffuse[0], 0.6f);
    EXPECT_FLOAT_EQ(m.materials[1].ambient[1], 0.4f);   // ambient follows diffuse
    EXPECT_FLOAT_EQ(m.materials[1].power, 5.0f);
    EXPECT_EQ(m.textureFiles[1], "crate.png");
    EXPECT_TRUE(m.textureFiles[0].empty());
    // Two floats for each of the 5 vertices, so index 8 is the first coordinate of the last
    // vertex.
    ASSERT_EQ(m.uvs.size(), 10u);
    EXPECT_FLOAT_EQ(m.uvs[8], 0.5f);
}

TEST(MeshReader, RefusesDamagedFiles)
{
    // Three vertices and one triangular face, valid so far. The Mesh block is left open so that a
    // case can add a child block and close it, or leave it unclosed as the case itself.
    const std::string square = "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3; 0,1,2;; ";
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"binary header", "xof 0303bin 0032\n" + square + "}"},
        {"no mesh", std::string(kHeader) + "Material M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }"},
        {"face index out of range", std::string(kHeader) + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3; 0,1,3;; }"},
        {"two corners", std::string(kHeader) + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 2; 0,1;; }"},
        {"vertex count beyond the data", std::string(kHeader) + "Mesh { 9; 0;0;0;; }"},
        {"negative count", std::string(kHeader) + "Mesh { -3; }"},
        {"huge count", std::string(kHeader) + "Mesh { 4000000000; }"},
        {"material index out of range",
         std::string(kHeader) + square + "MeshMaterialList { 1; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
        {"fewer materials than said",
         std::string(kHeader) + square + "MeshMaterialList { 2; 1; 0;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } } }"},
        {"more material indexes than faces", std::string(kHeader) + square + "MeshMaterialList { 1; 2; 0, 0;; } }"},
        {"reference to nothing", std::string(kHeader) + square + "MeshMaterialList { 1; 1; 0;; { Nowhere } } }"},
        {"coordinates for fewer vertices", std::string(kHeader) + square + "MeshTextureCoords { 2; 0;0;, 1;1;; } }"},
        {"unclosed", std::string(kHeader) + square},
        {"unterminated string", std::string(kHeader) + "Material M { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; TextureFilename { \"a.png; } }"},
        {"nested too deep", std::string(kHeader) + std::string(40, ' ') + [] {
             std::string s;
             for (int i = 0; i < 40; ++i) s += "Frame { ";
             return s;
         }()},
        {"not a number", std::string(kHeader) + "Mesh { 3; 0;zero;0;, 1;0;0;, 0;1;0;; 1; 3; 0,1,2;; }"},
    };
    for (const Case& c : cases) {
        // A fresh mesh and message for each case, so an error text cannot be left over from the
        // case before.
        MeshData m;
        std::string error;
        EXPECT_FALSE(parseXMesh(c.text, m, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(MeshReader, CountsTheFileCannotHoldAreRefusedBeforeAnythingIsRead)
{
    // A few dozen bytes declaring a million faces or vertices.
    struct Case {
        const char* name;
        std::string text;
        // The exact message is compared because running out of data later would also refuse these
        // files; only the text shows that the count itself was checked against the file's size.
        const char* error;
    };
    const Case cases[] = {
        {"faces", std::string(kHeader) + "Mesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1048576; 3; 0,1,2;; }",
         "more faces than the file holds"},
        {"vertices", std::string(kHeader) + "Mesh { 1048576; 0;0;0;; }", "more vertices than the file holds"},
    };
    for (const Case& c : cases) {
        MeshData m;
        std::string error;
        EXPECT_FALSE(parseXMesh(c.text, m, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

void expectPoint(const Matrix& m, float x, float y, float z, float ex, float ey, float ez)
{
    const float in[3] = {x, y, z};
    float out[3];
    // The result is divided by w, which the perspective checks below rely on. The tolerance covers
    // quarter turns, whose cosine in floats is not exactly 0.
    m.transformPoint(in, out);
    EXPECT_NEAR(out[0], ex, 1e-4f);
    EXPECT_NEAR(out[1], ey, 1e-4f);
    EXPECT_NEAR(out[2], ez, 1e-4f);
}

TEST(MatrixStack, LocalOperationsApplyBeforeTheTop)
{
    const float q = float(M_PI) / 2.0f;
    // Yaw turns +x towards -z, pitch turns +y towards +z, roll turns +x towards +y.
    expectPoint(Matrix::rotationYawPitchRoll(q, 0, 0), 1, 0, 0, 0, 0, -1);
    expectPoint(Matrix::rotationYawPitchRoll(0, q, 0), 0, 1, 0, 0, 0, 1);
    expectPoint(Matrix::rotationYawPitchRoll(0, 0, q), 1, 0, 0, 0, 1, 0);
    // Roll first, then pitch, then yaw: (1,0,0) -> (0,1,0) -> (0,0,1) -> (1,0,0).
    expectPoint(Matrix::rotationYawPitchRoll(q, q, q), 1, 0, 0, 1, 0, 0);

    MatrixStack s;
    s.loadMatrix(Matrix::translation(100, 0, 0));
    s.push();
    // The later local call acts on the point first: x goes 1 * 2 = 2, then + 1 = 3, then + 100
    // from the matrix below = 103.
    s.translateLocal(1, 2, 3);
    s.scaleLocal(2, 2, 2);
    // Scaled first, then moved, then the base translation.
    expectPoint(s.top(), 1, 1, 1, 103, 4, 5);
    // Drops the moved and scaled copy; the matrix saved by push() is on top again, unchanged.
    s.pop();
    expectPoint(s.top(), 0, 0, 0, 100, 0, 0);
    s.pop();   // the last matrix stays
    EXPECT_EQ(s.depth(), 1u);

    // A left-handed perspective puts the near plane at depth 0 and the far one at 1.
    const Matrix p = Matrix::perspectiveFovLH(q, 1.0f, 1.0f, 100.0f);
    // Depth before the division is 100/99 * (z - 1), and w is z: at z = 1 that gives 0, at z = 100
    // it gives 100 / 100 = 1.
    expectPoint(p, 0, 0, 1, 0, 0, 0);
    expectPoint(p, 0, 0, 100, 0, 0, 1);
    // With a quarter-turn field of view and aspect 1 the view's edge lies where x equals z, so
    // this point is the corner of the near plane.
    expectPoint(p, 1, 1, 1, 1, 1, 0);
}

// Gives each test a game folder with three loadable meshes, a damaged one and their textures, and
// a display attached to a recording device, so that loading runs on real files and drawing can be
// read back.
class Meshes : public TempGameFolder {
protected:
    void SetUp() override
    {
        TempGameFolder::SetUp();
        // The settings are global to the test program: they are saved here and put back in
        // TearDown, or later tests would run with these.
        saved_ = gRegistrySettings;
        gRegistrySettings = RegistrySettings{};
        gRegistrySettings.gamerezBpp = 32;
        attachDevice(display_, &device_, 1024, 768);
        put("GRAPHICS/MESHES/UNIT001.x", fixture());
        put("GRAPHICS/MESHES/UNIT002.x", fixture());
        // Declares three vertices and holds one.
        put("GRAPHICS/MESHES/BAD.x", std::string(kHeader) + "Mesh { 3; 0;0;0;; }");
        // The model names crate.png, while the folder holds only crate.DDS: the loader looks for
        // the picture under the .DDS extension.
        put("GRAPHICS/MESHES/crate.DDS", plainDds(4, 4, 0xFF996633u));
        std::string escaping = fixture();
        // Throws when the fixture no longer names crate.png, since find() then gives a position
        // past the end.
        escaping.replace(escaping.find("crate.png"), 9, "../../SECRET.png");
        put("GRAPHICS/MESHES/UNIT003.x", escaping);
        // The file really exists two levels above the meshes folder, so a null texture in the test
        // means the name was refused and not that the file was missing.
        put("SECRET.DDS", plainDds(4, 4, 0xFF000000u));
    }
    void TearDown() override
    {
        // The records point at textures of the display's list, so they are emptied while that list
        // and the device still exist.
        a_ = MeshRecord{};
        b_ = MeshRecord{};
        clearTextureList(display_);
        detachDevice(display_);
        gRegistrySettings = saved_;
        TempGameFolder::TearDown();
    }
    RecordingDevice device_;
    Display display_;
    RegistrySettings saved_;
    MeshRecord a_, b_;
};

TEST_F(Meshes, LoadSharesTexturesByName)
{
    ASSERT_EQ(loadMesh(display_, a_, "GRAPHICS\\MESHES\\UNIT001.x"), S_OK);
    ASSERT_EQ(loadMesh(display_, b_, "GRAPHICS\\MESHES\\UNIT002.x"), S_OK);
    EXPECT_EQ(a_.materialCount, 3u);
    ASSERT_NE(a_.meshTextures[1], nullptr);
    EXPECT_STREQ(a_.meshTextures[1]->fileName, "GRAPHICS\\MESHES\\crate.DDS");
    // The same pointer and not just an equal name: the second load reuses the first one's texture.
    EXPECT_EQ(a_.meshTextures[1], b_.meshTextures[1]);
    EXPECT_EQ(a_.meshTextures[0], nullptr);
    // Triangles grouped by material: subsets of 2, 1 and 1 triangles in one buffer.
    ASSERT_EQ(a_.mesh->subsets.size(), 3u);
    EXPECT_EQ(a_.mesh->subsets[0].triangles, 2u);
    // Vertices are stored three to a triangle without an index buffer: 2 triangles take 0 to 5,
    // the next subset starts at 6 and the last at 6 + 3 = 9.
    EXPECT_EQ(a_.mesh->subsets[1].firstVertex, 6u);
    EXPECT_EQ(a_.mesh->subsets[2].firstVertex, 9u);
    const auto& bytes = device_.buffers[a_.mesh->buffer];
    MeshVertex v;
    std::memcpy(&v, bytes.data() + 6 * sizeof(MeshVertex), sizeof v);
    // The first vertex of material 1 carries its diffuse colour: 0.6 * 255 = 153 = 0x99 for red,
    // 0.4 * 255 = 102 = 0x66 for green.
    EXPECT_EQ(v.colour, 0xFF996633u);

    // A texture name that would leave the meshes folder is not followed: the subset draws
    // untextured.
    MeshRecord escaping;
    ASSERT_EQ(loadMesh(display_, escaping, "GRAPHICS\\MESHES\\UNIT003.x"), S_OK);
    EXPECT_EQ(escaping.meshTextures[1], nullptr);

    MeshRecord bad;
    EXPECT_EQ(loadMesh(display_, bad, "GRAPHICS\\MESHES\\BAD.x"), E_FAIL);
    EXPECT_EQ(loadMesh(display_, bad, "GRAPHICS\\MESHES\\NONE.x"), E_FAIL);
    EXPECT_EQ(bad.mesh, nullptr);
    const float place[9] = {1, 1, 1, 0, 0, 0, 0, 0, 0};
    // A record whose load failed can still be passed to drawMesh: it returns E_FAIL and sends
    // nothing to the device.
    EXPECT_EQ(drawMesh(display_, bad, 0, 0, nullptr, 0xFFFFFFFF, -1, place), E_FAIL);
    EXPECT_TRUE(device_.draws.empty());
}

TEST_F(Meshes, DrawsOneSubsetOrAllInOrderWherePlaced)
{
    ASSERT_EQ(loadMesh(display_, a_, "GRAPHICS\\MESHES\\UNIT001.x"), S_OK);
    // Zero offsets leave the map's transform without effect, so the world matrix below shows the
    // mesh's own placing alone.
    setMapWorldTransform(display_, 0, 0, 0, 0, false, 0);
    const float place[9] = {1, 1, 1, 0, 0, 0, 10, 20, 0};
    ASSERT_EQ(drawMesh(display_, a_, 1, 2, nullptr, 0x80FFFFFF, 2, place), S_OK);
    ASSERT_EQ(device_.draws.size(), 1u);
    // Only subset 2 is drawn, and its vertices start at 9.
    EXPECT_EQ(device_.draws[0].firstVertex, 9u);
    EXPECT_EQ(device_.draws[0].fvf, kFvfMesh);
    EXPECT_EQ(device_.renderStates[plat::kRsTextureFactor], 0x80FFFFFFu);
    // Model z (up) stands on the map: (0,0,1) scaled by 8, turned to +y, moved to the place.
    Matrix world;
    std::memcpy(world.m, device_.transforms[plat::kTransformWorld], sizeof world.m);
    // The arguments 1 and 2 add to the place's 10 and 20, so the model's origin lands at (11, 22),
    // raised by 0.1; the 8 units up the model then give y = 30.
    expectPoint(world, 0, 0, 1, 11, 30, 0.1f);
    expectPoint(world, 1, 0, 0, 19, 22, 0.1f);
    // drawMesh takes off what it pushed, so repeated draws do not grow the stack.
    EXPECT_EQ(display_.matrixStack.depth(), 1u);

    device_.draws.clear();
    // Subset -1 draws them all, in material order.
    ASSERT_EQ(drawMesh(display_, a_, 0, 0, nullptr, 0xFFFFFFFF, -1, place), S_OK);
    ASSERT_EQ(device_.draws.size(), 3u);
    EXPECT_EQ(device_.draws[0].firstVertex, 0u);
    EXPECT_EQ(device_.draws[0].texture0, 0u);
    EXPECT_EQ(device_.draws[1].firstVertex, 6u);
    EXPECT_EQ(device_.draws[1].texture0, a_.meshTextures[1]->texture);
    EXPECT_EQ(device_.draws[2].firstVertex, 9u);
    // Back to 0 after the textured subset: a subset without a texture has to unbind the one before
    // it.
    EXPECT_EQ(device_.draws[2].texture0, 0u);
}

TEST_F(Meshes, MapWorldTransformAndTheTwoSwitches)
{
    setMapWorldTransform(display_, 100, 50, 3, 0, true, 0xFF000000);
    setMapWorldTransform(display_, 100, 50, 3, 0, false, 0xFF000000);
    ASSERT_EQ(device_.targetClears.size(), 2u);
    EXPECT_EQ(device_.targetClears[0], std::make_pair(false, true));   // keep target: depth only
    EXPECT_EQ(device_.targetClears[1], std::make_pair(true, true));
    Matrix world;
    std::memcpy(world.m, device_.transforms[plat::kTransformWorld], sizeof world.m);
    // The given map point comes to the origin of x and y, with the third argument as its z.
    expectPoint(world, 100, 50, 0, 0, 0, 3);
    // The stack's top holds the same transform, which is where drawMesh builds on it.
    expectPoint(display_.matrixStack.top(), 101, 50, 0, 1, 0, 3);
    // Turns the depth test on and takes the second colour argument from the texture factor, where
    // drawMesh puts its colour; begin2D switches both back.
    end2D(display_);
    EXPECT_EQ(device_.renderStates[plat::kRsZEnable], 1u);
    EXPECT_EQ(device_.stage(0, plat::kTssColorArg2), plat::kArgTFactor);
    begin2D(display_);
    EXPECT_EQ(device_.renderStates[plat::kRsZEnable], 0u);
    EXPECT_EQ(device_.stage(0, plat::kTssColorArg2), plat::kArgDiffuse);
}

} // namespace

// A bundled mesh drawn by display_smoke on a real GL context (the offscreen video driver) and
// read back: the textured top of the unit base where the matrix stack puts it, its dark
// cross in the middle, nothing around it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/images.h"

namespace {

TEST(MeshSmoke, TheUnitBaseIsDrawnWherePlaced)
{
    const std::string file = "/tmp/dunmark-mesh-" + std::to_string(::getpid()) + ".png";
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen " DUNMARK_BINARY_DIR
                                "/display_smoke --data " DUNMARK_DATA_DIR " --mesh 'GRAPHICS\\MESHES\\UNIT000.x'"
                                " --screenshot " + file + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto bytes = plat::readFile(file);
    std::remove(file.c_str());
    ASSERT_TRUE(bytes.has_value());
    plat::Image im;
    std::string error;
    ASSERT_TRUE(plat::decodePng(bytes->data(), bytes->size(), im, error)) << error;
    auto channel = [&im](int x, int y, int shift) { return int((im.at(x, y) >> shift) & 0xFF); };
    // Brass (0xB8, 0x9A, 0x4E) in a quarter of the plate, dark on the cross, black outside.
    EXPECT_NEAR(channel(580, 320, 16), 0xB8, 12);
    EXPECT_NEAR(channel(580, 320, 0), 0x4E, 12);
    EXPECT_LT(channel(512, 320, 16), 0x60);
    EXPECT_EQ(im.at(100, 100) & 0xFFFFFF, 0u);
    EXPECT_EQ(im.at(512, 600) & 0xFFFFFF, 0u);
}

} // namespace

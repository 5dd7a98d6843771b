// Picture decoding from hostile files: a JPEG whose header claims more pixels than the use
// allows, or more rows than the file carries, is refused; a good one decodes with its colours.
// A progressive JPEG whose scans repeat, or that has more scans than a picture can use, is
// refused at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/images.h"
#include "tests/progressive_jpeg.h"

namespace {

std::vector<uint8_t> jpegOf(int32_t width, int32_t height, uint32_t colour)
{
    plat::Image image;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * size_t(height), colour);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(plat::encodeJpeg(image, 90, bytes));
    return bytes;
}

// Rewrites the frame header's size (big-endian height, then width, after the marker).
void claimSize(std::vector<uint8_t>& jpeg, uint16_t width, uint16_t height)
{
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = uint8_t(height >> 8);
            jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8);
            jpeg[i + 8] = uint8_t(width);
            return;
        }
    }
    ADD_FAILURE() << "no frame header";
}

TEST(Images, AJpegDecodesWithItsColours)
{
    const std::vector<uint8_t> bytes = jpegOf(24, 16, 0xFFC02010);
    plat::Image image;
    std::string error;
    ASSERT_TRUE(plat::decodeImage(bytes.data(), bytes.size(), image, error)) << error;
    ASSERT_EQ(image.width, 24);
    ASSERT_EQ(image.height, 16);
    ASSERT_EQ(image.pixels.size(), 24u * 16u);
    for (const uint32_t p : {image.pixels.front(), image.pixels.back()}) {
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_NEAR(int((p >> 16) & 0xFF), 0xC0, 4);
        EXPECT_NEAR(int((p >> 8) & 0xFF), 0x20, 4);
        EXPECT_NEAR(int(p & 0xFF), 0x10, 4);
    }
}

TEST(Images, AJpegClaimingMoreThanItHoldsIsRefused)
{
    struct Case {
        const char* what;
        uint16_t width, height;
        int64_t budget;
    };
    const Case cases[] = {
        {"a small file claiming 8192 x 8192", 8192, 8192, plat::kMaxOverviewPixels},
        {"more pixels than an interface sheet may have", 4096, 1100, plat::kMaxInterfacePixels},
        {"more rows than the file carries", 16, 2048, plat::kMaxInterfacePixels},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = jpegOf(16, 16, 0xFF808080);
        claimSize(bytes, c.width, c.height);
        plat::Image image;
        std::string error;
        EXPECT_FALSE(plat::decodeImage(bytes.data(), bytes.size(), image, error, c.budget)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_TRUE(image.pixels.empty()) << c.what;
    }
}

TEST(Images, EachUseHasItsBudget)
{
    // 3000 x 1500: too large for an interface sheet or an imagery tile, right for an overview.
    const std::vector<uint8_t> bytes = jpegOf(3000, 1500, 0xFF204060);
    plat::Image image;
    std::string error;
    EXPECT_FALSE(plat::decodeImage(bytes.data(), bytes.size(), image, error, plat::kMaxInterfacePixels));
    EXPECT_FALSE(plat::decodeImage(bytes.data(), bytes.size(), image, error, plat::kMaxImageryTilePixels));
    EXPECT_TRUE(plat::decodeImage(bytes.data(), bytes.size(), image, error, plat::kMaxOverviewPixels)) << error;
    EXPECT_EQ(image.width, 3000);
}

TEST(Images, ProgressiveScansMustFollowOnAndAreCapped)
{
    using test_jpeg::Scan;
    // Full precision in two scans, and high bits first with a refinement scan after.
    for (const std::vector<Scan>& scans :
         {test_jpeg::twoScans(), std::vector<Scan>{{0, 0, 0, 1}, {1, 63, 0, 2}, {1, 63, 2, 1}, {0, 0, 1, 0}, {1, 63, 1, 0}}}) {
        const std::vector<uint8_t> bytes = test_jpeg::progressive(scans);
        plat::Image image;
        std::string error;
        ASSERT_TRUE(plat::decodeImage(bytes.data(), bytes.size(), image, error)) << error;
        EXPECT_EQ(image.width, 64);
        EXPECT_NEAR(int(image.at(20, 10) & 0xFF), 20 * 4 + 10 * 2, 8);
    }
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* refusal;
    };
    const Case cases[] = {
        {"the first scan sent 5000 times more", test_jpeg::withFirstScanRepeated(test_jpeg::progressive(test_jpeg::twoScans()), 5000),
         "scan 2 repeats or skips bits of the scans before it"},
        {"127 scans, each adding to the ones before", test_jpeg::progressive(test_jpeg::manyScans()), "more than 64 scans"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.what;
        plat::Image image;
        std::string error;
        EXPECT_FALSE(plat::decodeImage(c.bytes.data(), c.bytes.size(), image, error)) << c.what;
        EXPECT_EQ(error, c.refusal) << c.what;
        EXPECT_TRUE(image.pixels.empty()) << c.what;
    }
}

} // namespace

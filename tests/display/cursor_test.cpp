// The device cursor: frames cut from the strip with their hot spots, the mouse-state bits
// and the confinement rectangle.
#include "display/cursor.h"

#include <gtest/gtest.h>

#include "core/app_window.h"
#include "world/settings.h"
#include "display/display.h"
#include "platform/clock.h"
#include "tests/display/recording_device.h"

// Each strip pixel holds its row in the high bits and its column in the low byte, so a pixel read
// back from the device tells where it was cut from.
TEST(Cursor, FramesComeFromTheStripWithTheirHotSpots) {
    RecordingDevice device;
    attachDevice(gDisplay, &device, 1024, 768);
    gDisplay.hasCursorPicture = false;
    EXPECT_EQ(setHardwareCursorImage(2, gDisplay), E_FAIL);
    EXPECT_EQ(gDisplay.cursorFrame, 2);   // kept even when there is no picture
    gDisplay.cursorPicture.width = 32;
    gDisplay.cursorPicture.height = 32 * 8;
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 32; ++x) gDisplay.cursorPicture.pixels.push_back(uint32_t(y) << 8 | uint32_t(x));
    gDisplay.hasCursorPicture = true;
    ASSERT_EQ(setHardwareCursorImage(4, gDisplay), S_OK);
    // Frame 4 begins at row 4 * 32 = 128 and ends at row 159; the colours read back carry those
    // row numbers.
    EXPECT_EQ(device.cursor.at(0, 0), 128u << 8);
    EXPECT_EQ(device.cursor.at(31, 31), 159u << 8 | 31u);
    EXPECT_EQ(device.hotX, 15);
    EXPECT_EQ(device.hotY, 15);
    ASSERT_EQ(setHardwareCursorImage(3, gDisplay), S_OK);
    EXPECT_EQ(device.hotX, 0);
    // The strip has eight frames of 32 rows, so frame 8 would begin at row 256, one past the last.
    EXPECT_EQ(setHardwareCursorImage(8, gDisplay), E_FAIL);   // past the strip's end

    // Hiding pauses the cursor thread's run event; showing sets it again.
    showDeviceCursor();
    EXPECT_TRUE(gDisplay.cursorRun.isSet());
    EXPECT_TRUE(device.cursorShown);
    hideDeviceCursor();
    EXPECT_FALSE(gDisplay.cursorRun.isSet());
    EXPECT_FALSE(device.cursorShown);
    // gDisplay outlives this test, so the picture, its flag and the frame number are put back for
    // the tests that follow.
    gDisplay.cursorPicture = plat::Image{};
    gDisplay.hasCursorPicture = false;
    gDisplay.cursorFrame = 0;
    detachDevice(gDisplay);
}

TEST(Cursor, MouseStateBits) {
    struct Case {
        bool left, right, middle, shift, control, swapped;
        uint32_t bits;
    };
    // Swapping exchanges left and right only. The five inputs together fill 31, and shift with
    // control makes 12, so each input has its own bit.
    const Case cases[] = {
        {true, false, false, false, false, false, kMouseLeft},
        {true, false, false, false, false, true, kMouseRight},   // swapped buttons
        {false, true, false, false, false, true, kMouseLeft},
        {false, false, false, true, true, false, 12},
        {false, false, true, false, false, false, kMouseMiddle},
        {true, true, true, true, true, false, 31},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mouseStateBits(c.left, c.right, c.middle, c.shift, c.control, c.swapped), c.bits);
}

TEST(Cursor, ClipRectangleMovesByTheClientOrigin) {
    AppWindow app;
    app.clientRect[0] = 100;
    app.clientRect[1] = 200;
    // The origin is added to both corners: 10 + 100 = 110 and 50 + 100 = 150 across, 10 + 200 =
    // 210 and 50 + 200 = 250 down.
    EXPECT_EQ(clientClipRect(app, plat::Rect{10, 10, 50, 50}), (plat::Rect{110, 210, 150, 250}));
}

TEST(Cursor, ThreadRunsWhileShownAndEndsOnQuit) {
    RecordingDevice device;
    attachDevice(gDisplay, &device, 1024, 768);
    ASSERT_TRUE(startCursorThread(gDisplay));
    EXPECT_TRUE(gDisplay.cursorThread->running());
    showDeviceCursor();
    // The wait gives the thread time to run while the cursor is shown, before hiding pauses it.
    plat::sleepMs(30);
    hideDeviceCursor();
    EXPECT_TRUE(gDisplay.cursorThread->running());   // paused, not ended
    EXPECT_EQ(stopCursorThread(gDisplay), 23u);
    EXPECT_EQ(gDisplay.cursorThread, nullptr);
    detachDevice(gDisplay);
}

// The application window record.
#include "core/app_window.h"

#include <cstring>

// Holds the one global window record and gives it its start-up identity, title, cursor and
// buffers.
AppWindow gAppWindow;

const uint8_t kApplicationId[16] = {0x6b, 0x2e, 0x91, 0x4d, 0x0c, 0x57, 0x4a, 0x3f,
                                    0x9e, 0x18, 0xd2, 0x65, 0x7a, 0x41, 0xc3, 0xb0};

void initAppWindow(AppWindow& app, uintptr_t instance, const uint8_t (&applicationId)[16]) {
    app.instance = instance;
    std::memcpy(app.applicationId, applicationId, sizeof app.applicationId);
    app.title = kWindowTitle;
    app.currentCursor = kCursorArrow;
    // Both buffers start zeroed; a second call frees the earlier pair and ends pointers into it.
    app.workBufferA = std::make_unique<uint8_t[]>(kWorkBufferASize);
    app.workBufferB = std::make_unique<uint8_t[]>(kWorkBufferBSize);
}

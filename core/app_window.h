// The application window record: one global, zero-filled before start-up.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/files.h"

class Cobjects;

// Cursor shapes loaded at start-up.
enum AppCursor : uint32_t { kCursorArrow = 0, kCursorBusy = 1, kCursorTarget = 2, kCursorBlank = 3 };

constexpr size_t kWorkBufferASize = 12288;
constexpr size_t kWorkBufferBSize = 61440;

struct AppWindow {
    uintptr_t instance = 0;
    uint32_t active = 0;        // 1 while the window is active and the device usable
    uint32_t deviceCursor = 0;  // 1 when the device draws the pointer
    uint8_t applicationId[16] = {};   // the network application identifier, the same in every copy
    uint32_t shellStage = 0;    // 0 starting, 1 game or map editor, 3 menus and lobby
    uint32_t savedFloatMode = 0;   // the floating-point mode recorded at init
    const char* title = nullptr;
    uint32_t currentCursor = kCursorArrow;
    uint32_t window = 0;        // the main window; 0 when none exists
    int32_t displayWidth = 0;
    int32_t displayHeight = 0;
    int32_t windowRect[4] = {};   // left, top, right, bottom in screen coordinates
    int32_t clientRect[4] = {};
    uint32_t windowStyle = 0;
    uint32_t windowExStyle = 0;
    uint32_t skipFlag = 0;      // a key press or click while starting ends the splash waits
    uint32_t restart = 0;       // tested after shutdown: set, the whole start-up runs again

    // The widget holding the mouse button, the one under the cursor and the one that
    // receives characters.
    Cobjects* pressedWidget = nullptr;
    Cobjects* hoverWidget = nullptr;
    Cobjects* focusWidget = nullptr;
    // The widget each mouse button's press went to (left, right, middle, side), until that
    // button's release, which goes back to it wherever the pointer is then.
    Cobjects* pressTargets[4] = {};

    // Scratch space of the data readers and the file formats.
    std::unique_ptr<uint8_t[]> workBufferA;
    std::unique_ptr<uint8_t[]> workBufferB;

    // Session log state. The switch is read by every thread that logs (the network
    // threads too) while the session's end clears it.
    std::atomic<uint32_t> logEnabled{0};
    uint32_t logStartFresh = 0;
    plat::WriteFile logFile;
    char logFileName[260] = {};
    // The session log's name, held against other copies of the program on this machine from
    // the session's start to the next one (the file itself is closed and opened again).
    plat::FileHold logHold;
};

extern AppWindow gAppWindow;

// Fills the record at start-up: instance, application identifier, title, cursors and the
// two work buffers.
void initAppWindow(AppWindow& app, uintptr_t instance, const uint8_t (&applicationId)[16]);

// The window title.
inline constexpr char kWindowTitle[] = "Dunmark";
// The network application identifier shared by every copy of the program.
extern const uint8_t kApplicationId[16];

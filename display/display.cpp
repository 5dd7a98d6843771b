// The display: start-up with the tuning of the machine settings, device objects, reset and shutdown.
#include "display/display.h"

#include <algorithm>
#include <cstdio>

#include "core/app_window.h"
#include "core/log.h"
#include "world/settings.h"
#include "display/cursor.h"
#include "display/drawing.h"
#include "display/fonts.h"
#include "display/textures.h"
#include "platform/clock.h"
#include "platform/window.h"

// Brings the display up and takes it down. Start-up opens the window, turns the machine settings
// into presentation parameters, creates the device with one fallback, places the window and then
// acquires the resources drawn with; shutdown undoes this, and a reset repeats only the release
// and acquire steps. The decisions question the machine through an interface, so they run against
// any implementation of it. The window rectangle in gAppWindow must be filled before the device
// objects are acquired, because the cursor is confined to it then. The cursor thread shares the
// device pointer and two events with the main thread and must end before the device is destroyed.
Display gDisplay;

namespace sf = settings_flag;

namespace {

// Holds no state and only forwards to the platform layer, which is why platformMachine can hand
// out one constant instance.
class PlatformMachine final : public MachineQueries {
public:
    bool displayMode(int32_t adapter, plat::DisplayMode& mode) const override {
        return plat::adapterDisplayMode(adapter, mode);
    }
    // Zero means that adapter 0 reports no mode. preparePresentParams tests for it before it
    // replaces a full-screen size, so that a failed query never becomes the back-buffer size
    // there.
    int32_t screenWidth() const override {
        plat::DisplayMode m;
        return plat::adapterDisplayMode(0, m) ? m.width : 0;
    }
    int32_t screenHeight() const override {
        plat::DisplayMode m;
        return plat::adapterDisplayMode(0, m) ? m.height : 0;
    }
    bool hasModeSize(int32_t adapter, int32_t width, int32_t height) const override {
        return plat::adapterHasModeSize(adapter, width, height);
    }
    uint64_t physicalMemory() const override { return plat::physicalMemory(); }
    bool checkBackBuffer(int32_t adapter, plat::PixelFormat format, bool windowed) const override {
        return plat::checkBackBufferFormat(adapter, format, windowed);
    }
    bool checkDepth(int32_t adapter, plat::PixelFormat backBuffer, plat::PixelFormat depth) const override {
        return plat::checkDepthFormat(adapter, backBuffer, depth);
    }
};

// Cleared together in two places on a first run: when physical memory is short, and again when the
// device reports little texture memory.
constexpr uint32_t kPictureResolutionBits =
    sf::DKBitshires | sf::Tbitshires | sf::Ubitshires | sf::Unitbitshires | sf::Maptilehires | sf::Mapbasehires;

// The setting is a selector rather than a true bit count: 31 asks for 32 bits with alpha and 32
// for the same size without. A value not listed gives the 16-bit format.
plat::PixelFormat formatForDepth(uint32_t bpp) {
    switch (bpp) {
    case 15: return plat::kFormatX1R5G5B5;
    case 16: return plat::kFormatR5G6B5;
    case 24: return plat::kFormatR8G8B8;
    case 31: return plat::kFormatA8R8G8B8;
    case 32: return plat::kFormatX8R8G8B8;
    default: return plat::kFormatR5G6B5;
    }
}


// The windowed window: a framed window of the asked size, or a borderless one over the
// whole screen when the asked size does not fit.
void placeWindowedWindow(Display& display, const RegistrySettings& settings, const MachineQueries& machine) {
    AppWindow& app = gAppWindow;
    const int32_t screenW = machine.screenWidth(), screenH = machine.screenHeight();
    // The size must be strictly smaller than the screen both ways. Otherwise the window keeps the
    // place and style createMainWindow gave it.
    if (int32_t(settings.gamerezX) >= screenW || int32_t(settings.gamerezY) >= screenH) return;
    if (settings.has(sf::UseWindowedFull)) {
        app.windowStyle = 0x90000000u;
        app.windowRect[0] = app.windowRect[1] = 0;
        app.windowRect[2] = screenW;
        app.windowRect[3] = screenH;
        plat::placeWindow(0, 0, screenW, screenH, false);
        return;
    }
    app.windowStyle = 0x10CB0000u;
    const plat::Rect border = plat::frameBorders();
    // The rectangle is first laid out with the client area at 0, 0, so the frame's left and top
    // edges come out negative and are moved to 4 below. With borders of 8 left, 31 top, 8 right
    // and 8 bottom, 800 x 600 gives -8, -31, 808, 608.
    plat::Rect r{-border.left, -border.top, int32_t(settings.gamerezX) + border.right,
                 int32_t(settings.gamerezY) + border.bottom};
    // Moving the left edge to 4 shifts the right edge by the same amount, which keeps the width:
    // -8 to 808 becomes 4 to 820, still 816 wide. The top edge is treated alike.
    if (r.left < 0) {
        r.right += 4 - r.left;
        r.left = 4;
    }
    if (r.top < 0) {
        r.bottom += 4 - r.top;
        r.top = 4;
    }
    app.windowRect[0] = r.left;
    app.windowRect[1] = r.top;
    app.windowRect[2] = r.right;
    app.windowRect[3] = r.bottom;
    // windowRect holds the outer frame, while this call gets the client area's corner and size;
    // adding the borders back turns one into the other. A frame at 4, 4 with borders of 8 and 31
    // has its client corner at 12, 35.
    plat::placeWindow(r.left + border.left, r.top + border.top, int32_t(settings.gamerezX), int32_t(settings.gamerezY),
                      true);
}

uint32_t cursorThreadMain(Display* display);

} // namespace

// Fills the shared rectangle before the window exists, with the size the application asked for;
// startup replaces it once the final size is known. A failure reason goes into
// gDisplay.startError, so startup clears that text before calling.
uint32_t createMainWindow() {
    AppWindow& app = gAppWindow;
    app.windowStyle = 0x90000000u;     // popup, visible
    app.windowExStyle = 0x00040008u;   // application window, topmost
    app.windowRect[0] = 0;
    app.windowRect[1] = 0;
    app.windowRect[2] = app.displayWidth;
    app.windowRect[3] = app.displayHeight;
    std::string error;
    if (!plat::createWindow(app.title != nullptr ? app.title : kWindowTitle, app.displayWidth, app.displayHeight,
                            error)) {
        gDisplay.startError = error;
        return 0;
    }
    app.window = 1;
    return app.window;
}

const MachineQueries& platformMachine() {
    static const PlatformMachine machine;
    return machine;
}

// Entries are sent in the order they were recorded, so if a state was recorded twice the later
// value stays on the device.
void StateBlock::apply(plat::GpuDevice& device) const {
    for (const Entry& e : entries) {
        if (e.stage < 0)
            device.setRenderState(plat::RenderState(e.state), e.value);
        else
            device.setStageState(e.stage, plat::StageState(e.state), e.value);
    }
}

// Works in a fixed order: settings are copied and defaulted, tuned on a first run, then the
// adapter and back-buffer format are settled, and last the depth format, whose check needs both.
// The settings are changed in place, so what is tuned here is seen by later readers of the same
// object.
HRESULT preparePresentParams(Display& display, RegistrySettings& settings, const MachineQueries& machine) {
    PresentParams& p = display.presentParams;
    p = PresentParams{};
    p.multisample = int32_t(settings.gamerezAa);
    p.windowed = !display.fullScreen;
    p.width = int32_t(settings.gamerezX);
    p.height = int32_t(settings.gamerezY);
    p.refreshRate = int32_t(settings.gamerezRef);
    // The parameters were copied above, so an unset size stays zero in them although the settings
    // now say 1024 x 768. createDeviceWithFallback then takes the window's client size.
    if (settings.gamerezX == 0 || settings.gamerezY == 0) {
        settings.gamerezX = 1024;
        settings.gamerezY = 768;
    }
    if (settings.gamerezBpp == 0) settings.gamerezBpp = 16;
    // Tuning runs only while no stored settings existed, so a choice made by the person is not
    // overwritten. The memory limits overlap: 400000000 bytes gets both the 16-bit depth and the
    // reduced pictures, 800000000 only the latter, and from 2000000000 only the map level changes.
    if (!settings.has(sf::KeyExisted)) {
        const uint64_t memory = machine.physicalMemory();
        if (memory < 500000000u) settings.gamerezBpp = 16;
        if (memory < 1000000000u) {
            settings.flags &= ~(kPictureResolutionBits | sf::SoundSimAllow);
            settings.soundMinOverlap = std::max<uint32_t>(settings.soundMinOverlap, 200);
            settings.soundSimDef = 1;
            settings.mapHdLevel = 5;
        } else if (memory >= 2000000000u) {
            settings.mapHdLevel = 3;
        }
    }
    display.adapter = int32_t(settings.gameAdapterNum);
    if (display.fullScreen) {
        const plat::PixelFormat candidates[] = {formatForDepth(settings.gamerezBpp), plat::kFormatR5G6B5,
                                                plat::kFormatX1R5G5B5, plat::kFormatX8R8G8B8, plat::kFormatR8G8B8};
        size_t i = 0;
        // A refused format on another adapter is tried again on adapter 0 before the next
        // candidate is taken. The change of adapter is kept, so the remaining candidates are tried
        // on adapter 0 alone.
        while (i < std::size(candidates) && !machine.checkBackBuffer(display.adapter, candidates[i], false)) {
            if (display.adapter != 0)
                display.adapter = 0;
            else
                ++i;
        }
        if (i == std::size(candidates)) return E_FAIL;
        p.format = candidates[i];
        // A size the display has no mode for would leave the game hanging past the screen's
        // edges: it starts at the screen's own size instead, as a windowed game too large for
        // the screen does. The person's setting is kept for a display that has the size.
        const int32_t screenW = machine.screenWidth(), screenH = machine.screenHeight();
        if (p.width > 0 && p.height > 0 && screenW > 0 && screenH > 0 && !machine.hasModeSize(0, p.width, p.height)) {
            p.width = screenW;
            p.height = screenH;
        }
    } else {
        const int32_t screenW = machine.screenWidth(), screenH = machine.screenHeight();
        // Equality counts as too large: a 1920 x 1080 game on a 1920 x 1080 screen is switched to
        // the borderless mode. The flag is stored in the settings, not just used for this start.
        if (settings.has(sf::UseWindowedFull) || p.width >= screenW || p.height >= screenH) {
            settings.set(sf::UseWindowedFull, true);
            p.width = screenW;
            p.height = screenH;
        }
        p.format = display.displayMode.format;
        // A window has to use the desktop's format, so only the adapter can vary here. It drops to
        // 0 once, and a second refusal ends the start.
        while (!machine.checkBackBuffer(display.adapter, p.format, true)) {
            if (display.adapter == 0) return E_FAIL;
            display.adapter = 0;
        }
    }
    // Depth-stencil: a passing candidate replaces the one chosen before.
    p.autoDepthStencil = true;
    plat::PixelFormat chosen = plat::kFormatUnknown;
    // A refused format leaves the earlier choice alone, so trying a preferred format late cannot
    // lose a working one. With a depth setting of 16 and both D32 and D16 accepted, D16 wins; if
    // D16 is refused, D32 stays.
    auto tryDepth = [&](plat::PixelFormat f) {
        if (machine.checkDepth(display.adapter, p.format, f)) chosen = f;
    };
    tryDepth(plat::kFormatD32);
    if (settings.gamerezDepth == 24 || chosen == plat::kFormatUnknown) tryDepth(plat::kFormatD24X8);
    if (chosen == plat::kFormatUnknown) tryDepth(plat::kFormatD24S8);
    if (chosen == plat::kFormatUnknown) tryDepth(plat::kFormatD24X4S4);
    if (chosen == plat::kFormatUnknown || settings.gamerezDepth == 16) tryDepth(plat::kFormatD16);
    if (chosen == plat::kFormatUnknown) tryDepth(plat::kFormatD15S1);
    p.depthFormat = chosen;
    // Having no accepted depth format is not an error: the device is then asked for without a
    // depth buffer.
    p.autoDepthStencil = chosen != plat::kFormatUnknown;
    return S_OK;
}

// The request is built anew in each pass from the display's fields, so a fallback takes effect
// simply by changing them. On success the display owns the device, and the plain pointer is what
// the drawing code uses.
HRESULT createDeviceWithFallback(Display& display, const DeviceMaker& make) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const PresentParams& p = display.presentParams;
        plat::DeviceRequest request;
        request.adapter = display.adapter;
        request.width = p.width;
        request.height = p.height;
        if (request.width <= 0 || request.height <= 0) {
            // A back buffer of no size takes the window's.
            const plat::Rect client = plat::clientRect();
            request.width = client.right > 0 ? client.right : 1024;
            request.height = client.bottom > 0 ? client.bottom : 768;
        }
        request.colour = p.format;
        request.depth = p.autoDepthStencil ? p.depthFormat : plat::kFormatUnknown;
        request.multisample = p.multisample;
        request.fullScreen = !p.windowed;
        request.refreshRate = p.refreshRate;
        request.hardwareVertex = display.hardwareVertex;
        std::string error;
        std::unique_ptr<plat::GpuDevice> device = make(request, error);
        if (device) {
            display.ownedDevice = std::move(device);
            display.device = display.ownedDevice.get();
            return S_OK;
        }
        display.startError = error;
        // Leaves before a fallback is applied that no attempt would use.
        if (attempt == 1) break;
        if (display.adapter != 0) {
            display.adapter = 0;
        } else if (display.presentParams.width > 1024) {
            display.presentParams.width = 1024;
            display.presentParams.height = 768;
        } else {
            display.hardwareVertex = false;
        }
    }
    return E_FAIL;
}

HRESULT Display::startup(bool fullScreenMode) {
    RegistrySettings& settings = gRegistrySettings;
    startError.clear();
    const uint32_t window = createMainWindow();
    if (window == 0) {
        if (startError.empty()) startError = "the main window could not be made";
        return E_FAIL;
    }
    fullScreen = fullScreenMode;
    // The mip settings must stand before acquireDeviceObjects, because the base state block reads
    // mipFilter when it is recorded.
    mipLevels = 1;
    mipFilter = 1;
    const MachineQueries& machine = platformMachine();
    if (!machine.displayMode(0, displayMode)) {
        startError = "no display mode";
        return E_FAIL;
    }
    if (failed(preparePresentParams(*this, settings, machine))) {
        startError = "no back-buffer format is accepted";
        return E_FAIL;
    }
    // The GL pipeline always transforms vertices itself.
    hardwareVertex = settings.has(sf::UseHWVertex);
    if (failed(createDeviceWithFallback(*this, [](const plat::DeviceRequest& r, std::string& e) {
            return plat::createDevice(r, e);
        }))) {
        if (startError.empty()) startError = "the drawing device could not be made";
        return E_FAIL;
    }
    AppWindow& app = gAppWindow;
    if (fullScreen) {
        plat::placeWindowFullScreen(presentParams.width, presentParams.height, presentParams.refreshRate);
        // The screen as the mode switch left it. A display that kept a smaller mode still shows
        // the whole back buffer, so the rectangle the cursor is confined to, and the map
        // scrolls at the edges of, never ends inside it.
        app.windowRect[0] = app.windowRect[1] = 0;
        app.windowRect[2] = std::max(machine.screenWidth(), presentParams.width);
        app.windowRect[3] = std::max(machine.screenHeight(), presentParams.height);
    } else {
        placeWindowedWindow(*this, settings, machine);
    }
    plat::showWindow();
    // Must follow the window placement: this step reads the client origin and confines the cursor
    // to the window rectangle set above.
    if (failed(acquireDeviceObjects(*this))) {
        startError = "the device objects could not be made";
        return E_FAIL;
    }
    startTick = plat::tickCount();
    // A device without a colour cursor needs the thread. The override setting reverses that answer
    // either way, and the hardware-cursor setting rules the thread out whatever the answer was.
    bool needThread = !device->colourCursor();
    if (settings.has(sf::OverrideCurThreadDef)) needThread = !needThread;
    if (needThread && !settings.has(sf::UseHWCursor)) startCursorThread(*this);
    return S_OK;
}

// Both events are cleared first, so the new thread neither ends at once on an old quit nor moves
// the cursor before cursorRun is set. A thread that fails to start is dropped, leaving a null
// pointer for stopCursorThread to skip.
bool startCursorThread(Display& display) {
    display.cursorRun.reset();
    display.cursorQuit.reset();
    display.cursorThread = std::make_unique<plat::Thread>();
    Display* self = &display;
    if (!display.cursorThread->start([self] { return cursorThreadMain(self); })) display.cursorThread.reset();
    return display.cursorThread != nullptr;
}

uint32_t stopCursorThread(Display& display) {
    uint32_t code = 0;
    if (display.cursorThread) {
        display.cursorQuit.set();
        // The time limit only decides whether a delay is logged. The thread is joined in any case,
        // since it reads the display and its device and must not outlive them.
        if (!display.cursorThread->waitFor(1000)) {
            debugTrace("The cursor thread has not ended after 1000 ms; waiting on\n");
            display.cursorThread->join();
        }
        code = display.cursorThread->exitCode();
        display.cursorThread.reset();
    }
    display.cursorRun.reset();
    display.cursorQuit.reset();
    return code;
}

// Also run by resetDevice and attachDevice, so it must work without a window: the steps that need
// one are guarded by windowExists.
HRESULT acquireDeviceObjects(Display& display) {
    if (display.device == nullptr) return E_FAIL;
    plat::GpuDevice& device = *display.device;
    display.backBufferWidth = device.backBufferWidth();
    display.backBufferHeight = device.backBufferHeight();
    display.backBufferFormat = device.backBufferFormat();
    if (display.backBufferWidth <= 0 || display.backBufferHeight <= 0) return E_FAIL;
    device.setViewport(plat::Viewport{0, 0, display.backBufferWidth, display.backBufferHeight, 0.0f, 1.0f});
    display.fullViewport = device.viewport();
    createDrawingResources(display);
    AppWindow& app = gAppWindow;
    if (plat::windowExists()) {
        if (plat::windowMinimised()) plat::maximiseWindow();
        plat::raiseWindow();
    }
    int32_t ox = 0, oy = 0;
    // Full screen leaves the origin at 0, 0. In a window the client rectangle is in screen
    // coordinates: an origin of 12, 35 with an 800 x 600 back buffer gives 12, 35, 812, 635.
    if (!display.fullScreen && plat::windowExists()) plat::clientOrigin(ox, oy);
    app.clientRect[0] = ox;
    app.clientRect[1] = oy;
    app.clientRect[2] = ox + display.backBufferWidth;
    app.clientRect[3] = oy + display.backBufferHeight;
    if (plat::windowExists()) {
        const plat::Rect window{app.windowRect[0], app.windowRect[1], app.windowRect[2], app.windowRect[3]};
        if (window.width() > 0 && window.height() > 0) plat::clipCursor(&window);
    }
    RegistrySettings& settings = gRegistrySettings;
    // Texture memory can only be asked once a device exists, so this comes after the tuning by
    // physical memory and overrides the map level chosen there.
    if (!settings.has(sf::KeyExisted) && device.textureMemory() < 40000000u) {
        settings.flags &= ~kPictureResolutionBits;
        settings.mapHdLevel = 10;
    }
    return S_OK;
}

void releaseDeviceObjects(Display& display) {
    releaseDrawingResources(display);
    releaseAllTextBuffers();
    plat::clipCursor(nullptr);
}

// Text buffers are made last because the release step dropped them and the acquire step does not
// bring them back. Without a device there is nothing to do, and that counts as success.
HRESULT Display::resetDevice() {
    if (device == nullptr) return S_OK;
    releaseDeviceObjects(*this);
    // A GL context is not lost with the window's activation: nothing to reset on the device.
    const HRESULT hr = acquireDeviceObjects(*this);
    if (failed(hr)) return hr;
    return createAllTextBuffers();
}

// The order matters: the release steps still go through the device pointer, and the cursor thread
// has to be joined before the device it may be moving the cursor on is destroyed.
void Display::shutdown() {
    releaseDeviceObjects(*this);
    releaseFontTable();
    stopCursorThread(*this);
    // The textures stay listed (they are freed at exit) but lose their device pictures now.
    releaseTextureObjects(*this);
    device = nullptr;
    ownedDevice.reset();
    plat::stopVideo();
}

void attachDevice(Display& display, plat::GpuDevice* device, int32_t width, int32_t height) {
    display.device = device;
    display.presentParams.width = width;
    display.presentParams.height = height;
    display.mipLevels = 1;
    display.mipFilter = 1;
    acquireDeviceObjects(display);
}

// Releases first and clears the pointer last, as the release functions reach the device through
// it. The device itself is left to its owner.
void detachDevice(Display& display) {
    releaseDeviceObjects(display);
    releaseTextureObjects(display);
    display.device = nullptr;
}

namespace {

uint32_t cursorThreadMain(Display* display) {
    int32_t lastX = 0, lastY = 0;
    for (;;) {
        const uint32_t which = plat::waitAny({&display->cursorRun, &display->cursorQuit});
        // The second test covers both events being set at once, when the wait may report the run
        // event. Without it the thread could go on while stopCursorThread waits.
        if (which == 1 || display->cursorQuit.isSet()) return 23;
        int32_t x = 0, y = 0;
        plat::cursorPosition(x, y);
        // The device is told only of real movement, and the last position is updated only once it
        // has been passed on.
        if ((x != lastX || y != lastY) && display->device != nullptr) {
            display->device->setCursorPosition(x, y);
            lastX = x;
            lastY = y;
        }
        plat::sleepMs(10);
    }
}

} // namespace

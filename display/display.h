// The display: the one object that owns the window's drawing device and everything made on
// it (the 2-D batches and their state blocks, the texture list, the cursor picture and the
// cursor thread), its start-up with the automatic tuning of the machine settings, the
// re-acquisition of device objects, the reset and the shutdown.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/lists.h"
#include "display/matrix_stack.h"
#include "platform/gpu.h"
#include "platform/threads.h"
#include "platform/types.h"
#include "platform/window.h"

struct RegistrySettings;
class Texture;

// Presentation parameters: what the device is asked for.
struct PresentParams {
    int32_t width = 0;
    int32_t height = 0;
    plat::PixelFormat format = plat::kFormatUnknown;
    int32_t backBufferCount = 1;
    int32_t multisample = 0;
    bool windowed = false;
    bool autoDepthStencil = false;
    plat::PixelFormat depthFormat = plat::kFormatUnknown;
    int32_t refreshRate = 0;
    bool operator==(const PresentParams&) const = default;
};

// What start-up asks of the machine. The real answers come from the platform layer;
// tests give their own.
struct MachineQueries {
    virtual ~MachineQueries() = default;
    virtual bool displayMode(int32_t adapter, plat::DisplayMode& mode) const = 0;
    virtual int32_t screenWidth() const = 0;
    virtual int32_t screenHeight() const = 0;
    // Whether the adapter's display has a mode of this size to go full screen in.
    virtual bool hasModeSize(int32_t adapter, int32_t width, int32_t height) const = 0;
    virtual uint64_t physicalMemory() const = 0;
    virtual bool checkBackBuffer(int32_t adapter, plat::PixelFormat format, bool windowed) const = 0;
    virtual bool checkDepth(int32_t adapter, plat::PixelFormat backBuffer, plat::PixelFormat depth) const = 0;
};

// The machine as the platform layer sees it.
const MachineQueries& platformMachine();

// A recorded set of device states, applied as one.
struct StateBlock {
    struct Entry {
        int stage;            // -1: a render state
        uint32_t state;
        uint32_t value;
    };
    std::vector<Entry> entries;
    bool recorded = false;
    void render(plat::RenderState state, uint32_t value) { entries.push_back({-1, state, value}); }
    void stage(int stage, plat::StageState state, uint32_t value) { entries.push_back({stage, state, value}); }
    void apply(plat::GpuDevice& device) const;
    void clear() { entries.clear(), recorded = false; }
};

enum StateBlockIndex { kBlockUntextured, kBlockTextured, kBlockTextureFactor, kBlockMask, kBlockBase, kBlockCount };

// Screen vertex: pre-transformed, one colour, two coordinate pairs (36 bytes).
struct ScreenVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v, maskU, maskV;
};
static_assert(sizeof(ScreenVertex) == 36);

// Sprite vertex: map-plane position, one colour, two coordinate pairs (32 bytes).
struct SpriteVertex {
    float x, y, z;
    uint32_t colour;
    float u, v, maskU, maskV;
};
static_assert(sizeof(SpriteVertex) == 32);

constexpr uint32_t kFvfScreen = plat::kFvfXyzRhw | plat::kFvfDiffuse | plat::kFvfTex2;   // 0x244
constexpr uint32_t kFvfSprite = plat::kFvfXyz | plat::kFvfDiffuse | plat::kFvfTex2;      // 0x242
constexpr uint32_t kBatchVertices = 600;
constexpr uint32_t kBatchRestartAbove = 592;
constexpr uint32_t kQuadBufferBytes = kBatchVertices * sizeof(ScreenVertex);   // 21,600

template <class Vertex>
struct VertexBatch {
    std::unique_ptr<Vertex[]> vertices;
    uint32_t count = 0;
    uint32_t firstUnflushed = 0;
    bool pending = false;
};

class Display {
public:
    // Opens the window and the device; 0, or E_FAIL when either cannot be made (the reason
    // is in startError).
    HRESULT startup(bool fullScreenMode);
    // Releases the device objects, the font table and the device, and stops the cursor thread.
    void shutdown();
    // Makes the device objects again after the window was re-activated.
    HRESULT resetDevice();

    // The device everything draws on: the platform's, or one a test attaches.
    plat::GpuDevice* device = nullptr;
    std::unique_ptr<plat::GpuDevice> ownedDevice;
    std::string startError;

    plat::DisplayMode displayMode;
    PresentParams presentParams;
    int32_t backBufferWidth = 0;
    int32_t backBufferHeight = 0;
    plat::PixelFormat backBufferFormat = plat::kFormatUnknown;
    plat::Viewport fullViewport;
    plat::Viewport savedViewport;
    bool fullScreen = false;
    int32_t mipLevels = 1;
    int32_t mipFilter = 1;
    int32_t adapter = 0;
    bool hardwareVertex = false;

    // Frame statistics kept for the frame driver.
    uint32_t frameCount = 0;
    uint32_t frameRateSwitch = 0;
    uint32_t previousFrameTime = 0;
    uint32_t startTick = 0;

    HRESULT lastTextureError = S_OK;

    // The 2-D batches and the one dynamic buffer they share.
    plat::BufferId quadBuffer = 0;
    VertexBatch<ScreenVertex> screenBatch;
    VertexBatch<SpriteVertex> spriteBatch;
    int32_t filterModeCache = -1;
    StateBlock blocks[kBlockCount];
    plat::TextureId stageTexture[2] = {};

    CLListHead textures;

    // The cursor strip (frames of 32 x 32 one under the other) and the frame last set.
    plat::Image cursorPicture;
    bool hasCursorPicture = false;
    int32_t cursorFrame = 0;
    // The cursor thread runs while cursorRun is set and ends when cursorQuit is set.
    std::unique_ptr<plat::Thread> cursorThread;
    plat::Event cursorRun{true, false};
    plat::Event cursorQuit{true, false};

    // The map's world transform and the stack that places meshes on the map.
    Matrix mapWorldMatrix;
    MatrixStack matrixStack;

    // Set when the game pictures were made anew; the map view takes it and clears it.
    int32_t mapPictureRefresh = 0;
};

extern Display gDisplay;

// Start-up decisions, kept apart so that they can be tried on any machine.
// Fills the presentation parameters from the settings, tuning the settings on a first run;
// E_FAIL when no back-buffer format is accepted.
HRESULT preparePresentParams(Display& display, RegistrySettings& settings, const MachineQueries& machine);
// Creates the device in at most two attempts: after a failed first one exactly one
// fallback is applied (adapter 0; else a back buffer above 1024 wide becomes 1024 x 768;
// else software vertex processing). E_FAIL when both fail.
using DeviceMaker = std::function<std::unique_ptr<plat::GpuDevice>(const plat::DeviceRequest&, std::string&)>;
HRESULT createDeviceWithFallback(Display& display, const DeviceMaker& make);

// Device objects: the back-buffer description, viewport and the 2-D resources.
HRESULT acquireDeviceObjects(Display& display);
void releaseDeviceObjects(Display& display);

// Hands the display a device made elsewhere (tests, tools); the display does not own it.
void attachDevice(Display& display, plat::GpuDevice* device, int32_t width, int32_t height);
void detachDevice(Display& display);

// The cursor thread: every 10 ms while the run event is set it moves the device cursor to
// the mouse; it ends (exit code 23) when the quit event is set. Stopping waits for it.
bool startCursorThread(Display& display);
uint32_t stopCursorThread(Display& display);

// Flushes pending text and sprite batches and clears the back buffer to black.
void clearBackBuffer();

// Makes the main window (the session installs the window procedure before); the window
// id, 0 on failure.
uint32_t createMainWindow();

// The cursor and picture loaders are reached through this header too.
#include "display/cursor.h"
#include "display/interface_pictures.h"
